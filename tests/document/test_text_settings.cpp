// Kinsoku, line gap and kanji numerals kept in the block that follows the
// end marker of a document file and of a clipboard payload.

#include "DocFixture.h"

#include "document/ClipboardPayload.h"
#include "document/DocumentInfo.h"
#include "document/TextSettingsBlock.h"
#include "document/commands/DocCommands.h"
#include "platform/BinaryStream.h"

#include <QJsonDocument>
#include <array>
#include <gtest/gtest.h>

namespace {

// A text block of no entries and one section of 32-bit values.
QByteArray sectionBlock(int32_t kind, const std::vector<int32_t>& values) {
    BinaryWriter payload;
    for (int32_t v : values)
        payload.writeI32(v);
    BinaryWriter body;
    body.writeI32(0);
    body.writeI32(kind);
    body.writeI64(payload.size());
    body.writeBytes(payload.buffer());
    BinaryWriter w;
    w.writeI32(textsettings::kTag);
    w.writeI32(textsettings::kVersion);
    w.writeI64(body.size());
    w.writeBytes(body.buffer());
    return w.take();
}

std::string infoOf(const DocumentCore& doc) {
    return QJsonDocument(documentInfo(doc, 6, 0)).toJson().toStdString();
}

QByteArray saved(DocumentCore& doc) {
    QByteArray bytes;
    EXPECT_TRUE(doc.SaveToBytes(bytes, 0, 6)) << doc.lastError().toStdString();
    return bytes;
}

TPriLabel& addText(DocumentCore& doc, std::unique_ptr<TPriLabel> l, const QString& text,
                   QRect mm) {
    l->SetMmLeft(mm.x());
    l->SetMmTop(mm.y());
    l->SetMmWidth(mm.width());
    l->SetMmHeight(mm.height());
    l->SetSameFSize(12);
    TFont f;
    f.Name = QStringLiteral("ＭＳ ゴシック");
    l->SetFont(f);
    l->SetDataString(text);
    return static_cast<TPriLabel&>(*doc.AppendObject(std::move(l)));
}

// An A6 page without pictures (so its bytes are the same at every save)
// holding: a deleted text, a horizontal text with kinsoku and the wide line
// gap, a shape, a vertical text with kinsoku and kanji numerals, a field
// with kinsoku and a text with the defaults; and one text on the back.
void fillTexts(DocumentCore& doc, bool settings) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetScreenVec(1);
    p.SetXSize(1050);
    p.SetYSize(1480);
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(1050);
    p.SetYObjSize(1480);
    TPriLabel& gone =
        addText(doc, std::make_unique<TPriLabel>(), QStringLiteral("消した"), {0, 0, 300, 100});
    // Deleted as the user deletes: the step can still be undone.
    doc.Push(std::make_unique<TRemoveObjectsCommand>(doc, std::vector<TPriBase*>{&gone},
                                                     undotext::Delete()));
    // 5 characters of the fixed face at 12 points to the line: 80 pixels.
    TPriLabel& h = addText(doc, std::make_unique<TPriLabel>(),
                           QStringLiteral("あいうえお。かきくけこ"), {50, 50, 212, 300});
    auto shape = std::make_unique<TPriShape>();
    shape->SetMmWidth(100);
    shape->SetMmHeight(100);
    doc.AppendObject(std::move(shape));
    // A column that ends right after "abc": 15 full and 3 half characters,
    // 264 pixels.
    TPriLabel& v = addText(doc, std::make_unique<TPriLabel>(),
                           QStringLiteral("令和９年１２月３１日、ＡＢＣとabc。"), {500, 50, 300, 699});
    v.SetFontAngle(faLong);
    v.SetBltAngle(900);
    TPriLabel& f = addText(doc, std::make_unique<TPriField>(), QStringLiteral("氏名"),
                           {50, 600, 400, 100});
    addText(doc, std::make_unique<TPriLabel>(), QStringLiteral("ふつう"), {50, 800, 400, 100});
    if (settings) {
        h.SetKinsokuCheck(true);
        h.SetLongSpace(lsWide);
        v.SetKinsokuCheck(true);
        v.SetLongKanaCheck(true);
        f.SetKinsokuCheck(true);
    }
    auto back = std::make_unique<TPriLabel>();
    back->SetDataString(QStringLiteral("裏"));
    if (settings) back->SetLongSpace(lsSmallWide);
    doc.BackObjectList().push_back(std::move(back));
}

TPriLabel* textAt(DocumentCore& doc, size_t i) {
    return dynamic_cast<TPriLabel*>(doc.ObjectList().at(i).get());
}

struct Settings {
    bool kinsoku;
    TLongSpace gap;
    bool kanji;
    bool operator==(const Settings&) const = default;
};

Settings of(const TPriLabel* l) {
    return {l->KinsokuCheck(), l->LongSpace(), l->LongKanaCheck()};
}

} // namespace

TEST(TextSettingsBlock, TheThreeSettingsComeBackForEveryTextAndField) {
    DocumentCore doc;
    fillTexts(doc, true);
    DocumentCore loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(saved(doc), 0)) << loaded.lastError().toStdString();
    // The deleted text is not saved, so the records are numbered without it.
    ASSERT_EQ(loaded.ObjectList().size(), 5u);
    EXPECT_EQ(of(textAt(loaded, 0)), (Settings{true, lsWide, false}));
    EXPECT_EQ(of(textAt(loaded, 2)), (Settings{true, lsNormal, true}));
    EXPECT_EQ(of(textAt(loaded, 3)), (Settings{true, lsNormal, false}));
    EXPECT_NE(dynamic_cast<TPriField*>(textAt(loaded, 3)), nullptr);
    EXPECT_EQ(of(textAt(loaded, 4)), (Settings{false, lsNormal, false}));
    ASSERT_EQ(loaded.BackObjectList().size(), 1u);
    EXPECT_EQ(of(dynamic_cast<TPriLabel*>(loaded.BackObjectList()[0].get())),
              (Settings{false, lsSmallWide, false}));
    // And a second generation is the same file.
    EXPECT_EQ(saved(loaded), saved(doc));
}

TEST(TextSettingsBlock, AReaderThatStopsAtTheEndMarkerReadsTheSameDocumentAsBefore) {
    DocumentCore with, without;
    fillTexts(with, true);
    fillTexts(without, false);
    const QByteArray bytes = saved(with);
    const QByteArray plain = saved(without);
    // Everything up to the end marker is the plain version-6 file; the
    // block comes after it.
    ASSERT_GT(bytes.size(), plain.size());
    EXPECT_EQ(bytes.left(plain.size()), plain);
    const QByteArray after = bytes.mid(plain.size() - 4);
    BinaryReader tail(after);
    EXPECT_EQ(tail.readI32(), DocumentCore::kEndMarker);
    EXPECT_EQ(tail.readI32(), textsettings::kTag);
    // So a reader that stops there (an older build of ours too) opens it
    // with the texts as they always were.
    DocumentCore old;
    ASSERT_TRUE(old.LoadFromBytes(plain, 0));
    ASSERT_EQ(old.ObjectList().size(), 5u);
    for (size_t i : {0u, 2u, 3u, 4u})
        EXPECT_EQ(of(textAt(old, i)), (Settings{false, lsNormal, false}));
}

TEST(TextSettingsBlock, ADocumentWithoutTheBlockIsByteIdenticalAfterOpenAndSave) {
    DocumentCore doc;
    fillTexts(doc, false);
    const QByteArray plain = saved(doc);
    DocumentCore loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(plain, 0));
    EXPECT_EQ(saved(loaded), plain);
    // Bytes after the end marker that are not our block are left alone, as
    // they always were.
    DocumentCore trailing;
    ASSERT_TRUE(trailing.LoadFromBytes(plain + QByteArray("junk after the end"), 0));
    EXPECT_EQ(saved(trailing), plain);
}

TEST(TextSettingsBlock, ADamagedBlockIsRefusedAndALaterVersionSkipped) {
    DocumentCore source;
    fillTexts(source, false);
    const QByteArray plain = saved(source);
    auto block = [](int32_t version, std::vector<std::array<int32_t, 5>> entries,
                    int64_t statedLength = -1, int32_t count = -1) {
        BinaryWriter body;
        body.writeI32(count >= 0 ? count : int32_t(entries.size()));
        for (const auto& e : entries)
            for (int32_t v : e) body.writeI32(v);
        BinaryWriter w;
        w.writeI32(textsettings::kTag);
        w.writeI32(version);
        w.writeI64(statedLength >= 0 ? statedLength : body.size());
        w.writeBytes(body.buffer());
        return w.take();
    };
    struct Case {
        const char* what;
        QByteArray block;
        bool accepted;
    } cases[] = {
        {"a good entry", block(1, {{0, 0, 1, 2, 0}}), true},
        {"a later version", block(2, {{7, 7, 7, 7, 7}}), true},
        {"an index past the list", block(1, {{0, 5, 1, 0, 0}}), false},
        {"a list that is not there", block(1, {{2, 0, 1, 0, 0}}), false},
        {"a shape named as a text", block(1, {{0, 1, 1, 0, 0}}), false},
        {"a flag of 2", block(1, {{0, 0, 2, 0, 0}}), false},
        {"a line gap of 3", block(1, {{0, 0, 1, 3, 0}}), false},
        {"a length past the end", block(1, {{0, 0, 1, 0, 0}}, 4000), false},
        {"a count the block cannot hold", block(1, {{0, 0, 1, 0, 0}}, -1, 1 << 30), false},
        {"a block cut short", block(1, {{0, 0, 1, 0, 0}}).chopped(3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillTexts(doc, false);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(plain + c.block, 0), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(doc.lastError().contains("text settings")) << doc.lastError().toStdString();
            EXPECT_EQ(infoOf(doc), before);
        }
    }
    DocumentCore good;
    ASSERT_TRUE(good.LoadFromBytes(plain + cases[0].block, 0));
    EXPECT_EQ(of(textAt(good, 0)), (Settings{true, lsWide, false}));
    DocumentCore later;
    ASSERT_TRUE(later.LoadFromBytes(plain + cases[1].block, 0));
    EXPECT_EQ(of(textAt(later, 0)), (Settings{false, lsNormal, false}));
}

TEST(TextSettingsBlock, ReopenedTextsBreakWithKinsokuInBothDirections) {
    DocumentCore doc;
    fillTexts(doc, true);
    const QByteArray bytes = saved(doc);
    DocumentCore without;
    fillTexts(without, false);
    const QByteArray plain = saved(without);
    struct Case {
        const QByteArray* file;
        QStringList horizontal, vertical;
    } cases[] = {
        // 。 does not begin a line or a column: the character before it
        // comes along.
        {&bytes, {"あいうえ", "お。かきく", "けこ"}, {"令和九年一二月三一日、ＡＢＣとab", "c。"}},
        // Without the block: breaks by width alone, as before.
        {&plain, {"あいうえお", "。かきくけ", "こ"}, {"令和９年１２月３１日、ＡＢＣとabc", "。"}},
    };
    for (const Case& c : cases) {
        DocumentCore d;
        ASSERT_TRUE(d.LoadFromBytes(*c.file, 0));
        d.BltSizeCheck = bsNormal;
        d.FitToView(0, 0, 2000, 2000);
        EXPECT_EQ(textAt(d, 0)->BltStrings(), c.horizontal);
        EXPECT_EQ(textAt(d, 2)->BltStrings(), c.vertical);
    }
}

TEST(TextSettingsBlock, CopiedTextsKeepTheirSettingsOnTheClipboard) {
    DocumentCore doc;
    fillTexts(doc, true);
    std::vector<TPriBase*> selection;
    for (size_t i = 0; i < doc.ObjectList().size(); ++i) selection.push_back(doc.ObjectList()[i].get());
    const ParsedPayload parsed = ParseClipboardPayload(BuildClipboardPayload(selection), {0, 0});
    ASSERT_EQ(parsed.status, ParsedPayload::Read);
    ASSERT_EQ(parsed.objects.size(), selection.size());
    for (size_t i = 0; i < selection.size(); ++i) {
        const auto* was = dynamic_cast<TPriLabel*>(selection[i]);
        const auto* now = dynamic_cast<TPriLabel*>(parsed.objects[i].get());
        ASSERT_EQ(was == nullptr, now == nullptr);
        if (was) {
            EXPECT_EQ(of(now), of(was)) << i;
        }
    }
}

// The writing direction chosen in the font dialog survives saving in both
// directions, whatever angle the text had before: a version-6 file keeps it
// only through the angle.
TEST(TextSettingsBlock, AChangedWritingDirectionIsKeptInTheFile) {
    struct Case {
        int angleBefore;
        TFontAngle chosen;
    };
    for (const Case c : {Case{0, faLong}, Case{1800, faLong}, Case{900, faSide}, Case{2700, faSide},
                         Case{900, faLong}, Case{0, faSide}}) {
        DocumentCore doc;
        fillTexts(doc, false);
        TPriLabel* t = textAt(doc, 0);
        t->SetBltAngle(c.angleBefore);
        t->SetFontAngle(c.chosen);
        DocumentCore loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(saved(doc), 0)) << loaded.lastError().toStdString();
        EXPECT_EQ(textAt(loaded, 0)->FontAngle(), c.chosen) << "angle before " << c.angleBefore;
        // An angle that already says the chosen direction is left as it was.
        const bool keeps = (c.chosen == faLong) == (c.angleBefore != 0 && c.angleBefore != 1800);
        if (keeps) {
            EXPECT_EQ(textAt(loaded, 0)->BltAngle(), c.angleBefore);
        }
    }
}

namespace {

// A field with its decimal options, at the end of the front page.
TPriField& addNumberField(DocumentCore& doc, bool deleteZeros, bool addZeros) {
    auto& f = static_cast<TPriField&>(addText(doc, std::make_unique<TPriField>(),
                                              QStringLiteral("金額"), {50, 1000, 400, 100}));
    f.FieldPStyle().DecimalCheck = true;
    f.FieldPStyle().Decimalcount = 2;
    f.FieldPStyle().DecimalDeleteCheck = deleteZeros;
    f.FieldPStyle().DecimalZeroAddCheck = addZeros;
    return f;
}

std::pair<bool, bool> decimalsOf(const TPriBase* o) {
    const auto* f = dynamic_cast<const TPriField*>(o);
    if (!f) return {false, false};
    return {f->FieldPStyle().DecimalDeleteCheck, f->FieldPStyle().DecimalZeroAddCheck};
}

} // namespace

TEST(TextSettingsBlock, AFieldsDecimalOptionsComeBack) {
    const std::pair<bool, bool> options[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& [deleteZeros, addZeros] : options) {
        SCOPED_TRACE(testing::Message() << deleteZeros << addZeros);
        for (const bool texts : {false, true}) {
            DocumentCore doc;
            fillTexts(doc, texts);
            addNumberField(doc, deleteZeros, addZeros);
            DocumentCore loaded;
            ASSERT_TRUE(loaded.LoadFromBytes(saved(doc), 0)) << loaded.lastError().toStdString();
            ASSERT_EQ(loaded.ObjectList().size(), 6u);
            EXPECT_EQ(decimalsOf(loaded.ObjectList()[5].get()), std::make_pair(deleteZeros, addZeros));
            // The other field keeps the defaults, the texts their settings.
            EXPECT_EQ(decimalsOf(loaded.ObjectList()[3].get()), std::make_pair(false, false));
            EXPECT_EQ(of(textAt(loaded, 0)), (Settings{texts, texts ? lsWide : lsNormal, false}));
            EXPECT_EQ(saved(loaded), saved(doc));
        }
    }
    // Without the options the file is the plain one.
    DocumentCore plain, plainWithField;
    fillTexts(plain, false);
    fillTexts(plainWithField, false);
    addNumberField(plainWithField, false, false);
    const QByteArray bytes = saved(plainWithField);
    const QByteArray last = bytes.right(4);
    BinaryReader tail(last);
    EXPECT_EQ(tail.readI32(), DocumentCore::kEndMarker);
}

// The first reader of the block knew only the entries: it reads the count
// and the five values each, and leaves whatever follows in the block. The
// options come after the entries, so such a reader keeps every text setting.
TEST(TextSettingsBlock, TheDecimalOptionsFollowTheEntriesAnOlderReaderReads) {
    DocumentCore doc, plainDoc;
    fillTexts(doc, true);
    addNumberField(doc, true, true);
    fillTexts(plainDoc, true);
    addNumberField(plainDoc, false, false);
    const QByteArray bytes = saved(doc);
    const QByteArray textsOnly = saved(plainDoc);
    const qsizetype start = bytes.indexOf(QByteArray("VLTX"));
    ASSERT_GT(start, 0);
    const QByteArray block = bytes.mid(start);
    BinaryReader s(block);
    EXPECT_EQ(s.readI32(), textsettings::kTag);
    EXPECT_EQ(s.readI32(), 1);
    BinaryReader body = s.sub(s.readI64());
    EXPECT_TRUE(s.atEnd());
    const int32_t count = body.readI32();
    ASSERT_EQ(count, 4); // two texts and a field in front, one text on the back
    for (int32_t i = 0; i < count * 5; ++i) body.readI32();
    // The entries are those of the same document without the options.
    const qsizetype entriesEnd = start + 16 + 4 + 20 * count;
    EXPECT_EQ(bytes.left(entriesEnd).mid(start + 16),
              textsOnly.mid(textsOnly.indexOf(QByteArray("VLTX")) + 16));
    // Then one section of the decimal options.
    EXPECT_EQ(body.readI32(), textsettings::kSectionFieldDecimals);
    BinaryReader section = body.sub(body.readI64());
    EXPECT_TRUE(body.atEnd());
    EXPECT_EQ(section.readI32(), 1);
    for (int32_t v : {0, 5, 1, 1}) EXPECT_EQ(section.readI32(), v);
}

TEST(TextSettingsBlock, UnknownSectionsAreSkippedDamagedOnesRefused) {
    DocumentCore source;
    fillTexts(source, false);
    addNumberField(source, false, false);
    const QByteArray plain = saved(source);
    struct Section {
        int32_t kind;
        std::vector<int32_t> values;
        int64_t statedLength = -1;
    };
    auto block = [](std::vector<Section> sections) {
        BinaryWriter body;
        body.writeI32(0); // no text entries
        for (const Section& s : sections) {
            BinaryWriter payload;
            for (int32_t v : s.values) payload.writeI32(v);
            body.writeI32(s.kind);
            body.writeI64(s.statedLength >= 0 ? s.statedLength : payload.size());
            body.writeBytes(payload.buffer());
        }
        BinaryWriter w;
        w.writeI32(textsettings::kTag);
        w.writeI32(textsettings::kVersion);
        w.writeI64(body.size());
        w.writeBytes(body.buffer());
        return w.take();
    };
    auto strayBytes = [] {
        BinaryWriter w;
        w.writeI32(textsettings::kTag);
        w.writeI32(textsettings::kVersion);
        w.writeI64(6);
        w.writeI32(0);
        w.writeBytes(QByteArray("xy"));
        return w.take();
    };
    const int32_t kDecimals = textsettings::kSectionFieldDecimals;
    struct Case {
        const char* what;
        QByteArray block;
        bool accepted;
        std::pair<bool, bool> decimals;
    } cases[] = {
        {"decimals", block({{kDecimals, {1, 0, 5, 1, 0}}}), true, {true, false}},
        {"an unknown kind first", block({{99, {7, 7, 7}}, {kDecimals, {1, 0, 5, 0, 1}}}), true,
         {false, true}},
        {"a text named as a field", block({{kDecimals, {1, 0, 0, 1, 0}}}), false, {}},
        {"a flag of 2", block({{kDecimals, {1, 0, 5, 2, 0}}}), false, {}},
        {"a count the section cannot hold", block({{kDecimals, {9, 0, 5, 1, 0}}}), false, {}},
        {"a section past the block", block({{kDecimals, {1, 0, 5, 1, 0}, 400}}), false, {}},
        {"stray bytes after the entries", strayBytes(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillTexts(doc, false);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(plain + c.block, 0), c.accepted) << doc.lastError().toStdString();
        if (c.accepted) {
            EXPECT_EQ(decimalsOf(doc.ObjectList()[5].get()), c.decimals);
        } else {
            EXPECT_TRUE(doc.lastError().contains("text settings")) << doc.lastError().toStdString();
            EXPECT_EQ(infoOf(doc), before);
        }
    }
}

// A barcode field's module width and EAN magnification travel in their own
// section; a field left at the standard sizes writes nothing, so a document
// without such a field stays the plain file.
TEST(TextSettingsBlock, ABarcodeFieldsSizeComesBackAndDefaultsWriteNothing) {
    struct Case {
        int moduleUm, magnification;
    } cases[] = {{450, 0}, {0, 150}, {1016, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moduleUm << " um, " << c.magnification << " %");
        DocumentCore doc;
        fillTexts(doc, false);
        TPriField& f = addNumberField(doc, false, false);
        f.SetFieldState(fsBarcode);
        f.SetBarcodeModuleUm(c.moduleUm);
        f.SetBarcodeMagnification(c.magnification);
        const QByteArray bytes = saved(doc);
        EXPECT_TRUE(bytes.contains("VLTX"));
        DocumentCore loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
        const auto* back = dynamic_cast<const TPriField*>(loaded.ObjectList().at(5).get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->BarcodeModuleUm(), c.moduleUm);
        EXPECT_EQ(back->BarcodeMagnification(), c.magnification);
        // The other field keeps the standard sizes.
        EXPECT_EQ(
            dynamic_cast<const TPriField*>(loaded.ObjectList().at(3).get())->BarcodeModuleUm(), 0);
        EXPECT_EQ(saved(loaded), bytes);
    }
    DocumentCore plain;
    fillTexts(plain, false);
    addNumberField(plain, false, false).SetFieldState(fsBarcode);
    const QByteArray bytes = saved(plain);
    EXPECT_FALSE(bytes.contains("VLTX"));
    const QByteArray last = bytes.right(4);
    BinaryReader tail(last);
    EXPECT_EQ(tail.readI32(), DocumentCore::kEndMarker);
}

TEST(TextSettingsBlock, ABarcodeSizeOutOfRangeIsRefused) {
    DocumentCore source;
    fillTexts(source, false);
    addNumberField(source, false, false);
    const QByteArray plain = saved(source);
    auto block = [](std::vector<int32_t> values) {
        return sectionBlock(textsettings::kSectionBarcodeSize, values);
    };
    struct Case {
        const char* what;
        std::vector<int32_t> values;
        bool accepted;
    } cases[] = {
        {"a module of 0.1 mm", {1, 0, 5, 100, 0}, true},
        {"a magnification of 200 %", {1, 0, 5, 0, 200}, true},
        {"a module under 0.1 mm", {1, 0, 5, 99, 0}, false},
        {"a module over 5 mm", {1, 0, 5, 5001, 0}, false},
        {"a magnification of 79 %", {1, 0, 5, 0, 79}, false},
        {"a magnification of 201 %", {1, 0, 5, 0, 201}, false},
        {"neither set", {1, 0, 5, 0, 0}, false},
        {"a text named as a field", {1, 0, 0, 300, 0}, false},
        {"a count the section cannot hold", {3, 0, 5, 300, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillTexts(doc, false);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(plain + block(c.values), 0), c.accepted)
            << doc.lastError().toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(doc.lastError().contains("text settings")) << doc.lastError().toStdString();
            EXPECT_EQ(infoOf(doc), before);
        } else {
            const auto* f = dynamic_cast<const TPriField*>(doc.ObjectList().at(5).get());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->BarcodeModuleUm(), c.values[3]);
            EXPECT_EQ(f->BarcodeMagnification(), c.values[4]);
        }
    }
}

// A barcode field's own kind, check character and readable text travel in
// their own section, next to its size; a field without a kind writes none.
TEST(TextSettingsBlock, ABarcodeFieldsOwnSettingsComeBack) {
    const TBarcodeSettings cases[] = {
        {bkEan13, true, true},    {bkEan8, false, false},      {bkItf, true, false},
        {bkCodabar, false, true}, {bkQr, false, false},        {bkCode128, true, true},
        {bkGs1128, false, true},  {bkDataMatrix, true, false}, {bkJapanPost, false, false},
    };
    for (const TBarcodeSettings& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Kind) << " " << c.CheckDigit << c.Text);
        DocumentCore doc;
        fillTexts(doc, false);
        TPriField& f = addNumberField(doc, false, false);
        f.SetFieldState(fsBarcode);
        f.SetBarcodeSettings(c);
        f.SetBarcodeMagnification(c.Kind == bkEan13 ? 120 : 0);
        // On the back, so the entry's list is not always the front.
        auto back = std::make_unique<TPriField>();
        back->SetFieldState(fsBarcode);
        back->SetBarcodeSettings({bkQr, false, true});
        doc.BackObjectList().push_back(std::move(back));
        const QByteArray bytes = saved(doc);
        DocumentCore loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
        const auto* got = dynamic_cast<const TPriField*>(loaded.ObjectList().at(5).get());
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->BarcodeSettings(), c);
        EXPECT_EQ(got->BarcodeMagnification(), c.Kind == bkEan13 ? 120 : 0);
        const auto* other = dynamic_cast<const TPriField*>(loaded.ObjectList().at(3).get());
        EXPECT_FALSE(other->HasBarcodeSettings());
        const auto* onBack = dynamic_cast<const TPriField*>(loaded.BackObjectList().back().get());
        ASSERT_NE(onBack, nullptr);
        EXPECT_EQ(onBack->BarcodeSettings(), (TBarcodeSettings{bkQr, false, true}));
        EXPECT_EQ(saved(loaded), bytes);
    }
}

TEST(TextSettingsBlock, BadBarcodeSettingsAreRefused) {
    DocumentCore source;
    fillTexts(source, false);
    addNumberField(source, false, false);
    const QByteArray plain = saved(source);
    auto block = [](std::vector<int32_t> values) {
        return sectionBlock(textsettings::kSectionBarcodeSettings, values);
    };
    struct Case {
        const char* what;
        std::vector<int32_t> values;
        bool accepted;
    } cases[] = {
        {"EAN-8", {1, 0, 5, bkEan8, 1, 0}, true},
        {"Japan Post, the last kind", {1, 0, 5, bkJapanPost, 0, 1}, true},
        {"no kind", {1, 0, 5, bkNone, 0, 1}, false},
        {"a kind past the last", {1, 0, 5, kBarcodeKindCount, 0, 1}, false},
        {"a negative kind", {1, 0, 5, -1, 0, 1}, false},
        {"a check flag of 2", {1, 0, 5, bkQr, 2, 1}, false},
        {"a text flag of 2", {1, 0, 5, bkQr, 0, 2}, false},
        {"a text named as a field", {1, 0, 0, bkQr, 0, 1}, false},
        {"an object past the list", {1, 0, 9, bkQr, 0, 1}, false},
        {"a count the section cannot hold", {2, 0, 5, bkQr, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillTexts(doc, false);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(plain + block(c.values), 0), c.accepted)
            << doc.lastError().toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(doc.lastError().contains("text settings")) << doc.lastError().toStdString();
            EXPECT_EQ(infoOf(doc), before);
        } else {
            const auto* f = dynamic_cast<const TPriField*>(doc.ObjectList().at(5).get());
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->BarcodeSettings(),
                      (TBarcodeSettings{static_cast<TBarcodeKind>(c.values[3]), c.values[4] == 1,
                                        c.values[5] == 1}));
        }
    }
}

// A sheet of gLabels' catalogue keeps its figures to the nanometre in a
// section of the block; the paper block keeps the nearest tenths, so a
// reader that stops at the end marker prints it as before.
namespace {

// A4, 3 x 8 cells of 63.5 x 32.5 mm from 7.21 / 13.3 mm at a pitch of
// 66.04 / 33.825 mm.
const TExactLayout kGrid{210000000, 297000000, 7210000,  13300000,
                         63500000,  32500000,  66040000, 33825000};

TPriPaper gridPaper() {
    TPriPaper p;
    p.SetPaperVec(1);
    p.SetScreenVec(1);
    p.SetXCount(3);
    p.SetYCount(8);
    EXPECT_TRUE(p.SetExact(kGrid));
    return p;
}

// The document of fillTexts on the sheet, with or without its exact layout.
QByteArray savedOnGrid(bool exact, bool settings, TPriPaper* paper = nullptr) {
    DocumentCore doc;
    fillTexts(doc, settings);
    doc.PrintPaper().Assign(gridPaper());
    if (!exact) doc.PrintPaper().ClearExact();
    if (paper) paper->Assign(doc.PrintPaper());
    return saved(doc);
}

QByteArray exactBlock(std::vector<std::vector<int64_t>> sections, int32_t version = 1) {
    BinaryWriter body;
    body.writeI32(0); // no text entries
    for (const auto& values : sections) {
        BinaryWriter payload;
        for (int64_t v : values)
            payload.writeI64(v);
        body.writeI32(textsettings::kSectionExactSheet);
        body.writeI64(payload.size());
        body.writeBytes(payload.buffer());
    }
    BinaryWriter w;
    w.writeI32(textsettings::kTag);
    w.writeI32(version);
    w.writeI64(body.size());
    w.writeBytes(body.buffer());
    return w.take();
}

std::vector<int64_t> values(const TExactLayout& e) {
    return {e.SheetWidth, e.SheetHeight, e.Left,   e.Top,
            e.CellWidth,  e.CellHeight,  e.PitchX, e.PitchY};
}

} // namespace

TEST(TextSettingsBlock, ASheetsExactLayoutSurvivesSaveAndReopen) {
    for (const bool settings : {false, true}) {
        SCOPED_TRACE(settings ? "with text settings" : "alone");
        TPriPaper paper;
        const QByteArray bytes = savedOnGrid(true, settings, &paper);
        DocumentCore loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
        ASSERT_TRUE(loaded.PrintPaper().Exact());
        EXPECT_EQ(*loaded.PrintPaper().Exact(), kGrid);
        EXPECT_EQ(loaded.PrintPaper(), paper);
        EXPECT_EQ(of(textAt(loaded, 0)),
                  settings ? (Settings{true, lsWide, false}) : (Settings{false, lsNormal, false}));
        EXPECT_EQ(saved(loaded), bytes);
    }
}

TEST(TextSettingsBlock, APaperWithoutAnExactLayoutWritesTheFileAsBefore) {
    const QByteArray plain = savedOnGrid(false, false);
    const QByteArray exact = savedOnGrid(true, false);
    // Only the block after the end marker tells the two apart; without the
    // layout nothing follows the marker.
    ASSERT_GT(exact.size(), plain.size());
    EXPECT_EQ(exact.left(plain.size()), plain);
    BinaryReader tail(QByteArrayView(plain).last(4));
    EXPECT_EQ(tail.readI32(), DocumentCore::kEndMarker) << "the end marker closes the file";
    // A reader that stops at the marker gets the nearest tenths and no layout.
    DocumentCore old;
    ASSERT_TRUE(old.LoadFromBytes(exact.left(plain.size()), 0));
    EXPECT_FALSE(old.PrintPaper().Exact());
    TPriPaper tenths = gridPaper();
    tenths.ClearExact();
    EXPECT_EQ(old.PrintPaper(), tenths);
    EXPECT_EQ(saved(old), plain);
}

TEST(TextSettingsBlock, AnExactLayoutThatIsNotThePapersIsRefused) {
    const QByteArray plain = savedOnGrid(false, false);
    TExactLayout moved = kGrid;
    moved.Left = 8000000; // the paper says 7.2 mm
    TExactLayout finer = kGrid;
    finer.PitchY = 33849000; // still 338 tenths: the pitch is the finer truth
    TExactLayout over = kGrid;
    over.SheetHeight = 282000000; // the grid ends 0.575 mm beyond it
    std::vector<int64_t> shortOne = values(kGrid);
    shortOne.pop_back();
    struct Case {
        const char* what;
        QByteArray block;
        bool accepted;
    } cases[] = {
        {"the layout", exactBlock({values(kGrid)}), true},
        {"a finer pitch of the same tenths", exactBlock({values(finer)}), true},
        {"a later version", exactBlock({values(moved)}, 2), true},
        {"another first cell", exactBlock({values(moved)}), false},
        {"a grid beyond the sheet", exactBlock({values(over)}), false},
        {"given twice", exactBlock({values(kGrid), values(kGrid)}), false},
        {"cut short", exactBlock({shortOne}), false},
        {"a negative cell",
         exactBlock(
             {{210000000, 297000000, 7210000, 13300000, -63500000, 32500000, 66040000, 33825000}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillTexts(doc, false);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(plain + c.block, 0), c.accepted)
            << doc.lastError().toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(doc.lastError().startsWith("Invalid document file"))
                << doc.lastError().toStdString();
            EXPECT_EQ(infoOf(doc), before);
            EXPECT_FALSE(doc.PrintPaper().Exact());
        }
    }
    DocumentCore finerDoc;
    ASSERT_TRUE(finerDoc.LoadFromBytes(plain + cases[1].block, 0));
    EXPECT_EQ(finerDoc.PrintPaper().Exact()->PitchY, 33849000);
    DocumentCore later;
    ASSERT_TRUE(later.LoadFromBytes(plain + cases[2].block, 0));
    EXPECT_FALSE(later.PrintPaper().Exact());
}

namespace {

// The field of fillTexts bound to column 1 as the chooser binds it.
TPriField& bindName(DocumentCore& doc, bool shown) {
    auto& f = dynamic_cast<TPriField&>(*doc.ObjectList().at(3));
    f.SetCategoryNum(0);
    f.SetCategoryName(QStringLiteral("氏名"));
    f.SetColumnNameShown(shown);
    return f;
}

} // namespace

// 「1行目は項目名」 and the fields showing «name» travel in section 4; an
// older reader stops at the end marker and sees the plain file: the first
// line prints as a record and the field shows its name as it stands.
TEST(TextSettingsBlock, TheRecordHeaderAndColumnNamesComeBackAndOlderReadersSeeThePlainFile) {
    DocumentCore plainDoc;
    fillTexts(plainDoc, false);
    bindName(plainDoc, false);
    const QByteArray plain = saved(plainDoc);
    EXPECT_FALSE(plain.contains("VLTX"));
    struct Case {
        bool header, shown;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << c.header << ", shown " << c.shown);
        DocumentCore doc;
        fillTexts(doc, false);
        bindName(doc, c.shown);
        doc.SetRecordHeader(c.header);
        const QByteArray bytes = saved(doc);
        ASSERT_GT(bytes.size(), plain.size());
        EXPECT_EQ(bytes.left(plain.size()), plain);
        DocumentCore loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
        EXPECT_EQ(loaded.RecordHeader(), c.header);
        const auto& f = dynamic_cast<const TPriField&>(*loaded.ObjectList().at(3));
        EXPECT_EQ(f.ColumnNameShown(), c.shown);
        EXPECT_EQ(f.CategoryName(), "氏名");
        EXPECT_EQ(f.DataString(), c.shown ? QStringLiteral("«氏名»") : QStringLiteral("氏名"));
        EXPECT_EQ(saved(loaded), bytes);
        // The page copy a print makes keeps the setting and the mark.
        const std::unique_ptr<DocumentCore> copy = loaded.PageCopy();
        EXPECT_EQ(copy->RecordHeader(), c.header);
        EXPECT_EQ(dynamic_cast<const TPriField&>(*copy->ObjectList().at(3)).ColumnNameShown(),
                  c.shown);
    }
    // An older document: off, and its field shows its own text.
    DocumentCore old;
    ASSERT_TRUE(old.LoadFromBytes(plain, 0));
    EXPECT_FALSE(old.RecordHeader());
    EXPECT_EQ(dynamic_cast<const TPriField&>(*old.ObjectList().at(3)).DataString(), "氏名");
    // A reopened setting goes when the next document is read.
    DocumentCore reused;
    fillTexts(reused, false);
    reused.SetRecordHeader(true);
    ASSERT_TRUE(reused.LoadFromBytes(plain, 0));
    EXPECT_FALSE(reused.RecordHeader());
}

TEST(TextSettingsBlock, ADamagedRecordSettingsSectionIsRefused) {
    DocumentCore source;
    fillTexts(source, false);
    const QByteArray plain = saved(source);
    auto block = [](std::vector<std::vector<int32_t>> sections) {
        BinaryWriter body;
        body.writeI32(0);
        for (const auto& values : sections) {
            BinaryWriter payload;
            for (int32_t v : values)
                payload.writeI32(v);
            body.writeI32(textsettings::kSectionRecordHeader);
            body.writeI64(payload.size());
            body.writeBytes(payload.buffer());
        }
        BinaryWriter w;
        w.writeI32(textsettings::kTag);
        w.writeI32(textsettings::kVersion);
        w.writeI64(body.size());
        w.writeBytes(body.buffer());
        return w.take();
    };
    struct Case {
        const char* what;
        QByteArray block;
        bool accepted;
    } cases[] = {
        {"the header and a field", block({{1, 1, 0, 3}}), true},
        {"an unknown flag", block({{3, 0}}), false},
        {"a text named as a field", block({{0, 1, 0, 2}}), false},
        {"an index past the page", block({{0, 1, 0, 40}}), false},
        {"a count the section cannot hold", block({{0, 5, 0, 3}}), false},
        {"given twice", block({{1, 0}, {1, 0}}), false},
        {"cut short", block({{1}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillTexts(doc, false);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(plain + c.block, 0), c.accepted)
            << doc.lastError().toStdString();
        if (c.accepted) {
            EXPECT_TRUE(doc.RecordHeader());
            EXPECT_TRUE(dynamic_cast<const TPriField&>(*doc.ObjectList().at(3)).ColumnNameShown());
        } else {
            EXPECT_FALSE(doc.RecordHeader());
            EXPECT_EQ(infoOf(doc), before);
        }
    }
}

// A copied field keeps showing its column's name.
TEST(TextSettingsBlock, ACopiedFieldKeepsShowingItsColumnsName) {
    DocumentCore doc;
    fillTexts(doc, false);
    TPriField& f = bindName(doc, true);
    const ParsedPayload parsed = ParseClipboardPayload(BuildClipboardPayload({&f}), {0, 0});
    ASSERT_EQ(parsed.status, ParsedPayload::Read);
    ASSERT_EQ(parsed.objects.size(), 1u);
    const auto* copy = dynamic_cast<const TPriField*>(parsed.objects[0].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ColumnNameShown());
    EXPECT_EQ(copy->DataString(), "«氏名»");
    EXPECT_EQ(copy->CategoryNum(), 0);
}

// A field's part on the address side of a postcard travels in section 6;
// an older reader draws the field as a plain one.
namespace {

TPriField& addAddressField(DocumentCore& doc, const TAddressSettings& settings) {
    TPriField& f = addNumberField(doc, false, false);
    f.SetAddressSettings(settings);
    return f;
}

const TAddressSettings kAddressCases[] = {
    {arPostalRecipient, adDigitByDigit, ahDash, false, QStringLiteral("様")},
    {arPostalSender, adDigitByDigit, ahDash, true, QStringLiteral("様")},
    {arAddress, adPositional, ahNo, false, QStringLiteral("様")},
    {arName, adDigitByDigit, ahDash, false, QStringLiteral("御中")},
    {arJointName, adDigitByDigit, ahDash, false, QString()},
    {arCustomerBarcode, adDigitByDigit, ahDash, false, QStringLiteral("様")},
    // No role, but an option of its own: kept all the same.
    {arNone, adPositional, ahDash, false, QStringLiteral("先生")},
};

} // namespace

TEST(TextSettingsBlock, AFieldsAddressSettingsComeBackAndOldReadersSeeAPlainField) {
    for (const TAddressSettings& c : kAddressCases) {
        SCOPED_TRACE(testing::Message() << int(c.Role) << " " << c.Honorific.toStdString());
        DocumentCore doc;
        fillTexts(doc, false);
        addAddressField(doc, c);
        auto back = std::make_unique<TPriField>();
        back->SetAddressRole(arName);
        doc.BackObjectList().push_back(std::move(back));
        const QByteArray bytes = saved(doc);
        DocumentCore loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
        const auto* got = dynamic_cast<const TPriField*>(loaded.ObjectList().at(5).get());
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->AddressSettings(), c);
        const auto* other = dynamic_cast<const TPriField*>(loaded.ObjectList().at(3).get());
        EXPECT_TRUE(other->AddressSettings().IsDefault());
        const auto* onBack = dynamic_cast<const TPriField*>(loaded.BackObjectList().back().get());
        ASSERT_NE(onBack, nullptr);
        EXPECT_EQ(onBack->AddressRole(), arName);
        EXPECT_EQ(saved(loaded), bytes);

        // Cut at the end marker, as an older build reads it: plain fields.
        const qsizetype cut = bytes.indexOf("VLTX");
        ASSERT_GT(cut, 0);
        DocumentCore older;
        ASSERT_TRUE(older.LoadFromBytes(bytes.left(cut), 0)) << older.lastError().toStdString();
        EXPECT_TRUE(dynamic_cast<const TPriField*>(older.ObjectList().at(5).get())
                        ->AddressSettings()
                        .IsDefault());
    }
    // Fields with the default settings write no block at all.
    DocumentCore plain;
    fillTexts(plain, false);
    addAddressField(plain, {});
    EXPECT_FALSE(saved(plain).contains("VLTX"));
}

TEST(TextSettingsBlock, AddressSettingsTravelWithCopiesAndUndo) {
    DocumentCore doc;
    fillTexts(doc, false);
    const TAddressSettings before = kAddressCases[2], after = kAddressCases[3];
    TPriField& f = addAddressField(doc, before);

    const ParsedPayload parsed = ParseClipboardPayload(BuildClipboardPayload({&f}), {0, 0});
    ASSERT_EQ(parsed.status, ParsedPayload::Read);
    ASSERT_EQ(parsed.objects.size(), 1u);
    EXPECT_EQ(dynamic_cast<const TPriField&>(*parsed.objects[0]).AddressSettings(), before);
    EXPECT_EQ(dynamic_cast<const TPriField&>(*f.Clone()).AddressSettings(), before);

    auto change = std::make_unique<TChangePropertiesCommand>(doc, std::vector<TPriBase*>{&f},
                                                             QStringLiteral("宛名"));
    f.SetAddressSettings(after);
    doc.Push(std::move(change));
    doc.UndoStack().undo();
    EXPECT_EQ(f.AddressSettings(), before);
    doc.UndoStack().redo();
    EXPECT_EQ(f.AddressSettings(), after);
}

TEST(TextSettingsBlock, BadAddressSettingsAreRefused) {
    DocumentCore source;
    fillTexts(source, false);
    addNumberField(source, false, false);
    const QByteArray plain = saved(source);
    // Field 5; role, digits, hyphen, boxes, then the honorific's length and
    // characters.
    const int32_t sama = 0x69D8, onchu1 = 0x5FA1, onchu2 = 0x4E2D;
    struct Case {
        const char* what;
        std::vector<int32_t> values;
        bool accepted;
    } cases[] = {
        {"a recipient's postal code", {1, 0, 5, arPostalRecipient, 0, 0, 1, 1, sama}, true},
        {"the last role, 御中", {1, 0, 5, arCustomerBarcode, 1, 1, 0, 2, onchu1, onchu2}, true},
        {"no honorific", {1, 0, 5, arName, 0, 0, 0, 0}, true},
        {"a role past the last", {1, 0, 5, kAddressRoleCount, 0, 0, 0, 0}, false},
        {"a negative role", {1, 0, 5, -1, 0, 0, 0, 0}, false},
        {"digits of 2", {1, 0, 5, arAddress, 2, 0, 0, 0}, false},
        {"a hyphen of 2", {1, 0, 5, arAddress, 0, 2, 0, 0}, false},
        {"a boxes flag of 2", {1, 0, 5, arPostalSender, 0, 0, 2, 0}, false},
        {"a honorific too long",
         {1, 0, 5, arName, 0, 0, 0, 9, sama, sama, sama, sama, sama, sama, sama, sama, sama},
         false},
        {"a negative honorific length", {1, 0, 5, arName, 0, 0, 0, -1}, false},
        {"a honorific cut short", {1, 0, 5, arName, 0, 0, 0, 2, sama}, false},
        {"a line break in the honorific", {1, 0, 5, arName, 0, 0, 0, 1, 0x0A}, false},
        {"a surrogate in the honorific", {1, 0, 5, arName, 0, 0, 0, 1, 0xD800}, false},
        {"a character past 16 bits", {1, 0, 5, arName, 0, 0, 0, 1, 0x10000}, false},
        {"a text named as a field", {1, 0, 0, arName, 0, 0, 0, 0}, false},
        {"an object past the list", {1, 0, 9, arName, 0, 0, 0, 0}, false},
        {"a count the section cannot hold", {2, 0, 5, arName, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCore doc;
        fillTexts(doc, false);
        const std::string before = infoOf(doc);
        EXPECT_EQ(doc.LoadFromBytes(
                      plain + sectionBlock(textsettings::kSectionAddressSettings, c.values), 0),
                  c.accepted)
            << doc.lastError().toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(doc.lastError().contains("text settings")) << doc.lastError().toStdString();
            EXPECT_EQ(infoOf(doc), before);
            continue;
        }
        const auto* f = dynamic_cast<const TPriField*>(doc.ObjectList().at(5).get());
        ASSERT_NE(f, nullptr);
        const std::vector<int32_t>& v = c.values;
        QString honorific;
        for (size_t k = 8; k < v.size(); ++k)
            honorific += QChar(char16_t(v[k]));
        EXPECT_EQ(
            f->AddressSettings(),
            (TAddressSettings{static_cast<TAddressRole>(v[3]), static_cast<TAddressDigits>(v[4]),
                              static_cast<TAddressHyphen>(v[5]), v[6] == 1, honorific}));
    }
}
