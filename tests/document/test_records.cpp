/*
 * Checks object records for each file version: how long each kind's body is, which fields a
 * version stores and how the reader interprets them, and how image records behave on a bad
 * encoding or an empty picture. Most cases save an object with SaveToStream and load it into a
 * fresh one at the same version. They then compare the result or check that the reader reached the
 * end.
 */
#include "DocFixture.h"

#include "platform/BinaryStream.h"

#include <gtest/gtest.h>

namespace {
// Saves one object at the given version and returns only its bytes. A false result from
// SaveToStream fails the test, but the bytes are still returned.
QByteArray bodyOf(TPriBase& o, int version) {
    BinaryWriter w;
    EXPECT_TRUE(o.SaveToStream(w, version));
    return w.take();
}
} // namespace

TEST(DocumentRecords, BodySizesFollowTheVersion) {
    // Head 28 bytes; then each kind's fields for that version.
    TPriShape shape;
    TPriLine line;
    TPriPortal portal;
    TPriCarendar cal;
    TPriLabel label;
    struct Case {
        TPriBase* object;
        int version;
        int size;
    } cases[] = {
        {&shape, 4, 28 + 4 + 8 + 4 + 4 + 8 + 4},
        {&shape, 5, 28 + 4 + 8 + 4 + 4 + 8 + 4 + 4},
        {&line, 1, 28 + 16 + 8 + 4 + 4},
        {&portal, 6, 28 + 4 + 4 + 4 + 8 + 4 + 4 + 8 + 4},
        {&cal, 6, 28 + 8 + 32 + (4 + 13) + 4 + 4 + 6 * 4 + 4 + 64},
        // Text: empty font name in this case is not what a new object has,
        // so measure with its own name length.
    };
    // Shape's body grows by 4 bytes from version 4 to 5; a mismatch reports the class and version.
    for (const Case& c : cases)
        EXPECT_EQ(bodyOf(*c.object, c.version).size(), c.size)
            << c.object->ClassName() << " v" << c.version;

    // With the name cleared, the label's size no longer depends on a default font name, so
    // textBase is the whole version-6 body. Versions 8, 9 and 10 add 4, 12 and 16 bytes.
    label.Font().Name.clear();
    const int textBase = 28 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 8 + 8 + 4 + 4;
    EXPECT_EQ(bodyOf(label, 6).size(), textBase);
    EXPECT_EQ(bodyOf(label, 8).size(), textBase + 4);
    EXPECT_EQ(bodyOf(label, 9).size(), textBase + 12);
    EXPECT_EQ(bodyOf(label, 10).size(), textBase + 16);
}

TEST(DocumentRecords, TextDirectionFollowsTheAngleInThisProgramsVersions) {
    struct Case {
        int angle;
        TFontAngle expected;
    } cases[] = {{900, faLong}, {0, faSide}, {1800, faSide}, {2700, faLong}};
    // At version 6, angles 900 and 2700 read back as faLong and 0 and 1800 as faSide, whatever
    // direction was set before saving.
    for (const Case& c : cases) {
        TPriLabel src;
        // The direction in memory says horizontal; the stored angle decides.
        src.SetFontAngle(faSide);
        src.SetBltAngle(c.angle);
        src.SetKinsokuCheck(true);
        src.SetLongSpace(lsWide);
        src.SetLongKanaCheck(true);
        BinaryWriter w;
        src.SaveToStream(w, 6);
        TPriLabel dst;
        BinaryReader r(w.buffer());
        dst.LoadFromStream(r, 6);
        EXPECT_EQ(dst.FontAngle(), c.expected) << c.angle;
        // Settings that only later versions store come back at their defaults.
        EXPECT_FALSE(dst.KinsokuCheck());
        EXPECT_EQ(dst.LongSpace(), lsNormal);
        EXPECT_FALSE(dst.LongKanaCheck());
    }
    // A version-10 record carries them all.
    TPriLabel src;
    src.SetFontAngle(faLong);
    src.SetKinsokuCheck(true);
    src.SetLongSpace(lsWide);
    src.SetLongKanaCheck(true);
    BinaryWriter w;
    src.SaveToStream(w, 10);
    TPriLabel dst;
    BinaryReader r(w.buffer());
    dst.LoadFromStream(r, 10);
    // atEnd shows the version-10 reader consumes exactly the bytes the writer produced.
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(dst.FontAngle(), faLong);
    EXPECT_TRUE(dst.KinsokuCheck());
    EXPECT_EQ(dst.LongSpace(), lsWide);
    EXPECT_TRUE(dst.LongKanaCheck());
}

TEST(DocumentRecords, FontStyleOutsidePlainBoldItalicIsWrittenAsBoth) {
    TPriLabel src;
    // Underline alone is none of plain, bold or italic, so the version-6 record stores it as bold
    // and italic together.
    src.Font().Underline = true;
    BinaryWriter w;
    src.SaveToStream(w, 6);
    TPriLabel dst;
    BinaryReader r(w.buffer());
    dst.LoadFromStream(r, 6);
    EXPECT_TRUE(dst.Font().Bold);
    EXPECT_TRUE(dst.Font().Italic);
}

TEST(DocumentRecords, FieldStyleBlockKnowsItsVersions) {
    TPriField src;
    src.FieldPStyle().DecimalDeleteCheck = true;
    src.FieldPStyle().DecimalZeroAddCheck = true;
    src.FieldPStyle().FirstAddStr = QStringLiteral("\\");
    for (int version : {2, 6, 7}) {
        BinaryWriter w;
        src.SaveToStream(w, version);
        TPriField dst;
        BinaryReader r(w.buffer());
        dst.LoadFromStream(r, version);
        // DecimalDeleteCheck survives only from version 7; at 2 and 6 it reads back false, while
        // the prefix survives at all three.
        EXPECT_TRUE(r.atEnd()) << version;
        EXPECT_EQ(dst.FieldPStyle().DecimalDeleteCheck, version >= 7);
        EXPECT_EQ(dst.FieldPStyle().FirstAddStr, QStringLiteral("\\"));
    }
    // The prefix's single byte 0x5C is stored as one byte.
    TPriField byteCheck;
    BinaryWriter w;
    byteCheck.FieldPStyle().SaveToStream(w, 6);
    EXPECT_TRUE(w.buffer().contains(QByteArray("\x01\0\0\0\\", 5)));
}

// A picture that cannot be decoded would be lost at the next save, so the
// record is refused rather than read without it.
TEST(DocumentRecords, ImageWithAnUnknownEncodingRefusesTheRecord) {
    TPriImage src;
    src.SetImageType(imPng);
    src.SetBaseBmp(gradientPicture(4, 4));
    src.SetColor(0x00123456);
    src.SetRedNum(9);
    QByteArray body;
    {
        BinaryWriter w;
        src.SaveToStream(w, 6);
        body = w.take();
    }
    body[28 + 12] = 7; // the ImageType field after the head and three flags
    TPriImage dst;
    BinaryReader r(body);
    // The bad type makes the reader throw EStreamError, and dst keeps its defaults of 0x00808080
    // for the color and 0 for RedNum instead of the source's values.
    EXPECT_THROW(dst.LoadFromStream(r, 6), EStreamError);
    EXPECT_EQ(dst.Color(), 0x00808080u);
    EXPECT_EQ(dst.RedNum(), 0);

    // An empty picture stops the record the same way.
    TPriImage empty;
    BinaryWriter w;
    empty.SaveToStream(w, 6);
    TPriImage dst2;
    BinaryReader r2(w.buffer());
    // An empty picture makes LoadFromStream return false rather than throw.
    EXPECT_FALSE(dst2.LoadFromStream(r2, 6));
}

TEST(DocumentRecords, ImagePicturesRoundTripInEachEncoding) {
    const QImage pic = gradientPicture(9, 7);
    for (TImageType t : {imBmp, imJpg, imGif, imPng}) {
        TPriImage src;
        src.SetImageType(t);
        src.SetBaseBmp(pic);
        BinaryWriter w;
        src.SaveToStream(w, 6);
        TPriImage dst;
        BinaryReader r(w.buffer());
        ASSERT_TRUE(dst.LoadFromStream(r, 6)) << imageTypeName(t).toStdString();
        EXPECT_EQ(dst.ImageType(), t);
        EXPECT_EQ(dst.BltBmp().size(), pic.size());
        // JPEG is lossy, so only its size is compared; the other encodings must give back the same
        // pixels.
        if (t != imJpg) {
            EXPECT_EQ(dst.BltBmp().convertToFormat(QImage::Format_RGB32), pic)
                << imageTypeName(t).toStdString();
        }
    }
}

TEST(DocumentRecords, PictureFitsItsBox) {
    struct Case {
        QSize picture;
        bool stretch, proportional, center;
        QRect expected;
    } cases[] = {
        {{400, 200}, true, true, true, {0, 25, 100, 50}},
        {{50, 50}, false, true, true, {25, 25, 50, 50}},
        {{50, 50}, false, true, false, {0, 0, 50, 50}},
        {{200, 400}, true, true, true, {25, 0, 50, 100}},
        {{400, 200}, true, false, true, {0, 0, 100, 100}},
        {{400, 200}, false, false, false, {0, 0, 400, 200}},
    };
    // In a 100 x 100 box, 400 x 200 scaled in proportion becomes 100 x 50 and is centred at y 25.
    // Without stretching, a 50 x 50 picture keeps its size and is centred at 25 only when center
    // is on, and 400 x 200 keeps its size even past the box.
    for (const Case& c : cases) {
        TPriImage img;
        img.SetBltBmp(QImage(c.picture, QImage::Format_RGB32));
        img.SetStretch(c.stretch);
        img.SetProportional(c.proportional);
        img.Setcenter(c.center);
        EXPECT_EQ(img.FitRect(TRect{0, 0, 100, 100}), c.expected) << c.picture.width();
    }
}
