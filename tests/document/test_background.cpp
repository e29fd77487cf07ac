#include "DocFixture.h"

#include "document/PriBackImage.h"
#include "platform/BinaryStream.h"
#include "platform/codecs/Codecs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DocumentBackground, ClipTakesThePartUnderTheVisibleRectangle) {
    TPriBackImage b;
    b.SetBackBmp(gradientPicture(1600, 1200));
    b.UpdateBackClip(QRect(0, 0, 400, 300), 800, 600);
    const QImage& clip = b.BackClipBmp();
    ASSERT_EQ(clip.size(), QSize(800, 601));
    EXPECT_EQ(clip.pixel(0, 0), b.BackBmp().pixel(0, 0));
    EXPECT_EQ(clip.pixel(799, 600), b.BackBmp().pixel(799, 600));
    b.UpdateBackClip(QRect(400, 300, 400, 300), 800, 600);
    EXPECT_EQ(b.BackClipBmp().pixel(0, 0), b.BackBmp().pixel(800, 600));
}

TEST(DocumentBackground, BlocksCarryTheShownFlagOnTheFrontOnly) {
    TPriBackImage b;
    b.SetBackTopBmp(gradientPicture(40, 30));
    b.SetBackBackBmp(gradientPicture(10, 8));
    b.SetBltBackCheck(false);
    BinaryWriter front, back, none;
    b.WriteBackBlock(front, 0);
    b.WriteBackBlock(back, 1);
    TPriBackImage().WriteBackBlock(none, 0);
    EXPECT_EQ(none.buffer(), QByteArray(4, '\0'));
    BinaryReader fr(front.buffer()), br(back.buffer());
    EXPECT_EQ(fr.readI32(), 1);
    EXPECT_EQ(fr.readI32(), 0); // hidden
    const int64_t frontLength = fr.readI64();
    EXPECT_EQ(frontLength, fr.remaining());
    EXPECT_EQ(br.readI32(), 1);
    const int64_t backLength = br.readI64(); // no shown flag on the back
    EXPECT_EQ(backLength, br.remaining());
    EXPECT_EQ(codec::jpegSize(br.readView(br.remaining())), QSize(10, 8));

    TPriBackImage r;
    BinaryReader f2(front.buffer()), b2(back.buffer());
    r.ReadBackBlock(f2, 0, 6);
    r.ReadBackBlock(b2, 1, 6);
    EXPECT_FALSE(r.BltBackCheck());
    EXPECT_EQ(r.BackTopBmp().size(), QSize(40, 30));
    EXPECT_EQ(r.BackBackBmp().size(), QSize(10, 8));
    // Lossy, but close to what was saved.
    const QRgb a = r.BackTopBmp().pixel(20, 15), e = b.BackTopBmp().pixel(20, 15);
    EXPECT_NEAR(qRed(a), qRed(e), 12);
    EXPECT_NEAR(qGreen(a), qGreen(e), 12);
}

TEST(DocumentBackground, CorruptPictureInABlockThrows) {
    BinaryWriter w;
    w.writeI32(1);
    w.writeI32(1);
    w.writeI64(6);
    w.writeBytes("\xFF\xD8garb");
    TPriBackImage b;
    BinaryReader r(w.buffer());
    EXPECT_ANY_THROW(b.ReadBackBlock(r, 0, 6));
}

TEST(DocumentBackground, LoadBackFileChoosesTheDecoderByExtension) {
    QTemporaryDir dir;
    const QByteArray jpeg = codec::encodeJpeg(gradientPicture(30, 20));
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return dir.filePath(name);
    };
    TPriBackImage b;
    EXPECT_FALSE(b.LoadBackFile(write("photo.tif", jpeg)));
    EXPECT_TRUE(b.BackBmp().isNull());
    EXPECT_TRUE(b.LoadBackFile(write("photo.Jpeg", jpeg)));
    EXPECT_EQ(b.BackBmp().size(), QSize(30, 20));
    EXPECT_TRUE(b.LoadBackFile(write("flat.PNG", codec::encodePng(gradientPicture(7, 5)))));
    EXPECT_EQ(b.BackBmp().size(), QSize(7, 5));
    EXPECT_FALSE(b.LoadBackFile(dir.filePath("missing.jpg")));
    EXPECT_EQ(b.BackBmp().size(), QSize(7, 5));
    EXPECT_TRUE(b.ClearBack());
    EXPECT_TRUE(b.BackBmp().isNull());
}
