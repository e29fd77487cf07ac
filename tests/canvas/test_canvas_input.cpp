#include "CanvasFixture.h"
#include "FormDriver.h"
#include "TestGuards.h"
#include "document/ClipboardPayload.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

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

TEST(CanvasInput, MovesAreUndoneOneByOneAndAPlainClickLeavesNoStep) {
    Canvas c;
    TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
    c.click(QPoint(150, 120));
    c.drag(QPoint(150, 120), QPoint(200, 170));
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(150, 150));
    const int mmLeft = a->MmLeft();
    c.drag(QPoint(200, 170), QPoint(230, 170));
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(180, 150));
    // A click without moving is no step: undo still takes the moves back.
    c.click(QPoint(230, 170));
    EXPECT_EQ(c.paint.Core().UndoCount(), 2);
    c.paint.Undo();
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(150, 150));
    EXPECT_EQ(a->MmLeft(), mmLeft);
    c.paint.Undo();
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(100, 100));
    c.paint.Redo();
    EXPECT_EQ(a->MmLeft(), mmLeft);
    c.paint.Redo();
    EXPECT_EQ(a->BoundsRect().topLeft(), QPoint(180, 150));
}

TEST(CanvasInput, AddToolDragsANewObjectAndReturnsToTheArrow) {
    Canvas c;
    c.paint.Core().ObjectMode = omSquare;
    c.drag(QPoint(200, 200), QPoint(120, 140));
    ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
    EXPECT_EQ(c.paint.Core().ObjectList()[0]->BoundsRect(), QRect(120, 140, 80, 60));
    EXPECT_EQ(c.paint.Core().ObjectMode, omNone);
    EXPECT_EQ(c.paint.Core().SelectCheck, mnSearchOn);
    c.paint.Undo(); // undoing an add takes it off the page
    EXPECT_TRUE(c.paint.Core().ObjectList().empty());
    c.paint.Redo();
    EXPECT_EQ(c.paint.Core().ObjectList()[0]->BoundsRect(), QRect(120, 140, 80, 60));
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
    // Nudges are tenths of a millimetre on paper: an arrow one, Ctrl+Shift
    // with an arrow sizes by ten.
    const int left = a->MmLeft(), height = a->MmHeight();
    c.paint.HandleKey(Qt::Key_Right, false, false);
    EXPECT_EQ(a->MmLeft(), left + 1);
    c.paint.HandleKey(Qt::Key_Down, true, true);
    EXPECT_EQ(a->MmHeight(), height + 10);
    c.paint.HandleKey(Qt::Key_Z, false, true);
    EXPECT_EQ(a->MmHeight(), height);
    EXPECT_EQ(a->MmLeft(), left + 1);
    c.paint.HandleKey(Qt::Key_Z, false, true);
    EXPECT_EQ(a->MmLeft(), left);
    // Ctrl+Y and Ctrl+Shift+Z redo.
    c.paint.HandleKey(Qt::Key_Y, false, true);
    EXPECT_EQ(a->MmLeft(), left + 1);
    c.paint.HandleKey(Qt::Key_Z, true, true);
    EXPECT_EQ(a->MmHeight(), height + 10);
    EXPECT_TRUE(c.paint.HandleKey(Qt::Key_Delete, false, false));
    EXPECT_EQ(c.paint.Core().ObjectList().size(), 1u);
    EXPECT_EQ(c.paint.Core().ObjectList()[0].get(), b);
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
    EXPECT_EQ(c.paint.Core().UndoText(), QStringLiteral("フォント変更"));
    c.paint.Undo();
    EXPECT_FALSE(free->Font().Bold);
    EXPECT_EQ(free->SameFSize(), 24);
    c.paint.Undo();
    EXPECT_EQ(free->SameFSize(), 10);
}

TEST(CanvasInput, HandlesResizeOnlyTheirSidesAndTheResizeIsUndone) {
    struct Case {
        int handle;
        QPoint grab, to;
        QRect expected;
    } cases[] = {
        {7, {200, 150}, {230, 170}, {100, 100, 130, 70}},
        {0, {100, 100}, {90, 80}, {90, 80, 110, 70}},
        {4, {200, 125}, {225, 199}, {100, 100, 125, 50}},
        {6, {150, 150}, {10, 160}, {100, 100, 100, 60}},
    };
    for (const Case& k : cases) {
        Canvas c;
        TPriShape* a = c.addRect(QRect(100, 100, 100, 50));
        c.click(QPoint(150, 120));
        int hit = -1;
        ASSERT_TRUE(a->HitHandle(k.grab, hit));
        ASSERT_EQ(hit, k.handle);
        c.drag(k.grab, k.to);
        EXPECT_EQ(a->BoundsRect(), k.expected) << "handle " << k.handle;
        EXPECT_EQ(c.paint.Core().SelectCheck, mnSearchOn);
        // The paper rectangle follows, so a redraw at another zoom agrees.
        a->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
        EXPECT_EQ(a->BoundsRect(), k.expected) << "handle " << k.handle;
        c.paint.Undo();
        EXPECT_EQ(a->BoundsRect(), QRect(100, 100, 100, 50)) << "handle " << k.handle;
    }
}

TEST(CanvasInput, DragFramesAndTheRubberLineAreDrawnOverThePageNotIntoIt) {
    Canvas c;
    c.addRect(QRect(100, 100, 100, 50));
    const QImage before = c.paint.Core().PageBitmap().copy();
    c.click(QPoint(150, 120));
    const QImage selected = c.paint.Core().PageBitmap().copy();
    // Halfway through a move the frame shows at the new place on the widget.
    c.paint.PageMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(150, 120));
    c.paint.PageMouseMove(Qt::NoModifier, QPoint(250, 320));
    // The frame's top edge runs from (200, 300); the page below is unchanged.
    EXPECT_TRUE(overlaid(c.paint, selected, QPoint(220, 300), QPoint(1, 0)));
    EXPECT_EQ(c.paint.Core().PageBitmap(), selected);
    c.paint.PageMouseUp(Qt::NoModifier, QPoint(250, 320));
    EXPECT_NE(c.paint.Core().PageBitmap(), before);

    // The rubber line of a new line follows the mouse on the widget only.
    c.paint.ClearSelection();
    c.paint.Core().SelectCheck = mnNone;
    c.paint.Core().ObjectMode = omLine;
    c.paint.PageMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(400, 500));
    c.paint.PageMouseMove(Qt::NoModifier, QPoint(600, 500));
    const QImage pageNow = c.paint.Core().PageBitmap().copy();
    EXPECT_TRUE(overlaid(c.paint, pageNow, QPoint(500, 500), QPoint(1, 0)));
    // Shift keeps it level or upright.
    c.paint.PageMouseMove(Qt::ShiftModifier, QPoint(600, 520));
    EXPECT_TRUE(overlaid(c.paint, pageNow, QPoint(550, 500), QPoint(1, 0)));
    c.paint.PageMouseUp(Qt::ShiftModifier, QPoint(600, 520));
    auto* line = dynamic_cast<TPriLine*>(c.paint.Core().ObjectList().back().get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->EndPoint(), QPoint(600, 500));
}

TEST(CanvasInput, DraggingALineEndMovesThatEndAndShiftKeepsItStraight) {
    struct Case {
        bool shift;
        QPoint grab, to, start, end;
    } cases[] = {
        // the end point, freely and with Shift (mostly sideways: level)
        {false, {200, 150}, {260, 170}, {100, 100}, {260, 170}},
        {true, {200, 150}, {260, 170}, {100, 100}, {260, 100}},
        // with Shift mostly downwards: upright under the fixed end
        {true, {200, 150}, {120, 260}, {100, 100}, {100, 260}},
        // the start point: the fixed end becomes the start
        {false, {100, 100}, {80, 60}, {200, 150}, {80, 60}},
    };
    for (const Case& k : cases) {
        Canvas c;
        TPriLine* line = c.addLine(QPoint(100, 100), QPoint(200, 150));
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(c.selection(), (std::vector<TPriBase*>{line}));
        const Qt::KeyboardModifiers m = k.shift ? Qt::ShiftModifier : Qt::NoModifier;
        c.drag(k.grab, k.to, m);
        EXPECT_EQ(line->StartPoint(), k.start) << k.to.x() << "," << k.to.y();
        EXPECT_EQ(line->EndPoint(), k.end) << k.to.x() << "," << k.to.y();
        EXPECT_EQ(c.paint.Core().ObjectMode, omNone);
        c.paint.Undo();
        EXPECT_EQ(line->StartPoint(), QPoint(100, 100));
        EXPECT_EQ(line->EndPoint(), QPoint(200, 150));
    }
}

TEST(CanvasInput, DoubleClickEditsTextThroughItsModuleAsOneUndoableChange) {
    Canvas c;
    TPriLabel* label = c.addText(QRect(100, 100, 300, 80), QStringLiteral("元の文"));
    c.click(QPoint(150, 120));
    FormDriver driver([](QDialog& f) {
        auto* edit = f.findChild<QPlainTextEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("元の文"));
        edit->setPlainText(QStringLiteral("新しい\n文"));
        f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    c.paint.PageMouseDown(Qt::LeftButton, Qt::NoModifier, true, QPoint(150, 120));
    c.paint.PageMouseUp(Qt::NoModifier, QPoint(150, 120));
    EXPECT_TRUE(driver.drove());
    EXPECT_FALSE(driver.leftOpen());
    EXPECT_EQ(label->DataString(), QStringLiteral("新しい\r\n文"));
    c.paint.Undo();
    EXPECT_EQ(label->DataString(), QStringLiteral("元の文"));
    c.paint.Redo();
    EXPECT_EQ(label->DataString(), QStringLiteral("新しい\r\n文"));
}

TEST(CanvasInput, WithoutTheDialogModulesAddsAreCancelledAndNothingBreaks) {
    QTemporaryDir empty;
    const AppFolderGuard folder(empty.path());
    Canvas c;
    for (TObjectMode mode : {omLabel, omField, omPortal, omCarendar}) {
        // as the window does when a tool is picked
        c.paint.Core().ObjectMode = mode;
        c.paint.Core().SelectCheck = mnNone;
        c.paint.ClearSelection();
        // The field chooser is the canvas's own and opens without the
        // modules; cancelled, it adds nothing either.
        std::optional<FormDriver> cancel;
        if (mode == omField) cancel.emplace([](QDialog& d) { d.reject(); });
        c.drag(QPoint(100, 100), QPoint(300, 200));
        if (cancel) {
            EXPECT_TRUE(cancel->drove());
        }
        EXPECT_EQ(c.paint.Core().ObjectMode, omNone);
    }
    EXPECT_TRUE(c.paint.Core().ObjectList().empty());
    // Editing an existing object does nothing either.
    TPriLabel* label = c.addText(QRect(100, 300, 200, 60), QStringLiteral("文"));
    c.click(QPoint(150, 320));
    c.paint.PageMouseDown(Qt::LeftButton, Qt::NoModifier, true, QPoint(150, 320));
    c.paint.PageMouseUp(Qt::NoModifier, QPoint(150, 320));
    EXPECT_EQ(label->DataString(), QStringLiteral("文"));
}

TEST(CanvasClipboard, ObjectsCopiedInOneCanvasArePastedInAnother) {
    Canvas from, to;
    TPriShape* a = from.addRect(QRect(100, 100, 100, 50));
    from.addRect(QRect(300, 200, 40, 40));
    from.paint.SelectAll();
    from.paint.HandleKey(Qt::Key_C, false, true);
    ASSERT_TRUE(to.paint.CanPaste());
    to.click(QPoint(500, 400)); // the paste point
    to.paint.HandleKey(Qt::Key_V, false, true);
    const auto& pasted = to.paint.Core().ObjectList();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->MmWidth(), a->MmWidth());
    EXPECT_EQ(pasted[1]->Left() - pasted[0]->Left(), 200);
    EXPECT_EQ(pasted[1]->Top() - pasted[0]->Top(), 100);
    EXPECT_EQ(to.selection().size(), 2u);
    // The paste is one undoable action.
    to.paint.Undo();
    EXPECT_TRUE(pasted.empty());
    // Cut takes the originals off the page, as one step.
    from.paint.HandleKey(Qt::Key_X, false, true);
    EXPECT_TRUE(from.paint.Core().ObjectList().empty());
    from.paint.Undo();
    EXPECT_EQ(from.paint.Core().ObjectList().size(), 2u);
    EXPECT_EQ(from.paint.Core().ObjectList()[0].get(), a);
}

TEST(CanvasClipboard, TextAndPictureFromElsewhereBecomeObjectsAndForeignDataIsRefused) {
    Canvas c;
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("外から来た文"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    mime->setImageData(picture);
    QApplication::clipboard()->setMimeData(mime);
    c.paint.PasteClipboard();
    ASSERT_EQ(c.paint.Core().ObjectList().size(), 2u);
    int texts = 0, images = 0;
    for (auto& o : c.paint.Core().ObjectList()) {
        texts += o->ObjectNum() == okText;
        images += o->ObjectNum() == okImage;
    }
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(images, 1);

    // A payload under our name that another program wrote wrongly.
    struct Bad {
        const char* what;
        QByteArray data;
        bool told;
    } bad[] = {{"wrong start marker", QByteArray("\x01\x02\x03\x04garbage", 11), true},
               {"count without records", QByteArray("\xff\xff\x00\x00\x05\x00\x00\x00", 8), false},
               {"empty", QByteArray(), false}};
    for (const Bad& b : bad) {
        auto* foreign = new QMimeData;
        foreign->setData(QString::fromLatin1(kClipboardFormatName), b.data);
        QApplication::clipboard()->setMimeData(foreign);
        FormDriver driver([](QDialog& box) {
            EXPECT_EQ(static_cast<QMessageBox&>(box).text(), QStringLiteral("失敗"));
            box.done(QDialog::Accepted);
        });
        c.paint.PasteClipboard();
        EXPECT_EQ(driver.drove(), b.told) << b.what;
        EXPECT_EQ(c.paint.Core().ObjectList().size(), 2u) << b.what;
    }
}

TEST(CanvasInput, EditsLandAtTheSamePaperPositionsAtEveryZoom) {
    // Worked by hand: the rectangle (300, 300, 500, 250) on paper is
    // (113, 113, 189, 94) on screen at 100 %, (227, 227, 378, 189) at 200 %
    // and (340, 340, 567, 283) at 300 %; after the move and the resize each
    // screen value goes back to paper as Round(v / zoom / 96 * 254).
    struct Case {
        TBltSize zoom;
        int scale;
        QRect paper;
    } cases[] = {{bsNormal, 1, {405, 352, 553, 355}},
                 {bs200, 2, {406, 353, 553, 356}},
                 {bs300, 3, {406, 353, 553, 355}}};
    std::vector<QRect> results;
    for (const Case& k : cases) {
        Canvas c;
        c.paint.Core().BltSizeCheck = k.zoom;
        c.paint.FitToView(0, 0, 1000, 700);
        c.paint.SetVisibleRect(0, 0, c.paint.width(), c.paint.height());
        TPriShape* s = c.addRect(QRect(100, 100, 100, 50));
        // The same rectangle on paper at every zoom.
        s->SetMmLeft(300);
        s->SetMmTop(300);
        s->SetMmWidth(500);
        s->SetMmHeight(250);
        s->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
        s->UpdateHandles();
        const QPoint inside = s->BoundsRect().center();
        c.click(inside);
        // A move and a resize by the same paper distance at each zoom.
        c.drag(inside, inside + QPoint(40, 20) * k.scale);
        const QPoint corner = s->BoundsRect().bottomRight() + QPoint(1, 1);
        c.drag(corner, corner + QPoint(20, 40) * k.scale);
        results.push_back(QRect(s->MmLeft(), s->MmTop(), s->MmWidth(), s->MmHeight()));
        EXPECT_EQ(results.back(), k.paper) << k.scale;
    }
    for (size_t i = 1; i < results.size(); ++i) {
        EXPECT_NEAR(results[i].x(), results[0].x(), 1) << i;
        EXPECT_NEAR(results[i].y(), results[0].y(), 1) << i;
        EXPECT_NEAR(results[i].width(), results[0].width(), 1) << i;
        EXPECT_NEAR(results[i].height(), results[0].height(), 1) << i;
    }
    EXPECT_GT(results[0].x(), 300);
    EXPECT_GT(results[0].width(), 500);
}

// A move changes where an object is, never its size: at every zoom a
// 20.0 x 13.3 mm box dragged or nudged keeps exactly those figures, and its
// place moves by the distance dragged, to the nearest tenth.
TEST(CanvasInput, MovingKeepsThePaperSizeExactlyAtEveryZoom) {
    for (int percent : {75, 100, 125, 150, 300}) {
        SCOPED_TRACE(percent);
        Canvas c;
        c.paint.Core().BltSizeCheck = bsPercent;
        c.paint.Core().ZoomPercent = percent;
        c.paint.FitToView(0, 0, 1000, 700);
        c.paint.SetVisibleRect(0, 0, c.paint.width(), c.paint.height());
        TPriShape* s = c.addRect(QRect(100, 100, 100, 50));
        s->SetMmLeft(300);
        s->SetMmTop(300);
        s->SetMmWidth(200);
        s->SetMmHeight(133);
        s->MmToScreen(c.paint.size(), c.paint.Core().PagePixelSize(), screenDpi());
        s->UpdateHandles();
        const QPoint inside = s->BoundsRect().center();
        c.click(inside);
        const QPoint by(37, 23);
        c.drag(inside, inside + by);
        EXPECT_EQ(s->MmWidth(), 200);
        EXPECT_EQ(s->MmHeight(), 133);
        // The screen distance on paper: about 254 / 96 / zoom tenths a pixel.
        const double tenthsPerPixel = 254.0 / screenDpi() * 100.0 / percent;
        EXPECT_NEAR(s->MmLeft() - 300, by.x() * tenthsPerPixel, 0.5 + tenthsPerPixel);
        EXPECT_NEAR(s->MmTop() - 300, by.y() * tenthsPerPixel, 0.5 + tenthsPerPixel);
        for (int k = 0; k < 5; ++k) c.paint.NudgeSelection(1, -1);
        EXPECT_EQ(s->MmWidth(), 200);
        EXPECT_EQ(s->MmHeight(), 133);
        c.paint.Undo();
        EXPECT_EQ(s->MmWidth(), 200);
        EXPECT_EQ(s->MmHeight(), 133);
    }
}

// The portal tool: the band drawn is the first row; the form gives the
// rows, the row height and the document's detail file, and the portal is
// that many rows of that height.
TEST(CanvasInput, APortalIsAddedWithItsRowsRowHeightAndDetailFile) {
    Canvas c;
    c.paint.Core().ObjectMode = omPortal;
    c.paint.Core().SelectCheck = mnNone;
    c.paint.ClearSelection();
    {
        FormDriver driver([](QDialog& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("ポータルの設定"));
            f.findChild<QSpinBox*>(QStringLiteral("Rows"))->setValue(4);
            f.findChild<QDoubleSpinBox*>(QStringLiteral("RowHeight"))->setValue(8.5);
            // A name as typed: looked for in the record file folders.
            f.findChild<QLineEdit*>(QStringLiteral("DetailFile"))
                ->setText(QStringLiteral("明細.csv"));
            f.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        c.drag(QPoint(100, 100), QPoint(300, 140));
        EXPECT_TRUE(driver.drove());
    }
    ASSERT_EQ(c.paint.Core().ObjectList().size(), 1u);
    auto* p = dynamic_cast<TPriPortal*>(c.paint.Core().ObjectList()[0].get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Rows(), 4);
    EXPECT_EQ(p->MmHeight(), 340);
    EXPECT_NEAR(p->ObjHeight() * 4, p->Height(), 4);
    EXPECT_EQ(c.paint.Core().RecordMeisaiFile(), QStringLiteral("明細.csv"));
    // Cancelled, the tool adds nothing.
    c.paint.Core().ObjectMode = omPortal;
    c.paint.Core().SelectCheck = mnNone;
    c.paint.ClearSelection();
    FormDriver cancel([](QDialog& f) { f.reject(); });
    c.drag(QPoint(100, 300), QPoint(300, 340));
    EXPECT_TRUE(cancel.drove());
    EXPECT_EQ(c.paint.Core().ObjectList().size(), 1u);
}
