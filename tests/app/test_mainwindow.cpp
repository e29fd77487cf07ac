#include "AppFixture.h"
#include "TestGuards.h"
#include "printing/PdfPrinter.h"

#include "app/CarendarSelectDlg.h"
#include "app/IniFile.h"
#include "history/HistoryDb.h"
#include "platform/Cp932.h"
#include "app/MainWindow.h"
#include "app/PriRuler.h"
#include "app/ViewControls.h"
#include "merge/RecordFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <map>

namespace {

// Presses the button of a message box or dialog whose text is `text`.
void press(QWidget* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text().remove('&') == text) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString() << " on "
                  << dialog->windowTitle().toStdString();
}

void answerYes(QWidget* w) {
    static_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
}
void answerNo(QWidget* w) {
    static_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
}

TPrintMainForm::StartOptions templateStart(const QString& path, int year, int month) {
    TPrintMainForm::StartOptions o;
    o.interactive = false;
    o.choice = 1;
    o.file = path;
    o.year = year;
    o.month = month;
    return o;
}

// The calendars of the canvas as (year, month) pairs.
std::vector<std::pair<int, int>> calendars(TPrintMainForm& w) {
    std::vector<std::pair<int, int>> out;
    for (auto& o : w.Canvas()->Core().ObjectList())
        if (auto* c = dynamic_cast<TPriCarendar*>(o.get())) out.emplace_back(c->Year(), c->Month());
    return out;
}

} // namespace

TEST(AppStart, ThroughTheStartChoiceAndTheWizardToACalendarOnTheCanvas) {
    Installation inst;
    inst.addTemplate("Template/A4", "wall");
    // Record and field files are read at start and lent to the canvas.
    QDir().mkpath(inst.root() + "recordfile");
    QDir().mkpath(inst.root() + "fieldfile");
    for (const char* name : {"recordfile/顧客.csv", "recordfile/明細.tab", "recordfile/memo.txt",
                             "fieldfile/項目.csv"}) {
        QFile f(inst.root() + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,2\t3\n");
    }
    TPrintMainForm w;
    ModalScript script({
        // The start choice: the first option, a template.
        [](QWidget* dlg) {
            auto radios = dlg->findChildren<QRadioButton*>();
            ASSERT_EQ(radios.size(), 2);
            EXPECT_EQ(radios[0]->text(), QStringLiteral("テンプレートを開く"));
            EXPECT_EQ(radios[1]->text(), QStringLiteral("保存データを開く"));
            radios[0]->setChecked(true);
            press(dlg, QStringLiteral("OK"));
        },
        // Then the wizard: 2027, November.
        [](QWidget* wizard) {
            auto* year = wizard->findChild<QSpinBox*>(QStringLiteral("SpinEdit_Year"));
            auto* month = wizard->findChild<QSpinBox*>(QStringLiteral("SpinEdit_Month"));
            ASSERT_NE(year, nullptr);
            ASSERT_NE(month, nullptr);
            year->setValue(2027);
            month->setValue(11);
            press(wizard, QStringLiteral("OK"));
        },
    });
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(script.done()) << script.seen();
    ASSERT_NE(w.Canvas(), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall"));
    EXPECT_EQ(calendars(w), (std::vector<std::pair<int, int>>{{2027, 11}, {2027, 12}}));
    EXPECT_FALSE(w.HasUserFile());
    ASSERT_TRUE(w.Canvas()->RecordUnit() && w.Canvas()->FieldUnit());
    QStringList records = w.Canvas()->RecordUnit()->NameList();
    records.sort();
    // A .txt file is tab-separated, as a .tab file is.
    EXPECT_EQ(records, (QStringList{QStringLiteral("memo.txt"), QStringLiteral("明細.tab"),
                                    QStringLiteral("顧客.csv")}));
    EXPECT_EQ(w.Canvas()->FieldUnit()->NameList(), QStringList{QStringLiteral("項目.csv")});
    // The page is drawn: something of the calendar is on the page bitmap.
    const QImage& page = w.Canvas()->Core().PageBitmap();
    ASSERT_FALSE(page.isNull());
    bool ink = false;
    for (int y = 0; y < page.height() && !ink; y += 2)
        for (int x = 0; x < page.width() && !ink; x += 2)
            ink = qGray(page.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
}

TEST(AppStart, CancelledStartChoiceEndsTheProgram) {
    Installation inst;
    inst.addTemplate("Template/A4", "wall");
    TPrintMainForm w;
    ModalScript script({[](QWidget* dlg) { press(dlg, QStringLiteral("キャンセル")); }});
    EXPECT_FALSE(w.Start());
    EXPECT_TRUE(script.done()) << script.seen();
}

// The side bar's pictures only decorate it: a file that is short, damaged
// or missing is told once, in Japanese and naming the file, and the program
// starts all the same, with the pictures it has.
TEST(AppStart, ShortDamagedOrMissingSidePicturesAreToldAndTheStartGoesOn) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    const QString file = QDir::toNativeSeparators(inst.root() + "settings/stImage.ims");
    struct Case {
        const char* what;
        std::function<void()> make;
        QString says;
        int pictures;
    } cases[] = {
        {"six pictures", [&] { inst.writeSideImages(6); },
         QStringLiteral("の画像が足りません（6 枚、7 枚必要）"), 6},
        {"damaged",
         [&] {
             QFile f(inst.root() + "settings/stImage.ims");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray("\x07\0\0\0\xff\xff\xff\xff\xff\xff\xff\x7f", 12));
         },
         QStringLiteral("を読み込めません"), 0},
        {"missing", [&] { QFile::remove(inst.root() + "settings/stImage.ims"); },
         QStringLiteral("が見つかりません"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        TPrintMainForm w;
        QString shown;
        ModalScript script({[&](QWidget* box) {
            shown = static_cast<QMessageBox*>(box)->text();
            box->close();
        }});
        ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
        EXPECT_TRUE(script.done()) << script.seen();
        EXPECT_TRUE(shown.contains(file)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.says)) << shown.toStdString();
        EXPECT_EQ(calendars(w), (std::vector<std::pair<int, int>>{{2027, 1}, {2027, 2}}));
        // The close button is picture 0 and the guide picture 4.
        auto* close = w.findChild<TImage_Ex*>(QStringLiteral("Image_Close"));
        auto* guide = w.findChild<TImage_Ex*>(QStringLiteral("Image_Back1"));
        ASSERT_TRUE(close && guide);
        EXPECT_EQ(close->picture().isNull(), c.pictures < 1);
        EXPECT_EQ(guide->picture().isNull(), c.pictures < 5);
    }
}

// Without the settings folder the program cannot say much in its own words
// (the message table lives there) nor show the side bar's pictures: each
// missing file is named once, in Japanese, and the program starts.
TEST(AppStart, WithoutTheSettingsFolderEachMissingFileIsNamedAndTheProgramStarts) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    ASSERT_TRUE(QDir(inst.root() + "settings").removeRecursively());
    TPrintMainForm w;
    QStringList shown;
    auto take = [&](QWidget* box) {
        shown << static_cast<QMessageBox*>(box)->text();
        box->close();
    };
    ModalScript script({take, take});
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 5)));
    EXPECT_TRUE(script.done()) << script.seen();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("メッセージファイル")) &&
                shown[0].contains(QStringLiteral("outmessage.txt")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("サイドバーの画像ファイル")) &&
                shown[1].contains(QStringLiteral("stImage.ims")))
        << shown[1].toStdString();
    EXPECT_EQ(calendars(w), (std::vector<std::pair<int, int>>{{2027, 5}, {2027, 6}}));
}

// Without the dialog library the start choice cannot be asked: that is
// said, naming the library, and the start goes on through the wizard.
TEST(AppStart, WithoutTheDialogLibraryTheStartGoesOnThroughTheWizard) {
    Installation inst;
    inst.addTemplate("Template/A4", "wall");
    ASSERT_TRUE(QFile::remove(inst.root() + "libdlgpack.so"));
    TPrintMainForm w;
    QString shown;
    ModalScript script({
        [&](QWidget* box) {
            shown = static_cast<QMessageBox*>(box)->text();
            box->close();
        },
        [](QWidget* wizard) {
            auto* year = wizard->findChild<QSpinBox*>(QStringLiteral("SpinEdit_Year"));
            auto* month = wizard->findChild<QSpinBox*>(QStringLiteral("SpinEdit_Month"));
            ASSERT_TRUE(year && month);
            year->setValue(2027);
            month->setValue(3);
            press(wizard, QStringLiteral("OK"));
        },
    });
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(script.done()) << script.seen();
    EXPECT_TRUE(shown.contains(QStringLiteral("libdlgpack.so"))) << shown.toStdString();
    EXPECT_EQ(calendars(w), (std::vector<std::pair<int, int>>{{2027, 3}, {2027, 4}}));
}

TEST(AppView, ZoomSizesTheCanvasAndTheRulers) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
    w.resize(1200, 800);
    if (!w.RulerCheck()) w.ToggleRuler();
    const QSize base = w.Canvas()->Core().PagePixelSize();
    EXPECT_EQ(w.Canvas()->size(), base);
    EXPECT_EQ(w.RulerSide()->BltUnit(), bu25mm);
    struct Case {
        TBltSize zoom;
        int factor;
        TBltUnit unit;
    } cases[] = {{bs200, 2, bu20mm}, {bs300, 3, bu10mm}, {bsNormal, 1, bu25mm}};
    for (const Case& c : cases) {
        w.SetZoom(c.zoom);
        EXPECT_EQ(w.Canvas()->size(), base * c.factor);
        EXPECT_EQ(w.RulerSide()->BltUnit(), c.unit);
        EXPECT_EQ(w.RulerLong()->BltUnit(), c.unit);
        EXPECT_EQ(w.RulerSide()->BackSize(), base.width() * c.factor);
        EXPECT_EQ(w.RulerSide()->BltSameSize(), base.width());
        EXPECT_EQ(w.RulerSide()->BltmmSize(), 2100);
        EXPECT_EQ(w.RulerSide()->BltStart(), w.Canvas()->x() - w.RulerSide()->x());
        // The page keeps 10 pixels of work area right of the rulers.
        EXPECT_EQ(w.Canvas()->y(), 25 + 10);
    }
    w.SetZoom(bsStretch);
    EXPECT_EQ(w.RulerSide()->BltUnit(), bu100mm);
    EXPECT_LE(w.Canvas()->height(), w.WorkArea()->height());
    // Without rulers the page origin is (10, 10) and the visible area starts
    // at the canvas's own corner.
    w.SetZoom(bsNormal);
    w.ToggleRuler();
    EXPECT_FALSE(w.RulerCheck());
    EXPECT_EQ(w.Canvas()->y(), 10);
    EXPECT_EQ(w.VisibleArea().topLeft(), QPoint(0, 0));
}

TEST(AppView, WheelScrollsTenPixelsAndTheRulerStaysOnTop) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
    w.show();
    w.resize(1000, 600);
    QApplication::processEvents();
    if (!w.RulerCheck()) w.ToggleRuler();
    w.SetZoom(bs200);
    // The zoom keeps the middle of the view; start from the page's top.
    w.WorkArea()->setScroll(0, 0);
    QApplication::processEvents();
    QWheelEvent down(QPointF(500, 300), QPointF(500, 300), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &down);
    EXPECT_EQ(w.WorkArea()->vScroll(), 10);
    EXPECT_EQ(w.RulerSide()->y(), 10);
    EXPECT_EQ(w.Canvas()->VisibleRect().y(), 25 - (w.Canvas()->y() - 10));
}

TEST(AppSettings, WrittenAtTheEndAndReadBackUnderTheSameKeys) {
    const PdfMarginGuard margin(0); // the window sets it from the file
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    {
        TPrintMainForm w;
        ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
        // No settings file: the rulers start hidden, the side bar shown.
        EXPECT_FALSE(w.RulerCheck());
        EXPECT_TRUE(w.SideBarShown());
        w.ToggleRuler();
        w.ToggleGrid();
        w.Canvas()->Core().MarginColor = 0x00123456;
        w.Canvas()->Core().DefaultFont().Size = 11;
        w.SetSideBarShown(false);
    }
    IniFile ini;
    ASSERT_TRUE(ini.load(TPrintMainForm::SettingsPath()));
    EXPECT_EQ(ini.readInt("Screen", "RulerCheck", -1), 1);
    EXPECT_EQ(ini.readInt("Screen", "GridCheck", -1), 1);
    EXPECT_EQ(ini.readInt("Screen", "MarginColor", -1), 0x00123456);
    EXPECT_EQ(ini.readInt("Screen", "FontSize", -1), 11);
    EXPECT_EQ(ini.readString("Screen", "FontName", {}), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(ini.readInt("MainForm", "ToolBar", -1), 0);
    // The file is UTF-8 text, so any editor shows it right.
    QFile f(TPrintMainForm::SettingsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(QStringLiteral("FontName=ＭＳ Ｐゴシック").toUtf8()));
    f.close();
    EXPECT_EQ(ini.readInt("Printer", "PdfMargin", -1), 0);
    // A border for the PDF printer set by hand in the file is taken.
    ini.writeInt("Printer", "PdfMargin", 50);
    ASSERT_TRUE(ini.save(TPrintMainForm::SettingsPath()));

    TPrintMainForm again;
    ASSERT_TRUE(again.Start(templateStart(t, 2027, 1)));
    EXPECT_TRUE(again.RulerCheck());
    EXPECT_FALSE(again.SideBarShown());
    EXPECT_TRUE(again.Canvas()->Core().BltGridCheck);
    EXPECT_EQ(again.Canvas()->Core().MarginColor, 0x00123456u);
    EXPECT_EQ(again.Canvas()->Core().DefaultFont().Size, 11);
    EXPECT_EQ(pdfMargin(), 50);
}

// The 表示 menu's toggles and the tool bar buttons that share them show the
// settings as they are, from the start and after each change, without the
// menu being opened and whether or not the window is on the screen.
TEST(AppSettings, ViewTogglesShowTheirSettings) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    QFile f(TPrintMainForm::SettingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Screen]\r\nGridCheck=1\r\nMarginCheck=0\r\nRulerCheck=1\r\n");
    f.close();
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
    QAction* grid = w.action(QStringLiteral("Grid"));
    QAction* margin = w.action(QStringLiteral("Margin"));
    QAction* ruler = w.action(QStringLiteral("Ruler"));
    for (QAction* a : {grid, margin, ruler})
        ASSERT_TRUE(a && a->isCheckable());
    auto state = [&] {
        return QList<bool>{grid->isChecked(), margin->isChecked(), ruler->isChecked()};
    };
    auto settings = [&] {
        return QList<bool>{w.Canvas()->Core().BltGridCheck, w.Canvas()->Core().BltMarginCheck,
                           w.RulerCheck()};
    };
    EXPECT_EQ(state(), (QList<bool>{true, false, true}));
    EXPECT_EQ(settings(), state());
    // Through the commands and through the actions as a click triggers them.
    w.ToggleGrid();
    EXPECT_EQ(state(), (QList<bool>{false, false, true}));
    margin->trigger();
    EXPECT_EQ(state(), (QList<bool>{false, true, true}));
    EXPECT_EQ(settings(), state());
    ruler->trigger();
    EXPECT_EQ(state(), (QList<bool>{false, true, false}));
    EXPECT_EQ(settings(), state());
    w.show();
    w.ToggleRuler();
    grid->trigger();
    EXPECT_EQ(state(), (QList<bool>{true, true, true}));
    EXPECT_EQ(settings(), state());
}

TEST(AppSettings, ReadInEitherEncodingAndWrittenAsUtf8) {
    const QString text = QStringLiteral("[Screen]\r\nFontName=ＭＳ 明朝\r\nFontSize=12\r\n");
    const QByteArray bom("\xEF\xBB\xBF");
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"cp932", cp932::encode(text)},
                 {"utf8", text.toUtf8()},
                 {"utf8 with byte order mark", bom + text.toUtf8()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        EXPECT_EQ(ini.readString("Screen", "FontName", {}), QStringLiteral("ＭＳ 明朝"));
        EXPECT_EQ(ini.readInt("Screen", "FontSize", -1), 12);
        ini.writeString("Screen", "FontName", QStringLiteral("游ゴシック"));
        ASSERT_TRUE(ini.save(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        f.close();
        EXPECT_TRUE(written.contains(QStringLiteral("FontName=游ゴシック\r\n").toUtf8()));
        EXPECT_FALSE(written.startsWith(bom));
        IniFile again;
        ASSERT_TRUE(again.load(path));
        EXPECT_EQ(again.readString("Screen", "FontName", {}), QStringLiteral("游ゴシック"));
        EXPECT_EQ(again.readInt("Screen", "FontSize", -1), 12);
    }
}

TEST(AppSettings, MissingOrBadKeysTakeTheirDefaults) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    QFile f(TPrintMainForm::SettingsPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Screen]\r\nGridCheck=abc\r\nMainColor=0x00FF00\r\n");
    f.close();
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
    EXPECT_FALSE(w.Canvas()->Core().BltGridCheck);
    EXPECT_EQ(w.Canvas()->Core().MarginColor, 0xFF0000u);
    EXPECT_EQ(w.Canvas()->Core().GridColor, 0x808080u);
    EXPECT_EQ(w.WorkAreaColor(), QColor(0, 255, 0));
}

TEST(AppFiles, SaveAsAsksBeforeOverwritingAndOpenBringsItBack) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 3)));
    // No UserData folder yet: it is made and the save goes through.
    auto closeBox = [](QWidget* box) { box->close(); };
    {
        ModalScript script({closeBox}); // "saved"
        ASSERT_TRUE(w.SaveAsName(QStringLiteral("私のカレンダー")));
        EXPECT_TRUE(script.done()) << script.seen();
    }
    const QString saved = inst.root() + "UserData/私のカレンダー.tda";
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(w.HasUserFile());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - 私のカレンダー"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // The same name again: No leaves the file untouched.
    moveFirstObject(w.Canvas()->Core(), 999);
    {
        ModalScript script({answerNo});
        EXPECT_FALSE(w.SaveAsName(QStringLiteral("私のカレンダー")));
        EXPECT_TRUE(script.done()) << script.seen();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // Yes writes over it.
    {
        ModalScript script({answerYes, closeBox});
        EXPECT_TRUE(w.SaveAsName(QStringLiteral("私のカレンダー")));
        EXPECT_TRUE(script.done()) << script.seen();
    }
    // Names that would leave the folder are refused.
    {
        ModalScript script({closeBox});
        EXPECT_FALSE(w.SaveAsName(QStringLiteral("../outside")));
        EXPECT_TRUE(script.done()) << script.seen();
    }
    EXPECT_FALSE(QFile::exists(inst.root() + "outside.tda"));

    // Open brings it back as stored, the calendars keeping their months.
    w.OpenPath(t);
    EXPECT_FALSE(w.HasUserFile());
    w.OpenPath(saved);
    EXPECT_TRUE(w.HasUserFile());
    EXPECT_EQ(w.Canvas()->Core().ObjectList().front()->MmLeft(), 999);
    EXPECT_EQ(calendars(w).front(), std::make_pair(2027, 3));
}

TEST(AppHistory, EverySaveIsRecordedAndTheRecentListSkipsMissingFiles) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 3)));
    auto closeBox = [](QWidget* box) { box->close(); };
    for (const char* name : {"a1234567_家族", "旅行", "消す"}) {
        ModalScript script({closeBox}); // "saved"
        ASSERT_TRUE(w.SaveAsName(QString::fromUtf8(name)));
    }
    {
        ModalScript script({closeBox});
        w.Save(); // the same file again
    }
    const QString database = inst.root() + "settings/history.sqlite";
    ASSERT_TRUE(QFile::exists(database));
    HistoryDb db(database);
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(db.rows(rows)) << db.error().toStdString();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].FileNumber, QStringLiteral("a1234567"));
    EXPECT_EQ(rows[0].FileName, QStringLiteral("家族"));
    EXPECT_EQ(rows[0].FilePath, QStringLiteral("UserData/a1234567_家族.tda"));
    EXPECT_EQ(rows[3].FileName, QStringLiteral("消す"));
    EXPECT_FALSE(rows[3].CreateDate.isEmpty());

    QFile::remove(inst.root() + "UserData/消す.tda");
    EXPECT_EQ(w.RecentFiles(), (QStringList{inst.root() + "UserData/旅行.tda",
                                           inst.root() + "UserData/a1234567_家族.tda"}));
    // The menu shows the same list.
    QMenu* recent = w.findChild<QMenu*>(QStringLiteral("RecentFiles"));
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->data().toString(), inst.root() + "UserData/旅行.tda");
}

TEST(AppHistory, ADamagedHistoryNeverStopsASave) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    const QString database = inst.root() + "settings/history.sqlite";
    {
        QFile junk(database);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(3000, 'j'));
    }
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 3)));
    {
        ModalScript script({[](QWidget* box) { box->close(); }});
        ASSERT_TRUE(w.SaveAsName(QStringLiteral("mine")));
    }
    EXPECT_TRUE(QFile::exists(inst.root() + "UserData/mine.tda"));
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral("作り直しました")))
        << w.statusBar()->currentMessage().toStdString();
    QStringList aside = QDir(inst.root() + "settings").entryList({"history.sqlite.broken-*"});
    EXPECT_EQ(aside.size(), 1);
    HistoryDb db(database);
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(db.rows(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].FileName, QStringLiteral("mine"));
}

// A file handed over by a second start: the question about the current
// document comes first (Yes saves it, as Open does), then the file opens;
// a file that is gone by then changes nothing and asks nothing.
TEST(AppFiles, HandedOverFileAsksAboutTheCurrentOneThenOpens) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    const QString other = inst.addTemplate("elsewhere", "other", false);
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 3)));
    onNextModal([](QWidget* box) { box->close(); }); // "saved"
    ASSERT_TRUE(w.SaveAsName(QStringLiteral("mine")));
    const QString mine = w.Canvas()->TempLatePath();

    w.OpenHandedFile(inst.root() + "elsewhere/gone.tda");
    EXPECT_EQ(w.Canvas()->TempLatePath(), mine);

    moveFirstObject(w.Canvas()->Core(), 777);
    onNextModal([](QWidget* box) {
        answerYes(box);
        onNextModal([](QWidget* saved) { saved->close(); });
    });
    w.OpenHandedFile(other);
    EXPECT_EQ(w.Canvas()->TempLatePath(), other);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - other"));
    EXPECT_TRUE(w.HasUserFile());
    DocumentCore reread;
    ASSERT_TRUE(reread.LoadTempLateFile(mine, 0));
    EXPECT_EQ(reread.ObjectList().front()->MmLeft(), 777);

    // No: the current document stays as it was on disk.
    moveFirstObject(w.Canvas()->Core(), 555);
    onNextModal(answerNo);
    w.OpenHandedFile(mine);
    EXPECT_EQ(w.Canvas()->TempLatePath(), mine);
    EXPECT_EQ(w.Canvas()->Core().ObjectList().front()->MmLeft(), 777);
    ASSERT_TRUE(reread.LoadTempLateFile(other, 0));
    EXPECT_NE(reread.ObjectList().front()->MmLeft(), 555);
}

TEST(AppFiles, UserFileTestKnowsTheTemplateFolders) {
    Installation inst;
    const QString root = inst.root();
    struct Case {
        QString path;
        bool user;
    } cases[] = {{root + "Template/A4/a.tda", false},
                 {root + "Template/Meishi/a.tda", false},
                 {root + "Template/A4/sub/a.tda", true},
                 {root + "UserData/a.tda", true},
                 {"/tmp/a.tda", true}};
    for (const Case& c : cases)
        EXPECT_EQ(TPrintMainForm::IsUserFile(c.path), c.user) << c.path.toStdString();
}

TEST(AppWizard, TabsWithoutTemplatesCannotBeChosen) {
    Installation inst;
    inst.addTemplate("Template/L", "one");
    inst.addTemplate("Template/L", "two", false);
    inst.addTemplate("Template/L", "three");
    // Upper-case extensions and foreign files are not templates.
    QFile::copy(inst.root() + "Template/L/one.tda", inst.root() + "Template/A4/upper.TDA");
    QDir().mkpath(inst.root() + "Template/A5");
    QFile junk(inst.root() + "Template/A5/junk.tda");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a document");
    junk.close();

    TCarendarSelectDlg dlg;
    ASSERT_TRUE(dlg.Prepare());
    EXPECT_EQ(dlg.CurrentTab(), 3); // only "L判" holds templates
    EXPECT_TRUE(dlg.Templates(0).empty());
    EXPECT_TRUE(dlg.Templates(1).empty());
    EXPECT_EQ(dlg.Templates(3).size(), 3u);
    EXPECT_EQ(dlg.FilePath(), dlg.Templates(3)[0].Path);
    // Two buttons a row, 130 pixels each.
    EXPECT_EQ(dlg.ButtonPosition(3, 0), QPoint(0, 0));
    EXPECT_EQ(dlg.ButtonPosition(3, 1), QPoint(130, 0));
    EXPECT_EQ(dlg.ButtonPosition(3, 2), QPoint(0, 130));
    dlg.SelectTab(0);
    EXPECT_EQ(dlg.CurrentTab(), 3);
    dlg.SelectTemplate(2);
    EXPECT_EQ(dlg.FilePath(), dlg.Templates(3)[2].Path);
    // Years are kept in range.
    auto boxes = dlg.findChildren<QSpinBox*>();
    boxes[0]->setValue(3000);
    EXPECT_EQ(dlg.Year(), 2500);
}

TEST(AppWizard, EachTemplateShowsTheNumberTheChooserFindsItBy) {
    Installation inst;
    inst.addTemplate("Template/L", "one");
    inst.addTemplate("Template/L", "two", false);
    inst.addTemplate("Template/L", "unlisted");
    QFile list(inst.root() + "Template/numbers.tsv");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("d00002\tL/two.tda\nd00001\tL/one.tda\n");
    list.close();

    TCarendarSelectDlg dlg;
    ASSERT_TRUE(dlg.Prepare());
    ASSERT_EQ(dlg.CurrentTab(), 3);
    const std::map<QString, QString> expected = {
        {"one", "d00001"}, {"two", "d00002"}, {"unlisted", ""}};
    const auto buttons = dlg.findChildren<QToolButton*>();
    for (size_t i = 0; i < dlg.Templates(3).size(); ++i) {
        const TTDataUnit& unit = dlg.Templates(3)[i];
        const QString name = TCarendarSelectDlg::NameWithoutExtension(unit.Path);
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(expected.count(name), 1u);
        const QString number = expected.at(name);
        EXPECT_EQ(unit.Number, number);
        QToolButton* button = nullptr;
        for (QToolButton* b : buttons)
            if (b->property("index").isValid() && b->property("index").toInt() == int(i) &&
                b->text().contains(name))
                button = b;
        ASSERT_NE(button, nullptr);
        // The number stands on the button, where the user reads it.
        if (number.isEmpty()) {
            EXPECT_FALSE(button->text().contains(QRegularExpression("[a-z][0-9]{5}")));
        } else {
            EXPECT_TRUE(button->text().split('\n').contains(number)) << button->text().toStdString();
        }
        dlg.SelectTemplate(int(i));
        bool shown = false;
        for (TLabelSX* l : dlg.findChildren<TLabelSX*>())
            if (l->text().contains(name))
                shown = number.isEmpty() ? !l->text().contains("番号") : l->text().contains(number);
        EXPECT_TRUE(shown);
    }
}

// Types into a number box as a user does: selects what it shows, types the
// keys over it and leaves the box.
void typeInto(QSpinBox* box, const QString& keys) {
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    auto key = [box](int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(box, &release);
    };
    key(Qt::Key_Backspace, QString());
    for (const QChar c : keys) {
        const int code =
            c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A');
        key(code, QString(c));
    }
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

TEST(AppWizard, TypedYearsAndMonthsPastTheRangeBecomeTheNearestLimit) {
    Installation inst;
    inst.addTemplate("Template/A4", "one");
    TCarendarSelectDlg dlg;
    ASSERT_TRUE(dlg.Prepare());
    auto* year = dlg.findChild<QSpinBox*>(QStringLiteral("SpinEdit_Year"));
    auto* month = dlg.findChild<QSpinBox*>(QStringLiteral("SpinEdit_Month"));
    ASSERT_NE(year, nullptr);
    ASSERT_NE(month, nullptr);
    struct Case {
        QSpinBox* box;
        QString typed;
        int year, month;
    };
    const Case cases[] = {
        {year, "3000", 2500, 1},  {year, "2031", 2031, 1}, {year, "1899", 1900, 1},
        {year, "99999", 2500, 1}, {year, "", 1900, 1},     {year, "20x27", 2027, 1},
        {month, "13", 2027, 12},  {month, "0", 2027, 1},   {month, "7", 2027, 7},
    };
    for (const Case& c : cases) {
        typeInto(c.box, c.typed);
        EXPECT_EQ(dlg.Year(), c.year) << c.typed.toStdString();
        EXPECT_EQ(dlg.Month(), c.month) << c.typed.toStdString();
        // The box shows the number it holds once it is left.
        EXPECT_EQ(c.box->text(), QString::number(c.box->value())) << c.typed.toStdString();
    }
}

TEST(AppWizard, NoTemplateAnywhereSaysSo) {
    Installation inst;
    TCarendarSelectDlg dlg;
    QString text;
    ModalScript script({[&](QWidget* box) {
        text = static_cast<QMessageBox*>(box)->text();
        box->close();
    }});
    EXPECT_FALSE(dlg.Prepare());
    EXPECT_TRUE(script.done()) << script.seen();
    EXPECT_EQ(text, QStringLiteral("起動エラー\r\nインストールしなおして下さい"));
}

TEST(AppSideBar, GuideStepsFollowTheMouseRanges) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
    EXPECT_EQ(w.GuideStep(), 1);
    struct Case {
        int y, step;
    } cases[] = {{300, 2}, {275, 2}, {450, 3}, {405, 3}, {200, 1}, {600, 1}};
    for (const Case& c : cases) {
        w.GuideMouseAt(c.y);
        EXPECT_EQ(w.GuideStep(), c.step) << c.y;
    }
}

TEST(AppEdit, TheEditMenuNamesEachStepAndTheTitleMarksUnsavedChanges) {
    Installation inst;
    const QString t = inst.addTemplate("Template/A4", "wall");
    TPrintMainForm w;
    ASSERT_TRUE(w.Start(templateStart(t, 2027, 1)));
    TPriPaint& c = *w.Canvas();
    auto* undo = w.findChild<QAction*>(QStringLiteral("Action1_Undo"));
    auto* redo = w.findChild<QAction*>(QStringLiteral("Action_Redo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(redo->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall"));
    const size_t before = c.Core().ObjectList().size();

    // Draw a rectangle, then drag it somewhere else.
    c.Core().ObjectMode = omSquare;
    c.PageMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(100, 100));
    c.PageMouseMove(Qt::NoModifier, QPoint(200, 160));
    c.PageMouseUp(Qt::NoModifier, QPoint(200, 160));
    ASSERT_EQ(c.Core().ObjectList().size(), before + 1);
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す(&U): 追加"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall *"));
    c.PageMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(150, 130));
    c.PageMouseMove(Qt::NoModifier, QPoint(250, 230));
    c.PageMouseUp(Qt::NoModifier, QPoint(250, 230));
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す(&U): 移動"));
    EXPECT_FALSE(redo->isEnabled());

    undo->trigger();
    EXPECT_EQ(undo->text(), QStringLiteral("元に戻す(&U): 追加"));
    EXPECT_EQ(redo->text(), QStringLiteral("やり直し(&R): 移動"));
    // The tool bar's tip says the same without the menu key.
    EXPECT_EQ(undo->toolTip(), QStringLiteral("元に戻す: 追加"));
    EXPECT_EQ(redo->toolTip(), QStringLiteral("やり直し: 移動"));
    undo->trigger();
    EXPECT_EQ(c.Core().ObjectList().size(), before);
    EXPECT_FALSE(undo->isEnabled());
    // Back at the state that was opened: nothing to save, no mark.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall"));
    EXPECT_FALSE(c.Core().IsModified());
    redo->trigger();
    redo->trigger();
    EXPECT_EQ(c.Core().ObjectList().size(), before + 1);
    EXPECT_EQ(c.Core().ObjectList().back()->BoundsRect(), QRect(200, 200, 100, 60));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora - wall *"));
}
