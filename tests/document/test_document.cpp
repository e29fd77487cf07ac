#include "DocFixture.h"

#include "document/DocumentInfo.h"
#include "document/OutMessage.h"
#include "platform/BinaryStream.h"

#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <set>

namespace {

// As text, so a failure shows a readable difference.
std::string infoOf(const DocumentCore& doc, int version = 6, int form = 0) {
    return QJsonDocument(documentInfo(doc, version, form)).toJson().toStdString();
}

QByteArray saved(DocumentCore& doc, int form = 0, int version = 6) {
    QByteArray bytes;
    EXPECT_TRUE(doc.SaveToBytes(bytes, form, version)) << doc.lastError().toStdString();
    return bytes;
}

// Saving a document builds the same bytes for the same content, except for
// the JPEG backgrounds; compare the readable report instead.
std::string reloadInfo(const QByteArray& bytes, int form = 0) {
    DocumentCore doc;
    EXPECT_TRUE(doc.LoadFromBytes(bytes, form)) << doc.lastError().toStdString();
    return infoOf(doc, 6, form);
}

// One front-side record as the file frames it.
struct HandRecord {
    int32_t kind;
    int64_t length; // as stated in the frame
    QByteArray body;
};

// A version-6, form-0 document of an empty paper, no backgrounds and the
// given front records, framed by hand so a test can state any length.
QByteArray handMadeDocument(const std::vector<HandRecord>& records) {
    BinaryWriter w;
    w.writeI32(65489);
    w.writeI32(6);
    w.writeI32(0);
    TPriPaper().WritePaperBlock(w);
    w.writeI32(0); // no extra block
    w.writeI32(0); // PrintMode
    w.writeString({});
    w.writeString({});
    w.writeI32(0); // no front background
    w.writeI32(static_cast<int32_t>(records.size()));
    for (const HandRecord& r : records) {
        w.writeI32(r.kind);
        w.writeI64(r.length);
        w.writeBytes(r.body);
    }
    w.writeI32(65518);
    w.writeI32(0); // no back background
    w.writeI32(0);
    w.writeI32(65491);
    return w.take();
}

QByteArray bodyOf(TPriBase& o) {
    BinaryWriter w;
    o.SaveToStream(w, 6);
    return w.take();
}

} // namespace

TEST(DocumentFile, EmptyFormZeroDocumentIs116Bytes) {
    DocumentCore doc;
    const QByteArray bytes = saved(doc);
    EXPECT_EQ(bytes.size(), 116);
    BinaryReader r(bytes);
    EXPECT_EQ(r.readI32(), 65489);
    EXPECT_EQ(r.readI32(), 6);
    EXPECT_EQ(r.readI32(), 0);
    DocumentCore back;
    EXPECT_TRUE(back.LoadFromBytes(bytes, 0));
}

TEST(DocumentFile, EveryKindRoundTripsWithItsSettings) {
    DocumentCore doc;
    fillRichDocument(doc);
    const QByteArray first = saved(doc);
    DocumentCore loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(first, 0)) << loaded.lastError().toStdString();
    EXPECT_EQ(infoOf(loaded), infoOf(doc));
    ASSERT_EQ(loaded.ObjectList().size(), 7u);
    for (size_t i = 0; i < loaded.ObjectList().size(); ++i) {
        EXPECT_EQ(loaded.ObjectList()[i]->ListNum(), static_cast<int>(i));
        EXPECT_EQ(loaded.ObjectList()[i]->ObjectNum(), doc.ObjectList()[i]->ObjectNum());
    }
    // The PNG picture comes back pixel for pixel.
    auto* img = dynamic_cast<TPriImage*>(loaded.ObjectList()[1].get());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->BaseBmp().convertToFormat(QImage::Format_RGB32), gradientPicture(20, 10));
    EXPECT_EQ(img->BltBmp().size(), QSize(20, 10));
    // A field shows its category name; the stored text stays behind it.
    auto* field = dynamic_cast<TPriField*>(loaded.ObjectList()[2].get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->DataString(), QStringLiteral("年"));
    EXPECT_EQ(field->DirectString(), QStringLiteral("直接"));
    // A second generation reads back the same.
    EXPECT_EQ(reloadInfo(saved(loaded)), infoOf(doc));
    EXPECT_EQ(loaded.PagePixelSize(), QSize(793, 1122));
}

TEST(DocumentFile, OlderVersionsReadExactlyTheirFields) {
    DocumentCore doc;
    fillRichDocument(doc);
    for (int version = 1; version <= 6; ++version) {
        SCOPED_TRACE(version);
        const QByteArray bytes = saved(doc, 0, version);
        DocumentCore old;
        ASSERT_TRUE(old.LoadFromBytes(bytes, 0)) << old.lastError().toStdString();
        ASSERT_EQ(old.ObjectList().size(), 7u);
        auto* img = dynamic_cast<TPriImage*>(old.ObjectList()[1].get());
        auto* field = dynamic_cast<TPriField*>(old.ObjectList()[2].get());
        auto* shape = dynamic_cast<TPriShape*>(old.ObjectList()[3].get());
        ASSERT_TRUE(img && field && shape);
        EXPECT_EQ(img->ImageType(), version >= 6 ? imPng : imBmp);
        EXPECT_EQ(img->BaseBmp().size(), QSize(20, 10));
        EXPECT_EQ(img->Color(), version >= 4 ? 0x0000FF00u : 0x00808080u);
        EXPECT_EQ(img->TurnNum(), version >= 5 ? 1 : 0);
        EXPECT_EQ(shape->RoundNum(), version >= 5 ? 25 : 10);
        EXPECT_EQ(field->FieldMode(), version >= 3 ? fmJetPrint : fmSubMode);
        EXPECT_EQ(field->FieldPStyle().Decimalcount, 3);
        EXPECT_EQ(old.BackObject().BackTopBmp().size(), QSize(64, 48));
        EXPECT_FALSE(old.BackObject().BltBackCheck());
        if (version == 1) {
            // Version 1 keeps its background as a bitmap: exact pixels.
            EXPECT_EQ(old.BackObject().BackTopBmp().convertToFormat(QImage::Format_RGB32),
                      gradientPicture(64, 48));
        }
    }
}

TEST(DocumentFile, ExtraBlockOfNewerFilesIsSkipped) {
    DocumentCore doc;
    fillRichDocument(doc);
    QByteArray bytes = saved(doc, 0, 3);
    // The flag follows the 12-byte header and the 64-byte paper block.
    BinaryWriter extra;
    extra.writeI32(1);
    extra.writeBytes(QByteArray(8, 'x'));
    extra.writeI64(5);
    extra.writeBytes("12345");
    bytes.replace(76, 4, extra.buffer());
    DocumentCore loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(bytes, 0)) << loaded.lastError().toStdString();
    EXPECT_EQ(loaded.ObjectList().size(), 7u);
    EXPECT_EQ(loaded.RecordMainFile(), QStringLiteral("住所録.csv"));
}

TEST(DocumentFile, RecordBodyLongerThanItsKindReadsDoesNotDisturbTheNext) {
    // A shape record with 6 extra bytes, then a text record.
    TPriShape shape;
    shape.SetShape(Ellipse);
    const QByteArray shapeBody = bodyOf(shape) + "garbag";
    TPriLabel label;
    label.SetDataString(QStringLiteral("次"));
    const QByteArray labelBody = bodyOf(label);
    const QByteArray file = handMadeDocument(
        {{okShape, shapeBody.size(), shapeBody}, {okText, labelBody.size(), labelBody}});

    DocumentCore doc;
    ASSERT_TRUE(doc.LoadFromBytes(file, 0)) << doc.lastError().toStdString();
    ASSERT_EQ(doc.ObjectList().size(), 2u);
    EXPECT_EQ(dynamic_cast<TPriShape&>(*doc.ObjectList()[0]).Shape(), Ellipse);
    EXPECT_EQ(dynamic_cast<TPriLabel&>(*doc.ObjectList()[1]).DataString(), QStringLiteral("次"));
}

TEST(DocumentFile, DeletedObjectsAreNotSavedWhileTheDeleteCanBeUndone) {
    DocumentCore doc;
    fillRichDocument(doc);
    const QByteArray before = saved(doc);
    doc.SelectObject(doc.ObjectList()[3].get());
    ASSERT_TRUE(doc.DeleteSelection());
    DocumentCore loaded;
    ASSERT_TRUE(loaded.LoadFromBytes(saved(doc), 0));
    ASSERT_EQ(loaded.ObjectList().size(), 6u);
    for (const auto& o : loaded.ObjectList()) EXPECT_NE(o->ObjectNum(), okShape);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(saved(doc), before);
}

TEST(DocumentFile, SaveFormsKeepTheirKindsOnly) {
    DocumentCore doc;
    fillRichDocument(doc);
    struct Case {
        int form;
        std::vector<int> kinds;
        bool background;
    } cases[] = {{1, {okText, okField}, false},
                 {2, {okImage, okShape, okLine, okPortal}, true},
                 {0, {0, 1, 2, 3, 4, 5, 6}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        DocumentCore loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(saved(doc, c.form), c.form));
        std::vector<int> kinds;
        for (const auto& o : loaded.ObjectList())
            kinds.push_back(o->ObjectNum());
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(loaded.BackObject().BackTopBmp().isNull(), !c.background);
        // A form read as another form is refused with its message.
        QString shown;
        loaded.setMessageHandler([&](const QString& m) { shown = m; });
        EXPECT_FALSE(loaded.LoadFromBytes(saved(doc, c.form), (c.form + 1) % 3));
        EXPECT_EQ(shown, QStringLiteral("保存形式が異なります"));
    }
}

TEST(DocumentFile, RefusedFilesLeaveTheDocumentAsItWas) {
    DocumentCore doc;
    fillRichDocument(doc);
    const QByteArray good = saved(doc);
    const std::string before = infoOf(doc);

    auto patched = [&](int offset, int32_t value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + offset);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message; // shown to the user; empty when the read fails silently
    } cases[] = {
        {"wrong magic", patched(0, 1234), {}},
        {"version 7", patched(4, 7), QStringLiteral("バージョンが異なります")},
        {"version 0", patched(4, 0), QStringLiteral("バージョンが異なります")},
        {"paper direction 2", patched(12 + 8, 2), {}},
        {"negative y gap", patched(12 + 44, -1), {}},
        {"wrong end marker", good.left(good.size() - 4) + QByteArray("\x01\0\0\0", 4), {}},
        {"empty file", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown;
        doc.setMessageHandler([&](const QString& m) { shown = m; });
        EXPECT_FALSE(doc.LoadFromBytes(c.bytes, 0));
        EXPECT_FALSE(doc.lastError().isEmpty());
        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(infoOf(doc), before);
        EXPECT_EQ(doc.PagePixelSize(), QSize(0, 0)); // never computed for this document
    }
}

TEST(DocumentFile, UnknownKindAndHugeLengthsAreRefused) {
    TPriShape shape;
    const QByteArray body = bodyOf(shape);
    auto build = [&](int32_t kind, int64_t length) {
        return handMadeDocument({{kind, length, body}});
    };
    DocumentCore doc;
    EXPECT_TRUE(doc.LoadFromBytes(build(okShape, body.size()), 0));
    for (int64_t length : {int64_t(-1), int64_t(1) << 40, int64_t(body.size()) - 1}) {
        QString error;
        doc.setErrorHandler([&](const QString& e) { error = e; });
        EXPECT_FALSE(doc.LoadFromBytes(build(okShape, length), 0)) << length;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(doc.LoadFromBytes(build(9, body.size()), 0));
    EXPECT_TRUE(doc.lastError().contains("kind"));
    EXPECT_EQ(doc.ObjectList().size(), 1u);
}

// Where the object records lie in a saved file: each body is what the
// object writes, right after its kind and length (12 bytes).
struct Span {
    qsizetype head, body, end;
};
std::vector<Span> recordSpans(DocumentCore& doc, const QByteArray& file) {
    std::vector<Span> spans;
    qsizetype from = 0;
    for (TObjectList* list : {&doc.TopObjectList(), &doc.BackObjectList()})
        for (const auto& o : *list) {
            const QByteArray body = bodyOf(*o);
            const qsizetype at = file.indexOf(body, from);
            if (at < 12) continue;
            spans.push_back({at - 12, at, at + body.size()});
            from = at + body.size();
        }
    return spans;
}

TEST(DocumentFile, EveryTruncationIsRefusedCleanly) {
    DocumentCore doc;
    fillRichDocument(doc);
    const QByteArray good = saved(doc);
    const std::string before = infoOf(doc);
    const std::vector<Span> spans = recordSpans(doc, good);
    ASSERT_EQ(spans.size(), doc.TopObjectList().size() + doc.BackObjectList().size());
    // Cut where a reader is most likely to trust what it has not got: every
    // byte of the head (marks, paper, file names, the start of the
    // background), both sides of every record's kind, length and end, every
    // byte of the tail (the end marks), and every 53rd byte between (inside
    // pictures and strings). The fuzz target's replay of its seeds and the
    // longer fuzzing runs cut everywhere else.
    std::set<qsizetype> cuts;
    for (qsizetype n = 0; n < 200; ++n)
        cuts.insert(n);
    for (qsizetype n = good.size() - 64; n < good.size(); ++n)
        cuts.insert(n);
    for (const Span& s : spans)
        for (qsizetype b : {s.head, s.head + 4, s.body, s.end})
            for (qsizetype d = -2; d <= 2; ++d)
                cuts.insert(b + d);
    for (qsizetype n = 0; n < good.size(); n += 53)
        cuts.insert(n);
    for (qsizetype n : cuts) {
        if (n < 0 || n >= good.size()) continue;
        // A copy of exactly n bytes, so a sanitizer sees any read past it.
        const QByteArray cut(good.constData(), n);
        ASSERT_FALSE(doc.LoadFromBytes(cut, 0)) << "prefix of " << n << " bytes";
    }
    EXPECT_EQ(infoOf(doc), before);
}

TEST(DocumentFile, RandomCorruptionNeverCrashes) {
    DocumentCore doc;
    fillRichDocument(doc);
    // The current version stores JPEG and PNG pictures, version 1 bitmaps:
    // between them every picture reader is shaken.
    const QByteArray goods[] = {saved(doc), saved(doc, 0, 1)};
    const std::vector<Span> spans = recordSpans(doc, goods[0]);
    ASSERT_FALSE(spans.empty());
    QRandomGenerator rng(20261212);
    int accepted = 0;
    auto check = [&](const QByteArray& bad) {
        DocumentCore target;
        if (target.LoadFromBytes(QByteArray(bad.constData(), bad.size()), 0)) {
            ++accepted;
            // Whatever was accepted must save and read back the same.
            const QByteArray again = saved(target);
            EXPECT_EQ(reloadInfo(again), infoOf(target, 6, 0));
        } else {
            EXPECT_FALSE(target.lastError().isEmpty());
        }
    };
    // Aimed: in every record of the current version, its length, then one
    // 32-bit field of its body (a position, a count, a string length or a
    // choice) set to each of the values a reader must not trust.
    for (const Span& s : spans) {
        for (quint32 v : {0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "length of the record at " << s.head << ": " << v);
            QByteArray bad = goods[0];
            qToLittleEndian(v, bad.data() + s.head + 4);
            check(bad);
        }
        for (quint32 v : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u}) {
            const qsizetype field =
                s.body + 4 * qsizetype(rng.bounded(quint32((s.end - s.body) / 4)));
            SCOPED_TRACE(testing::Message() << "field at " << field << ": " << v);
            QByteArray bad = goods[0];
            qToLittleEndian(v, bad.data() + field);
            check(bad);
        }
    }
    // Scattered: a few random edits anywhere in either version, pictures
    // included. The fuzz target does this at length.
    for (int round = 0; round < 30; ++round) {
        QByteArray bad = goods[round % 2];
        const int edits = 1 + static_cast<int>(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            const int at = static_cast<int>(rng.bounded(static_cast<quint32>(bad.size())));
            switch (rng.bounded(3)) {
            case 0:
                bad[at] = static_cast<char>(rng.bounded(256));
                break;
            case 1:
                bad[at] = static_cast<char>(0xFF);
                break;
            default:
                bad.remove(at, 1 + static_cast<int>(rng.bounded(8)));
                break;
            }
        }
        check(bad);
    }
    // Most single-byte changes inside text or colours are harmless.
    EXPECT_GT(accepted, 0);
}

TEST(DocumentFile, SecondDocumentReplacesBothSides) {
    DocumentCore doc;
    fillRichDocument(doc);
    DocumentCore other;
    auto label = std::make_unique<TPriLabel>();
    label->SetDataString(QStringLiteral("別"));
    other.AppendObject(std::move(label));
    ASSERT_TRUE(doc.LoadFromBytes(saved(other), 0));
    ASSERT_EQ(doc.ObjectList().size(), 1u);
    EXPECT_TRUE(doc.BackObjectList().empty());
    EXPECT_TRUE(doc.BackObject().BackTopBmp().isNull());
    EXPECT_TRUE(doc.RecordMainFile().isEmpty());
}

namespace {
// An object whose record cannot be written.
class UnwritableObject : public TPriLabel {
public:
    bool SaveToStream(BinaryWriter&, int) override { return false; }
};
} // namespace

TEST(DocumentFile, FailedSaveLeavesTheOldFileByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("calendar.tda");
    DocumentCore doc;
    fillRichDocument(doc);
    ASSERT_TRUE(doc.SaveTempLateFile(path, 0));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray onDisk = f.readAll();
    f.close();

    TOutMessage messages;
    doc.SetOutMess(&messages);
    QString shown;
    doc.setMessageHandler([&](const QString& m) { shown = m; });
    doc.AppendObject(std::make_unique<UnwritableObject>());
    EXPECT_FALSE(doc.SaveTempLateFile(path, 0));
    EXPECT_EQ(shown, TOutMessage::FallbackText()); // message 11 of an empty table
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), onDisk);
    f.close();
    // Nothing but the document is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"calendar.tda"});

    EXPECT_FALSE(doc.SaveTempLateFile(dir.filePath("missing/sub/x.tda"), 0));
    EXPECT_FALSE(doc.lastError().isEmpty());

    DocumentCore reread;
    EXPECT_TRUE(reread.LoadTempLateFile(path, 0));
    EXPECT_FALSE(reread.LoadTempLateFile(dir.filePath("none.tda"), 0));
}

TEST(DocumentCore, SetCalendarDateTurnsRelativeMonthsIntoDates) {
    DocumentCore doc;
    auto addCal = [&](int month) {
        auto c = std::make_unique<TPriCarendar>();
        c->SetMonth(month);
        return static_cast<TPriCarendar*>(doc.AppendObject(std::move(c)));
    };
    TPriCarendar* march = addCal(3);
    TPriCarendar* first = addCal(1);
    auto field = std::make_unique<TPriField>();
    field->SetCategoryNum(-63);
    auto* yearField = static_cast<TPriField*>(doc.AppendObject(std::move(field)));
    auto other = std::make_unique<TPriField>();
    other->SetCategoryName(QStringLiteral("氏名"));
    auto* nameField = static_cast<TPriField*>(doc.AppendObject(std::move(other)));
    std::vector<TPriField*> monthLabels;
    for (const QString& label : {QStringLiteral("1月"), QStringLiteral("3月"), QStringLiteral("12"),
                                 QStringLiteral("月")}) {
        auto m = std::make_unique<TPriField>();
        m->SetCategoryNum(TPriField::kMonthCategory);
        m->SetCategoryName(label);
        monthLabels.push_back(static_cast<TPriField*>(doc.AppendObject(std::move(m))));
    }

    doc.SetCalendarDate(-1, 11);
    EXPECT_EQ(march->Month(), 3);
    doc.SetCalendarDate(2009, 11);
    EXPECT_EQ(march->Year(), 2010);
    EXPECT_EQ(march->Month(), 1);
    EXPECT_EQ(first->Year(), 2009);
    EXPECT_EQ(first->Month(), 11);
    EXPECT_EQ(yearField->CategoryName(), QStringLiteral("2009"));
    EXPECT_EQ(yearField->DataString(), QStringLiteral("2009"));
    EXPECT_EQ(nameField->CategoryName(), QStringLiteral("氏名"));
    // Month labels count from the start month like the calendars.
    EXPECT_EQ(monthLabels[0]->CategoryName(), QStringLiteral("11月"));
    EXPECT_EQ(monthLabels[1]->CategoryName(), QStringLiteral("1月"));
    EXPECT_EQ(monthLabels[2]->CategoryName(), QStringLiteral("10"));
    EXPECT_EQ(monthLabels[3]->CategoryName(), QStringLiteral("月"));
    EXPECT_EQ(monthLabels[0]->DataString(), QStringLiteral("11月"));
}

TEST(DocumentCore, VisibilityAndSaveFormMembership) {
    DocumentCore doc;
    EXPECT_FALSE(doc.HasVisibleObjects());
    TPriBase* o = doc.AppendObject(std::make_unique<TPriLabel>());
    EXPECT_TRUE(doc.HasVisibleObjects());
    doc.SelectObject(o);
    ASSERT_TRUE(doc.DeleteSelection());
    EXPECT_FALSE(doc.HasVisibleObjects());
    TPriImage img;
    EXPECT_FALSE(DocumentCore::IsSaveFormMember(img, 1));
    EXPECT_TRUE(DocumentCore::IsSaveFormMember(img, 2));
    EXPECT_TRUE(DocumentCore::IsSaveFormMember(img, 7));
}
