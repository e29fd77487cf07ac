// Pictures kept as their files' bytes: read without decoding, decoded at
// the size they are drawn, saved back unchanged, and a picture broken
// inside its data reported when it is drawn or printed.
#include "DocFixture.h"

#include "document/ClipboardPayload.h"
#include "document/DocumentInfo.h"
#include "document/commands/DocCommands.h"
#include "objects/EncodedPicture.h"
#include "objects/RenderStats.h"
#include "platform/FileBytes.h"
#include "platform/Limits.h"
#include "platform/codecs/Codecs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

// A JPEG whose header is sound and whose scan data stops half way.
QByteArray brokenJpeg() {
    const QByteArray good = codec::encodeJpeg(gradientPicture(320, 240), 80);
    return good.left(good.size() / 2);
}

TPriImage* addImage(DocumentCore& doc, const QString& file, int left) {
    auto image = std::make_unique<TPriImage>();
    EXPECT_TRUE(image->LoadPictureFile(file));
    image->SetMmLeft(left);
    image->SetMmTop(100);
    image->SetMmWidth(400);
    image->SetMmHeight(300);
    TPriImage* placed = image.get();
    doc.TopObjectList().push_back(std::move(image));
    return placed;
}

QByteArray saved(DocumentCore& doc) {
    QByteArray out;
    EXPECT_TRUE(doc.SaveToBytes(out, 0));
    return out;
}

TPriImage* firstImage(DocumentCore& doc) {
    for (auto& o : doc.ObjectList())
        if (auto* i = dynamic_cast<TPriImage*>(o.get())) return i;
    return nullptr;
}

// Keeps the process-wide cache budget of a test from leaking into others.
struct BudgetGuard {
    int64_t saved = pictureCache::budget();
    ~BudgetGuard() { pictureCache::setBudget(saved); }
};

} // namespace

TEST(LazyPictures, ReadingADocumentDecodesNoPixelsYetKnowsEverySize) {
    QTemporaryDir dir;
    const QString photo = writeFile(dir, "photo.jpg", codec::encodeJpeg(gradientPicture(640, 480), 85));
    const QString wide = writeFile(dir, "wide.png", codec::encodePng(gradientPicture(300, 100)));
    // A GIF of one pixel placed at (400, 300) on a screen of no size: its
    // size, 401 x 301, comes from the records before the pixels.
    const QString placed = writeFile(
        dir, "placed.gif",
        QByteArray("GIF89a\0\0\0\0\x80\0\0"
                   "\0\0\0\xff\xff\xff"
                   "\x2c\x90\x01\x2c\x01\x01\0\x01\0\0"
                   "\x02\x02\x44\x01\0\x3b",
                   35));
    DocumentCore doc;
    addImage(doc, photo, 100);
    addImage(doc, wide, 600);
    addImage(doc, placed, 1000);
    ASSERT_TRUE(doc.BackObject().LoadBackFile(photo));
    const QByteArray bytes = saved(doc);

    RenderStats::reset();
    DocumentCore read;
    ASSERT_TRUE(read.LoadFromBytes(bytes, 0)) << read.lastError().toStdString();
    const QJsonObject info = documentInfo(read, 6, 0);
    EXPECT_EQ(RenderStats::counters().pictureDecodes, 0u);
    const QJsonArray objects = info["front"].toObject()["objects"].toArray();
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects[0].toObject()["BaseBmp"].toObject()["width"].toInt(), 640);
    EXPECT_EQ(objects[1].toObject()["BaseBmp"].toObject()["height"].toInt(), 100);
    EXPECT_EQ(objects[2].toObject()["BaseBmp"].toObject()["width"].toInt(), 401);
    EXPECT_EQ(objects[2].toObject()["BaseBmp"].toObject()["height"].toInt(), 301);
    EXPECT_EQ(info["front"].toObject()["background"].toObject()["width"].toInt(), 640);
}

TEST(LazyPictures, AJpegGoesBackByteForByteThroughOpenSaveCycles) {
    QTemporaryDir dir;
    // Quality 70: re-encoding at the writer's 90 could not give these bytes.
    const QByteArray photo = codec::encodeJpeg(gradientPicture(200, 150), 70);
    const QByteArray back = codec::encodeJpeg(gradientPicture(160, 120), 60);
    DocumentCore doc;
    addImage(doc, writeFile(dir, "p.jpg", photo), 100);
    ASSERT_TRUE(doc.BackObject().LoadBackFile(writeFile(dir, "b.jpeg", back)));
    QByteArray file = saved(doc);
    const QByteArray first = file;
    for (int cycle = 0; cycle < 5; ++cycle) {
        DocumentCore again;
        ASSERT_TRUE(again.LoadFromBytes(file, 0));
        file = saved(again);
        EXPECT_GE(file.indexOf(photo), 0) << "cycle " << cycle;
        EXPECT_GE(file.indexOf(back), 0) << "cycle " << cycle;
    }
    EXPECT_EQ(file, first);
}

TEST(LazyPictures, AChangedPictureIsEncodedOnceInTheObjectsEncoding) {
    QTemporaryDir dir;
    DocumentCore doc;
    TPriImage* image =
        addImage(doc, writeFile(dir, "p.png", codec::encodePng(gradientPicture(60, 40))), 100);
    ASSERT_EQ(image->ImageType(), imPng);
    QImage turned = gradientPicture(60, 40).transformed(QTransform().rotate(90));
    image->SetBltBmp(turned);
    const QByteArray one = saved(doc);
    const char* encoded = image->BasePicture().bytes().constData();
    const QByteArray two = saved(doc);
    EXPECT_EQ(one, two);
    // The second save wrote the very bytes the first one made.
    EXPECT_EQ(image->BasePicture().bytes().constData(), encoded);
    DocumentCore read;
    ASSERT_TRUE(read.LoadFromBytes(two, 0));
    EXPECT_EQ(firstImage(read)->BltBmp().convertToFormat(QImage::Format_RGB32),
              turned.convertToFormat(QImage::Format_RGB32));
}

TEST(LazyPictures, DecodesAtTheScaleAskedFor) {
    const EncodedPicture p =
        EncodedPicture::fromBytes(imJpg, codec::encodeJpeg(gradientPicture(800, 600)));
    const struct {
        QSize asked, got;
    } cases[] = {
        {{90, 60}, {100, 75}},   // 1/8 covers it
        {{300, 200}, {300, 225}}, // 3/8
        {{801, 10}, {800, 600}},  // wider than the picture: whole
        {{}, {800, 600}},
    };
    for (const auto& c : cases) {
        pictureCache::clear();
        EXPECT_EQ(p.decoded(c.asked).size(), c.got) << c.asked.width() << "x" << c.asked.height();
    }
    // A whole copy in the cache serves any smaller wish.
    RenderStats::reset();
    EXPECT_EQ(p.decoded(QSize(50, 40)).size(), QSize(800, 600));
    EXPECT_EQ(RenderStats::counters().pictureDecodes, 0u);
}

TEST(PictureCache, StaysInItsBudgetDroppingTheLeastRecentlyUsed) {
    BudgetGuard guard;
    pictureCache::clear();
    std::vector<EncodedPicture> pics;
    for (int i = 0; i < 4; ++i)
        pics.push_back(
            EncodedPicture::fromBytes(imJpg, codec::encodeJpeg(gradientPicture(200 + i, 200))));
    // Room for three decoded pictures of about 160 KB.
    pictureCache::setBudget(3 * 205 * 200 * 4);
    for (int i = 0; i < 3; ++i)
        pics[size_t(i)].decoded();
    pics[0].decoded(); // used again: now the most recent
    pics[3].decoded(); // pushes out the least recent, pics[1]
    EXPECT_LE(pictureCache::usedBytes(), pictureCache::budget());
    RenderStats::reset();
    pics[0].decoded();
    EXPECT_EQ(RenderStats::counters().pictureDecodes, 0u);
    pics[1].decoded();
    EXPECT_EQ(RenderStats::counters().pictureDecodes, 1u);
    // A picture that goes frees its copies.
    pics.clear();
    EXPECT_EQ(pictureCache::usedBytes(), 0);
}

TEST(LazyPictures, ABrokenPictureOpensAndFailsClearlyWhenDrawnOrPrinted) {
    QTemporaryDir dir;
    DocumentCore doc;
    addImage(doc, writeFile(dir, "broken.jpg", brokenJpeg()), 100);
    DocumentCore read;
    ASSERT_TRUE(read.LoadFromBytes(saved(doc), 0)) << read.lastError().toStdString();

    // On screen: a crossed-out stand-in and one report, not one per paint.
    QStringList reports;
    picture::setDrawErrorReporter([&reports](const QString& m) { reports << m; });
    read.FitToView(0, 0, 800, 600);
    read.SetVisibleRect(0, 0, read.CanvasSize().width(), read.CanvasSize().height());
    read.RenderPage(nullptr, true);
    read.RenderPage(nullptr, true);
    picture::setDrawErrorReporter({});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QLatin1String("damaged"))) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QLatin1String("320 x 240"))) << reports[0].toStdString();
    const QRect fit = firstImage(read)->FitRect(TRect{firstImage(read)->Left(), firstImage(read)->Top(),
                                                      firstImage(read)->Left() + firstImage(read)->Width(),
                                                      firstImage(read)->Top() + firstImage(read)->Height()});
    EXPECT_NE(read.PageBitmap().pixel(fit.center()), qRgb(255, 255, 255));

    // In print: the job stops with the reason instead of leaving a hole.
    QImage page(800, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    try {
        read.PrintPageTo(p, page.rect(), 96, 96);
        ADD_FAILURE() << "printed without the picture";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("damaged"))) << e.message().toStdString();
    }
    // The bytes stay as they came: nothing was lost by opening and saving.
    EXPECT_GE(saved(read).indexOf(brokenJpeg()), 0);
}

// A page of several pictures decodes them side by side before placing the
// objects; what it shows must be what drawing them one at a time shows, and
// a broken one among them is still said once.
TEST(LazyPictures, APageOfPicturesDecodedTogetherDrawsAsOneByOne) {
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        const QImage pic = gradientPicture(480 + 40 * i, 360).mirrored(i & 1, i & 2);
        files << writeFile(dir, QStringLiteral("photo%1.jpg").arg(i), codec::encodeJpeg(pic, 85));
    }
    files << writeFile(dir, "drawing.png", codec::encodePng(gradientPicture(200, 150).mirrored(true, true)));
    files << writeFile(dir, "broken.jpg", brokenJpeg());
    const auto render = [](DocumentCore& doc) {
        doc.FitToView(0, 0, 800, 600);
        doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());
        doc.RenderPage(nullptr, true);
    };
    const auto place = [](int i) { return 100 + 450 * i; };

    pictureCache::clear();
    QStringList reports;
    picture::setDrawErrorReporter([&reports](const QString& m) { reports << m; });
    DocumentCore all;
    for (int i = 0; i < files.size(); ++i)
        addImage(all, files[i], place(i) % 1800)->SetMmTop(100 + 350 * (place(i) / 1800));
    render(all);
    render(all);
    EXPECT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();

    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        pictureCache::clear();
        DocumentCore one;
        TPriImage* image = addImage(one, files[i], place(i) % 1800);
        image->SetMmTop(100 + 350 * (place(i) / 1800));
        render(one);
        const QRect r = image->FitRect(TRect{image->Left(), image->Top(),
                                             image->Left() + image->Width(),
                                             image->Top() + image->Height()});
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(all.PageBitmap().copy(r), one.PageBitmap().copy(r));
    }
    picture::setDrawErrorReporter({});
    // Drawing the broken one alone said so again: one report per picture.
    EXPECT_EQ(reports.size(), 2);
}

TEST(LazyPictures, UndoAndClipboardWorkOnPicturesNotYetDecoded) {
    QTemporaryDir dir;
    const QByteArray photo = codec::encodeJpeg(gradientPicture(240, 180), 75);
    DocumentCore doc;
    addImage(doc, writeFile(dir, "p.jpg", photo), 100);
    DocumentCore read;
    ASSERT_TRUE(read.LoadFromBytes(saved(doc), 0));
    TPriImage* image = firstImage(read);
    RenderStats::reset();

    // A copy is a shared reference, not a decode.
    TPriImage copy;
    copy.AssignFrom(*image, false);
    EXPECT_TRUE(copy.BltPicture().sharesWith(image->BltPicture()));

    const QByteArray payload = BuildClipboardPayload({image});
    EXPECT_GE(payload.indexOf(photo), 0);
    ParsedPayload pasted = ParseClipboardPayload(payload, QPoint(0, 0));
    ASSERT_EQ(pasted.objects.size(), 1u);
    auto* pastedImage = dynamic_cast<TPriImage*>(pasted.objects[0].get());
    ASSERT_NE(pastedImage, nullptr);
    EXPECT_EQ(pastedImage->BltPicture().size(), QSize(240, 180));

    // An undo step copies the object before and after the change.
    auto step = std::make_unique<TChangePropertiesCommand>(read, std::vector<TPriBase*>{image},
                                                           QStringLiteral("test"));
    image->SetMmLeft(700);
    ASSERT_TRUE(read.Push(std::move(step)));
    ASSERT_TRUE(read.Undo());
    TPriImage* restored = firstImage(read);
    EXPECT_EQ(restored->MmLeft(), 100);
    EXPECT_EQ(RenderStats::counters().pictureDecodes, 0u);
    EXPECT_GE(saved(read).indexOf(photo), 0);
}

// A document read from its file keeps one buffer of it: every picture refers
// to its part of that buffer (a document of camera photos would otherwise
// cost its size once more per copy), in memory and mapped alike, and the
// pictures stay whole after the document and the reader's handle are gone.
TEST(LazyPictures, PicturesReadFromAFileShareItsBuffer) {
    QTemporaryDir dir;
    const QByteArray photo = codec::encodeJpeg(gradientPicture(320, 240), 80);
    const QByteArray back = codec::encodeJpeg(gradientPicture(200, 150), 70);
    DocumentCore doc;
    addImage(doc, writeFile(dir, "p.jpg", photo), 100);
    addImage(doc, writeFile(dir, "q.png", codec::encodePng(gradientPicture(90, 60))), 600);
    ASSERT_TRUE(doc.BackObject().LoadBackFile(writeFile(dir, "b.jpg", back)));
    const QString path = dir.filePath("doc.tda");
    ASSERT_TRUE(doc.SaveTempLateFile(path, 0));
    const QByteArray onDisk = saved(doc);

    for (const bool map : {false, true}) {
        SCOPED_TRACE(map ? "mapped" : "read");
        pictureCache::clear();
        std::shared_ptr<const FileBytes> file =
            filebytes::open(path, limits::kMaxDocumentFileBytes, map, nullptr);
        ASSERT_TRUE(file);
        const QByteArrayView whole = file->bytes();
        const auto inside = [&](const EncodedPicture& p) {
            const char* b = p.bytes().constData();
            return b >= whole.data() && b + p.bytes().size() <= whole.data() + whole.size();
        };
        std::vector<EncodedPicture> kept;
        {
            DocumentCore read;
            ASSERT_TRUE(read.LoadFromFileBytes(file, 0)) << read.lastError().toStdString();
            int images = 0;
            for (auto& o : read.ObjectList())
                if (auto* i = dynamic_cast<TPriImage*>(o.get())) {
                    EXPECT_TRUE(inside(i->BasePicture()));
                    kept.push_back(i->BasePicture());
                    ++images;
                }
            EXPECT_EQ(images, 2);
            EXPECT_TRUE(inside(read.BackObject().BackTopPicture()));
            EXPECT_EQ(read.BackObject().BackTopPicture().bytes(), back);
            kept.push_back(read.BackObject().BackTopPicture());
            EXPECT_EQ(saved(read), onDisk);
        }
        file.reset();
        // The pictures outlive the document (undo, the clipboard) and keep
        // the buffer they refer to; decoded twice, since decoding gives a
        // mapped file's pages back.
        EXPECT_EQ(kept[0].bytes(), photo);
        for (int round = 0; round < 2; ++round) {
            pictureCache::clear();
            EXPECT_EQ(kept[0].decoded().convertToFormat(QImage::Format_RGB32),
                      codec::decodeJpeg(photo).convertToFormat(QImage::Format_RGB32));
            EXPECT_EQ(kept[1].decoded().size(), QSize(90, 60));
            EXPECT_EQ(kept[2].decoded().size(), QSize(200, 150));
        }
    }
}

// A document file beyond the limit is refused before anything is read, and
// the reason names the limit (a sparse file: its size costs no disk).
TEST(LazyPictures, ADocumentFileOverTheLimitIsRefusedNamingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.tda");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(limits::kMaxDocumentFileBytes + 1));
    }
    const QString limit = QStringLiteral("limit of %1 MiB").arg(limits::kMaxDocumentFileBytes >> 20);
    for (const bool map : {false, true}) {
        QString why;
        EXPECT_FALSE(filebytes::open(path, limits::kMaxDocumentFileBytes, map, &why));
        EXPECT_TRUE(why.contains(limit)) << why.toStdString();
    }
    DocumentCore doc;
    EXPECT_FALSE(doc.LoadTempLateFile(path, 0));
    EXPECT_TRUE(doc.lastError().contains(limit)) << doc.lastError().toStdString();
    // The writer keeps to the same number and says so.
    EXPECT_TRUE(limits::documentFileTooLarge(limits::kMaxDocumentFileBytes + 1).contains(limit));
}
