#include "DocFixture.h"

#include "document/ClipboardPayload.h"
#include "platform/BinaryStream.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace {

// An A4 page shown at 400 %: one canvas pixel is well below 0.1 mm, so the
// paper positions of pasted objects survive the trip through the screen.
void a4At400(DocumentCore& doc) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(2100);
    p.SetYObjSize(2970);
    doc.SetPagePixelSize(p.PagePixelSize(96));
    doc.BltSizeCheck = bs400;
    doc.FitToView(0, 0, 1000, 700);
}

TPriBase* addShape(DocumentCore& doc, int mmLeft, int mmTop) {
    auto s = std::make_unique<TPriShape>();
    s->SetMmLeft(mmLeft);
    s->SetMmTop(mmTop);
    s->SetMmWidth(200);
    s->SetMmHeight(100);
    s->MmToScreen(doc.CanvasSize(), doc.PagePixelSize(), 96);
    return doc.AppendObject(std::move(s));
}

// What the add command does.
TPriBase* addRecorded(DocumentCore& doc, int mmLeft, int mmTop) {
    doc.CommitUndo();
    TPriBase* o = addShape(doc, mmLeft, mmTop);
    doc.SaveUndo(uaAdd, *o);
    doc.UndoAction = uaAdd;
    return o;
}

void expectListNumsAreIndices(const DocumentCore& doc) {
    for (size_t i = 0; i < doc.ObjectList().size(); ++i)
        EXPECT_EQ(doc.ObjectList()[i]->ListNum(), static_cast<int>(i));
}

std::vector<TPriBase*> pointers(const TObjectList& list) {
    std::vector<TPriBase*> out;
    for (const auto& o : list)
        out.push_back(o.get());
    return out;
}

QByteArray describe(const TPriBase& o) {
    QJsonObject j;
    o.DescribeProperties(j);
    j.insert("kind", o.ObjectNum());
    return QJsonDocument(j).toJson(QJsonDocument::Compact);
}

bool selected(const DocumentCore& doc, const TPriBase* o) {
    return std::find(doc.SelectList().begin(), doc.SelectList().end(), o) != doc.SelectList().end();
}

// A payload of one object of every kind with settings away from their
// defaults, the objects it was made from described at their own places, and
// where each record ends in the payload.
struct RichPayload {
    DocumentCore doc;
    QByteArray bytes;
    QPoint firstPos;
    std::vector<QByteArray> described;
    std::vector<qsizetype> recordEnds;
};

void makeRichPayload(RichPayload& r) {
    fillRichDocument(r.doc);
    auto* image = dynamic_cast<TPriImage*>(r.doc.ObjectList()[1].get());
    // An edited picture that differs from the original one.
    image->SetBltBmp(gradientPicture(7, 5).mirrored());
    const std::vector<TPriBase*> all = pointers(r.doc.ObjectList());
    r.firstPos = all.front()->GetMmPos();
    for (TPriBase* o : all)
        r.described.push_back(describe(*o));
    r.bytes = BuildClipboardPayload(all);
    // Each record measured on its own: the kind tag and the object's body.
    qsizetype end = 8;
    for (TPriBase* o : all) {
        const QPoint pos = o->GetMmPos();
        o->SetMmPos(pos - r.firstPos);
        BinaryWriter body;
        o->SaveToStream(body, 6);
        o->SetMmPos(pos);
        end += 4 + body.size();
        r.recordEnds.push_back(end);
    }
}

} // namespace

TEST(DocumentUndo, UndoRedoOfAMoveTogglesBetweenTheTwoPositions) {
    DocumentCore doc;
    a4At400(doc);
    addShape(doc, 50, 50);
    TPriBase* o = addShape(doc, 300, 400);
    doc.CommitUndo();
    doc.SaveUndo(uaMove, *o);
    doc.UndoAction = uaMove;
    o->SetMmPos(QPoint(900, 1100));
    o->MmToScreen(doc.CanvasSize(), doc.PagePixelSize(), 96);
    const QRect movedScreen = o->BoundsRect();

    const QPoint expected[] = {{300, 400}, {900, 1100}, {300, 400}};
    for (const QPoint& p : expected) {
        EXPECT_TRUE(doc.UndoRedo());
        EXPECT_EQ(o->GetMmPos(), p);
        EXPECT_TRUE(selected(doc, o));
        EXPECT_TRUE(o->ForcusCheck());
    }
    EXPECT_EQ(doc.UndoState, usEnter);
    EXPECT_NE(o->BoundsRect(), movedScreen);

    // A further action makes the undone state final.
    doc.CommitUndo();
    EXPECT_FALSE(doc.CanUndo());
    doc.UndoRedo();
    EXPECT_EQ(o->GetMmPos(), QPoint(300, 400));
}

TEST(DocumentUndo, UndoOfADeleteRestoresTheObjectInPlaceAndSelected) {
    DocumentCore doc;
    a4At400(doc);
    addShape(doc, 0, 0);
    TPriBase* victim = addShape(doc, 100, 0);
    addShape(doc, 200, 0);
    doc.SelectObject(victim);
    ASSERT_TRUE(doc.DeleteSelection());
    EXPECT_TRUE(victim->UndoCheck());
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_EQ(doc.UndoAction, uaDelete);

    EXPECT_TRUE(doc.UndoRedo());
    EXPECT_FALSE(victim->UndoCheck());
    EXPECT_EQ(doc.ObjectList()[1].get(), victim);
    EXPECT_EQ(doc.SelectList(), std::vector<TPriBase*>{victim});
    EXPECT_TRUE(victim->ForcusCheck());

    // Redo hides it again, and the next action removes it for good.
    doc.UndoRedo();
    EXPECT_TRUE(victim->UndoCheck());
    TPriBase* added = addRecorded(doc, 500, 500);
    ASSERT_EQ(doc.ObjectList().size(), 3u);
    for (const auto& o : doc.ObjectList())
        EXPECT_NE(o->GetMmPos(), QPoint(100, 0));
    EXPECT_EQ(doc.ObjectList()[2].get(), added);
    expectListNumsAreIndices(doc);
}

TEST(DocumentUndo, DeleteLeavesLockedObjectsAndReportsWhenNothingWasDeleted) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* locked = addShape(doc, 0, 0);
    locked->SetLockCheck(true);
    doc.SelectObject(locked);
    EXPECT_FALSE(doc.DeleteSelection());
    EXPECT_FALSE(locked->UndoCheck());
    EXPECT_TRUE(doc.HasSelection());
    EXPECT_FALSE(doc.CanUndo());
}

TEST(DocumentUndo, CutHidesOnlyUnlockedObjectsButCopiesThemAll) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* a = addShape(doc, 100, 100);
    TPriBase* locked = addShape(doc, 300, 100);
    TPriBase* b = addShape(doc, 500, 100);
    locked->SetLockCheck(true);
    for (TPriBase* o : {a, locked, b})
        doc.SelectObject(o);

    const QByteArray payload = doc.CopySelection(true);
    EXPECT_EQ(ParseClipboardPayload(payload, QPoint()).objects.size(), 3u);
    EXPECT_TRUE(a->UndoCheck());
    EXPECT_TRUE(b->UndoCheck());
    EXPECT_FALSE(locked->UndoCheck());
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_EQ(doc.UndoAction, uaCut);
    EXPECT_EQ(doc.UndoList().size(), 2u);

    doc.CommitUndo();
    ASSERT_EQ(doc.ObjectList().size(), 1u);
    EXPECT_EQ(doc.ObjectList()[0].get(), locked);
    expectListNumsAreIndices(doc);
}

TEST(DocumentUndo, PastedObjectsKeepTheirDistanceFromThePastePoint) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* first = addShape(doc, 300, 400);
    TPriBase* second = addShape(doc, 400, 400); // 10 mm to the right
    doc.SelectObject(first);
    doc.SelectObject(second);
    const QByteArray payload = doc.CopySelection(false);
    // Copying leaves the originals where they were.
    EXPECT_EQ(first->GetMmPos(), QPoint(300, 400));
    EXPECT_EQ(second->GetMmPos(), QPoint(400, 400));
    EXPECT_FALSE(doc.CanUndo());

    doc.BeginPaste();
    ParsedPayload parsed = ParseClipboardPayload(payload, QPoint(1000, 1500));
    ASSERT_EQ(parsed.status, ParsedPayload::Read);
    doc.PasteObjects(std::move(parsed.objects));
    ASSERT_EQ(doc.ObjectList().size(), 4u);
    TPriBase* p1 = doc.ObjectList()[2].get();
    TPriBase* p2 = doc.ObjectList()[3].get();
    EXPECT_EQ(p1->GetMmPos(), QPoint(1000, 1500));
    EXPECT_EQ(p2->GetMmPos(), QPoint(1100, 1500));
    EXPECT_EQ(doc.SelectList(), (std::vector<TPriBase*>{p1, p2}));
    EXPECT_EQ(p1->BackImage(), &doc.PageBitmap());
    EXPECT_EQ(doc.SelectCheck, mnSearchOn);
    EXPECT_EQ(doc.UndoAction, uaPaste);
    expectListNumsAreIndices(doc);

    // Undoing the paste hides both; committing that removes them.
    doc.UndoRedo();
    EXPECT_TRUE(p1->UndoCheck() && p2->UndoCheck());
    doc.CommitUndo();
    EXPECT_EQ(pointers(doc.ObjectList()), (std::vector<TPriBase*>{first, second}));
}

TEST(DocumentUndo, PastedTextAndPictureBecomeObjectsAtThePoint) {
    DocumentCore doc;
    a4At400(doc);
    doc.DefaultFont().Name = QStringLiteral("ＭＳ 明朝");
    doc.DefaultFont().Size = 14;
    doc.DefaultFont().Color = 0x00112233;
    doc.BeginPaste();
    auto* text = dynamic_cast<TPriLabel*>(doc.PasteText(QStringLiteral("こんにちは"), {40, 60}));
    const QImage picture = gradientPicture(30, 20);
    auto* image = dynamic_cast<TPriImage*>(doc.PasteImage(picture, {400, 300}));
    ASSERT_TRUE(text && image);
    EXPECT_EQ(text->DataString(), QStringLiteral("こんにちは"));
    EXPECT_EQ(text->Font().Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(text->Font().Color, 0x00112233u);
    EXPECT_EQ(text->SameFSize(), 14);
    // A new text breaks its lines with kinsoku.
    EXPECT_TRUE(text->KinsokuCheck());
    EXPECT_FALSE(text->BltStrings().isEmpty());
    EXPECT_GT(text->MmWidth(), 0);
    EXPECT_EQ(text->BoundsRect().topLeft(), QPoint(40, 60));
    EXPECT_EQ(image->BaseBmp(), picture);
    EXPECT_EQ(image->BltBmp(), picture);
    EXPECT_EQ(image->BoundsRect(), QRect(400, 300, 200, 200));
    EXPECT_GT(image->MmWidth(), 0);
    EXPECT_EQ(doc.SelectList(), (std::vector<TPriBase*>{text, image}));
    EXPECT_EQ(doc.UndoList().size(), 2u);
    EXPECT_EQ(doc.UndoAction, uaPaste);
}

TEST(DocumentUndo, UndoOfAnAddHidesTheObjectAndRedoShowsIt) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* o = addRecorded(doc, 100, 100);
    EXPECT_TRUE(doc.CanUndo());
    EXPECT_TRUE(doc.UndoRedo());
    EXPECT_TRUE(o->UndoCheck());
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_TRUE(doc.UndoRedo());
    EXPECT_FALSE(o->UndoCheck());
    EXPECT_TRUE(selected(doc, o));
}

TEST(DocumentUndo, UndoOfAnOrderChangeRestoresTheOrderAndThenDeletesTheRightObject) {
    DocumentCore doc;
    a4At400(doc);
    for (int i = 0; i < 4; ++i)
        addShape(doc, i * 100, 0);
    const std::vector<TPriBase*> before = pointers(doc.ObjectList());
    TPriBase* moved = before[1];

    // Bring to the front with the order command itself.
    doc.SelectObject(moved);
    doc.ChangeOrder(DocumentCore::ocBringToFront);
    EXPECT_GT(moved->Tag(), 0);
    EXPECT_LT(moved->Tag(), 10'000'000);
    auto& list = doc.ObjectList();
    const std::vector<TPriBase*> after = pointers(list);
    EXPECT_EQ(after, (std::vector<TPriBase*>{before[0], before[2], before[3], before[1]}));
    doc.ClearSelection();

    EXPECT_TRUE(doc.UndoRedo());
    EXPECT_EQ(pointers(list), before);
    expectListNumsAreIndices(doc);
    doc.UndoRedo();
    EXPECT_EQ(pointers(list), after);
    doc.UndoRedo();
    EXPECT_EQ(pointers(list), before);
    expectListNumsAreIndices(doc);

    // Deleting makes the order final (tags cleared) and then the deletion.
    TPriBase* victim = before[2];
    doc.SelectObject(victim);
    ASSERT_TRUE(doc.DeleteSelection());
    for (const auto& o : list)
        EXPECT_EQ(o->Tag(), 0);
    doc.CommitUndo();
    EXPECT_EQ(pointers(list), (std::vector<TPriBase*>{before[0], before[1], before[3]}));
    expectListNumsAreIndices(doc);
}

TEST(DocumentUndo, OtherOrderCommandsUseTheWiderTagRange) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* o = addShape(doc, 0, 0);
    doc.PrepareOrderChange(o, false);
    EXPECT_GT(o->Tag(), 0);
    EXPECT_LT(o->Tag(), 100'000'000);
    EXPECT_EQ(doc.UndoAction, uaOrder);
    doc.CommitUndo();
    EXPECT_EQ(o->Tag(), 0);
}

TEST(DocumentClipboard, EveryKindSurvivesAWriteAndRead) {
    RichPayload r;
    makeRichPayload(r);
    // Positions are put back after writing.
    for (size_t i = 0; i < r.described.size(); ++i)
        EXPECT_EQ(describe(*r.doc.ObjectList()[i]), r.described[i]);

    BinaryReader head(r.bytes);
    EXPECT_EQ(head.readI32(), 65535);
    EXPECT_EQ(head.readI32(), static_cast<int32_t>(r.described.size()));
    EXPECT_EQ(r.recordEnds.back() + 4, r.bytes.size());
    head.seek(r.recordEnds.back());
    EXPECT_EQ(head.readI32(), 65534);

    ParsedPayload parsed = ParseClipboardPayload(r.bytes, r.firstPos);
    EXPECT_EQ(parsed.status, ParsedPayload::Read);
    ASSERT_EQ(parsed.objects.size(), r.described.size());
    for (size_t i = 0; i < parsed.objects.size(); ++i)
        EXPECT_EQ(describe(*parsed.objects[i]), r.described[i]) << "object " << i;
    // The clipboard carries the original picture, not the edited one.
    const auto* image = dynamic_cast<const TPriImage*>(parsed.objects[1].get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->BaseBmp().size(), QSize(20, 10));
}

TEST(DocumentClipboard, WrongStartMarkerIsReportedApart) {
    RichPayload r;
    makeRichPayload(r);
    for (int32_t marker : {0, 65534, 65489, -1, 0x1FFFF}) {
        QByteArray bytes = r.bytes;
        const auto m = static_cast<uint32_t>(marker);
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(m >> (8 * i));
        ParsedPayload parsed = ParseClipboardPayload(bytes, QPoint());
        EXPECT_EQ(parsed.status, ParsedPayload::WrongStartMarker) << marker;
        EXPECT_TRUE(parsed.objects.empty());
    }
}

TEST(DocumentClipboard, AnUnknownKindEndsTheRecords) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* a = addShape(doc, 0, 0);
    TPriBase* b = addShape(doc, 100, 0);
    QByteArray bytes = BuildClipboardPayload({a, b});
    BinaryWriter body;
    a->SaveToStream(body, 6);
    const qsizetype secondTag = 8 + 4 + body.size();
    bytes[secondTag] = 42;
    ParsedPayload parsed = ParseClipboardPayload(bytes, QPoint());
    EXPECT_EQ(parsed.status, ParsedPayload::Read);
    EXPECT_EQ(parsed.objects.size(), 1u);
}

TEST(DocumentClipboard, EveryTruncationKeepsOnlyCompleteObjects) {
    RichPayload r;
    makeRichPayload(r);
    // Every byte of the head and the first record's start, both sides of
    // every record's end, and every 29th byte between; the replay of the
    // clipboard fuzz target's seeds and the fuzzing runs cut everywhere.
    std::set<qsizetype> cuts;
    for (qsizetype n = 0; n < 64; ++n)
        cuts.insert(n);
    for (qsizetype end : r.recordEnds)
        for (qsizetype d = -3; d <= 3; ++d)
            cuts.insert(end + d);
    for (qsizetype n = 0; n < r.bytes.size(); n += 29)
        cuts.insert(n);
    for (qsizetype n : cuts) {
        if (n < 0 || n >= r.bytes.size()) continue;
        // A copy of exactly n bytes, so ASan sees any read past its end.
        const QByteArray cut(r.bytes.constData(), n);
        ParsedPayload parsed = ParseClipboardPayload(cut, r.firstPos);
        const size_t complete = static_cast<size_t>(std::count_if(
            r.recordEnds.begin(), r.recordEnds.end(), [n](qsizetype end) { return end <= n; }));
        // The end marker is not looked at.
        const bool whole = n >= r.recordEnds.back();
        EXPECT_EQ(parsed.status, whole ? ParsedPayload::Read : ParsedPayload::EndedEarly) << n;
        ASSERT_EQ(parsed.objects.size(), complete) << n;
        for (size_t i = 0; i < complete; ++i)
            EXPECT_EQ(describe(*parsed.objects[i]), r.described[i]) << n << " object " << i;
    }
}

TEST(DocumentClipboard, CorruptionNeverDisturbsTheRecordsBeforeIt) {
    RichPayload r;
    makeRichPayload(r);
    std::mt19937 random(20260);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = r.bytes;
        const qsizetype first =
            std::uniform_int_distribution<qsizetype>(8, bytes.size() - 1)(random);
        const int flips = std::uniform_int_distribution<int>(1, 6)(random);
        for (int i = 0; i < flips; ++i) {
            const qsizetype at =
                std::uniform_int_distribution<qsizetype>(first, bytes.size() - 1)(random);
            bytes[at] = static_cast<char>(random());
        }
        bytes[first] = static_cast<char>(bytes[first] ^ 0x5A);
        ParsedPayload parsed = ParseClipboardPayload(bytes, r.firstPos);
        EXPECT_NE(parsed.status, ParsedPayload::WrongStartMarker);
        const size_t untouched =
            static_cast<size_t>(std::count_if(r.recordEnds.begin(), r.recordEnds.end(),
                                              [first](qsizetype end) { return end <= first; }));
        ASSERT_GE(parsed.objects.size(), std::min(untouched, r.described.size())) << round;
        for (size_t i = 0; i < untouched; ++i)
            EXPECT_EQ(describe(*parsed.objects[i]), r.described[i]) << round;
    }
}

// ---- commands on the selection --------------------------------------------

TEST(DocumentCommands, OrderCommandsMoveEachSelectedObjectInSelectionOrder) {
    struct Case {
        DocumentCore::TOrderCommand command;
        std::vector<int> select, expected; // indices before the command
    } cases[] = {
        {DocumentCore::ocBringToFront, {1}, {0, 2, 3, 1}},
        {DocumentCore::ocBringToFront, {0, 2}, {1, 3, 0, 2}},
        {DocumentCore::ocSendToBack, {1, 3}, {3, 1, 0, 2}},
        {DocumentCore::ocBringForward, {3}, {0, 1, 2, 3}},
        {DocumentCore::ocBringForward, {1}, {0, 2, 1, 3}},
        {DocumentCore::ocSendBackward, {0}, {0, 1, 2, 3}},
        {DocumentCore::ocSendBackward, {2}, {0, 2, 1, 3}},
    };
    for (const Case& k : cases) {
        DocumentCore doc;
        a4At400(doc);
        for (int i = 0; i < 4; ++i)
            addShape(doc, i * 100, 0);
        const std::vector<TPriBase*> before = pointers(doc.ObjectList());
        for (int i : k.select)
            doc.SelectObject(before[static_cast<size_t>(i)]);
        doc.ChangeOrder(k.command);
        std::vector<TPriBase*> expected;
        for (int i : k.expected)
            expected.push_back(before[static_cast<size_t>(i)]);
        EXPECT_EQ(pointers(doc.ObjectList()), expected) << int(k.command);
        expectListNumsAreIndices(doc);
        EXPECT_EQ(doc.UndoAction, uaOrder);
        doc.UndoRedo();
        EXPECT_EQ(pointers(doc.ObjectList()), before) << int(k.command);
        expectListNumsAreIndices(doc);
        doc.UndoRedo();
        EXPECT_EQ(pointers(doc.ObjectList()), expected) << int(k.command);
        doc.UndoRedo();
        EXPECT_EQ(pointers(doc.ObjectList()), before) << int(k.command);
    }
}

TEST(DocumentCommands, LockedObjectsKeepTheirPlaceAndFlags) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* a = addShape(doc, 0, 0);
    TPriBase* b = addShape(doc, 100, 0);
    TPriBase* c = addShape(doc, 200, 0);
    a->SetLockCheck(true);
    doc.SelectObject(a);
    doc.SelectObject(b);
    doc.ChangeOrder(DocumentCore::ocBringToFront);
    EXPECT_EQ(pointers(doc.ObjectList()), (std::vector<TPriBase*>{a, c, b}));
    // The print flag follows the clicked object, locked ones excepted.
    b->SetPrintCheck(false);
    c->SetPrintCheck(true);
    doc.SelectObject(c);
    doc.TogglePrint(*b);
    EXPECT_TRUE(b->PrintCheck() && c->PrintCheck());
    EXPECT_TRUE(a->PrintCheck());
    doc.UndoRedo();
    EXPECT_FALSE(b->PrintCheck());
    EXPECT_TRUE(c->PrintCheck());
    // Locking acts on every selected object, the locked one included.
    doc.SelectObject(a);
    EXPECT_TRUE(doc.SetSelectionLock(false));
    EXPECT_FALSE(a->LockCheck());
    EXPECT_FALSE(doc.SetSelectionLock(false));
    EXPECT_TRUE(doc.SetSelectionLock(true));
    EXPECT_TRUE(a->LockCheck() && b->LockCheck() && c->LockCheck());
    doc.UndoRedo();
    EXPECT_FALSE(a->LockCheck() || b->LockCheck() || c->LockCheck());
}

TEST(DocumentCommands, ImageTogglesAndKeyColourChangeEverySelectedImageAsOneUndo) {
    DocumentCore doc;
    a4At400(doc);
    std::vector<TPriImage*> images;
    for (int i = 0; i < 3; ++i) {
        auto img = std::make_unique<TPriImage>();
        img->SetBaseBmp(gradientPicture(8, 6));
        img->SetBltBmp(gradientPicture(8, 6));
        img->SetMmWidth(300);
        img->SetMmHeight(200);
        img->SetColor(0x00FF00);
        img->SetProportional(i != 1);
        img->MmToScreen(doc.CanvasSize(), doc.PagePixelSize(), 96);
        images.push_back(static_cast<TPriImage*>(doc.AppendObject(std::move(img))));
        doc.SelectObject(images.back());
    }
    TPriBase* shape = addShape(doc, 0, 0);
    doc.SelectObject(shape);
    EXPECT_TRUE(doc.SetTransparentColor(0x0000FF));
    for (TPriImage* i : images)
        EXPECT_EQ(i->Color(), 0x0000FFu);
    EXPECT_EQ(shape->Color(), TPriShape().Color());
    doc.UndoRedo();
    for (TPriImage* i : images)
        EXPECT_EQ(i->Color(), 0x00FF00u);

    EXPECT_TRUE(doc.ToggleProportional(*images[1]));
    for (TPriImage* i : images)
        EXPECT_TRUE(i->Proportional());
    EXPECT_TRUE(doc.ToggleTransparent(*images[0]));
    for (TPriImage* i : images)
        EXPECT_TRUE(i->TransParent());

    // Nothing to act on: nothing changes, the last action is still final.
    doc.ClearSelection();
    doc.SelectObject(shape);
    EXPECT_FALSE(doc.ToggleProportional(*shape));
    doc.UndoRedo();
    for (TPriImage* i : images)
        EXPECT_TRUE(i->TransParent());
}
