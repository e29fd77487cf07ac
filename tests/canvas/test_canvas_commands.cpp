// The context menus as a user meets them: a right click on the canvas shows
// the menu, an item is chosen with the mouse, dialogs are answered like a
// user would, and the document is checked afterwards.

#include "CalendarPreviewProbe.h"
#include "CanvasFixture.h"
#include "FormDriver.h"
#include "TestGuards.h"
#include "canvas/BarcodeSettingsDlg.h"
#include "canvas/MonthlyPicturesDlg.h"
#include "canvas/PictureFileDialog.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QMenu* shownMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void rightClick(Canvas& c, QPoint p) {
    c.paint.PageMouseDown(Qt::RightButton, Qt::NoModifier, false, p);
    c.paint.PageMouseUp(Qt::NoModifier, p);
}

// The texts of the shown menu's items, separators as "-".
// The items' words, without their menu keys (「削除(&D)」 is 削除); the
// keys have a test of their own.
QStringList itemTexts(QMenu& m) {
    static const QRegularExpression key(QStringLiteral("\\(&.\\)"));
    QStringList out;
    for (QAction* a : m.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove(key));
    return out;
}

// Clicks an item of the shown menu with the mouse.
void choose(const char* name) {
    QMenu* m = shownMenu();
    ASSERT_NE(m, nullptr) << "no menu shown for " << name;
    QAction* a = m->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    const QPoint at = m->actionGeometry(a).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, m->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, m->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m, &release);
    if (m->isVisible()) m->close();
}

void closeMenu() {
    if (QMenu* m = shownMenu()) m->close();
}

QAbstractButton* buttonNamed(QDialog& f, const QString& textOrName) {
    for (QAbstractButton* b : f.findChildren<QAbstractButton*>())
        if (b->text() == textOrName || b->objectName() == textOrName) return b;
    ADD_FAILURE() << "no button " << textOrName.toStdString();
    return nullptr;
}

void press(QDialog& f, const QString& textOrName) {
    if (QAbstractButton* b = buttonNamed(f, textOrName)) b->click();
}

QImage testPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 40, y * 60, 90));
    return img;
}

TPriImage* addImage(Canvas& c, QRect r) {
    auto img = std::make_unique<TPriImage>();
    img->SetBaseBmp(testPicture(4, 2));
    img->SetBltBmp(testPicture(4, 2));
    img->SetColor(0x00FF00);
    return c.add(std::move(img), r);
}

} // namespace

TEST(CanvasMenus, EachKindShowsItsOwnItemsAndALockedObjectOnlyUnlocking) {
    const QStringList head = {"切り取り", "コピー", "貼り付け", "-", "削除", "-"};
    const QStringList tail = {"-",          "位置とサイズ...", "-",        "最前面に移動",
                              "前面に移動", "最後面に移動",    "後面に移動", "-",
                              "印刷する",   "-",               "ロック"};
    struct Case {
        std::function<TPriBase*(Canvas&)> make;
        QStringList middle;
    } cases[] = {
        {[](Canvas& c) { return c.addText(QRect(100, 100, 200, 60), QStringLiteral("文")); },
         {"文字列編集", "フォント編集"}},
        {[](Canvas& c) { return addImage(c, QRect(100, 100, 200, 60)); },
         {"変更", "画像切り取り", "RGB編集", "明度編集", "画像回転", "透過色設定",
          "月ごとの写真...", "縦横比を保つ", "透過する", "-"}},
        {[](Canvas& c) { return c.add(std::make_unique<TPriField>(), QRect(100, 100, 200, 60)); },
         // The print states make data fields print pictures and barcodes.
         {"カテゴリ編集", "文字列編集", "フォント編集", "-", "文字として印刷", "画像として印刷",
          "バーコードとして印刷", "バーコード設定..."}},
        {[](Canvas& c) { return c.addRect(QRect(100, 100, 200, 60)); }, {"描画スタイル変更"}},
        {[](Canvas& c) { return c.addLine(QPoint(100, 100), QPoint(300, 160)); },
         {"描画スタイル変更"}},
        {[](Canvas& c) { return c.add(std::make_unique<TPriPortal>(), QRect(100, 100, 200, 60)); },
         {"段数変更", "-", "描画スタイル変更"}},
        {[](Canvas& c) {
             auto cal = std::make_unique<TPriCarendar>();
             cal->SetBasePageSize(c.paint.Core().PagePixelSize());
             return c.add(std::move(cal), QRect(100, 100, 200, 60));
         },
         {"カレンダー修正", "-"}},
    };
    for (const Case& k : cases) {
        Canvas c;
        TPriBase* o = k.make(c);
        o->SetPrintCheck(false);
        c.paint.ClearSelection();
        c.paint.Core().SelectCheck = mnNone;
        // Somewhere on the object (a line only along itself).
        rightClick(c, o->ObjectNum() == okLine ? QPoint(200, 130) : QPoint(150, 101));
        QMenu* m = shownMenu();
        ASSERT_NE(m, nullptr) << o->ObjectNum();
        EXPECT_EQ(itemTexts(*m).join(u'|').toStdString(),
                  (head + k.middle + tail).join(u'|').toStdString())
            << o->ObjectNum();
        EXPECT_FALSE(m->findChild<QAction*>(QStringLiteral("TogglePrint"))->isChecked());
        // The object was selected by the click, so the selection items work.
        EXPECT_TRUE(m->findChild<QAction*>(QStringLiteral("Delete"))->isEnabled());
        closeMenu();
    }

    Canvas c;
    TPriShape* locked = c.addRect(QRect(100, 100, 200, 60), true);
    rightClick(c, QPoint(150, 120));
    ASSERT_NE(shownMenu(), nullptr);
    EXPECT_EQ(itemTexts(*shownMenu()), QStringList{"ロック解除"});
    choose("Unlock");
    EXPECT_FALSE(locked->LockCheck());
    c.paint.Undo();
    EXPECT_TRUE(locked->LockCheck());
}

TEST(CanvasMenus, FieldsOutsideTextStateOfferNoTextOrFontEditing) {
    Canvas c;
    auto field = std::make_unique<TPriField>();
    field->SetFieldState(fsBarcode);
    c.add(std::move(field), QRect(100, 100, 200, 60));
    rightClick(c, QPoint(150, 120));
    ASSERT_NE(shownMenu(), nullptr);
    EXPECT_FALSE(shownMenu()->findChild<QAction*>(QStringLiteral("EditFieldText"))->isEnabled());
    EXPECT_FALSE(shownMenu()->findChild<QAction*>(QStringLiteral("EditFont"))->isEnabled());
    EXPECT_TRUE(shownMenu()->findChild<QAction*>(QStringLiteral("EditFieldCategory"))->isEnabled());
    closeMenu();
}

TEST(CanvasMenus, BackgroundMenuFollowsThePicture) {
    Canvas c;
    rightClick(c, QPoint(500, 500));
    QMenu* m = shownMenu();
    ASSERT_NE(m, nullptr);
    auto item = [&](const char* name) { return m->findChild<QAction*>(QString::fromLatin1(name)); };
    EXPECT_FALSE(item("EraseBackground")->isEnabled());
    EXPECT_FALSE(item("ToggleBackground")->isEnabled());
    EXPECT_FALSE(item("AlignSelection")->isEnabled());
    EXPECT_FALSE(item("Cut")->isEnabled());
    EXPECT_TRUE(item("ChangeBackground")->isEnabled());
    closeMenu();

    TPriBackImage& back = c.paint.Core().BackObject();
    back.SetBackBmp(testPicture(40, 20));
    back.SetBltBackCheck(false);
    rightClick(c, QPoint(500, 500));
    EXPECT_EQ(item("ToggleBackground")->text(), QStringLiteral("背景表示(&H)"));
    choose("ToggleBackground");
    EXPECT_TRUE(back.BltBackCheck());
    EXPECT_NE(c.paint.Core().PageBitmap().pixel(500, 500), qRgb(255, 255, 255));

    // Erasing asks first; No keeps the picture.
    for (const bool yes : {false, true}) {
        rightClick(c, QPoint(500, 500));
        FormDriver driver([yes](QDialog& box) {
            static_cast<QMessageBox&>(box)
                .button(yes ? QMessageBox::Yes : QMessageBox::No)
                ->click();
        });
        choose("EraseBackground");
        EXPECT_TRUE(driver.drove());
        EXPECT_EQ(back.BackBmp().isNull(), yes);
    }
    EXPECT_EQ(c.paint.Core().PageBitmap().pixel(500, 500), qRgb(255, 255, 255));
}

TEST(CanvasMenus, OrderFromTheMenuIsOneUndo) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* b = c.addRect(QRect(300, 100, 100, 50));
    TPriShape* d = c.addRect(QRect(500, 100, 100, 50));
    rightClick(c, QPoint(150, 120));
    choose("BringToFront");
    const auto order = [&] {
        std::vector<TPriBase*> out;
        for (auto& o : c.paint.Core().ObjectList())
            out.push_back(o.get());
        return out;
    };
    EXPECT_EQ(order(), (std::vector<TPriBase*>{b, d, a}));
    c.paint.HandleKey(Qt::Key_Z, false, true);
    EXPECT_EQ(order(), (std::vector<TPriBase*>{a, b, d}));
    EXPECT_EQ(a->ListNum(), 0);
}

TEST(CanvasMenus, PenAndBrushGoToTheUnlockedSelectionOnly) {
    Canvas c;
    TPriShape* free = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* locked = c.addRect(QRect(300, 100, 100, 50), true);
    TPriLine* line = c.addLine(QPoint(100, 300), QPoint(300, 300));
    c.paint.SelectAll();
    rightClick(c, QPoint(150, 120));
    FormDriver driver([](QDialog& f) {
        f.findChild<QSpinBox*>(QStringLiteral("PenWidth"))->setValue(5);
        f.findChild<QComboBox*>(QStringLiteral("BrushStyle"))->setCurrentIndex(bsHorizontal);
        press(f, QStringLiteral("OK"));
    });
    choose("EditPenBrush");
    EXPECT_TRUE(driver.drove());
    EXPECT_EQ(free->SamePSize(), 5);
    EXPECT_EQ(free->Brush().Style, bsHorizontal);
    EXPECT_EQ(line->SamePSize(), 5);
    EXPECT_EQ(locked->SamePSize(), 1);
    EXPECT_EQ(locked->Brush().Style, bsSolid);
    c.paint.Undo();
    EXPECT_EQ(free->SamePSize(), 1);
    EXPECT_EQ(line->SamePSize(), 1);
}

TEST(CanvasMenus, KeyColourOfThreeImagesIsOneUndo) {
    Canvas c;
    std::vector<TPriImage*> images;
    for (int i = 0; i < 3; ++i)
        images.push_back(addImage(c, QRect(100 + i * 200, 100, 150, 80)));
    c.paint.SelectAll();
    rightClick(c, QPoint(150, 120));
    FormDriver driver([](QDialog& f) {
        static_cast<QColorDialog&>(f).setCurrentColor(QColor(0, 0, 255));
        f.accept();
    });
    choose("SetTransparentColor");
    EXPECT_TRUE(driver.drove());
    for (TPriImage* i : images)
        EXPECT_EQ(i->Color(), 0xFF0000u); // blue as 0x00BBGGRR
    c.paint.Undo();
    for (TPriImage* i : images)
        EXPECT_EQ(i->Color(), 0x00FF00u);
}

TEST(CanvasMenus, TurningAPictureChangesWhatIsShownNotItsBase) {
    Canvas c;
    TPriImage* image = addImage(c, QRect(100, 100, 200, 100));
    rightClick(c, QPoint(150, 120));
    FormDriver driver([](QDialog& f) {
        press(f, QStringLiteral("右90度回転"));
        press(f, QStringLiteral("OK"));
    });
    choose("EditImageTurn");
    EXPECT_TRUE(driver.drove());
    EXPECT_EQ(image->BltBmp().size(), QSize(2, 4));
    EXPECT_EQ(image->BaseBmp().size(), QSize(4, 2));
    c.paint.Undo();
    EXPECT_EQ(image->BltBmp().size(), QSize(4, 2));
}

TEST(CanvasMenus, AlignmentLinesUpTheSelectionThroughItsDialog) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* b = c.addRect(QRect(300, 300, 60, 50));
    c.paint.SelectAll();
    rightClick(c, QPoint(700, 900)); // the page: the selection stays
    FormDriver driver([](QDialog& f) {
        press(f, QStringLiteral("SBtn_Side_Right"));
        press(f, QStringLiteral("OK"));
    });
    choose("AlignSelection");
    EXPECT_TRUE(driver.drove());
    EXPECT_EQ(a->Left() + a->Width(), 360);
    EXPECT_EQ(b->Left(), 300);
    EXPECT_EQ(a->Left(), 260);
    const int mmLeft = a->MmLeft();
    c.paint.Undo();
    EXPECT_EQ(a->Left(), 100);
    EXPECT_NE(a->MmLeft(), mmLeft);
}

TEST(CanvasMenus, FontDialogChangesEverySelectedUnlockedText) {
    Canvas c;
    TPriLabel* first = c.addText(QRect(100, 100, 300, 80), QStringLiteral("一つ目"));
    TPriLabel* second = c.addText(QRect(100, 300, 300, 80), QStringLiteral("二つ目"));
    TPriLabel* locked = c.addText(QRect(100, 500, 300, 80), QStringLiteral("固定"));
    locked->SetLockCheck(true);
    c.paint.SelectAll();
    rightClick(c, QPoint(150, 120));
    FormDriver driver([](QDialog& f) {
        f.findChild<QSpinBox*>(QStringLiteral("FontSize"))->setValue(20);
        f.findChild<QComboBox*>(QStringLiteral("FontAngle"))->setCurrentIndex(faLong);
        press(f, QStringLiteral("OK"));
    });
    choose("EditFont");
    EXPECT_TRUE(driver.drove());
    for (TPriLabel* l : {first, second}) {
        EXPECT_EQ(l->SameFSize(), 20);
        EXPECT_EQ(l->FontAngle(), faLong);
    }
    EXPECT_EQ(locked->SameFSize(), 10);
    EXPECT_EQ(locked->FontAngle(), faSide);
    c.paint.Undo();
    EXPECT_EQ(first->SameFSize(), 10);
    EXPECT_EQ(second->FontAngle(), faSide);
}

TEST(CanvasMenus, PicturesStartInThePicturesFolderThenTheLastAndABadFileChangesNothing) {
    picturedialog::setLastFolder(QString());
    QTemporaryDir folder;
    const AppFolderGuard appFolder(folder.path());
    QDir(folder.path()).mkpath(QStringLiteral("sozai"));
    const QString good = folder.filePath(QStringLiteral("sozai/good.png"));
    testPicture(30, 20).save(good);
    const QString bad = folder.filePath(QStringLiteral("sozai/bad.jpg"));
    {
        QFile f(bad);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture");
    }
    // The first dialog opens in the user's pictures folder, every later one
    // where the last picture came from; the program's own pictures are one
    // click away in the side bar.
    QStringList opened;
    auto pick = [&opened](const QString& file) {
        return [file, &opened](QDialog& f) {
            auto& dialog = static_cast<QFileDialog&>(f);
            opened << dialog.directory().absolutePath();
            EXPECT_TRUE(dialog.sidebarUrls().contains(QUrl::fromLocalFile(paths::sozaiFolder())))
                << dialog.sidebarUrls().size();
            dialog.selectFile(file);
            QMetaObject::invokeMethod(&dialog, "accept");
        };
    };
    {
        Canvas c;
        TPriImage* image = addImage(c, QRect(100, 100, 200, 100));
        for (const QString& file : {bad, good}) {
            rightClick(c, QPoint(150, 120));
            FormDriver driver(pick(file));
            choose("ChangeImage");
            EXPECT_TRUE(driver.drove());
        }
        EXPECT_EQ(image->BaseBmp().size(), QSize(30, 20));
        EXPECT_EQ(image->BltBmp().size(), QSize(30, 20));
        c.paint.Undo(); // the bad file recorded nothing
        EXPECT_EQ(image->BltBmp().size(), QSize(4, 2));

        c.paint.ClearSelection();
        c.paint.Core().SelectCheck = mnNone;
        rightClick(c, QPoint(600, 900));
        FormDriver driver(pick(good));
        choose("ChangeBackground");
        EXPECT_EQ(c.paint.Core().BackObject().BackBmp().size(), QSize(30, 20));
    }
    const QString sozai = QDir(folder.filePath(QStringLiteral("sozai"))).absolutePath();
    EXPECT_EQ(opened, QStringList({QDir(paths::picturesFolder()).absolutePath(), sozai, sozai}));
    picturedialog::setLastFolder(QString());
}

// Marked 月ごとの写真, a picture shows on the page what the first month
// prints: its first listed picture, or the file numbered 1 in its folder;
// without one it keeps its own. Undo brings the own picture back.
TEST(CanvasMenus, MonthlyPicturesShowTheFirstMonthsPictureOnThePage) {
    QTemporaryDir dir;
    const QString listed = dir.filePath("一月.png"), second = dir.filePath("二月.png");
    testPicture(30, 20).save(listed);
    testPicture(12, 40).save(second);
    QDir(dir.path()).mkpath("numbered");
    testPicture(16, 16).save(dir.filePath("numbered/2.png"));
    testPicture(24, 8).save(dir.filePath("numbered/1.png"));
    QDir(dir.path()).mkpath("empty");
    const struct {
        bool mark;
        QStringList pictures;
        QString folder;
        QSize shown; // of the page's picture afterwards
    } cases[] = {
        {true, {listed, second}, {}, {30, 20}},
        {true, {}, dir.filePath("numbered"), {24, 8}},
        {true, {}, dir.filePath("empty"), {4, 2}}, // nothing for the first month
        {false, {listed}, {}, {4, 2}},             // not marked: the page keeps its own
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shown.width());
        Canvas c;
        TPriImage* image = addImage(c, QRect(100, 100, 200, 100));
        rightClick(c, QPoint(150, 120));
        FormDriver driver([&k](QDialog& f) {
            auto& dialog = static_cast<MonthlyPicturesDlg&>(f);
            dialog.AddPictures(k.pictures);
            if (!k.folder.isEmpty()) dialog.SetFolder(k.folder);
            // Last: adding pictures ticks the box.
            dialog.findChild<QCheckBox*>()->setChecked(k.mark);
            dialog.accept();
        });
        choose("EditMonthlyPictures");
        EXPECT_TRUE(driver.drove());
        EXPECT_EQ(image->MonthlyCheck(), k.mark);
        EXPECT_EQ(image->BltBmp().size(), k.shown);
        EXPECT_EQ(image->BaseBmp().size(), k.shown);
        c.paint.Undo();
        EXPECT_FALSE(image->MonthlyCheck());
        EXPECT_EQ(image->BltBmp().size(), QSize(4, 2));
    }
}

// Qt keeps the file dialog's side panel from one dialog to the next; a
// folder removed since (here the first installation's sozai folder) is not
// offered again.
TEST(CanvasMenus, ThePictureDialogSidePanelListsOnlyFoldersThatExist) {
    QStringList gone;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        const AppFolderGuard appFolder(folder.path());
        QDir(folder.path()).mkpath(QStringLiteral("sozai"));
        QList<QUrl> shown;
        {
            FormDriver driver([&shown](QDialog& f) {
                shown = static_cast<QFileDialog&>(f).sidebarUrls();
                f.reject();
            });
            EXPECT_EQ(picturedialog::getPictureFile(nullptr, QStringLiteral("画像"),
                                                    {paths::sozaiFolder()}),
                      QString());
            EXPECT_TRUE(driver.drove());
        }
        EXPECT_TRUE(shown.contains(QUrl::fromLocalFile(paths::sozaiFolder())));
        for (const QUrl& url : shown) {
            if (!url.isLocalFile() || url.toLocalFile().isEmpty()) continue;
            EXPECT_TRUE(QFileInfo(url.toLocalFile()).isDir()) << url.toLocalFile().toStdString();
            EXPECT_FALSE(gone.contains(url.toLocalFile())) << url.toLocalFile().toStdString();
        }
        gone << paths::sozaiFolder();
    }
}

TEST(CanvasMenus, TheCalendarDialogSeesTheCalendarsHolidays) {
    std::vector<QImage> previews;
    for (const bool holidays : {false, true}) {
        Canvas c;
        auto cal = std::make_unique<TPriCarendar>();
        cal->SetBasePageSize(c.paint.Core().PagePixelSize());
        cal->SetYear(2027);
        cal->SetMonth(1);
        if (holidays) cal->LoadHolidays(applicationFolder() + "HolidayList/holiday.dat");
        preview_probe::applyPalette(*cal);
        c.add(std::move(cal), QRect(100, 100, 300, 200));
        rightClick(c, QPoint(150, 150));
        FormDriver driver([&](QDialog& f) {
            previews.push_back(f.findChild<QWidget*>(QStringLiteral("Preview"))->grab().toImage());
            press(f, QStringLiteral("キャンセル"));
        });
        choose("EditCalendar");
        EXPECT_TRUE(driver.drove());
    }
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_NE(previews[0], previews[1]);
    // January 2027 from Monday: the 1st row 0, column 4; the 11th row 2,
    // column 0; the 5th, a plain Tuesday, row 1, column 1.
    using namespace preview_probe;
    EXPECT_EQ(cell(previews[1], 0, 4), rgb(kHoliBack));
    EXPECT_EQ(cell(previews[1], 2, 0), rgb(kHoliBack));
    EXPECT_EQ(cell(previews[1], 1, 1), rgb(kDayBack[1]));
    EXPECT_EQ(cell(previews[0], 0, 4), rgb(kDayBack[0]));
    EXPECT_EQ(cell(previews[0], 2, 0), rgb(kDayBack[0]));
}

TEST(CanvasMenus, TheBackgroundIsTurnedInTheImageEditDialog) {
    Canvas c;
    c.paint.Core().BackObject().SetBackBmp(testPicture(40, 20));
    for (const bool ok : {false, true}) {
        rightClick(c, QPoint(500, 500));
        FormDriver driver([ok](QDialog& f) {
            press(f, QStringLiteral("右90度回転"));
            press(f, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"));
        });
        choose("EditBackgroundRotation");
        EXPECT_TRUE(driver.drove());
        EXPECT_EQ(c.paint.Core().BackObject().BackBmp().size(), ok ? QSize(20, 40) : QSize(40, 20));
    }
    // The turn is one step; the cancelled one left none.
    EXPECT_EQ(c.paint.Core().UndoCount(), 1);
    EXPECT_EQ(c.paint.Core().UndoText(), QStringLiteral("背景変更"));
    c.paint.Undo();
    EXPECT_EQ(c.paint.Core().BackObject().BackBmp().size(), QSize(40, 20));
}

TEST(CanvasMenus, FieldStateFromTheMenuIsOneUndoAndABarcodeFieldShowsASample) {
    Canvas c;
    auto f = std::make_unique<TPriField>();
    f->SetCategoryName(QStringLiteral("JAN"));
    TPriField* field = c.add(std::move(f), QRect(100, 100, 300, 160));
    auto inkIn = [&](const QRect& r) {
        c.paint.RenderPage(nullptr, true, true);
        const QImage& page = c.paint.Core().PageBitmap();
        int dark = 0;
        for (int y = r.top() + 4; y < r.bottom() - 4; ++y)
            for (int x = r.left() + 4; x < r.right() - 4; ++x) dark += qGray(page.pixel(x, y)) < 100;
        return dark;
    };
    const int asText = inkIn(field->BoundsRect());
    rightClick(c, QPoint(150, 120));
    ASSERT_NE(shownMenu(), nullptr);
    EXPECT_TRUE(shownMenu()->findChild<QAction*>(QStringLiteral("FieldStateText"))->isChecked());
    // Settings apply to barcode fields only.
    EXPECT_FALSE(
        shownMenu()->findChild<QAction*>(QStringLiteral("EditBarcodeSettings"))->isEnabled());
    {
        // Switching asks for the barcode settings; cancelled, nothing changes.
        FormDriver driver([](QDialog& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("バーコード設定"));
            press(f, QStringLiteral("キャンセル"));
        });
        choose("FieldStateBarcode");
        EXPECT_TRUE(driver.drove());
        EXPECT_EQ(field->FieldState(), fsText);
        EXPECT_EQ(c.paint.Core().UndoCount(), 0);
    }
    rightClick(c, QPoint(150, 120));
    {
        // Accepted with the first choice, the value keeps naming its kind.
        FormDriver driver([](QDialog& f) { press(f, QStringLiteral("OK")); });
        choose("FieldStateBarcode");
        EXPECT_TRUE(driver.drove());
    }
    EXPECT_EQ(field->FieldState(), fsBarcode);
    EXPECT_FALSE(field->HasBarcodeSettings());
    // The sample symbol covers far more of the field than its name did.
    EXPECT_GT(inkIn(field->BoundsRect()), 4 * asText + 500);
    rightClick(c, QPoint(150, 120));
    EXPECT_TRUE(shownMenu()->findChild<QAction*>(QStringLiteral("FieldStateBarcode"))->isChecked());
    {
        // A QR code without check or text, 0.5 mm a module: one step.
        FormDriver driver([](QDialog& f) {
            auto* kind = f.findChild<QComboBox*>(QStringLiteral("Combo_Kind"));
            kind->setCurrentIndex(kind->findData(int(bkQr)));
            f.findChild<QCheckBox*>(QStringLiteral("Check_Text"))->setChecked(false);
            // EAN's magnification is not for a QR code.
            EXPECT_FALSE(f.findChild<QSpinBox*>(QStringLiteral("Spin_Magnification"))->isEnabled());
            f.findChild<QSpinBox*>(QStringLiteral("Spin_ModuleUm"))->setValue(500);
            press(f, QStringLiteral("OK"));
        });
        choose("EditBarcodeSettings");
        EXPECT_TRUE(driver.drove());
    }
    EXPECT_EQ(field->BarcodeSettings(), (TBarcodeSettings{bkQr, false, false}));
    EXPECT_EQ(field->BarcodeModuleUm(), 500);
    EXPECT_EQ(c.paint.Core().UndoCount(), 2);
    c.paint.Undo();
    EXPECT_FALSE(field->HasBarcodeSettings());
    EXPECT_EQ(field->BarcodeModuleUm(), 0);
    c.paint.Redo();
    rightClick(c, QPoint(150, 120));
    choose("FieldStateImage");
    EXPECT_EQ(field->FieldState(), fsImage);
    c.paint.Undo();
    EXPECT_EQ(field->FieldState(), fsBarcode);
    EXPECT_EQ(field->BarcodeKind(), bkQr);
}

// The dialog's sizes: "標準" below each range is 0, a kind sized by
// magnification drops the module and the other way round.
TEST(BarcodeSettingsDialog, SizesFollowTheKind) {
    struct Case {
        TBarcodeKind kind;
        int moduleUm, magnification;
        int wantModule, wantMagnification;
    } cases[] = {
        {bkEan13, 400, 150, 0, 150},  {bkCode128, 400, 150, 400, 0},
        {bkNone, 400, 150, 400, 150}, {bkQr, 0, 0, 0, 0},
        {bkEan8, 0, 80, 0, 80},       {bkDataMatrix, 5000, 0, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        BarcodeSettingsDlg dlg({c.kind, true, false}, c.moduleUm, c.magnification);
        EXPECT_EQ(dlg.Settings().Kind, c.kind);
        EXPECT_EQ(dlg.ModuleUm(), c.wantModule);
        EXPECT_EQ(dlg.Magnification(), c.wantMagnification);
        // No kind of its own: the value carries the flags.
        const TBarcodeSettings want =
            c.kind == bkNone ? TBarcodeSettings{} : TBarcodeSettings{c.kind, true, false};
        EXPECT_EQ(dlg.Settings(), want);
    }
    BarcodeSettingsDlg dlg({bkEan13, true, true}, 0, 0);
    auto* spin = dlg.findChild<QSpinBox*>(QStringLiteral("Spin_Magnification"));
    EXPECT_EQ(spin->text(), QStringLiteral("標準"));
    spin->stepUp();
    EXPECT_EQ(dlg.Magnification(), TPriField::kMinMagnification);
    EXPECT_TRUE(dlg.findChild<QLabel*>(QStringLiteral("Label_Example"))
                    ->text()
                    .contains(QStringLiteral("490123456789")));
}

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvGuard() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(PictureDialog, StartsInThePicturesFolderThenTheLastOne) {
    picturedialog::setLastFolder(QString());
    QTemporaryDir config, home;
    const EnvGuard xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    const EnvGuard homeVar("HOME", home.path().toUtf8());
    const EnvGuard pictures("XDG_PICTURES_DIR", QByteArray());
    QDir(home.path()).mkpath(QStringLiteral("Bilder"));
    QDir(home.path()).mkpath(QStringLiteral("elsewhere"));
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    const QString bilder = QDir::cleanPath(home.filePath(QStringLiteral("Bilder")));
    struct Case {
        QString last;    // the folder the last picture came from
        QString expected;
    } cases[] = {
        {QString(), bilder},                                         // the first time
        {home.filePath(QStringLiteral("elsewhere")), home.filePath(QStringLiteral("elsewhere"))},
        {home.filePath(QStringLiteral("gone")), bilder},             // removed since
    };
    for (const Case& c : cases) {
        picturedialog::setLastFolder(c.last);
        EXPECT_EQ(picturedialog::startFolder(), c.expected) << c.last.toStdString();
    }
    // Without a pictures folder on disk: the home folder, as xdg-user-dir.
    QDir(bilder).removeRecursively();
    picturedialog::setLastFolder(QString());
    EXPECT_EQ(QDir(picturedialog::startFolder()).absolutePath(), QDir(home.path()).absolutePath());
}

TEST(PictureDialog, ShowsAThumbnailOfTheSelectedFileAndTakesEveryKind) {
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("photo.PNG"));
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(png, "PNG"));
    const QString bad = folder.filePath(QStringLiteral("broken.jpg"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture");
    }
    picturedialog::setLastFolder(folder.path());
    QSize thumb;
    QString noPreview;
    QStringList filters;
    FormDriver driver([&](QDialog& f) {
        auto& dialog = static_cast<QFileDialog&>(f);
        filters = dialog.nameFilters();
        auto* preview = dialog.findChild<QLabel*>(QStringLiteral("PicturePreview"));
        ASSERT_NE(preview, nullptr);
        emit dialog.currentChanged(bad);
        noPreview = preview->text();
        emit dialog.currentChanged(png);
        thumb = preview->pixmap().size();
        dialog.selectFile(png);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    const QString chosen = picturedialog::getPictureFile(nullptr, QStringLiteral("画像の追加"));
    EXPECT_TRUE(driver.drove());
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath(), QFileInfo(png).canonicalFilePath());
    // 400 x 200 fitted into the 200 x 200 preview.
    EXPECT_EQ(thumb, QSize(200, 100));
    EXPECT_EQ(noPreview, QStringLiteral("プレビューなし"));
    ASSERT_EQ(filters.size(), 5);
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.gif", "*.bmp", "*.PNG"})
        EXPECT_TRUE(filters.front().contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(picturedialog::lastFolder(), QFileInfo(png).absolutePath());
    picturedialog::setLastFolder(QString());
}
