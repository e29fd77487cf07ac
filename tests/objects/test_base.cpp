/*
 * Unit tests for the shared page-object base: hit testing, handle placement, size and move limits,
 * drag frames, millimetre, screen and print conversions, the record head, copying, and the kind
 * registry. Most tests make a text or shape object through CreateObject and give it pixel bounds;
 * moves that must stay on a page get the 800 × 600 bitmap as their back image. Focus and lock
 * flags are set before the calls whose result depends on them, and a drag needs BeginDrag before
 * the frame is changed and ApplyDrag after.
 */
#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"
#include "objects/PriLabel.h"
#include "platform/BinaryStream.h"

#include <gtest/gtest.h>
#include <set>

namespace {
// A page of 800 × 600 pixels for objects that need one.
struct Page {
    // Its width and height are the page limits that MoveBy and ApplyDrag check against.
    QImage bitmap{800, 600, QImage::Format_RGB32};
};

// Without a page no back image is set. The bounds are left, top, width and height in screen
// pixels.
std::unique_ptr<TPriBase> objectAt(int l, int t, int w, int h, Page* page = nullptr) {
    auto o = CreateObject(okText);
    o->SetBounds(l, t, w, h);
    if (page) o->SetBackImage(&page->bitmap);
    return o;
}
} // namespace

// Edges count on both sides: left 10 plus width 100 gives a right edge of 110 that still hits, and
// 111 misses. InRect holds only when the object lies wholly inside the given left, top, right and
// bottom.
TEST(ObjectsBase, HitTestIncludesTheEdges) {
    auto o = objectAt(10, 10, 100, 50);
    EXPECT_TRUE(o->HitTest({10, 10}));
    EXPECT_TRUE(o->HitTest({110, 60}));
    EXPECT_FALSE(o->HitTest({111, 60}));
    EXPECT_TRUE(o->InRect({10, 10, 110, 60}));
    EXPECT_FALSE(o->InRect({11, 10, 110, 60}));
    o->SetForcusCheck(true);
    int index = -1;
    // With focus, the bottom-right corner falls in handle 7.
    EXPECT_TRUE(o->HitHandle({110, 60}, index));
    EXPECT_EQ(index, 7);
}

// Each handle is a 7-pixel square running from point − 3 to point + 4. Handle 1 sits at 100 + 51 /
// 2 = 125, giving 122..129. Handle 4 sits at the right edge 151 and height middle 120. Handle 7
// sits at the corner (151, 141).
TEST(ObjectsBase, HandlesSitOnCornersAndEdgeMiddles) {
    auto o = objectAt(100, 100, 51, 41);
    o->UpdateHandles();
    const auto& h = o->HandleRects();
    EXPECT_EQ(h[0], (TRect{97, 97, 104, 104}));
    EXPECT_EQ(h[1], (TRect{122, 97, 129, 104}));
    EXPECT_EQ(h[4], (TRect{148, 117, 155, 124}));
    EXPECT_EQ(h[7], (TRect{148, 138, 155, 145}));
}

// Shrinking clamps the width at 1. A zero width stays 0 under SizeBy while the height still grows.
// A locked object ignores SizeBy.
TEST(ObjectsBase, SizeByNeverGoesBelowOnePixel) {
    auto o = objectAt(0, 0, 100, 20);
    o->SizeBy(-200, 0);
    EXPECT_EQ(o->Width(), 1);
    o->SizeBy(5, 0);
    EXPECT_EQ(o->Width(), 6);
    auto flat = objectAt(0, 0, 0, 20);
    flat->SizeBy(10, 10);
    EXPECT_EQ(flat->Width(), 0);
    EXPECT_EQ(flat->Height(), 30);
    o->SetLockCheck(true);
    o->SizeBy(10, 10);
    EXPECT_EQ(o->Width(), 6);
}

// A move is refused if no column would stay on the page. With width 50, left may run from −50
// (right edge 0) to 800, the page width. A locked object ignores MoveBy.
TEST(ObjectsBase, MoveByKeepsAtLeastPartOfTheObjectOnThePage) {
    Page page;
    auto o = objectAt(10, 10, 50, 50, &page);
    o->MoveBy(-61, 0); // would leave the page wholly
    EXPECT_EQ(o->Left(), 10);
    o->MoveBy(-60, 0); // one column stays
    EXPECT_EQ(o->Left(), -50);
    o->MoveBy(850, 0);
    EXPECT_EQ(o->Left(), 800);
    o->MoveBy(1, 0);
    EXPECT_EQ(o->Left(), 800);
    o->SetLockCheck(true);
    o->MoveBy(-10, 0);
    EXPECT_EQ(o->Left(), 800);
}

// Frames are left, top, right and bottom. Moving a handle past the opposite edge swaps the two
// edges: handle 0 moved by 80 puts its corner at 180, beyond the far corner at 150, so the frame
// becomes 150..180. Middle handles 6 and 3 change one edge only.
TEST(ObjectsBase, DragSizeByRebuildsTheFrameFromTheHandle) {
    struct Case {
        int handle, dx, dy;
        TRect frame;
    } cases[] = {
        {0, 80, 80, {150, 150, 180, 180}}, // crossed over both edges
        {0, 10, 10, {110, 110, 150, 150}},
        {7, -80, 5, {70, 100, 100, 155}},
        {6, 30, 20, {100, 100, 150, 170}}, // only the bottom edge
        {3, 20, 30, {120, 100, 150, 150}}, // only the left edge
    };
    // Each case starts from a fresh 100..150 square with focus set, then BeginDrag.
    for (const Case& c : cases) {
        auto o = objectAt(100, 100, 50, 50);
        o->SetForcusCheck(true);
        o->BeginDrag();
        o->DragSizeBy(c.dx, c.dy, c.handle);
        EXPECT_EQ(o->DragRect(), c.frame) << "handle " << c.handle;
    }
}

// ApplyDrag copies the drag frame into the bounds. A frame moved 300 to the left falls wholly off
// the page and is dropped, so the object stays at left 130.
TEST(ObjectsBase, ApplyDragTakesTheFrameUnlessItLeftThePage) {
    Page page;
    auto o = objectAt(100, 100, 50, 50, &page);
    o->SetForcusCheck(true);
    o->BeginDrag();
    o->DragMoveBy(30, -20);
    o->ApplyDrag();
    EXPECT_EQ(o->BoundsRect(), QRect(130, 80, 50, 50));
    o->BeginDrag();
    o->DragMoveBy(-300, 0);
    o->ApplyDrag();
    EXPECT_EQ(o->Left(), 130);
}

// The millimetre fields are tenths of a millimetre: 254 is one inch, so 96 pixels at 96 dpi. The
// zoom is the page size over the base size, here 1586 / 793 = 2, which gives 192. ScreenToMm
// reverses it: 96 pixels at 200 % is half an inch, which is 127.
TEST(ObjectsBase, ScreenAndPaperConversionFollowTheZoom) {
    auto o = CreateObject(okShape);
    o->SetMmLeft(254);
    o->SetMmTop(127);
    o->SetMmWidth(508);
    o->SetMmHeight(254);
    const QSize base(793, 1122);
    o->MmToScreen(QSize(1586, 2244), base, 96); // 200 %
    EXPECT_EQ(o->Left(), 192);
    EXPECT_EQ(o->Top(), 96);
    EXPECT_EQ(o->Width(), 384);
    o->SetLeft(96);
    o->ScreenToMm(QSize(1586, 2244), base, 96);
    EXPECT_EQ(o->MmLeft(), 127);
    EXPECT_EQ(TPriBase::iScreenInch(), 96);
    // An object wholly off the page is pulled back to the edge.
    o->SetMmLeft(-2000);
    // −2000 tenths lies wholly left of the page and ends at left 0.
    o->MmToScreen(base, base, 96);
    EXPECT_EQ(o->Left(), 0);
}

// Arguments after the flag are horizontal and vertical dpi and two offsets. Left 254 is one inch,
// 600 dots across; top 508 is two inches at 300 dpi, also 600. The offset 2.54 is 0.1 inch in
// millimetres, 60 dots at 600 dpi, taken from 600 to give 540.
TEST(ObjectsBase, PrintRectIsTheExactSizeWithAndWithoutOffsets) {
    auto o = CreateObject(okShape);
    o->SetMmLeft(254);
    o->SetMmTop(508);
    o->SetMmWidth(127);
    o->SetMmHeight(254);
    EXPECT_EQ(o->GetPrintRect(true, 600, 300, 2.54, 0), QRect(540, 600, 300, 300));
    EXPECT_EQ(o->GetPrintRect(false, 600, 300, 0, 0), QRect(600, 600, 300, 300));
}

// The head is four int32 values (mm left, top, width, height) and then three int32 flags in print,
// lock and transparent order. Only each flag's low byte counts: 256 reads as false and 0x101 as
// true.
TEST(ObjectsBase, RecordHeadTakesTheLowByteOfEachFlag) {
    BinaryWriter w;
    for (int v : {11, 22, 33, 44}) w.writeI32(v);
    w.writeI32(256); // PrintCheck: low byte 0
    w.writeI32(0x101);
    w.writeI32(0);
    auto o = CreateObject(okShape);
    BinaryReader r(w.buffer());
    // Qualified calls run the base part of the record only, with version 6.
    EXPECT_TRUE(o->TPriBase::LoadFromStream(r, 6));
    EXPECT_FALSE(o->PrintCheck());
    EXPECT_TRUE(o->LockCheck());
    EXPECT_FALSE(o->TransParent());
    EXPECT_EQ(o->GetMmPos(), QPoint(11, 22));
    EXPECT_EQ(o->GetMmSize(), QSize(33, 44));
    BinaryWriter back;
    o->TPriBase::SaveToStream(back, 6);
    // Seven int32 values written back: 28 bytes.
    EXPECT_EQ(back.size(), 28);
}

// With the geometry-only flag, bounds, millimetre fields and tag are copied, while the label's
// text and side position keep b's own values (empty and psLeft). A full copy takes them too.
TEST(ObjectsBase, GeometryOnlyCopyLeavesTheKindsSettings) {
    TPriLabel a, b;
    a.SetBounds(1, 2, 3, 4);
    a.SetMmLeft(50);
    a.SetTag(77);
    a.SetDataString(QStringLiteral("元の文"));
    a.SetSidePos(psRyoutan);
    b.AssignFrom(a, true);
    EXPECT_EQ(b.BoundsRect(), QRect(1, 2, 3, 4));
    EXPECT_EQ(b.MmLeft(), 50);
    EXPECT_EQ(b.Tag(), 77);
    EXPECT_TRUE(b.DataString().isEmpty());
    EXPECT_EQ(b.SidePos(), psLeft);
    b.AssignFrom(a, false);
    EXPECT_EQ(b.DataString(), QStringLiteral("元の文"));
    EXPECT_EQ(b.SidePos(), psRyoutan);
}

// Each kind's number is unique. The number and the class name both look up the same table entry.
// Its make function and CreateObject give objects of that kind.
TEST(ObjectsBase, EveryRegisteredKindMakesItselfAndIsFoundByNumberAndName) {
    std::set<int> numbers;
    for (const TObjectKindInfo& k : ObjectKinds()) {
        EXPECT_TRUE(numbers.insert(k.number).second) << k.className;
        const auto o = k.make();
        ASSERT_TRUE(o) << k.className;
        EXPECT_EQ(o->ObjectNum(), k.number);
        EXPECT_STREQ(o->ClassName(), k.className);
        EXPECT_EQ(FindObjectKind(k.number), &k);
        EXPECT_EQ(FindObjectKind(QString::fromLatin1(k.className)), &k);
        EXPECT_EQ(CreateObject(k.number)->ClassName(), o->ClassName());
    }
    // Seven kinds are registered. Number 7, the base class name and −1 match none.
    EXPECT_EQ(numbers.size(), 7u);
    EXPECT_EQ(FindObjectKind(7), nullptr);
    EXPECT_EQ(FindObjectKind(QStringLiteral("TPriBase")), nullptr);
    EXPECT_EQ(CreateObject(-1), nullptr);
}
