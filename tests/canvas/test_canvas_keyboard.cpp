// The canvas from the keyboard: Tab through the objects, the focus frame,
// Enter on the focused object, nudges in paper units.

#include "CanvasFixture.h"
#include "FormDriver.h"
#include "MenuKeys.h"
#include "objects/ObjectKinds.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <set>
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

// Whatever the zoom, an arrow moves the paper place by exactly one tenth of
// a millimetre and Shift+arrow by ten, and the size stays exactly as it
// was; Ctrl+Shift+arrow sizes by ten and leaves the place. Each nudge is
// one step back.
TEST(CanvasKeyboard, NudgesAreExactTenthsOfAMillimetreAtEveryZoom) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int dx, dy, dw, dh;
    } keys[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, 0, 0, 0},
        {Qt::Key_Left, Qt::NoModifier, -1, 0, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, 0, 1, 0, 0},
        {Qt::Key_Up, Qt::NoModifier, 0, -1, 0, 0},
        {Qt::Key_Right, Qt::ShiftModifier, 10, 0, 0, 0},
        {Qt::Key_Up, Qt::ShiftModifier, 0, -10, 0, 0},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 10, 0},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 0, -10},
    };
    for (int percent : {50, 75, 100, 125, 150, 300}) {
        for (const Key& k : keys) {
            const std::string what = std::to_string(percent) + "% key " + std::to_string(k.key) +
                                     " mods " + std::to_string(k.mods);
            Canvas c;
            c.paint.Core().BltSizeCheck = bsPercent;
            c.paint.Core().ZoomPercent = percent;
            c.paint.FitToView(0, 0, 1000, 700);
            c.paint.SetVisibleRect(0, 0, c.paint.width(), c.paint.height());
            TPriShape* s = c.addRect(QRect(100, 100, 100, 50));
            // Sizes no whole number of pixels at any of these zooms.
            s->SetMmLeft(301);
            s->SetMmTop(297);
            s->SetMmWidth(200);
            s->SetMmHeight(133);
            s->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
            s->UpdateHandles();
            c.paint.Core().SelectObject(s);
            const QRect before(s->GetMmPos(), s->GetMmSize());
            const int steps = c.paint.Core().UndoCount();
            press(c.paint, k.key, k.mods);
            press(c.paint, k.key, k.mods);
            EXPECT_EQ(s->MmLeft(), before.x() + 2 * k.dx) << what;
            EXPECT_EQ(s->MmTop(), before.y() + 2 * k.dy) << what;
            EXPECT_EQ(s->MmWidth(), before.width() + 2 * k.dw) << what;
            EXPECT_EQ(s->MmHeight(), before.height() + 2 * k.dh) << what;
            // The screen follows the paper.
            const QRect shown = s->BoundsRect();
            s->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
            EXPECT_EQ(shown, s->BoundsRect()) << what;
            EXPECT_EQ(c.paint.Core().UndoCount(), steps + 2) << what;
            c.paint.Undo();
            EXPECT_EQ(
                QRect(s->GetMmPos(), s->GetMmSize()),
                QRect(before.topLeft() + QPoint(k.dx, k.dy), before.size() + QSize(k.dw, k.dh)))
                << what;
            c.paint.Undo();
            EXPECT_EQ(QRect(s->GetMmPos(), s->GetMmSize()), before) << what;
        }
    }
}

TEST(CanvasKeyboard, NudgesKeepObjectsOnThePageLinesFlatAndLockedObjectsStill) {
    Canvas c;
    const TPriPaper& paper = c.paint.Core().PrintPaper();
    // At the left edge: its right edge is on the page's left edge.
    TPriShape* edge = c.addRect(QRect(100, 100, 100, 50));
    edge->SetMmLeft(-edge->MmWidth());
    // At the right edge: its left edge on the page's right edge.
    TPriShape* right = c.addRect(QRect(100, 300, 100, 50));
    right->SetMmLeft(paper.PageWidth());
    TPriLine* flat = c.addLine(QPoint(100, 500), QPoint(300, 500));
    TPriShape* locked = c.addRect(QRect(400, 100, 100, 50), true);
    c.paint.ClearSelection();
    for (TPriBase* o : std::vector<TPriBase*>{edge, right, flat, locked})
        c.paint.Core().SelectObject(o);
    const QPoint edgeAt = edge->GetMmPos(), rightAt = right->GetMmPos(), flatAt = flat->GetMmPos(),
                 lockedAt = locked->GetMmPos();
    const QSize lockedSize = locked->GetMmSize();
    ASSERT_EQ(flat->MmHeight(), 0);

    press(c.paint, Qt::Key_Left);
    EXPECT_EQ(edge->GetMmPos(), edgeAt) << "would leave the page";
    EXPECT_EQ(right->GetMmPos(), rightAt - QPoint(1, 0));
    EXPECT_EQ(flat->GetMmPos(), flatAt - QPoint(1, 0));
    EXPECT_EQ(locked->GetMmPos(), lockedAt);
    press(c.paint, Qt::Key_Right, Qt::ShiftModifier);
    press(c.paint, Qt::Key_Right);
    EXPECT_EQ(edge->GetMmPos(), edgeAt + QPoint(11, 0));
    // 1 mm would take it off the page, 0.1 mm puts it back on the edge.
    EXPECT_EQ(right->GetMmPos(), rightAt);
    EXPECT_EQ(flat->GetMmPos(), flatAt + QPoint(10, 0));

    const int flatWidth = flat->MmWidth();
    press(c.paint, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    press(c.paint, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(flat->MmHeight(), 0) << "a flat line stays flat";
    EXPECT_EQ(flat->MmWidth(), flatWidth + 10);
    EXPECT_EQ(flat->StartPoint().y(), flat->EndPoint().y());
    EXPECT_EQ(locked->GetMmSize(), lockedSize);
    EXPECT_EQ(locked->GetMmPos(), lockedAt);
    // Ctrl with an arrow and no Shift is not the canvas's.
    EXPECT_FALSE(c.paint.HandleKey(Qt::Key_Left, false, true));
}

// Every context menu of the page, as it stands for the page and for each
// kind of object, locked or not, with the background shown and hidden.
TEST(CanvasKeyboard, EveryContextMenuItemHasItsOwnMenuKey) {
    Canvas c;
    std::vector<TPriBase*> objects;
    objects.push_back(c.addText(QRect(100, 100, 200, 60), QStringLiteral("文")));
    objects.push_back(c.addRect(QRect(100, 200, 200, 60)));
    objects.push_back(c.addRect(QRect(100, 300, 200, 60), true));
    objects.push_back(c.addLine(QPoint(100, 400), QPoint(300, 460)));
    for (int kind : {okImage, okField, okPortal, okCalendar}) {
        const TObjectKindInfo* info = FindObjectKind(kind);
        ASSERT_NE(info, nullptr) << kind;
        objects.push_back(c.add(info->make(), QRect(400, 100 + 100 * kind, 200, 60)));
    }
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    c.paint.Core().BackObject().SetBackBmp(picture);
    std::set<const QMenu*> checked;
    for (bool shown : {true, false}) {
        c.paint.Core().BackObject().SetBltBackCheck(shown);
        QMenu* back = c.paint.PreparePopupMenu(nullptr);
        checked.insert(back);
        const QStringList faults = mnemonicFaults(back->actions(), QStringLiteral("page"));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    for (TPriBase* o : objects) {
        QMenu* m = c.paint.PreparePopupMenu(o);
        checked.insert(m);
        const QStringList faults = mnemonicFaults(
            m->actions(), QString::fromLatin1(o->ClassName()) +
                              (o->LockCheck() ? QStringLiteral(" locked") : QString()));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    // No menu of the canvas was left out.
    for (const QMenu* m : c.paint.findChildren<QMenu*>())
        EXPECT_TRUE(checked.count(m)) << m->actions().size();
}

namespace {

// A page with one object of several kinds, in this drawing order.
struct KindsPage : Canvas {
    std::vector<std::pair<TPriBase*, QString>> named;
    KindsPage() {
        named.emplace_back(addText(QRect(100, 100, 300, 80), QStringLiteral("謹賀新年\n2027")),
                           QStringLiteral("テキスト: 謹賀新年 2027"));
        auto image = std::make_unique<TPriImage>();
        image->SetImagePath(QStringLiteral("/home/user/写真/夕焼け.jpg"));
        named.emplace_back(add(std::move(image), QRect(450, 100, 200, 150)),
                           QStringLiteral("写真: 夕焼け.jpg"));
        auto cal = std::make_unique<TPriCarendar>();
        cal->SetYear(2027);
        cal->SetMonth(1);
        named.emplace_back(add(std::move(cal), QRect(100, 300, 300, 200)),
                           QStringLiteral("カレンダー: 2027年1月"));
        auto field = std::make_unique<TPriField>();
        field->SetCategoryName(QStringLiteral("氏名"));
        named.emplace_back(add(std::move(field), QRect(450, 300, 200, 40)),
                           QStringLiteral("フィールド: 氏名"));
        named.emplace_back(addRect(QRect(100, 550, 100, 50)), QStringLiteral("図形: 矩形"));
        for (auto& [o, name] : named) {
            o->MmToScreen(paint.size(), paint.Core().PagePixelSize(), screenDpi());
            o->UpdateHandles();
        }
    }
};

} // namespace

TEST(CanvasKeyboard, ScreenReadersSeeEachObjectByKindWhatItShowsAndWhereItIs) {
    KindsPage c;
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(&c.paint);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Canvas);
    ASSERT_EQ(page->childCount(), static_cast<int>(c.named.size()));
    for (int i = 0; i < page->childCount(); ++i) {
        const auto& [object, name] = c.named[static_cast<size_t>(i)];
        QAccessibleInterface* child = page->child(i);
        ASSERT_NE(child, nullptr) << i;
        EXPECT_TRUE(child->isValid()) << i;
        EXPECT_EQ(child->text(QAccessible::Name), name) << i;
        const QRect r = object->BoundsRect();
        EXPECT_EQ(child->rect(), QRect(c.paint.mapToGlobal(r.topLeft()), r.size())) << i;
        EXPECT_EQ(page->indexOfChild(child), i);
        EXPECT_EQ(child->parent(), page) << i;
        EXPECT_EQ(page->child(i), child) << i << ": the same child each time";
        EXPECT_EQ(page->childAt(child->rect().center().x(), child->rect().center().y()), child)
            << i;
        EXPECT_FALSE(child->state().selected) << i;
    }
    EXPECT_EQ(page->focusChild(), nullptr);

    press(c.paint, Qt::Key_Tab);
    press(c.paint, Qt::Key_Tab);
    EXPECT_EQ(page->focusChild(), page->child(1));
    EXPECT_TRUE(page->child(1)->state().focused);
    EXPECT_TRUE(page->child(1)->state().selected);
    EXPECT_FALSE(page->child(0)->state().focused);
    EXPECT_FALSE(page->child(0)->state().selected);

    // An object gone from the page is gone for the reader too.
    QAccessibleInterface* picture = page->child(1);
    ASSERT_TRUE(c.paint.DeleteSelection());
    EXPECT_FALSE(picture->isValid());
    EXPECT_EQ(page->childCount(), static_cast<int>(c.named.size()) - 1);
    EXPECT_EQ(page->child(1)->text(QAccessible::Name), c.named[2].second);
}
