#include "canvas/PriPaint.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A canvas at 100 % on an A4 page with a few rectangles of 100 × 50 pixels.
struct Canvas {
    QWidget parent;
    TPriPaint paint{&parent};

    Canvas() {
        DocumentCore& core = paint.Core();
        TPriPaper& p = core.PrintPaper();
        p.SetPaperVec(1);
        p.SetXCount(1);
        p.SetYCount(1);
        p.SetXObjSize(2100);
        p.SetYObjSize(2970);
        core.SetPagePixelSize(p.PagePixelSize(screenDpi()));
        paint.FitToView(0, 0, 1000, 700);
        paint.SetVisibleRect(0, 0, paint.width(), paint.height());
    }

    TPriShape* addRect(QRect r, bool locked = false) {
        auto s = std::make_unique<TPriShape>();
        s->SetShape(RectAngle);
        s->SetBounds(r.x(), r.y(), r.width(), r.height());
        s->SetBackImage(&paint.Core().PageBitmap());
        s->ScreenToMm(paint.size(), paint.Core().PagePixelSize(), screenDpi());
        s->SetLockCheck(locked);
        return static_cast<TPriShape*>(paint.Core().AppendObject(std::move(s)));
    }

    void click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        paint.PageMouseDown(Qt::LeftButton, m, false, p);
        paint.PageMouseUp(m, p);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
        paint.PageMouseDown(Qt::LeftButton, m, false, from);
        paint.PageMouseMove(m, (from + to) / 2);
        paint.PageMouseMove(m, to);
        paint.PageMouseUp(m, to);
    }
    const std::vector<TPriBase*>& selection() { return paint.Core().SelectList(); }
};

} // namespace

TEST(CanvasInput, ShiftClickAddsAndABandSelectsEachObjectOnce) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* b = c.addRect(QRect(300, 100, 100, 50));
    TPriShape* d = c.addRect(QRect(100, 300, 100, 50));
    c.click(QPoint(150, 120));
    ASSERT_EQ(c.selection().size(), 1u);
    EXPECT_EQ(c.paint.Core().SelectCheck, mnSearchOn);
    c.click(QPoint(350, 120), Qt::ShiftModifier);
    EXPECT_EQ(c.selection(), (std::vector<TPriBase*>{a, b}));
    // A Shift band over all three adds only the new one; a move then moves
    // each object once.
    c.drag(QPoint(50, 50), QPoint(450, 400), Qt::ShiftModifier);
    EXPECT_EQ(c.selection(), (std::vector<TPriBase*>{a, b, d}));
    c.drag(QPoint(150, 120), QPoint(160, 140));
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(110, 120));
    EXPECT_EQ(b->BoundsRect().topLeft(), QPoint(310, 120));
    EXPECT_EQ(d->BoundsRect().topLeft(), QPoint(110, 320));
}

TEST(CanvasInput, BandOverLockedObjectsOnlySelectsNothing) {
    Canvas c;
    c.addRect(QRect(100, 100, 100, 50), true);
    c.drag(QPoint(50, 50), QPoint(300, 300));
    EXPECT_TRUE(c.selection().empty());
    EXPECT_EQ(c.paint.Core().SelectCheck, mnNone);
}

TEST(CanvasInput, MoveIsUndoneAndAPlainClickRecordsAMoveOfNothing) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    c.click(QPoint(150, 120));
    c.drag(QPoint(150, 120), QPoint(200, 170));
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(150, 150));
    const int mmLeft = a->MmLeft();
    c.paint.UndoRedo();
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(100, 100));
    c.paint.UndoRedo();
    EXPECT_EQ(a->MmLeft(), mmLeft);
    // A click without moving replaces what undo would undo.
    c.click(QPoint(200, 170));
    c.paint.UndoRedo();
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(150, 150));
}

TEST(CanvasInput, AddToolDragsANewObjectAndReturnsToTheArrow) {
    Canvas c;
    c.paint.Core().ObjectMode = omSquare;
    c.drag(QPoint(200, 200), QPoint(120, 140));
    ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
    EXPECT_EQ(c.paint.Core().ObjectList()[0]->BoundsRect(), QRect(120, 140, 80, 60));
    EXPECT_EQ(c.paint.Core().ObjectMode, omNone);
    EXPECT_EQ(c.paint.Core().SelectCheck, mnSearchOn);
    c.paint.UndoRedo(); // undoing an add hides it
    EXPECT_TRUE(c.paint.Core().ObjectList()[0]->UndoCheck());
}

TEST(CanvasInput, LinesDrawnTowardsTheUpperLeftStartThere) {
    struct Case {
        QPoint from, to, start, end;
    } cases[] = {{{100, 100}, {50, 40}, {50, 40}, {100, 100}},
                 {{100, 100}, {50, 140}, {100, 100}, {50, 140}}};
    for (const Case& k : cases) {
        Canvas c;
        c.paint.Core().ObjectMode = omLine;
        c.drag(k.from, k.to);
        ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
        auto* line = dynamic_cast<TPriLine*>(c.paint.Core().ObjectList()[0].get());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->StartPoint(), k.start);
        EXPECT_EQ(line->EndPoint(), k.end);
    }
}

TEST(CanvasInput, KeysNudgeCycleAndDelete) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    TPriShape* b = c.addRect(QRect(300, 100, 100, 50));
    EXPECT_TRUE(c.paint.HandleKey(Qt::Key_Tab, false, false));
    EXPECT_EQ(c.selection(), (std::vector<TPriBase*>{a}));
    c.paint.HandleKey(Qt::Key_Tab, false, false);
    EXPECT_EQ(c.selection(), (std::vector<TPriBase*>{b}));
    c.paint.HandleKey(Qt::Key_Tab, false, false); // after the last comes the first
    EXPECT_EQ(c.selection(), (std::vector<TPriBase*>{a}));
    c.paint.HandleKey(Qt::Key_Right, false, false);
    EXPECT_EQ(a->Left(), 101);
    c.paint.HandleKey(Qt::Key_Down, true, false);
    EXPECT_EQ(a->Height(), 51);
    c.paint.HandleKey(Qt::Key_Z, false, true);
    EXPECT_EQ(a->Height(), 50);
    EXPECT_TRUE(c.paint.HandleKey(Qt::Key_Delete, false, false));
    EXPECT_TRUE(a->UndoCheck());
    EXPECT_FALSE(c.paint.HandleKey(Qt::Key_F5, false, false));
}

TEST(CanvasInput, HandleCursorsFollowTheHandles) {
    EXPECT_EQ(TPriPaint::HandleCursor(0).shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(TPriPaint::HandleCursor(6).shape(), Qt::SizeVerCursor);
    EXPECT_EQ(TPriPaint::HandleCursor(5).shape(), Qt::SizeBDiagCursor);
    EXPECT_EQ(TPriPaint::HandleCursor(4).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(TPriPaint::HandleCursor(-100).shape(), Qt::ForbiddenCursor);
}

TEST(CanvasInput, FontBarChangesSelectedTextAsOneUndoableChange) {
    Canvas c;
    auto make = [&](bool locked) {
        auto l = std::make_unique<TPriLabel>();
        l->SetBackImage(&c.paint.Core().PageBitmap());
        l->SetMmWidth(800);
        l->SetMmHeight(300);
        l->SetSameFSize(10);
        l->SetDataString(QStringLiteral("文字"));
        l->SetLockCheck(locked);
        auto* p = static_cast<TPriLabel*>(c.paint.Core().AppendObject(std::move(l)));
        p->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
        return p;
    };
    TPriLabel* free = make(false);
    TPriLabel* locked = make(true);
    c.paint.SelectAll();
    c.paint.SetSelectionFontSize(24);
    c.paint.SetSelectionFontStyle(3);
    EXPECT_EQ(free->SameFSize(), 24);
    EXPECT_TRUE(free->Font().Bold && free->Font().Italic);
    EXPECT_EQ(locked->SameFSize(), 10);
    c.paint.SetSelectionFontStyle(9); // not a style: nothing changes
    EXPECT_TRUE(free->Font().Bold);
    c.paint.UndoRedo();
    EXPECT_FALSE(free->Font().Bold);
    EXPECT_EQ(free->SameFSize(), 24);
}
