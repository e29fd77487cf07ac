// "位置とサイズ" and where pasted copies land: typed millimetres against the
// paper rectangle, the printed page and the undo history.

#include "CanvasFixture.h"
#include "FormDriver.h"

#include "document/ClipboardPayload.h"
#include "objects/PriShape.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

QRect paperRect(const TPriBase* o) {
    return QRect(o->GetMmPos(), o->GetMmSize());
}

QDoubleSpinBox* box(QDialog& d, const char* name) {
    return d.findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
}

// Types a number into a field as a user does: everything selected, then
// the keys.
void type(QDialog& d, const char* name, const char* text) {
    QDoubleSpinBox* b = box(d, name);
    ASSERT_NE(b, nullptr) << name;
    b->setFocus();
    b->selectAll();
    for (const char* p = text; *p; ++p) {
        const int key = *p == '.' ? Qt::Key_Period : *p == '-' ? Qt::Key_Minus : Qt::Key_0 + (*p - '0');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QLatin1Char(*p)));
        QApplication::sendEvent(b, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QLatin1Char(*p)));
        QApplication::sendEvent(b, &release);
    }
}

void press(QDialog& d, QDialogButtonBox::StandardButton which) {
    d.findChild<QDialogButtonBox*>()->button(which)->click();
}

void rightClick(Canvas& c, QPoint p) {
    c.paint.PageMouseDown(Qt::RightButton, Qt::NoModifier, false, p);
    c.paint.PageMouseUp(Qt::NoModifier, p);
}

// Chooses an item of the context menu that is showing, by mouse.
void choose(const char* name) {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(m, nullptr) << "no menu shown for " << name;
    QAction* a = m->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    const QPoint at = m->actionGeometry(a).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, m->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, m->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(m, &up);
}

// Opens "位置とサイズ" from the context menu of the object under `at` and
// hands the dialog to `drive`.
bool editFromMenu(Canvas& c, QPoint at, std::function<void(QDialog&)> drive) {
    FormDriver driver(std::move(drive));
    rightClick(c, at);
    choose("EditPositionSize");
    return driver.drove() && !driver.leftOpen();
}

// The screen rectangle the canvas shows for a paper rectangle at 100 %.
QRect onScreen(QRect paper) {
    auto px = [](int tenths) { return tenths / 254.0 * screenDpi(); };
    return QRect(qRound(px(paper.x())), qRound(px(paper.y())), qRound(px(paper.width())),
                 qRound(px(paper.height())));
}

} // namespace

TEST(PositionSize, TypedMillimetresBecomeThePaperRectangleAsOneUndoableStep) {
    struct Case {
        const char* what;
        std::function<TPriBase*(Canvas&)> make;
        QPoint click;
    } cases[] = {
        {"rectangle", [](Canvas& c) { return c.addRect(QRect(100, 100, 100, 50)); }, {150, 120}},
        {"text", [](Canvas& c) { return c.addText(QRect(100, 100, 200, 60), QStringLiteral("文")); },
         {150, 120}},
        {"diagonal line", [](Canvas& c) { return c.addLine(QPoint(100, 100), QPoint(300, 200)); },
         {200, 150}},
    };
    for (const Case& k : cases) {
        Canvas c;
        TPriBase* o = k.make(c);
        c.paint.ClearSelection();
        c.paint.Core().SelectCheck = mnNone;
        const QRect before = paperRect(o);
        const QRect beforeScreen = o->BoundsRect();
        ASSERT_TRUE(editFromMenu(c, k.click, [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("位置とサイズ"));
            // The fields start at the object's place, in millimetres.
            EXPECT_NEAR(box(d, "Edit_X")->value(), before.x() / 10.0, 0.05);
            EXPECT_NEAR(box(d, "Edit_Height")->value(), before.height() / 10.0, 0.05);
            EXPECT_EQ(box(d, "Edit_Width")->suffix(), QStringLiteral(" mm"));
            EXPECT_TRUE(box(d, "Edit_Width")->isEnabled());
            type(d, "Edit_X", "25.3");
            type(d, "Edit_Y", "40.7");
            type(d, "Edit_Width", "60.2");
            type(d, "Edit_Height", "30.5");
            press(d, QDialogButtonBox::Ok);
        })) << k.what;
        const QRect r = paperRect(o);
        EXPECT_NEAR(r.x() / 10.0, 25.3, 0.05) << k.what;
        EXPECT_NEAR(r.y() / 10.0, 40.7, 0.05) << k.what;
        EXPECT_NEAR(r.width() / 10.0, 60.2, 0.05) << k.what;
        EXPECT_NEAR(r.height() / 10.0, 30.5, 0.05) << k.what;
        // The canvas shows it there too.
        EXPECT_EQ(o->BoundsRect(), onScreen(r)) << k.what;
        if (auto* line = dynamic_cast<TPriLine*>(o)) {
            // Still running from its upper left to its lower right corner.
            EXPECT_EQ(line->StartPoint(), o->BoundsRect().topLeft()) << k.what;
            EXPECT_EQ(line->EndPoint(), o->BoundsRect().topLeft() +
                                            QPoint(o->BoundsRect().width(), o->BoundsRect().height()))
                << k.what;
        }
        EXPECT_EQ(c.paint.Core().UndoText(), QStringLiteral("位置とサイズ")) << k.what;
        const int steps = c.paint.Core().UndoCount();

        c.paint.Undo();
        EXPECT_EQ(paperRect(o), before) << k.what;
        EXPECT_EQ(o->BoundsRect(), beforeScreen) << k.what;
        c.paint.Redo();
        EXPECT_EQ(paperRect(o), r) << k.what;
        EXPECT_EQ(c.paint.Core().UndoCount(), steps) << k.what;
    }
}

TEST(PositionSize, CancelChangesNothing) {
    Canvas c;
    TPriShape* s = c.addRect(QRect(100, 100, 100, 50));
    const QRect before = paperRect(s);
    const int steps = c.paint.Core().UndoCount();
    ASSERT_TRUE(editFromMenu(c, QPoint(150, 120), [](QDialog& d) {
        type(d, "Edit_X", "99.9");
        type(d, "Edit_Width", "12.0");
        press(d, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(paperRect(s), before);
    EXPECT_EQ(c.paint.Core().UndoCount(), steps);
    // OK without a change leaves no empty step either.
    ASSERT_TRUE(editFromMenu(c, QPoint(150, 120), [](QDialog& d) { press(d, QDialogButtonBox::Ok); }));
    EXPECT_EQ(paperRect(s), before);
    EXPECT_EQ(c.paint.Core().UndoCount(), steps);
}

TEST(PositionSize, SeveralObjectsMoveTogetherAndKeepTheirSizes) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* b = c.addRect(QRect(300, 250, 40, 40));
    TPriShape* locked = c.addRect(QRect(400, 100, 40, 40), true);
    const QRect ra = paperRect(a), rb = paperRect(b), rl = paperRect(locked);
    c.paint.Core().SelectObject(a);
    c.paint.Core().SelectObject(b);
    c.paint.Core().SelectObject(locked);
    FormDriver driver([&](QDialog& d) {
        // The box around the unlocked ones; sizes only for one object.
        EXPECT_NEAR(box(d, "Edit_X")->value(), ra.x() / 10.0, 0.05);
        EXPECT_NEAR(box(d, "Edit_Y")->value(), ra.y() / 10.0, 0.05);
        EXPECT_NEAR(box(d, "Edit_Width")->value(), (rb.right() + 1 - ra.x()) / 10.0, 0.05);
        EXPECT_FALSE(box(d, "Edit_Width")->isEnabled());
        EXPECT_FALSE(box(d, "Edit_Height")->isEnabled());
        EXPECT_NE(d.findChild<QLabel*>(QStringLiteral("Label_Note")), nullptr);
        type(d, "Edit_X", "50");
        type(d, "Edit_Y", "60");
        press(d, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(c.paint.EditPositionSize());
    ASSERT_TRUE(driver.drove());
    const QPoint shift = QPoint(500, 600) - ra.topLeft();
    EXPECT_EQ(paperRect(a), ra.translated(shift));
    EXPECT_EQ(paperRect(b), rb.translated(shift));
    EXPECT_EQ(paperRect(locked), rl);
    c.paint.Undo();
    EXPECT_EQ(paperRect(a), ra);
    EXPECT_EQ(paperRect(b), rb);
}

TEST(PositionSize, AnObjectStaysOnThePageAsWhenDragged) {
    // Typed values far beyond the page: the object keeps touching it, as a
    // drag would leave it, instead of vanishing where no one can click it.
    Canvas c;
    TPriShape* s = c.addRect(QRect(100, 100, 100, 50));
    c.paint.Core().SelectObject(s);
    FormDriver driver([](QDialog& d) {
        box(d, "Edit_X")->setValue(-150.0);
        box(d, "Edit_Y")->setValue(500.0);
        box(d, "Edit_Width")->setValue(40.0);
        press(d, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(c.paint.EditPositionSize());
    EXPECT_EQ(s->MmLeft(), -400);
    EXPECT_EQ(s->MmTop(), c.paint.Core().PrintPaper().PageHeight());
    EXPECT_EQ(s->MmWidth(), 400);
}

TEST(PositionSize, AStraightLineKeepsItsDirection) {
    Canvas c;
    TPriLine* line = c.addLine(QPoint(100, 200), QPoint(300, 200));
    c.paint.ClearSelection();
    c.paint.Core().SelectCheck = mnNone;
    const int height = line->MmHeight();
    ASSERT_TRUE(editFromMenu(c, QPoint(200, 200), [](QDialog& d) {
        // A horizontal line has a length, not a height.
        EXPECT_FALSE(box(d, "Edit_Height")->isEnabled());
        EXPECT_TRUE(box(d, "Edit_Width")->isEnabled());
        type(d, "Edit_X", "10.0");
        type(d, "Edit_Width", "120.0");
        press(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(line->MmLeft(), 100);
    EXPECT_EQ(line->MmWidth(), 1200);
    EXPECT_EQ(line->MmHeight(), height);
    EXPECT_EQ(line->StartPoint().y(), line->EndPoint().y());
    EXPECT_EQ(line->EndPoint().x() - line->StartPoint().x(), onScreen(paperRect(line)).width());
}

TEST(PasteOffset, CopiesStepFiveMillimetresDownRightWhileTheOriginalStaysPut) {
    Canvas c;
    TPriShape* original = c.addRect(QRect(100, 100, 100, 50));
    c.paint.Core().SelectObject(original);
    const QRect at = paperRect(original);
    c.paint.HandleKey(Qt::Key_C, false, true);
    // A click somewhere else first: the copy still goes by the original.
    c.click(QPoint(600, 500));
    c.paint.HandleKey(Qt::Key_V, false, true);
    auto& list = c.paint.Core().ObjectList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(paperRect(list[1].get()), at.translated(50, 50));
    c.paint.HandleKey(Qt::Key_V, false, true);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(paperRect(list[2].get()), at.translated(100, 100));
    EXPECT_EQ(c.selection(), std::vector<TPriBase*>{list[2].get()});

    // Undoing the second copy: the next one takes its place again, not
    // the place of the first copy.
    c.paint.Undo();
    c.paint.HandleKey(Qt::Key_V, false, true);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(paperRect(list[2].get()), at.translated(100, 100));

    // The original moved: the copy goes where the original was copied from.
    for (auto& o : list)
        if (o.get() != original) o->SetMmLeft(o->MmLeft() + 300); // copies out of the way
    c.paint.Core().ClearSelection();
    c.paint.Core().SelectObject(original);
    c.paint.NudgeSelection(5, 0);
    ASSERT_NE(paperRect(original), at);
    c.paint.HandleKey(Qt::Key_V, false, true);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(paperRect(list[3].get()), at);
    // That copy now stands where the original was: the next steps on.
    c.paint.HandleKey(Qt::Key_V, false, true);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(paperRect(list[4].get()), at.translated(50, 50));
    // The context menu's paste goes to the point that was right-clicked.
    c.paint.ClearSelection();
    c.paint.Core().SelectCheck = mnNone;
    rightClick(c, QPoint(700, 600));
    choose("Paste");
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[5]->GetMmPos(), c.paint.Core().ScreenToPaperPoint(QPoint(700, 600)));
}

TEST(PasteOffset, ACutComesBackWhereItWasAndCopiesStayOnThePaper) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* b = c.addRect(QRect(300, 200, 40, 40));
    const QRect ra = paperRect(a), rb = paperRect(b);
    c.paint.SelectAll();
    c.paint.HandleKey(Qt::Key_X, false, true);
    ASSERT_TRUE(c.paint.Core().ObjectList().empty());
    c.paint.HandleKey(Qt::Key_V, false, true);
    auto& list = c.paint.Core().ObjectList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(paperRect(list[0].get()), ra);
    EXPECT_EQ(paperRect(list[1].get()), rb);

    // A rectangle near the page's lower right corner: the copies step up
    // and left, where there is room, instead of off the paper.
    Canvas edge;
    const QSize page(edge.paint.Core().PrintPaper().PageWidth(),
                     edge.paint.Core().PrintPaper().PageHeight());
    TPriShape* corner = edge.addRect(QRect(100, 100, 100, 50));
    corner->SetMmLeft(page.width() - corner->MmWidth() - 20);
    corner->SetMmTop(page.height() - corner->MmHeight());
    edge.paint.Core().RefreshObject(*corner);
    edge.paint.Core().SelectObject(corner);
    edge.paint.HandleKey(Qt::Key_C, false, true);
    edge.paint.HandleKey(Qt::Key_V, false, true);
    ASSERT_EQ(edge.paint.Core().ObjectList().size(), 2u);
    const QRect copy = paperRect(edge.paint.Core().ObjectList()[1].get());
    EXPECT_EQ(copy, paperRect(corner).translated(-50, -50));
    edge.paint.HandleKey(Qt::Key_V, false, true);
    ASSERT_EQ(edge.paint.Core().ObjectList().size(), 3u);
    EXPECT_EQ(paperRect(edge.paint.Core().ObjectList()[2].get()),
              paperRect(corner).translated(-100, -100));
}

TEST(PositionSize, ThePrintedPageShowsTheObjectWhereItWasTyped) {
    Canvas c;
    TPriShape* s = c.addRect(QRect(100, 100, 100, 50));
    s->Brush().Color = 0x000000;
    s->Brush().Style = bsSolid;
    c.paint.Core().SelectObject(s);
    FormDriver driver([](QDialog& d) {
        type(d, "Edit_X", "50.0");
        type(d, "Edit_Y", "80.0");
        type(d, "Edit_Width", "30.0");
        type(d, "Edit_Height", "20.0");
        press(d, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(c.paint.EditPositionSize());

    // Printed at 254 dots per inch one dot is 0.1 mm.
    const TPriPaper& paper = c.paint.Core().PrintPaper();
    QImage page(paper.PageWidth(), paper.PageHeight(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        c.paint.Core().PrintPageTo(p, page.rect(), 254, 254);
    }
    if (const QByteArray out = qgetenv("VELMORA_TEST_PNG_DIR"); !out.isEmpty())
        page.save(QString::fromLocal8Bit(out) + QStringLiteral("/position_size_print.png"));
    QRect dark;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) dark |= QRect(x, y, 1, 1);
    // Within a dot and the pen's own width.
    EXPECT_NEAR(dark.left(), 500, 2);
    EXPECT_NEAR(dark.top(), 800, 2);
    EXPECT_NEAR(dark.width(), 300, 4);
    EXPECT_NEAR(dark.height(), 200, 4);

    // On screen at 100 % the canvas shows it at the same place.
    c.paint.ClearSelection();
    c.paint.RenderPage(nullptr, true, true);
    const QImage screen = c.paint.grab().toImage();
    const QRect shown = onScreen(QRect(500, 800, 300, 200));
    EXPECT_LT(qGray(screen.pixel(shown.center())), 128);
    EXPECT_GT(qGray(screen.pixel(shown.topLeft() - QPoint(3, 3))), 128);
    EXPECT_GT(qGray(screen.pixel(shown.bottomRight() + QPoint(4, 4))), 128);
}
