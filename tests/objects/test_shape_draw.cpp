#include "golden/GoldenImage.h"
#include "objects/PriShape.h"
#include "platform/BinaryStream.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);

QImage page(int w, int h, QRgb fill = kWhite) {
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(fill);
    return im;
}

// The smallest rectangle holding every pixel that is not `background`.
QRect inkBounds(const QImage& im, QRgb background = kWhite) {
    QRect r;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixel(x, y) != background) r |= QRect(x, y, 1, 1);
    return r;
}

int countPixels(const QImage& im, QRgb colour, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (im.pixel(x, y) == colour) ++n;
    return n;
}

// Length of the run of `colour` that starts at (x, y) going right.
int runRight(const QImage& im, int x, int y, QRgb colour) {
    int n = 0;
    while (x + n < im.width() && im.pixel(x + n, y) == colour)
        ++n;
    return n;
}

void drawOnPage(TPriBase& o, QImage& im, TBltMode mode = bmLayout) {
    o.SetBackImage(&im);
    QPainter p(&im);
    o.DrawOnPage(mode, p);
}

void printInto(TPriBase& o, QImage& im, const QRect& objRect, const QRect& cellRect) {
    QPainter p(&im);
    o.PrintTo(p, objRect, cellRect, TMargins{}, QPoint(0, 0), true);
}

std::unique_ptr<TPriShape> shapeAt(TBltShape kind, const QRect& bounds, int penWidth,
                                   TColor pen = 0x0000FF, TColor brush = 0xFF0000) {
    auto s = std::make_unique<TPriShape>();
    s->SetShape(kind);
    s->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    s->Pen().Color = pen;
    s->Pen().Width = penWidth;
    s->SetSamePSize(penWidth);
    s->Brush().Color = brush;
    return s;
}

// A line from `from` to `to` with bounds spanning the two.
std::unique_ptr<TPriLine> lineFrom(QPoint from, QPoint to) {
    auto l = std::make_unique<TPriLine>();
    l->SetBounds(std::min(from.x(), to.x()), std::min(from.y(), to.y()),
                 std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    l->SetPoints(from, to);
    return l;
}

std::unique_ptr<TPriPortal> portalAt(const QRect& firstRow, int rows) {
    auto p = std::make_unique<TPriPortal>();
    p->SetRows(rows);
    p->SetObjHeight(firstRow.height());
    p->SetBounds(firstRow.x(), firstRow.y(), firstRow.width(), firstRow.height() * rows);
    return p;
}

} // namespace

TEST(ObjectsShapeDraw, PenWidthFollowsTheZoomedSizeRule) {
    struct Case {
        int percent, width;
    } cases[] = {{100, 2}, {130, 2}, {140, 3}, {150, 3}, {200, 4}};
    for (const Case& c : cases) {
        const QSize base(1000, 1000), cur(10 * c.percent, 10 * c.percent);
        TPriShape shape;
        TPriLine line;
        TPriPortal portal;
        shape.SetSamePSize(2);
        line.SetSamePSize(2);
        portal.SetSamePSize(2);
        shape.MmToScreen(cur, base, 96);
        line.MmToScreen(cur, base, 96);
        portal.MmToScreen(cur, base, 96);
        EXPECT_EQ(shape.Pen().Width, c.width) << c.percent << " %";
        EXPECT_EQ(line.Pen().Width, c.width) << c.percent << " %";
        EXPECT_EQ(portal.Pen().Width, c.width) << c.percent << " %";
    }
}

TEST(ObjectsShapeDraw, APenWidthRoundsUpOnlyPastSevenTenthsOfAPixel) {
    // A 10 pixel pen at 126.9 %, 127 % and 127.1 %: 12.69, 12.70 and 12.71.
    struct Case {
        int height, width;
    } cases[] = {{1269, 12}, {1270, 12}, {1271, 13}};
    for (const Case& c : cases) {
        TPriShape shape;
        shape.SetSamePSize(10);
        shape.MmToScreen(QSize(c.height, c.height), QSize(1000, 1000), 96);
        EXPECT_EQ(shape.Pen().Width, c.width) << c.height;
    }
}

TEST(ObjectsShapeDraw, DevicePenWidthRoundsHalvesToTheEvenNeighbour) {
    struct Case {
        int samePSize, dpi, pen;
    } cases[] = {{2, 600, 12}, {3, 600, 19}, {1, 144, 2}, {3, 144, 4}, {1, 96, 1}};
    for (const Case& c : cases) {
        TPriShape shape;
        TPriLine line;
        shape.SetSamePSize(c.samePSize);
        line.SetSamePSize(c.samePSize);
        shape.MmToScreen({800, 600}, {800, 600}, 96);
        shape.GetPrintRect(true, c.dpi, c.dpi, 0, 0);
        line.GetPrintRect(true, c.dpi, c.dpi, 0, 0);
        EXPECT_EQ(shape.PrintPenSize(), c.pen) << c.samePSize << " at " << c.dpi;
        EXPECT_EQ(line.PrintPenSize(), c.pen) << c.samePSize << " at " << c.dpi;
    }
    TPriShape shape;
    shape.SetRoundNum(10);
    shape.MmToScreen({800, 600}, {800, 600}, 96);
    shape.GetPrintRect(false, 600, 300, 0, 0); // only the horizontal resolution counts
    EXPECT_EQ(shape.PrintRoundSize(), 62);
}

TEST(ObjectsShapeDraw, PrintedOutlineIsTheDevicePenWide) {
    auto s = shapeAt(RectAngle, {0, 0, 10, 10}, 2);
    s->MmToScreen({800, 600}, {800, 600}, 96);
    s->GetPrintRect(true, 600, 600, 0, 0);
    QImage im = page(200, 120);
    printInto(*s, im, {20, 20, 150, 80}, {0, 0, 200, 120});
    EXPECT_EQ(runRight(im, 20, 60, qRgb(255, 0, 0)), 12);
    EXPECT_EQ(im.pixel(19, 60), kWhite);
    EXPECT_EQ(im.pixel(32, 60), qRgb(0, 0, 255)); // the fill begins right after
}

TEST(ObjectsShapeDraw, ShapesCoverExactlyTheirBoundsAtEveryPenWidth) {
    const QRect bounds(20, 15, 61, 41);
    for (TBltShape kind : {RectAngle, RoundRect, Ellipse}) {
        for (int pw = 1; pw <= 6; ++pw) {
            QImage im = page(120, 90);
            auto s = shapeAt(kind, bounds, pw);
            drawOnPage(*s, im);
            EXPECT_EQ(inkBounds(im), bounds) << "shape " << kind << " pen " << pw;
            if (kind != RectAngle) continue;
            // The outline is the outermost pw pixels, the fill what is inside.
            const int midY = bounds.y() + bounds.height() / 2;
            EXPECT_EQ(runRight(im, bounds.x(), midY, qRgb(255, 0, 0)), pw);
            EXPECT_EQ(runRight(im, bounds.right() - pw + 1, midY, qRgb(255, 0, 0)), pw);
            EXPECT_EQ(im.pixel(bounds.x() + pw, midY), qRgb(0, 0, 255));
        }
    }
}

TEST(ObjectsShapeDraw, ClearPenFillsTheWholeBoundsAndNothingDrawsNothing) {
    const QRect bounds(10, 10, 30, 20);
    auto filled = shapeAt(RectAngle, bounds, 3);
    filled->Pen().Style = psClear;
    QImage im = page(60, 50);
    drawOnPage(*filled, im);
    EXPECT_EQ(inkBounds(im), bounds);
    EXPECT_EQ(countPixels(im, qRgb(0, 0, 255), bounds), bounds.width() * bounds.height());

    auto none = shapeAt(nothing, bounds, 3);
    QImage blank = page(60, 50);
    drawOnPage(*none, blank);
    printInto(*none, blank, bounds, {0, 0, 60, 50});
    EXPECT_EQ(blank, page(60, 50));
}

TEST(ObjectsShapeDraw, EraserPrintsWhiteOverWhatLiesBelowWithinTheCell) {
    const QRgb grey = qRgb(90, 90, 90);
    QImage im = page(80, 60, grey);
    auto eraser = shapeAt(Eraser, {0, 0, 5, 5}, 4);
    eraser->GetPrintRect(true, 96, 96, 0, 0);
    printInto(*eraser, im, {10, 10, 40, 30}, {0, 0, 35, 60});
    // White where the eraser and the cell meet; the cell clip keeps the rest.
    EXPECT_EQ(countPixels(im, kWhite, {0, 0, 80, 60}), 25 * 30);
    EXPECT_EQ(inkBounds(im, grey), QRect(10, 10, 25, 30));
}

TEST(ObjectsShapeDraw, WideDashedOutlineKeepsItsDashes) {
    auto s = shapeAt(RectAngle, {10, 10, 180, 60}, 4);
    s->Pen().Style = psDash;
    s->Brush().Style = bsClear;
    QImage im = page(200, 80);
    drawOnPage(*s, im);
    const QRgb red = qRgb(255, 0, 0);
    int dashes = 0, gaps = 0, longest = 0;
    for (int x = 20; x < 180;) {
        const bool on = im.pixel(x, 11) == red;
        int n = 0;
        while (x + n < 180 && (im.pixel(x + n, 11) == red) == on)
            ++n;
        (on ? dashes : gaps) += 1;
        if (on) longest = std::max(longest, n);
        x += n;
    }
    EXPECT_GE(dashes, 3);
    EXPECT_GE(gaps, 3);
    EXPECT_GT(longest, 8); // dashes grow with the pen, not one-pixel dots
}

TEST(ObjectsShapeDraw, FocusedShapeShowsHandlesWithoutAFrame) {
    for (bool locked : {false, true}) {
        auto s = shapeAt(nothing, {30, 30, 40, 20}, 1);
        s->SetLockCheck(locked);
        s->SetForcusCheck(true);
        QImage im = page(100, 80);
        drawOnPage(*s, im);
        EXPECT_EQ(im.pixel(40, 30), kWhite) << "no frame between the handles";
        EXPECT_EQ(im.pixel(27, 27), qRgb(0, 0, 0)) << "handle corner";
        EXPECT_EQ(im.pixel(30, 30), locked ? kWhite : qRgb(0, 0, 0)) << "handle middle";
        EXPECT_EQ(im.pixel(50, 40), kWhite);
        EXPECT_EQ(inkBounds(im), QRect(27, 27, 47, 27));
    }
}

TEST(ObjectsShapeDraw, LineHitTestUsesTheCrossProductBound) {
    struct Case {
        QPoint from, to, p;
        bool hit;
    } cases[] = {
        {{10, 10}, {40, 20}, {25, 15}, true},  // on the line
        {{10, 10}, {40, 20}, {25, 17}, true},  // |150 - 210| = 60 < 70
        {{10, 10}, {40, 20}, {25, 18}, false}, // 90
        {{10, 10}, {40, 20}, {25, 13}, true},  // 60
        {{10, 10}, {40, 20}, {25, 12}, false}, // 90
        {{10, 10}, {40, 20}, {40, 20}, true},  // end point
        {{10, 10}, {40, 20}, {9, 10}, false},  // outside the span
        {{40, 20}, {10, 10}, {25, 17}, true},  // drawn the other way
        {{10, 20}, {50, 20}, {30, 20}, true},  // horizontal: its own row only
        {{10, 20}, {50, 20}, {30, 21}, false},
        {{10, 20}, {50, 20}, {51, 20}, false},
        {{30, 5}, {30, 45}, {30, 25}, true}, // vertical: its own column only
        {{30, 5}, {30, 45}, {31, 25}, false},
        {{30, 5}, {30, 5}, {30, 5}, false}, // a point has nothing to hit
    };
    for (const Case& c : cases) {
        auto l = lineFrom(c.from, c.to);
        EXPECT_EQ(l->HitTest(c.p), c.hit) << c.from.x() << "," << c.from.y() << " -> " << c.to.x()
                                          << "," << c.to.y() << " at " << c.p.x() << "," << c.p.y();
    }
}

TEST(ObjectsShapeDraw, LineKeepsItsDirectionThroughZoomAndStorage) {
    struct Case {
        QPoint from, to, zoomedFrom, zoomedTo;
    } cases[] = {
        {{10, 60}, {110, 10}, {20, 120}, {220, 20}}, // lower left to upper right
        {{110, 10}, {10, 60}, {220, 20}, {20, 120}},
        {{50, 60}, {50, 10}, {100, 120}, {100, 20}}, // vertical, upwards
        {{10, 30}, {90, 30}, {20, 60}, {180, 60}},   // horizontal
    };
    for (const Case& c : cases) {
        auto l = lineFrom(c.from, c.to);
        l->ScreenToMm({800, 600}, {800, 600}, 96);
        BinaryWriter w;
        l->SaveToStream(w, 6);
        TPriLine read;
        BinaryReader r(w.buffer());
        ASSERT_TRUE(read.LoadFromStream(r, 6));
        read.MmToScreen({1600, 1200}, {800, 600}, 96);
        EXPECT_EQ(read.StartPoint(), c.zoomedFrom) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(read.EndPoint(), c.zoomedTo) << c.to.x() << "," << c.to.y();
    }
}

TEST(ObjectsShapeDraw, LineMovesAndSizesWithItsEndPoints) {
    QImage im = page(200, 200);
    auto l = lineFrom({10, 60}, {110, 10});
    l->SetBackImage(&im);
    l->MoveBy(5, 5);
    EXPECT_EQ(l->BoundsRect(), QRect(15, 15, 100, 50));
    EXPECT_EQ(l->StartPoint(), QPoint(15, 65));
    EXPECT_EQ(l->EndPoint(), QPoint(115, 15));
    l->MoveBy(-200, 0); // would leave the page wholly
    EXPECT_EQ(l->StartPoint(), QPoint(15, 65));
    l->MoveBy(185, 0); // its left edge on the page's last column
    EXPECT_EQ(l->Left(), 200);
    l->MoveBy(1, 0);
    EXPECT_EQ(l->Left(), 200);
    l->MoveBy(-185, 0);
    l->SizeBy(4, -3);
    EXPECT_EQ(l->BoundsRect(), QRect(15, 15, 104, 47));
    EXPECT_EQ(l->EndPoint(), QPoint(119, 12));
    EXPECT_EQ(l->StartPoint(), QPoint(15, 65));

    auto flat = lineFrom({10, 30}, {90, 30});
    flat->SizeBy(0, 5);
    EXPECT_EQ(flat->Height(), 0);
    EXPECT_EQ(flat->EndPoint(), QPoint(90, 35));

    flat->SetLockCheck(true);
    flat->MoveBy(3, 3);
    flat->SizeBy(3, 3);
    EXPECT_EQ(flat->EndPoint(), QPoint(90, 35));
    EXPECT_EQ(flat->Left(), 10);
}

TEST(ObjectsShapeDraw, LineHandlesSitOnTheEndPointsAndItShowsNoDragFrame) {
    auto l = lineFrom({10, 60}, {110, 10});
    l->SetForcusCheck(true);
    for (int i = 0; i < 8; ++i) {
        const QPoint p = i % 2 == 0 ? QPoint(10, 60) : QPoint(110, 10);
        EXPECT_EQ(l->HandleRects()[static_cast<size_t>(i)],
                  (TRect{p.x() - 3, p.y() - 3, p.x() + 4, p.y() + 4}))
            << i;
    }
    int index = -1;
    EXPECT_TRUE(l->HitHandle({112, 12}, index));
    EXPECT_EQ(index, 1);

    l->BeginDrag();
    l->DragSizeBy(30, 30, 1);
    l->DrawDragFrame();
    EXPECT_EQ(l->DragRect(), (TRect{10, 10, 110, 60}));
    EXPECT_TRUE(l->DrawnDragRect().IsEmpty());
    l->EndDrag();
    EXPECT_EQ(l->DragRect(), TRect{});

    // Dragging the start point: the end point becomes the fixed start.
    l->MoveHandleBy(0, -5, 20);
    EXPECT_EQ(l->StartPoint(), QPoint(110, 10));
    EXPECT_EQ(l->EndPoint(), QPoint(5, 80));
    EXPECT_EQ(l->BoundsRect(), QRect(5, 10, 105, 70));
}

TEST(ObjectsShapeDraw, LineDrawsBetweenItsPointsAndPrintsCornerToCorner) {
    auto l = lineFrom({10, 50}, {70, 10});
    l->Pen().Width = 1;
    QImage screen = page(100, 80);
    drawOnPage(*l, screen);
    EXPECT_EQ(screen.pixel(10, 50), qRgb(0, 0, 0));
    EXPECT_EQ(screen.pixel(70, 10), qRgb(0, 0, 0));
    EXPECT_EQ(inkBounds(screen), QRect(10, 10, 61, 41));

    l->GetPrintRect(true, 96, 96, 0, 0);
    QImage printed = page(200, 100);
    printInto(*l, printed, {20, 10, 120, 80}, {0, 0, 200, 100});
    EXPECT_EQ(printed.pixel(20, 90), qRgb(0, 0, 0));
    EXPECT_EQ(printed.pixel(140, 10), qRgb(0, 0, 0));
    EXPECT_EQ(inkBounds(printed), QRect(20, 10, 121, 81));

    QImage clipped = page(200, 100);
    printInto(*l, clipped, {20, 10, 120, 80}, {0, 0, 80, 100});
    EXPECT_EQ(inkBounds(clipped).right(), 79);
}

TEST(ObjectsShapeDraw, PortalHatchesTheRepeatedRowsOnlyOnScreen) {
    auto portal = portalAt({10, 10, 100, 21}, 5);
    portal->Pen().Width = 1;
    QImage screen = page(130, 130);
    drawOnPage(*portal, screen);
    // Rows fully black across the frame: the top and bottom edges and one
    // line between each two rows.
    std::vector<int> lines;
    for (int y = 0; y < screen.height(); ++y)
        if (runRight(screen, 10, y, qRgb(0, 0, 0)) == 100) lines.push_back(y);
    EXPECT_EQ(lines, (std::vector<int>{10, 31, 52, 73, 94, 114}));
    EXPECT_EQ(countPixels(screen, kSilver, {11, 11, 98, 20}), 0) << "the first row stays clear";
    for (int k = 1; k < 5; ++k)
        EXPECT_GT(countPixels(screen, kSilver, {11, 10 + 21 * k + 1, 98, 19}), 100) << k;

    portal->SetSamePSize(1);
    QImage printed = page(130, 130);
    printInto(*portal, printed, {10, 10, 100, 105}, {0, 0, 130, 130});
    EXPECT_EQ(countPixels(printed, kSilver, printed.rect()), 0);
    // Four device pixels per design pixel; rows (105 + 1) div 5 = 21 apart.
    for (int k = 1; k < 5; ++k) {
        const int y = 10 + 21 * k;
        EXPECT_EQ(printed.pixel(60, y - 3), kWhite) << k;
        EXPECT_EQ(printed.pixel(60, y - 2), qRgb(0, 0, 0)) << k;
        EXPECT_EQ(printed.pixel(60, y + 1), qRgb(0, 0, 0)) << k;
        EXPECT_EQ(printed.pixel(60, y + 2), kWhite) << k;
    }
}

TEST(ObjectsShapeDraw, PortalSizesAndDragsByItsFirstRow) {
    QImage im = page(300, 300);
    auto portal = portalAt({10, 10, 100, 21}, 5);
    portal->SetBackImage(&im);
    portal->SizeBy(0, 3);
    EXPECT_EQ(portal->ObjHeight(), 24);
    EXPECT_EQ(portal->Height(), 120);

    portal->SetForcusCheck(true);
    EXPECT_EQ(portal->HandleRects()[5], (TRect{7, 31, 14, 38}));
    EXPECT_EQ(portal->HandleRects()[3], (TRect{7, 19, 14, 26}));
    portal->BeginDrag();
    EXPECT_EQ(portal->DragRect(), (TRect{10, 10, 110, 34}));
    portal->DragMoveBy(5, 6); // the frame dragged about is the first row
    EXPECT_EQ(portal->DragRect(), (TRect{15, 16, 115, 40}));
    portal->DragSizeBy(10, 4, 7);
    EXPECT_EQ(portal->DragRect(), (TRect{10, 10, 120, 38}));
    portal->ApplyDrag();
    EXPECT_EQ(portal->BoundsRect(), QRect(10, 10, 110, 140));
    EXPECT_EQ(portal->ObjHeight(), 28);

    portal->BeginDrag();
    portal->DragSizeBy(0, 40, 0); // the top edge passes the row's bottom
    EXPECT_EQ(portal->DragRect(), (TRect{10, 38, 120, 50}));
}

TEST(ObjectsShapeDraw, PortalWithoutRowsKeepsItsRowHeight) {
    auto portal = portalAt({10, 10, 100, 21}, 5);
    portal->SetRows(0);
    portal->SetMmHeight(300);
    portal->MmToScreen({800, 600}, {800, 600}, 96);
    EXPECT_EQ(portal->ObjHeight(), 21);
    QImage im = page(200, 200);
    drawOnPage(*portal, im);
    printInto(*portal, im, {10, 10, 100, 50}, {0, 0, 200, 200});
    EXPECT_EQ(countPixels(im, kSilver, im.rect()), 0);
}

TEST(ObjectsShapeDraw, PaintToScalesThePenForTheTargetAndKeepsItsOwn) {
    auto s = shapeAt(RectAngle, {0, 0, 10, 10}, 3);
    s->SetSamePSize(2);
    QImage target = page(200, 200);
    {
        QPainter p(&target);
        s->PaintTo(p, {20, 20, 100, 100}, {100, 100}, {200, 200});
    }
    EXPECT_EQ(runRight(target, 20, 70, qRgb(255, 0, 0)), 4);
    EXPECT_EQ(s->Pen().Width, 3);

    auto l = lineFrom({10, 10}, {10, 60});
    l->SetSamePSize(1);
    l->Pen().Width = 5;
    QImage lines = page(100, 100);
    {
        QPainter p(&lines);
        l->PaintTo(p, {40, 10, 0, 80}, {100, 100}, {300, 300});
    }
    EXPECT_EQ(runRight(lines, 39, 50, qRgb(0, 0, 0)), 3); // 3 × 1, centred on 40
    EXPECT_EQ(l->Pen().Width, 5);
}

TEST(ObjectsShapeDraw, GoldenShapesAndLines) {
    QImage im = page(300, 200);
    {
        QPainter p(&im);
        p.fillRect(QRect(200, 120, 90, 70), QColor(150, 160, 200));
    }
    std::vector<std::unique_ptr<TPriBase>> objects;
    auto add = [&](std::unique_ptr<TPriBase> o) { objects.push_back(std::move(o)); };

    auto rect = shapeAt(RectAngle, {10, 10, 90, 60}, 4, 0x00804000, 0x00C0F0FF);
    rect->Pen().Style = psDash;
    add(std::move(rect));
    auto round = shapeAt(RoundRect, {110, 10, 90, 60}, 3, 0x00008000, 0x0000A000);
    round->Pen().Style = psDot;
    round->Brush().Style = bsDiagCross;
    round->SetRoundNum(24);
    add(std::move(round));
    auto ellipse = shapeAt(Ellipse, {210, 10, 80, 60}, 5, 0x000000C0, 0x00E0E0FF);
    ellipse->Pen().Style = psDashDot;
    add(std::move(ellipse));
    auto borderless = shapeAt(RectAngle, {10, 80, 60, 40}, 2, 0, 0x0080C0FF);
    borderless->Pen().Style = psClear;
    add(std::move(borderless));
    auto thin = shapeAt(RoundRect, {80, 80, 70, 40}, 1, 0, 0xFFFFFF);
    thin->SetRoundNum(10);
    add(std::move(thin));
    add(shapeAt(Eraser, {230, 140, 40, 30}, 1));

    auto wide = lineFrom({10, 190}, {190, 130});
    wide->Pen().Color = 0x00C00000;
    wide->Pen().Style = psDash;
    wide->Pen().Width = 5;
    add(std::move(wide));
    auto dotted = lineFrom({160, 80}, {290, 110});
    dotted->Pen().Style = psDashDotDot;
    dotted->Pen().Width = 2;
    add(std::move(dotted));
    auto flat = lineFrom({160, 125}, {290, 125});
    flat->Pen().Color = 0x000080FF;
    flat->Pen().Width = 3;
    add(std::move(flat));

    for (auto& o : objects)
        drawOnPage(*o, im);
    expectMatchesGolden(im, QStringLiteral("shapes_layout"));
}

TEST(ObjectsShapeDraw, GoldenPortal) {
    QImage im = page(220, 150);
    auto portal = portalAt({20, 15, 180, 24}, 5);
    portal->Pen().Color = 0x00603000;
    portal->Pen().Width = 2;
    portal->SetForcusCheck(true);
    drawOnPage(*portal, im);
    expectMatchesGolden(im, QStringLiteral("portal_layout"));
}
