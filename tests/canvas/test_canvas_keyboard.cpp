// The canvas from the keyboard: Tab through the objects, the focus frame,
// Enter on the focused object, nudges in paper units.

#include "CanvasFixture.h"
#include "FormDriver.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A key as the window system delivers it to the canvas.
void press(QWidget& w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&w, &e);
}

// Three objects on the page; the middle one is locked (the keyboard must
// still reach it, or a keyboard user could never unlock it).
struct ThreeObjects : Canvas {
    std::vector<TPriBase*> objects;
    ThreeObjects() {
        objects.push_back(addRect(QRect(100, 100, 100, 50)));
        objects.push_back(addRect(QRect(300, 100, 100, 50), true));
        objects.push_back(addRect(QRect(100, 300, 100, 50)));
        for (TPriBase* o : objects) {
            o->MmToScreen(paint.size(), paint.Core().PagePixelSize(), screenDpi());
            o->UpdateHandles();
        }
    }
};

} // namespace

TEST(CanvasKeyboard, TabAndShiftTabWalkThePageInDrawingOrderAroundTheEnds) {
    struct Case {
        const char* what;
        int clicked;      // object clicked first, -1 none
        const char* keys; // t Tab, b Shift+Tab (as Backtab), s Tab with Shift held
        int expected;
    } cases[] = {
        {"Tab from nothing starts at the first", -1, "t", 0},
        {"Shift+Tab from nothing starts at the last", -1, "b", 2},
        {"Tab runs on past the last to the first", -1, "tttt", 0},
        {"Shift+Tab runs back past the first to the last", -1, "tb", 2},
        {"Shift+Tab steps back", -1, "bb", 1},
        {"Tab with Shift held is Shift+Tab", -1, "tts", 0},
        {"Tab reaches the locked object", -1, "tt", 1},
        {"Tab goes on from the clicked object", 0, "t", 1},
        {"Tab from the last clicked goes round", 2, "t", 0},
        {"Shift+Tab goes back from the clicked object", 2, "b", 1},
    };
    for (const Case& k : cases) {
        ThreeObjects c;
        if (k.clicked >= 0) {
            c.click(c.objects[static_cast<size_t>(k.clicked)]->BoundsRect().center());
            ASSERT_EQ(c.paint.FocusObject(), c.objects[static_cast<size_t>(k.clicked)]) << k.what;
            EXPECT_FALSE(c.paint.FocusFrameShown()) << k.what << ": a click shows no frame";
        }
        for (const char* key = k.keys; *key; ++key) {
            if (*key == 't') press(c.paint, Qt::Key_Tab);
            if (*key == 'b') press(c.paint, Qt::Key_Backtab, Qt::ShiftModifier);
            if (*key == 's') press(c.paint, Qt::Key_Tab, Qt::ShiftModifier);
        }
        TPriBase* want = c.objects[static_cast<size_t>(k.expected)];
        EXPECT_EQ(c.selection(), std::vector<TPriBase*>{want}) << k.what;
        EXPECT_EQ(c.paint.FocusObject(), want) << k.what;
        EXPECT_EQ(c.paint.CurrentObject(), want) << k.what;
        EXPECT_TRUE(c.paint.FocusFrameShown()) << k.what;
        EXPECT_EQ(c.paint.Core().SelectCheck, mnSearchOn) << k.what;
    }
}

TEST(CanvasKeyboard, TheFocusGoesWithItsObjectAndTheFrameWithTheSelection) {
    ThreeObjects c;
    press(c.paint, Qt::Key_Tab);
    press(c.paint, Qt::Key_Tab);
    ASSERT_EQ(c.paint.FocusObject(), c.objects[1]);
    // A click on the empty page lets go of the selection: no frame, but
    // Tab still goes on from where the keyboard was.
    c.click(QPoint(700, 600));
    EXPECT_TRUE(c.selection().empty());
    EXPECT_FALSE(c.paint.FocusFrameShown());
    press(c.paint, Qt::Key_Tab);
    EXPECT_EQ(c.paint.FocusObject(), c.objects[2]);
    // Deleted, the object is no longer the keyboard's: Tab starts afresh.
    ASSERT_TRUE(c.paint.DeleteSelection());
    EXPECT_EQ(c.paint.FocusObject(), nullptr);
    EXPECT_FALSE(c.paint.FocusFrameShown());
    press(c.paint, Qt::Key_Tab);
    EXPECT_EQ(c.paint.FocusObject(), c.objects[0]);
    // Ctrl+Tab is not a step: it leaves the page to the window's controls.
    press(c.paint, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(c.paint.FocusObject(), c.objects[0]);
}

TEST(CanvasKeyboard, TheFocusFrameIsDottedInTheHighlightColourClearOfTheHandles) {
    struct Case {
        const char* what;
        QColor highlight, text;
    } cases[] = {
        {"light theme", QColor(0x30, 0x60, 0xC0), QColor(Qt::white)},
        {"dark theme", QColor(0xFF, 0xB0, 0x20), QColor(Qt::black)},
    };
    for (const Case& k : cases) {
        Canvas c;
        QPalette pal = c.paint.palette();
        pal.setColor(QPalette::Highlight, k.highlight);
        pal.setColor(QPalette::HighlightedText, k.text);
        c.paint.setPalette(pal);
        TPriShape* s = c.addRect(QRect(200, 200, 120, 60));
        s->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
        s->UpdateHandles();
        c.paint.RenderPage(nullptr, false, true);
        const QImage bare = c.paint.grab().toImage();

        // Clicked, it is selected with its handles but has no focus frame.
        c.click(s->BoundsRect().center());
        const QRect f = c.paint.FocusFrameRect();
        ASSERT_FALSE(f.isEmpty()) << k.what;
        for (const TRect& h : s->HandleRects())
            EXPECT_TRUE(f.adjusted(1, 1, -1, -1).contains(h.toQRect())) << k.what;
        const QImage clicked = c.paint.grab().toImage();
        for (int x = f.left(); x <= f.right(); ++x)
            EXPECT_EQ(clicked.pixel(x, f.top()), bare.pixel(x, f.top())) << k.what << " x " << x;

        // Reached with Tab: dots of the highlight colour on the text colour,
        // all the way round.
        press(c.paint, Qt::Key_Tab);
        ASSERT_TRUE(c.paint.FocusFrameShown()) << k.what;
        const QImage shown = c.paint.grab().toImage();
        bool dots = false, gaps = false;
        const QPoint corners[] = {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()};
        for (QPoint p : corners) {
            const QRgb px = shown.pixel(p);
            EXPECT_TRUE(px == k.highlight.rgb() || px == k.text.rgb()) << k.what;
        }
        for (int x = f.left(); x <= f.right(); ++x) {
            const QRgb px = shown.pixel(x, f.top());
            dots |= px == k.highlight.rgb();
            gaps |= px == k.text.rgb();
            EXPECT_TRUE(px == k.highlight.rgb() || px == k.text.rgb()) << k.what << " x " << x;
        }
        for (int y = f.top(); y <= f.bottom(); ++y) {
            const QRgb px = shown.pixel(f.left(), y);
            EXPECT_TRUE(px == k.highlight.rgb() || px == k.text.rgb()) << k.what << " y " << y;
        }
        EXPECT_TRUE(dots && gaps) << k.what << ": the frame is dotted";
        // The handles are drawn as they were: the frame stays outside them.
        for (const TRect& h : s->HandleRects())
            EXPECT_EQ(shown.pixel(h.toQRect().center()), clicked.pixel(h.toQRect().center()))
                << k.what;
    }
}

TEST(CanvasKeyboard, EnterOpensTheDoubleClickDialogOfTheFocusedObject) {
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        Canvas c;
        c.addRect(QRect(100, 400, 100, 50));
        TPriLabel* label = c.addText(QRect(100, 100, 300, 80), QStringLiteral("謹賀新年"));
        c.addRect(QRect(300, 400, 100, 50));
        press(c.paint, Qt::Key_Tab);
        press(c.paint, Qt::Key_Tab);
        ASSERT_EQ(c.paint.FocusObject(), label);
        const int steps = c.paint.Core().UndoCount();
        FormDriver driver([](QDialog& f) {
            auto* edit = f.findChild<QPlainTextEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->toPlainText(), QStringLiteral("謹賀新年"));
            edit->setPlainText(QStringLiteral("賀正"));
            f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        press(c.paint, enter);
        EXPECT_TRUE(driver.drove()) << enter;
        EXPECT_FALSE(driver.leftOpen()) << enter;
        EXPECT_EQ(label->DataString(), QStringLiteral("賀正")) << enter;
        EXPECT_EQ(c.paint.Core().UndoCount(), steps + 1) << enter;
        // The keyboard stays on the object it edited.
        EXPECT_EQ(c.paint.FocusObject(), label);
        EXPECT_EQ(c.selection(), std::vector<TPriBase*>{label});
    }
}

TEST(CanvasKeyboard, EnterWithoutAnObjectToEditOpensNothingAndPassesTheKeyOn) {
    struct Case {
        const char* what;
        std::function<void(Canvas&, TPriLabel*, TPriLabel*)> setUp;
        bool taken; // whether the canvas keeps the key
    } cases[] = {
        {"nothing selected", [](Canvas&, TPriLabel*, TPriLabel*) {}, false},
        {"the focused object let go of",
         [](Canvas& c, TPriLabel*, TPriLabel*) {
             press(c.paint, Qt::Key_Tab);
             c.paint.ClearSelection();
         },
         false},
        {"two selected, no keyboard object",
         [](Canvas& c, TPriLabel*, TPriLabel*) { c.paint.SelectAll(); }, false},
        {"a locked object",
         [](Canvas& c, TPriLabel* first, TPriLabel*) {
             first->SetLockCheck(true);
             press(c.paint, Qt::Key_Tab);
         },
         true},
    };
    for (const Case& k : cases) {
        Canvas c;
        TPriLabel* a = c.addText(QRect(100, 100, 300, 80), QStringLiteral("一"));
        TPriLabel* b = c.addText(QRect(100, 300, 300, 80), QStringLiteral("二"));
        k.setUp(c, a, b);
        FormDriver driver([](QDialog& f) { f.reject(); });
        EXPECT_EQ(c.paint.HandleKey(Qt::Key_Return, false, false), k.taken) << k.what;
        QApplication::processEvents();
        EXPECT_FALSE(driver.drove()) << k.what;
        EXPECT_EQ(a->DataString(), QStringLiteral("一")) << k.what;
    }
}
