// The BMP codec used by documents and image objects.

#include <QImage>
#include <gtest/gtest.h>

#include "BmpTestWriter.h"
#include "ImagingTestUtil.h"
#include "imaging/BmpCodec.h"
#include "platform/BinaryStream.h"

using imagingtest::expectSameImage;

namespace {

// Paletted formats get 2 or 77 table entries with indices (5x + 3y) mod n. The wider formats get a
// colour gradient.
QImage pattern(QImage::Format format, int w, int h) {
    QImage img(w, h, format);
    if (img.depth() <= 8) {
        const int n = img.depth() == 1 ? 2 : 77;
        img.setColorTable(bmptest::makeTable(n));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, uint32_t((x * 5 + y * 3) % n));
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, qRgb(x * 9, y * 17, 255 - x));
    }
    return img;
}

// Byte 28 holds the bit count when the header uses 32-bit width and height after the 14-byte file
// header: 14 + 4 (size) + 4 + 4 + 2 (planes).
int bitCountOf(const QByteArray& bmp) {
    BinaryReader r(bmp);
    r.seek(28);
    return r.readU16();
}

} // namespace

TEST(ImagingBmpCodec, EncodesEachFormatAndDecodesItBack) {
    struct Case {
        QImage::Format in;
        int bits;
        // out is the format decodeBmp must return. MonoLSB comes back as Mono, and RGB888 and
        // Grayscale8, written at 24 bits, come back as RGB32.
        QImage::Format out;
    } cases[] = {
        {QImage::Format_Mono, 1, QImage::Format_Mono},
        {QImage::Format_MonoLSB, 1, QImage::Format_Mono},
        {QImage::Format_Indexed8, 8, QImage::Format_Indexed8},
        {QImage::Format_RGB32, 24, QImage::Format_RGB32},
        {QImage::Format_RGB888, 24, QImage::Format_RGB32},
        {QImage::Format_Grayscale8, 24, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const QImage src = pattern(c.in, 19, 7);
        const QByteArray bmp = encodeBmp(src);
        EXPECT_EQ(bitCountOf(bmp), c.bits);
        expectSameImage(decodeBmp(bmp), src.convertToFormat(c.out));
    }
    // A null image encodes to no bytes.
    EXPECT_TRUE(encodeBmp(QImage()).isEmpty());
}

TEST(ImagingBmpCodec, DecodesFourAndSixteenBitsToTheWiderFormats) {
    bmptest::BmpLayout s;
    s.width = 3;
    s.height = 1;
    s.bitCount = 4;
    s.table = bmptest::makeTable(16);
    // Pixel values 13, 14 and 15 reach the top of the 16-entry table.
    s.pixels = bmptest::packRows(3, 1, 4, false, [](int x, int) { return uint32_t(x + 13); });
    const QImage four = decodeBmp(bmptest::writeBmp(s));
    ASSERT_EQ(four.format(), QImage::Format_Indexed8);
    EXPECT_EQ(four.colorTable(), s.table);
    EXPECT_EQ(four.pixelIndex(2, 0), 15);

    s.bitCount = 16;
    s.table.clear();
    s.pixels =
        bmptest::packRows(3, 1, 16, false, [](int x, int) { return x == 1 ? 0x7C00u : 0x001Fu; });
    const QImage sixteen = decodeBmp(bmptest::writeBmp(s));
    ASSERT_EQ(sixteen.format(), QImage::Format_RGB32);
    EXPECT_EQ(sixteen.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(sixteen.pixel(2, 0), qRgb(0, 0, 255));
}

TEST(ImagingBmpCodec, BadDataThrowsTheUnitsErrors) {
    // Two bytes are too short to read a header and must fail in the stream. Sixty bytes of junk
    // must fail as a bad DIB.
    EXPECT_THROW(decodeBmp(QByteArray("BM")), EStreamError);
    EXPECT_THROW(decodeBmp(QByteArray(60, 'x')), EDIBUtilsError);
    // A bitmap this wide must be refused with EBigBitmapError.
    QImage wide(21759, 1, QImage::Format_RGB32);
    wide.fill(0);
    EXPECT_THROW(encodeBmp(wide), EBigBitmapError);
}
