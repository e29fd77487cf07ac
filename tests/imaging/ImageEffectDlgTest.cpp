// The image edit dialog driven like a user would: keys into the number
// boxes, mouse drags on the sliders and the preview, the turn buttons, the
// reset question and OK or cancel.

#include "imaging/ui/ImageEffectDlg.h"
#include "FormDriver.h"
#include "imaging/BitmapUtils.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// 200 x 100: every pixel differs, so a crop or a turn shows which part went
// where, and the channels stay clear of both ends for the level shifts.
QImage landscape(int w = 200, int h = 100) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(60 + x % 100, 60 + y % 100, 60 + (x + y) % 100));
    return img;
}

template <typename W> W* child(QWidget& parent, const char* name) {
    auto* w = parent.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QPushButton* buttonByText(QWidget& parent, const QString& text) {
    for (QPushButton* b : parent.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

void drag(QWidget* target, QPoint from, QPoint to) {
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void typeKeys(QWidget* target, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Replaces a number box's text as a user would: select all, type.
void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    typeKeys(edit, text);
}

// Every pixel of got is want's pixel with the shifts, held to 0..255.
void expectShifted(const QImage& got, const QImage& want, int r, int g, int b) {
    ASSERT_EQ(got.size(), want.size());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb w = want.pixel(x, y);
            const QRgb expected =
                qRgb(std::clamp(qRed(w) + r, 0, 255), std::clamp(qGreen(w) + g, 0, 255),
                     std::clamp(qBlue(w) + b, 0, 255));
            if (got.pixel(x, y) != expected) {
                ADD_FAILURE() << "pixel " << x << "," << y << " shift " << r << "," << g << "," << b
                              << ": got " << std::hex << got.pixel(x, y) << " want " << expected;
                return;
            }
        }
}

bool samePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

struct Dialog {
    explicit Dialog(TEffectMode mode, const QImage& picture = landscape()) {
        dlg.SetBaseBmp(picture);
        dlg.SetEffectMode(mode);
        dlg.show();
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(dlg, name); }
    QSlider* bar(const char* name) { return child<QSlider>(dlg, name); }
    QWidget* preview() { return child<QWidget>(dlg, "PaintBox1"); }
    TImageEffectDlg dlg;
};

} // namespace

TEST(ImageEffectDlg, EachModeShowsItsPageAndButtons) {
    struct Case {
        TEffectMode mode;
        bool cropPanel, reset;
        const char* title;
    } cases[] = {{emExpan, true, true, "画像切り取り"},
                 {emRGB, false, true, "RGB編集"},
                 {emMeido, false, true, "明度編集"},
                 {emTurn, false, true, "画像回転"}};
    for (const Case& c : cases) {
        Dialog d(c.mode);
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(d.dlg.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d.dlg.minimumSize(), d.dlg.maximumSize());
        EXPECT_GE(d.dlg.width(), 621);
        EXPECT_GE(d.dlg.height(), 316);
        EXPECT_EQ(child<QStackedWidget>(d.dlg, "PageControl1")->currentIndex(), int(c.mode));
        EXPECT_EQ(child<QFrame>(d.dlg, "Panel2")->isVisible(), c.cropPanel);
        EXPECT_EQ(buttonByText(d.dlg, QStringLiteral("元に戻す"))->isVisible(), c.reset);
        EXPECT_EQ(buttonByText(d.dlg, QStringLiteral("元に戻す"))->toolTip(),
                  QStringLiteral("初期状態に戻します"));
        EXPECT_TRUE(buttonByText(d.dlg, QStringLiteral("OK"))->isDefault());
        for (const char* name :
             {"TrackBar_Red", "TrackBar_Green", "TrackBar_Blue", "TrackBar_Meido"}) {
            EXPECT_EQ(d.bar(name)->minimum(), -100);
            EXPECT_EQ(d.bar(name)->maximum(), 100);
            EXPECT_EQ(d.bar(name)->value(), 0);
        }
        EXPECT_EQ(d.dlg.TTransBmp(), d.dlg.BaseBmp());
    }
}

TEST(ImageEffectDlg, PreviewShowsThePictureWholeAndCentred) {
    // The panel is 297 x 249; the picture fits into 296 x 248.
    struct Case {
        QSize picture;
        QRect placed;
    } cases[] = {{{200, 100}, {0, 50, 296, 148}}, {{100, 200}, {86, 0, 124, 248}}};
    for (const Case& c : cases) {
        Dialog d(emTurn, landscape(c.picture.width(), c.picture.height()));
        EXPECT_EQ(d.preview()->geometry(), c.placed);
    }
    // A right turn stands the landscape picture upright, undistorted.
    Dialog d(emTurn, landscape(300, 200));
    EXPECT_EQ(d.preview()->geometry(), QRect(0, 25, 296, 198));
    buttonByText(d.dlg, QStringLiteral("右90度回転"))->click();
    EXPECT_EQ(d.dlg.TTransBmp().size(), QSize(200, 300));
    EXPECT_EQ(d.preview()->geometry(), QRect(65, 0, 166, 248));
}

TEST(ImageEffectDlg, TypedNumbersShiftTheBaseAndStayInRange) {
    Dialog d(emRGB);
    const QImage base = d.dlg.BaseBmp();
    QLineEdit* red = d.edit("Edt_Red");
    retype(red, "150");
    EXPECT_EQ(d.bar("TrackBar_Red")->value(), 100);
    EXPECT_EQ(red->text(), QStringLiteral("100"));
    EXPECT_EQ(d.dlg.TTransBmp().format(), QImage::Format_RGB888);
    expectShifted(d.dlg.TTransBmp(), base, 100, 0, 0);

    // A second number replaces the first one; it is not added on top.
    retype(red, "20");
    expectShifted(d.dlg.TTransBmp(), base, 20, 0, 0);

    // Letters are dropped; a lone "-" waits for its digits.
    QLineEdit* blue = d.edit("Edt_Blue");
    retype(blue, "x-");
    EXPECT_EQ(blue->text(), QStringLiteral("-"));
    EXPECT_EQ(d.dlg.BlueShift(), 0);
    typeKeys(blue, "4a0");
    EXPECT_EQ(blue->text(), QStringLiteral("-40"));
    EXPECT_EQ(d.bar("TrackBar_Blue")->value(), -40);
    expectShifted(d.dlg.TTransBmp(), base, 20, 0, -40);

    // Typing beyond the limit while the slider already sits there.
    retype(red, "100");
    red->end(false);
    typeKeys(red, "0");
    EXPECT_EQ(red->text(), QStringLiteral("100"));
    EXPECT_EQ(d.dlg.RedShift(), 100);
    EXPECT_EQ(d.dlg.BaseBmp(), base); // the base is never touched
}

TEST(ImageEffectDlg, BrightnessShiftsAllThreeChannels) {
    Dialog d(emMeido);
    retype(d.edit("Edt_Meido"), "30");
    expectShifted(d.dlg.TTransBmp(), d.dlg.BaseBmp(), 30, 30, 30);
    retype(d.edit("Edt_Meido"), "-100");
    expectShifted(d.dlg.TTransBmp(), d.dlg.BaseBmp(), -100, -100, -100);
}

TEST(ImageEffectDlg, SliderDragUpdatesTheNumberAndThePictureAtRelease) {
    Dialog d(emRGB);
    QSlider* green = d.bar("TrackBar_Green");
    const QImage before = d.dlg.TTransBmp();
    // At 0 the handle sits in the middle of the symmetric range.
    const QPoint handle = green->rect().center();
    sendMouse(green, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    sendMouse(green, QEvent::MouseMove, handle + QPoint(green->width() / 4, 0), Qt::NoButton,
              Qt::LeftButton);
    const int moved = green->value();
    ASSERT_GT(moved, 0);
    EXPECT_EQ(d.edit("Edt_Green")->text(), QString::number(moved));
    EXPECT_EQ(d.dlg.TTransBmp(), before); // not while the mouse is down
    sendMouse(green, QEvent::MouseButtonRelease, handle + QPoint(green->width() / 4, 0),
              Qt::LeftButton, Qt::NoButton);
    expectShifted(d.dlg.TTransBmp(), d.dlg.BaseBmp(), 0, moved, 0);

    // Arrow keys have no release to wait for: the picture follows at once.
    green->setFocus();
    pressKey(green, Qt::Key_Right);
    EXPECT_EQ(d.edit("Edt_Green")->text(), QString::number(moved + 1));
    expectShifted(d.dlg.TTransBmp(), d.dlg.BaseBmp(), 0, moved + 1, 0);
}

TEST(ImageEffectDlg, ResetAsksFirstAndNoKeepsTheEdits) {
    for (const bool yes : {false, true}) {
        Dialog d(emRGB);
        retype(d.edit("Edt_Red"), "40");
        retype(d.edit("Edt_Green"), "-25");
        const QImage edited = d.dlg.TTransBmp();
        QString asked;
        FormDriver answer([&](QDialog& form) {
            auto* box = qobject_cast<QMessageBox*>(&form);
            ASSERT_NE(box, nullptr);
            asked = box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        buttonByText(d.dlg, QStringLiteral("元に戻す"))->click();
        EXPECT_TRUE(answer.drove());
        EXPECT_EQ(asked, QStringLiteral("初期状態に戻しますか？"));
        if (yes) {
            EXPECT_EQ(d.dlg.TTransBmp(), d.dlg.BaseBmp());
            EXPECT_EQ(d.edit("Edt_Red")->text(), QStringLiteral("0"));
            EXPECT_EQ(d.bar("TrackBar_Green")->value(), 0);
            EXPECT_EQ(d.dlg.RedShift(), 0);
            EXPECT_EQ(d.dlg.GreenShift(), 0);
        } else {
            EXPECT_EQ(d.dlg.TTransBmp(), edited);
            EXPECT_EQ(d.edit("Edt_Red")->text(), QStringLiteral("40"));
            EXPECT_EQ(d.bar("TrackBar_Green")->value(), -25);
        }
    }
}

TEST(ImageEffectDlg, TurnsAndFlipsAccumulate) {
    const QImage base = landscape(30, 20);
    struct Case {
        std::vector<const char*> presses;
        QImage expected;
    } cases[] = {
        {{"右90度回転"}, RotateBitmap(base, 0)},
        {{"左90度回転"}, RotateBitmap(base, 2)},
        {{"右90度回転", "右90度回転"}, RotateBitmap(base, 1)},
        {{"右90度回転", "左90度回転"}, base},
        {{"上下反転"}, FlipVertical(base)},
        {{"左右反転", "上下反転"}, RotateBitmap(base, 1)},
        {{"右90度回転", "左右反転"}, FlipHorizontal(RotateBitmap(base, 0))},
    };
    for (const Case& c : cases) {
        Dialog d(emTurn, base);
        for (const char* caption : c.presses)
            buttonByText(d.dlg, QString::fromUtf8(caption))->click();
        EXPECT_EQ(d.dlg.TTransBmp(), c.expected) << c.presses.front() << " x" << c.presses.size();
        EXPECT_EQ(d.dlg.BaseBmp(), base);
    }
}

TEST(ImageEffectDlg, CropDragCutsOutThePartUnderTheRectangle) {
    Dialog d(emExpan);
    QWidget* preview = d.preview();
    ASSERT_EQ(preview->size(), QSize(296, 148));
    // From the top left corner to the middle of the bottom edge.
    drag(preview, QPoint(0, 0), QPoint(148, 148));
    ASSERT_TRUE(d.dlg.HasCrop());
    EXPECT_EQ(d.dlg.CropBmp(), d.dlg.BaseBmp().copy(0, 0, 100, 100));
    // The crop preview shows it fitted into the right panel.
    QWidget* cropBox = child<QWidget>(d.dlg, "PaintBox2");
    EXPECT_TRUE(cropBox->isVisible());
    EXPECT_EQ(cropBox->geometry(), QRect(24, 0, 248, 248));
    // Dragged from bottom right to top left, and past the preview's edge.
    drag(preview, QPoint(400, 300), QPoint(148, 74));
    EXPECT_EQ(d.dlg.CropBmp(), d.dlg.BaseBmp().copy(100, 50, 100, 50));
    // A click without a drag cuts out nothing.
    drag(preview, QPoint(20, 20), QPoint(20, 20));
    EXPECT_FALSE(d.dlg.HasCrop());
    EXPECT_FALSE(cropBox->isVisible());
}

TEST(ImageEffectDlg, CropSaysWhatToDoAndUndoesTheRectangle) {
    Dialog d(emExpan);
    QLabel* hint = child<QLabel>(d.dlg, "CropHint");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("ドラッグして範囲を指定"));
    drag(d.preview(), QPoint(0, 0), QPoint(148, 148));
    ASSERT_TRUE(d.dlg.HasCrop());
    EXPECT_FALSE(hint->isVisible());
    FormDriver answer([](QDialog& form) {
        auto* box = qobject_cast<QMessageBox*>(&form);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("画像切り取り"));
        box->button(QMessageBox::Yes)->click();
    });
    buttonByText(d.dlg, QStringLiteral("元に戻す"))->click();
    EXPECT_TRUE(answer.drove());
    EXPECT_FALSE(d.dlg.HasCrop());
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(child<QWidget>(d.dlg, "PaintBox2")->isVisible());
    // OK now gives the whole picture back.
    d.dlg.accept();
    EXPECT_EQ(d.dlg.TTransBmp(), d.dlg.BaseBmp());
}

TEST(ImageEffectDlg, OkReturnsTheResultAndCancelNothing) {
    const QImage picture = landscape();
    struct Case {
        const char* what;
        TEffectMode mode;
        std::function<void(QDialog&)> answer;
        std::optional<QImage> expected;
    } cases[] = {
        {"crop then OK", emExpan,
         [](QDialog& f) {
             drag(child<QWidget>(f, "PaintBox1"), QPoint(0, 0), QPoint(148, 148));
             buttonByText(f, QStringLiteral("OK"))->click();
         },
         picture.copy(0, 0, 100, 100)},
        {"OK without a crop keeps the picture", emExpan,
         [](QDialog& f) { buttonByText(f, QStringLiteral("OK"))->click(); }, picture},
        {"crop then cancel", emExpan,
         [](QDialog& f) {
             drag(child<QWidget>(f, "PaintBox1"), QPoint(0, 0), QPoint(148, 148));
             buttonByText(f, QStringLiteral("キャンセル"))->click();
         },
         std::nullopt},
        {"levels then Enter", emRGB,
         [](QDialog& f) {
             QLineEdit* red = child<QLineEdit>(f, "Edt_Red");
             retype(red, "-100");
             pressKey(red, Qt::Key_Return);
         },
         shiftChannels(picture, -100, 0, 0)},
        {"turn then Esc", emTurn,
         [](QDialog& f) {
             buttonByText(f, QStringLiteral("左90度回転"))->click();
             pressKey(&f, Qt::Key_Escape);
         },
         std::nullopt},
        {"turn then OK", emTurn,
         [](QDialog& f) {
             buttonByText(f, QStringLiteral("左90度回転"))->click();
             buttonByText(f, QStringLiteral("OK"))->click();
         },
         RotateBitmap(picture, 2)},
    };
    for (const Case& c : cases) {
        FormDriver driver(c.answer);
        const std::optional<QImage> result = EditImage(nullptr, picture, c.mode);
        EXPECT_TRUE(driver.drove()) << c.what;
        EXPECT_FALSE(driver.leftOpen()) << c.what;
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.what;
        if (result) {
            EXPECT_TRUE(samePixels(*result, *c.expected)) << c.what;
        }
    }
}
