#include "DocFixture.h"

#include "document/ClipboardPayload.h"
#include "document/commands/DocCommands.h"
#include "platform/BinaryStream.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <functional>
#include <random>
#include <set>
#include <utility>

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

// What the canvas's add command does.
TPriBase* addRecorded(DocumentCore& doc, int mmLeft, int mmTop) {
    auto s = std::make_unique<TPriShape>();
    s->SetMmLeft(mmLeft);
    s->SetMmTop(mmTop);
    s->SetMmWidth(200);
    s->SetMmHeight(100);
    s->MmToScreen(doc.CanvasSize(), doc.PagePixelSize(), 96);
    TPriBase* o = s.get();
    std::vector<std::unique_ptr<TPriBase>> one;
    one.push_back(std::move(s));
    EXPECT_TRUE(doc.Push(std::make_unique<TAddObjectsCommand>(doc, std::move(one), undotext::Add())));
    return o;
}

// What a mouse move does: the objects move, then the step is pushed.
bool moveBy(DocumentCore& doc, std::vector<TPriBase*> objects, QPoint by) {
    auto command = std::make_unique<TChangeGeometryCommand>(doc, objects, undotext::Move());
    for (TPriBase* o : objects) {
        o->SetMmPos(o->GetMmPos() + by);
        o->MmToScreen(doc.CanvasSize(), doc.PagePixelSize(), 96);
    }
    return doc.Push(std::move(command));
}

QByteArray saved(DocumentCore& doc) {
    QByteArray bytes;
    EXPECT_TRUE(doc.SaveToBytes(bytes, 0)) << doc.lastError().toStdString();
    return bytes;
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

TEST(DocumentUndo, UndoAndRedoOfAMoveGoBetweenTheTwoPositions) {
    DocumentCore doc;
    a4At400(doc);
    addShape(doc, 50, 50);
    TPriBase* o = addShape(doc, 300, 400);
    ASSERT_TRUE(moveBy(doc, {o}, {600, 700}));
    EXPECT_EQ(doc.UndoText(), QStringLiteral("移動"));
    const QRect movedScreen = o->BoundsRect();

    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(o->GetMmPos(), QPoint(300, 400));
    EXPECT_NE(o->BoundsRect(), movedScreen);
    EXPECT_TRUE(selected(doc, o));
    EXPECT_TRUE(o->ForcusCheck());
    EXPECT_FALSE(doc.Undo()); // nothing further back
    EXPECT_EQ(doc.RedoText(), QStringLiteral("移動"));
    EXPECT_TRUE(doc.Redo());
    EXPECT_EQ(o->GetMmPos(), QPoint(900, 1100));
    EXPECT_EQ(o->BoundsRect(), movedScreen);
    EXPECT_FALSE(doc.Redo());

    // A new step after an undo drops what could have been redone.
    doc.Undo();
    ASSERT_TRUE(moveBy(doc, {o}, {10, 0}));
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.UndoCount(), 1);
}

TEST(DocumentUndo, UndoOfADeleteRestoresTheObjectInPlaceAndSelected) {
    DocumentCore doc;
    a4At400(doc);
    addShape(doc, 0, 0);
    TPriBase* victim = addShape(doc, 100, 0);
    addShape(doc, 200, 0);
    doc.SelectObject(victim);
    ASSERT_TRUE(doc.DeleteSelection());
    // Gone from the page: nothing has to skip it any more.
    ASSERT_EQ(doc.ObjectList().size(), 2u);
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_EQ(doc.UndoText(), QStringLiteral("削除"));
    expectListNumsAreIndices(doc);

    EXPECT_TRUE(doc.Undo());
    ASSERT_EQ(doc.ObjectList().size(), 3u);
    EXPECT_EQ(doc.ObjectList()[1].get(), victim);
    EXPECT_EQ(doc.SelectList(), std::vector<TPriBase*>{victim});
    EXPECT_TRUE(victim->ForcusCheck());
    expectListNumsAreIndices(doc);

    // Redo deletes it again; a later step no longer makes it final.
    doc.Redo();
    TPriBase* added = addRecorded(doc, 500, 500);
    ASSERT_EQ(doc.ObjectList().size(), 3u);
    EXPECT_EQ(doc.ObjectList()[2].get(), added);
    doc.Undo();
    doc.Undo();
    ASSERT_EQ(doc.ObjectList().size(), 3u);
    EXPECT_EQ(doc.ObjectList()[1].get(), victim);
}

TEST(DocumentUndo, DeleteLeavesLockedObjectsAndReportsWhenNothingWasDeleted) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* locked = addShape(doc, 0, 0);
    locked->SetLockCheck(true);
    doc.SelectObject(locked);
    EXPECT_FALSE(doc.DeleteSelection());
    EXPECT_EQ(doc.ObjectList().size(), 1u);
    EXPECT_TRUE(doc.HasSelection());
    EXPECT_FALSE(doc.CanUndo());
}

TEST(DocumentUndo, CutTakesOnlyUnlockedObjectsButCopiesThemAll) {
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
    EXPECT_EQ(pointers(doc.ObjectList()), std::vector<TPriBase*>{locked});
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_EQ(doc.UndoText(), QStringLiteral("切り取り"));
    EXPECT_EQ(doc.UndoCount(), 1);
    expectListNumsAreIndices(doc);
    doc.Undo();
    EXPECT_EQ(pointers(doc.ObjectList()), (std::vector<TPriBase*>{a, locked, b}));
    EXPECT_EQ(doc.SelectList(), (std::vector<TPriBase*>{a, b}));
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
    doc.EndPaste();
    ASSERT_EQ(doc.ObjectList().size(), 4u);
    TPriBase* p1 = doc.ObjectList()[2].get();
    TPriBase* p2 = doc.ObjectList()[3].get();
    EXPECT_EQ(p1->GetMmPos(), QPoint(1000, 1500));
    EXPECT_EQ(p2->GetMmPos(), QPoint(1100, 1500));
    EXPECT_EQ(doc.SelectList(), (std::vector<TPriBase*>{p1, p2}));
    EXPECT_EQ(p1->BackImage(), &doc.PageBitmap());
    EXPECT_EQ(doc.SelectCheck, mnSearchOn);
    expectListNumsAreIndices(doc);

    // The paste is one step: undoing it takes both away.
    EXPECT_EQ(doc.UndoCount(), 1);
    EXPECT_EQ(doc.UndoText(), QStringLiteral("貼り付け"));
    doc.Undo();
    EXPECT_EQ(pointers(doc.ObjectList()), (std::vector<TPriBase*>{first, second}));
    doc.Redo();
    EXPECT_EQ(pointers(doc.ObjectList()), (std::vector<TPriBase*>{first, second, p1, p2}));
    EXPECT_EQ(doc.SelectList(), (std::vector<TPriBase*>{p1, p2}));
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
    doc.EndPaste();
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
    EXPECT_EQ(doc.UndoCount(), 1);
    doc.Undo();
    EXPECT_TRUE(doc.ObjectList().empty());
}

TEST(DocumentUndo, APasteOfNothingLeavesNoStep) {
    DocumentCore doc;
    a4At400(doc);
    doc.BeginPaste();
    doc.PasteObjects({});
    doc.EndPaste();
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
}

TEST(DocumentUndo, UndoOfAnAddTakesTheObjectAwayAndRedoBringsItBackSelected) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* o = addRecorded(doc, 100, 100);
    EXPECT_EQ(doc.UndoText(), QStringLiteral("追加"));
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.ObjectList().empty());
    EXPECT_FALSE(doc.HasSelection());
    EXPECT_TRUE(doc.Redo());
    ASSERT_EQ(doc.ObjectList().size(), 1u);
    EXPECT_EQ(doc.ObjectList()[0].get(), o);
    EXPECT_TRUE(selected(doc, o));
}

TEST(DocumentUndo, UndoOfAnOrderChangeRestoresTheOrderAndThenDeletesTheRightObject) {
    DocumentCore doc;
    a4At400(doc);
    for (int i = 0; i < 4; ++i)
        addShape(doc, i * 100, 0);
    const std::vector<TPriBase*> before = pointers(doc.ObjectList());
    TPriBase* moved = before[1];

    doc.SelectObject(moved);
    doc.ChangeOrder(DocumentCore::ocBringToFront);
    auto& list = doc.ObjectList();
    const std::vector<TPriBase*> after = pointers(list);
    EXPECT_EQ(after, (std::vector<TPriBase*>{before[0], before[2], before[3], before[1]}));
    // No keys are handed out any more.
    for (const auto& o : list)
        EXPECT_EQ(o->Tag(), 0);
    doc.ClearSelection();

    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(pointers(list), before);
    expectListNumsAreIndices(doc);
    doc.Redo();
    EXPECT_EQ(pointers(list), after);
    doc.Undo();
    EXPECT_EQ(pointers(list), before);
    expectListNumsAreIndices(doc);

    TPriBase* victim = before[2];
    doc.ClearSelection();
    doc.SelectObject(victim);
    ASSERT_TRUE(doc.DeleteSelection());
    EXPECT_EQ(pointers(list), (std::vector<TPriBase*>{before[0], before[1], before[3]}));
    expectListNumsAreIndices(doc);
}

// Steps of every kind in a row, saved after each: going back to the start
// and forward to the end again meets each saved state byte for byte.
TEST(DocumentUndo, MixedChainsUndoAndRedoThroughByteIdenticalDocuments) {
    DocumentCore doc;
    fillRichDocument(doc);
    doc.SetPagePixelSize(doc.PrintPaper().PagePixelSize(96));
    doc.FitToView(0, 0, 1000, 700);
    std::mt19937 random(1704);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto anyObject = [&]() { return doc.ObjectList()[static_cast<size_t>(pick(static_cast<int>(doc.ObjectList().size())))].get(); };
    QByteArray clip;
    std::vector<QByteArray> states{saved(doc)};
    std::vector<QString> names;
    for (int step = 0; states.size() < 61 && step < 400; ++step) {
        const int before = doc.UndoStack().index();
        doc.ClearSelection();
        switch (pick(10)) {
        case 0:
            moveBy(doc, {anyObject()}, {pick(50) - 25, pick(50) - 25});
            break;
        case 1: {
            TPriBase* o = anyObject();
            auto c = std::make_unique<TChangeGeometryCommand>(doc, std::vector{o}, undotext::Resize());
            o->SetMmWidth(o->MmWidth() + 1 + pick(40));
            doc.Push(std::move(c));
            break;
        }
        case 2: {
            TPriBase* o = anyObject();
            auto c = std::make_unique<TChangePropertiesCommand>(doc, std::vector{o}, undotext::Color());
            o->SetColor(static_cast<TColor>(random() & 0xFFFFFF));
            if (auto* l = dynamic_cast<TPriLabel*>(o)) l->SetDataString(QString::number(step));
            if (auto* s = dynamic_cast<TPriShape*>(o)) s->Brush().Color = static_cast<TColor>(step);
            doc.Push(std::move(c));
            break;
        }
        case 3:
            doc.SelectObject(anyObject());
            doc.ChangeOrder(static_cast<DocumentCore::TOrderCommand>(pick(4)));
            break;
        case 4:
            if (doc.ObjectList().size() < 4) break;
            doc.SelectObject(anyObject());
            doc.DeleteSelection();
            break;
        case 5: {
            // Cut or copy what is not a calendar, which would want the
            // holiday file when pasted.
            TPriBase* o = anyObject();
            if (o->ObjectNum() == okCalendar) break;
            doc.SelectObject(o);
            clip = doc.CopySelection(pick(2) == 0);
            break;
        }
        case 6:
            if (clip.isEmpty()) break;
            doc.BeginPaste();
            doc.PasteObjects(ParseClipboardPayload(clip, QPoint(pick(1000), pick(1000))).objects);
            doc.EndPaste();
            break;
        case 7:
            addRecorded(doc, pick(1500), pick(2500));
            break;
        case 8: {
            auto c = std::make_unique<TChangeBackgroundCommand>(doc, undotext::Background());
            if (pick(2))
                doc.BackObject().SetBackBmp(gradientPicture(8 + pick(8), 8));
            else
                doc.BackObject().SetBltBackCheck(!doc.BackObject().BltBackCheck());
            doc.Push(std::move(c));
            break;
        }
        case 9:
            doc.SelectObject(anyObject());
            doc.SetSelectionLock(pick(2) == 0);
            break;
        }
        if (doc.UndoStack().index() == before) continue;
        ASSERT_EQ(doc.UndoStack().index(), before + 1) << step;
        states.push_back(saved(doc));
        names.push_back(doc.UndoText());
    }
    ASSERT_EQ(states.size(), 61u);
    for (size_t i = states.size() - 1; i-- > 0;) {
        EXPECT_EQ(doc.UndoText(), names[i]);
        ASSERT_TRUE(doc.Undo());
        ASSERT_EQ(saved(doc), states[i]) << "undone to " << i;
    }
    EXPECT_FALSE(doc.CanUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(doc.Redo());
        ASSERT_EQ(saved(doc), states[i]) << "redone to " << i;
        expectListNumsAreIndices(doc);
    }
    EXPECT_FALSE(doc.CanRedo());
}

TEST(DocumentUndo, ACommandThatCannotRunChangesNothing) {
    DocumentCore doc;
    fillRichDocument(doc);
    doc.SetPagePixelSize(doc.PrintPaper().PagePixelSize(96));
    doc.FitToView(0, 0, 1000, 700);
    TPriBase* shape = doc.ObjectList()[3].get();
    ASSERT_TRUE(moveBy(doc, {shape}, {5, 5}));
    TPriShape stranger; // not on the page
    const int n = static_cast<int>(doc.ObjectList().size());
    std::vector<std::pair<const char*, std::function<std::unique_ptr<TDocCommand>()>>> cases = {
        {"remove a stranger",
         [&] { return std::make_unique<TRemoveObjectsCommand>(doc, std::vector<TPriBase*>{shape, &stranger}, undotext::Delete()); }},
        {"remove nothing",
         [&] { return std::make_unique<TRemoveObjectsCommand>(doc, std::vector<TPriBase*>{}, undotext::Delete()); }},
        {"add nothing",
         [&] { return std::make_unique<TAddObjectsCommand>(doc, std::vector<std::unique_ptr<TPriBase>>{}, undotext::Add()); }},
        {"order past the end",
         [&] { return std::make_unique<TChangeOrderCommand>(doc, std::vector<std::pair<int, int>>{{0, 1}, {1, n}}, undotext::Order()); }},
        {"order from before the start",
         [&] { return std::make_unique<TChangeOrderCommand>(doc, std::vector<std::pair<int, int>>{{-1, 0}}, undotext::Order()); }},
        {"order that moves nothing",
         [&] { return std::make_unique<TChangeOrderCommand>(doc, std::vector<std::pair<int, int>>{{2, 2}}, undotext::Order()); }},
        {"settings of a stranger",
         [&] { return std::make_unique<TChangePropertiesCommand>(doc, std::vector<TPriBase*>{&stranger}, undotext::Color()); }},
        {"move of nothing",
         [&] { return std::make_unique<TChangeGeometryCommand>(doc, std::vector<TPriBase*>{shape}, undotext::Move()); }},
        {"background unchanged",
         [&] { return std::make_unique<TChangeBackgroundCommand>(doc, undotext::Background()); }},
    };
    const QByteArray before = saved(doc);
    const std::vector<TPriBase*> order = pointers(doc.ObjectList());
    for (auto& [name, make] : cases) {
        EXPECT_FALSE(doc.Push(make())) << name;
        EXPECT_EQ(saved(doc), before) << name;
        EXPECT_EQ(pointers(doc.ObjectList()), order) << name;
        EXPECT_EQ(doc.UndoCount(), 1) << name;
        EXPECT_EQ(doc.UndoStack().index(), 1) << name;
        EXPECT_EQ(doc.UndoText(), QStringLiteral("移動")) << name;
    }
}

TEST(DocumentUndo, TheDepthLimitBoundsTheStackAndOneIsASingleLevel) {
    DocumentCore doc;
    a4At400(doc);
    EXPECT_GE(doc.UndoLimit(), 100);
    TPriBase* o = addShape(doc, 0, 0);
    for (int limit : {1, 5}) {
        doc.SetUndoLimit(limit);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(moveBy(doc, {o}, {10, 0}));
        EXPECT_EQ(doc.UndoCount(), limit);
        const QPoint end = o->GetMmPos();
        int undone = 0;
        while (doc.Undo())
            ++undone;
        EXPECT_EQ(undone, limit);
        EXPECT_EQ(o->GetMmPos(), end - QPoint(10 * limit, 0));
        while (doc.Redo()) {
        }
        EXPECT_EQ(o->GetMmPos(), end);
    }
    // One level: undo and redo toggle, a new action makes the last final.
    doc.SetUndoLimit(1);
    ASSERT_TRUE(moveBy(doc, {o}, {0, 30}));
    const QPoint p = o->GetMmPos();
    doc.Undo();
    doc.Redo();
    doc.Undo();
    EXPECT_EQ(o->GetMmPos(), p - QPoint(0, 30));
    ASSERT_TRUE(moveBy(doc, {o}, {0, 50}));
    doc.Undo();
    EXPECT_FALSE(doc.Undo());
    EXPECT_EQ(o->GetMmPos(), p - QPoint(0, 30));
}

TEST(DocumentUndo, MovingABigPictureKeepsNoPictureInTheStep) {
    DocumentCore doc;
    a4At400(doc);
    auto image = std::make_unique<TPriImage>();
    const QImage picture(1200, 800, QImage::Format_RGB32);
    image->SetBaseBmp(picture);
    image->SetBltBmp(picture);
    image->SetMmWidth(500);
    image->SetMmHeight(300);
    auto* img = static_cast<TPriImage*>(doc.AppendObject(std::move(image)));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(moveBy(doc, {img}, {1, 1}));
    EXPECT_EQ(doc.UndoCount(), 100);
    const auto* step = dynamic_cast<const TChangeGeometryCommand*>(doc.UndoStack().command(99));
    ASSERT_TRUE(step);
    EXPECT_TRUE(static_cast<const TPriImage*>(step->Before(0))->BaseBmp().isNull());
    EXPECT_TRUE(static_cast<const TPriImage*>(step->After(0))->BltBmp().isNull());
}

TEST(DocumentUndo, SettingsCopiesSharePicturesWithTheObject) {
    DocumentCore doc;
    a4At400(doc);
    auto image = std::make_unique<TPriImage>();
    image->SetBaseBmp(gradientPicture(300, 200));
    image->SetBltBmp(gradientPicture(300, 200));
    auto* img = static_cast<TPriImage*>(doc.AppendObject(std::move(image)));
    doc.SelectObject(img);
    ASSERT_TRUE(doc.SetTransparentColor(0x0000FF));
    EXPECT_EQ(doc.UndoText(), QStringLiteral("色変更"));
    const auto* step = dynamic_cast<const TChangePropertiesCommand*>(doc.UndoStack().command(0));
    ASSERT_TRUE(step);
    const QImage& live = std::as_const(*img).BltBmp();
    for (const TPriBase* copy : {step->Before(0), step->After(0)}) {
        const auto* i = static_cast<const TPriImage*>(copy);
        // The same pixels in memory, not a copy of them.
        EXPECT_EQ(i->BltBmp().constBits(), live.constBits());
        EXPECT_EQ(i->BaseBmp().constBits(), std::as_const(*img).BaseBmp().constBits());
    }
    EXPECT_EQ(static_cast<const TPriImage*>(step->Before(0))->Color(), TPriImage().Color());
    doc.Undo();
    EXPECT_EQ(img->Color(), TPriImage().Color());
    EXPECT_EQ(std::as_const(*img).BltBmp().constBits(), live.constBits());
}

TEST(DocumentUndo, ModifiedFollowsTheStepsFromTheSavedState) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* o = addShape(doc, 0, 0);
    doc.MarkSaved();
    EXPECT_FALSE(doc.IsModified());
    moveBy(doc, {o}, {10, 0});
    EXPECT_TRUE(doc.IsModified());
    doc.Undo();
    EXPECT_FALSE(doc.IsModified()); // back where it was saved
    doc.Redo();
    moveBy(doc, {o}, {10, 0});
    doc.MarkSaved();
    doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    doc.Redo();
    EXPECT_FALSE(doc.IsModified());
    // Reading a document starts clean, with no history.
    QByteArray bytes = saved(doc);
    moveBy(doc, {o}, {10, 0});
    ASSERT_TRUE(doc.LoadFromBytes(bytes, 0));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.CanUndo());
}

TEST(DocumentUndo, ModifiedStaysOnWhenTheSavedStepFallsOffOrTheHistoryIsDropped) {
    DocumentCore doc;
    a4At400(doc);
    TPriBase* o = addShape(doc, 0, 0);
    doc.SetUndoLimit(3);
    moveBy(doc, {o}, {10, 0});
    doc.MarkSaved();
    for (int i = 0; i < 3; ++i)
        moveBy(doc, {o}, {10, 0});
    // The saved step fell off, but the state it led to is still in reach.
    while (doc.Undo()) {
    }
    EXPECT_FALSE(doc.IsModified());
    while (doc.Redo()) {
    }
    moveBy(doc, {o}, {10, 0});
    while (doc.Undo()) {
    }
    // Now the saved state is further back than the stack reaches.
    EXPECT_TRUE(doc.IsModified());
    doc.SetUndoLimit(10);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.IsModified());
}

TEST(DocumentUndo, BackgroundChangesAreSteps) {
    DocumentCore doc;
    fillRichDocument(doc);
    const QByteArray before = saved(doc);
    const QImage old = doc.BackObject().BackTopBmp();
    auto c = std::make_unique<TChangeBackgroundCommand>(doc, undotext::BackgroundErase());
    doc.BackObject().ClearBack();
    ASSERT_TRUE(doc.Push(std::move(c)));
    EXPECT_TRUE(doc.BackObject().BackTopBmp().isNull());
    doc.Undo();
    EXPECT_EQ(doc.BackObject().BackTopBmp().constBits(), old.constBits());
    EXPECT_EQ(saved(doc), before);
    EXPECT_EQ(doc.RedoText(), QStringLiteral("背景消去"));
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
        // A command that moved nothing leaves no step.
        EXPECT_EQ(doc.CanUndo(), expected != before) << int(k.command);
        if (doc.CanUndo()) {
            EXPECT_EQ(doc.UndoText(), QStringLiteral("順序変更"));
        }
        doc.Undo();
        EXPECT_EQ(pointers(doc.ObjectList()), before) << int(k.command);
        expectListNumsAreIndices(doc);
        doc.Redo();
        EXPECT_EQ(pointers(doc.ObjectList()), expected) << int(k.command);
        doc.Undo();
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
    doc.Undo();
    EXPECT_FALSE(b->PrintCheck());
    EXPECT_TRUE(c->PrintCheck());
    // Locking acts on every selected object, the locked one included.
    doc.SelectObject(a);
    EXPECT_TRUE(doc.SetSelectionLock(false));
    EXPECT_FALSE(a->LockCheck());
    EXPECT_FALSE(doc.SetSelectionLock(false));
    EXPECT_TRUE(doc.SetSelectionLock(true));
    EXPECT_TRUE(a->LockCheck() && b->LockCheck() && c->LockCheck());
    doc.Undo();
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
    doc.Undo();
    for (TPriImage* i : images)
        EXPECT_EQ(i->Color(), 0x00FF00u);

    EXPECT_TRUE(doc.ToggleProportional(*images[1]));
    for (TPriImage* i : images)
        EXPECT_TRUE(i->Proportional());
    const bool wasTransparent = images[0]->TransParent();
    EXPECT_TRUE(doc.ToggleTransparent(*images[0]));
    for (TPriImage* i : images)
        EXPECT_EQ(i->TransParent(), !wasTransparent);

    // Nothing to act on: no step, so undo takes back the toggle before.
    doc.ClearSelection();
    doc.SelectObject(shape);
    EXPECT_FALSE(doc.ToggleProportional(*shape));
    EXPECT_EQ(doc.UndoCount(), 2);
    doc.Undo();
    for (TPriImage* i : images)
        EXPECT_EQ(i->TransParent(), wasTransparent);
    EXPECT_TRUE(images[1]->Proportional());
}

// The paper, the print mode and the record files are the document's too:
// each change is a step that undo takes back exactly, and what the file
// holds follows.
TEST(DocumentUndo, PaperAndRecordSettingsAreStepsAndReachTheFile) {
    DocumentCore doc;
    a4At400(doc);
    addShape(doc, 0, 0);
    doc.MarkSaved();
    const QByteArray savedBytes = saved(doc);
    const TDocumentSettings before = doc.Settings();
    int followed = 0;
    doc.setSettingsHandler([&](const TDocumentSettings&) { ++followed; });

    using Change = std::function<void(TDocumentSettings&)>;
    const std::vector<std::pair<const char*, Change>> changes = {
        {"paper", [](TDocumentSettings& s) { s.Paper.SetPaperVec(1 - s.Paper.PaperVec()); }},
        {"mode", [](TDocumentSettings& s) { s.PrintMode = 2; }},
        {"main file", [](TDocumentSettings& s) { s.RecordMainFile = QStringLiteral("名簿.csv"); }},
        {"detail file", [](TDocumentSettings& s) { s.RecordMeisaiFile = QStringLiteral("明細.tsv"); }},
        {"header", [](TDocumentSettings& s) { s.RecordHeader = !s.RecordHeader; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        TDocumentSettings after = doc.Settings();
        change(after);
        ASSERT_FALSE(after == before);
        const int steps = doc.UndoStack().index();
        followed = 0;
        ASSERT_TRUE(doc.ChangeSettings(after, undotext::Paper()));
        EXPECT_EQ(doc.UndoStack().index(), steps + 1);
        EXPECT_EQ(followed, 1);
        EXPECT_TRUE(doc.Settings() == after);
        EXPECT_TRUE(doc.IsModified());
        // Written and read back as changed.
        DocumentCore reread;
        ASSERT_TRUE(reread.LoadFromBytes(saved(doc), 0));
        EXPECT_TRUE(reread.Settings() == after);
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(followed, 2);
        EXPECT_TRUE(doc.Settings() == before);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(saved(doc), savedBytes);
        ASSERT_TRUE(doc.Redo());
        EXPECT_TRUE(doc.Settings() == after);
        ASSERT_TRUE(doc.Undo());
    }
    // The same settings again are no step.
    const int steps = doc.UndoStack().index();
    EXPECT_FALSE(doc.ChangeSettings(doc.Settings(), undotext::Paper()));
    EXPECT_EQ(doc.UndoStack().index(), steps);
    EXPECT_FALSE(doc.IsModified());
}
