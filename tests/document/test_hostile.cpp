// Hostile documents and pictures: each one is refused with a reason that
// names the limit it broke, or read within bounds; whatever is read saves
// into a file that reads again.
#include "DocFixture.h"

#include "document/ClipboardPayload.h"
#include "objects/HolidayList.h"
#include "objects/Picture.h"
#include "objects/EncodedPicture.h"
#include "platform/AppFolder.h"
#include "platform/BinaryStream.h"
#include "platform/Limits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString regress(const QString& target) {
    return QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/regress/") + target + QLatin1Char('/');
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace

TEST(HostileDocument, EveryReproducerIsRefusedNamingTheLimit) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"v1-background-16500.tda", "megapixels per picture"},
        {"image-rle8-32768.tda", "megapixels per picture"},
        {"background-rle4-65536x32768.tda", "pixels per side"},
        {"four-far-gif-frames.tda", "megapixels per picture"},
        {"image-intmax-size.tda", "An object's width"},
        {"shape-intmax-position.tda", "An object's left edge"},
        {"paper-10m.tda", "A paper length"},
        {"sheet-1000x1000-cells.tda", "cells across or down a sheet"},
        {"sheet-100x100-cells.tda", "cells on a sheet"},
        {"picture-type-200.tda", "unknown picture type 200"},
        {"picture-type-255.tda", "unknown picture type 255"},
        {"text-intmax-char-space.tda", "A text's character spacing"},
        {"shape-corner-near-intmin.tda", "A shape's"},
    };
    for (const auto& c : cases) {
        DocumentCore doc;
        QString shown;
        doc.setErrorHandler([&shown](const QString& m) { shown = m; });
        EXPECT_FALSE(doc.LoadTempLateFile(regress("fuzz_document") + c.file, 0)) << c.file;
        EXPECT_TRUE(doc.lastError().contains(QLatin1String(c.reason)))
            << c.file << ": " << doc.lastError().toStdString();
        EXPECT_EQ(shown, doc.lastError()) << c.file;
        EXPECT_TRUE(doc.TopObjectList().empty());
    }
}

// The document limit counts what the pictures' headers claim, before any
// pixel is decoded: three pictures of 49 megapixels open (nothing is
// decoded until drawn); fifty of them are beyond the limit.
TEST(HostileDocument, ThePictureSizesOfADocumentAreLimitedFromTheirHeaders) {
    DocumentCore small;
    ASSERT_TRUE(small.LoadTempLateFile(regress("fuzz_document") + "three-49mp-pictures.tda", 0))
        << small.lastError().toStdString();

    // A 7000 x 7000 RLE bitmap of one end-of-picture code: 66 bytes.
    BinaryWriter bmp;
    bmp.writeU8('B');
    bmp.writeU8('M');
    bmp.writeI32(66);
    bmp.writeI32(0);
    bmp.writeI32(62);
    for (int v : {40, 7000, 7000})
        bmp.writeI32(v);
    bmp.writeI16(1);
    bmp.writeI16(8);
    for (int v : {1, 4, 3780, 3780, 2, 0, 0, 0x00FFFFFF})
        bmp.writeI32(v);
    bmp.writeU8(0);
    bmp.writeU8(1);
    bmp.writeU8(0);
    bmp.writeU8(1);
    DocumentCore big;
    for (int i = 0; i < 50; ++i) {
        auto image = std::make_unique<TPriImage>();
        image->SetMmWidth(100);
        image->SetMmHeight(100);
        image->SetImageType(imBmp);
        image->SetBltPicture(EncodedPicture::fromBytes(imBmp, bmp.buffer()));
        image->SetBasePicture(image->BltPicture());
        big.TopObjectList().push_back(std::move(image));
    }
    QByteArray bytes;
    ASSERT_TRUE(big.SaveToBytes(bytes, 0));
    DocumentCore read;
    EXPECT_FALSE(read.LoadFromBytes(bytes, 0));
    EXPECT_TRUE(read.lastError().contains(QLatin1String("megapixels per document")))
        << read.lastError().toStdString();
}

TEST(HostilePicture, ClaimedSizesAreRefusedBeforeAnythingIsExpanded) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"rle8-32768x32768.bin", "megapixels per picture"},
        {"rle4-65536x32768.bin", "pixels per side"},
        {"rle8-8x100000000.bin", "pixels per side"},
        {"rle8-0xINTMAX.bin", "pixels per side"},
        {"rle8-16500x16500.bin", "megapixels per picture"},
        {"gif-frame-at-16000.bin", "megapixels per picture"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = readAll(regress("fuzz_picture") + c.file);
        ASSERT_FALSE(bytes.isEmpty());
        try {
            picture::decode(TImageType(bytes[0]), QByteArrayView(bytes).sliced(1));
            ADD_FAILURE() << c.file << " was decoded";
        } catch (const limits::ELimitError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason)))
                << c.file << ": " << e.message().toStdString();
        }
    }
}

// Reader and writer keep to one set of limits: a picture the readers would
// refuse is not written, and the file already on disk stays as it was.
TEST(HostileDocument, APictureOverTheLimitIsNotSavedAndTheOldFileStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tda");
    DocumentCore doc;
    fillRichDocument(doc);
    ASSERT_TRUE(doc.SaveTempLateFile(path, 0));
    const QByteArray before = readAll(path);

    // One pixel per bit keeps the test small; the limit counts pixels.
    QImage huge(8193, 8193, QImage::Format_Mono);
    huge.fill(0);
    for (auto& o : doc.ObjectList())
        if (auto* img = dynamic_cast<TPriImage*>(o.get())) img->SetBltBmp(huge);
    QString shown;
    doc.setErrorHandler([&shown](const QString& m) { shown = m; });
    EXPECT_FALSE(doc.SaveTempLateFile(path, 0));
    EXPECT_TRUE(shown.contains(QLatin1String("megapixels per picture"))) << shown.toStdString();
    EXPECT_EQ(readAll(path), before);
}

// Saving what was opened always reads back: every document among the
// regression files, the fuzz seeds and the installed templates that opens
// is saved, and the saved bytes open again with the same objects.
TEST(HostileDocument, EveryAcceptedDocumentSavesIntoAFileThatOpensAgain) {
    QStringList files;
    for (const QString& folder :
         {regress("fuzz_document"), QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/corpus/fuzz_document/")})
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
            files << folder + name;
    for (const QString& kind : QDir(applicationFolder() + "Template").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& name : QDir(applicationFolder() + "Template/" + kind).entryList({"*.tda"}))
            files << applicationFolder() + "Template/" + kind + "/" + name;
    int accepted = 0;
    for (const QString& file : files) {
        const QByteArray bytes = readAll(file);
        for (int form = 0; form < 3; ++form) {
            DocumentCore doc;
            if (!doc.LoadFromBytes(bytes, form)) continue;
            ++accepted;
            QByteArray saved;
            ASSERT_TRUE(doc.SaveToBytes(saved, form)) << file.toStdString();
            DocumentCore again;
            ASSERT_TRUE(again.LoadFromBytes(saved, form))
                << file.toStdString() << ": " << again.lastError().toStdString();
            EXPECT_EQ(again.TopObjectList().size(), doc.TopObjectList().size());
            EXPECT_EQ(again.BackObject().BackTopBmp().size(), doc.BackObject().BackTopBmp().size());
        }
    }
    EXPECT_GE(accepted, 3);
}

TEST(HostileClipboard, APayloadWithPositionsAtTheEndOfIntPastesNothing) {
    for (const char* file : {"shape-intmax-position.bin", "image-rle8-32768.bin"}) {
        const QByteArray bytes = readAll(regress("fuzz_clipboard") + file);
        const ParsedPayload parsed = ParseClipboardPayload(bytes, QPoint(1000, 1000));
        EXPECT_EQ(parsed.status, ParsedPayload::EndedEarly) << file;
        EXPECT_TRUE(parsed.objects.empty()) << file;
    }
}

TEST(HostileRender, AHugeViewStaysWithinThePictureLimit) {
    DocumentCore doc;
    fillRichDocument(doc);
    for (TBltSize zoom : {bsStretch, bs400}) {
        doc.BltSizeCheck = zoom;
        const QRect r = doc.FitToView(0, 0, 2'000'000'000, 2'000'000'000);
        EXPECT_LE(qint64(r.width()) * r.height(), limits::kMaxPicturePixels);
        EXPECT_GT(r.width(), 0);
    }
}
