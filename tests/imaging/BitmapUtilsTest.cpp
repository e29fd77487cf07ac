// Pixel remapping: flips and turns against a plain per-pixel reference in
// every QImage pixel size, transforms with fill colours, and the big-bitmap
// resize.

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "ImagingTestUtil.h"
#include "imaging/BitmapUtils.h"

using imagingtest::expectError;

namespace {

// The raw bits of one pixel, whatever the format.
uint64_t rawPixel(const QImage& img, int x, int y) {
    // For 1-bit images Format_Mono keeps the leftmost pixel in a byte's high bit and MonoLSB in
    // its low bit, so x = 10 reads byte 1 at bit 5 for Mono (7 - 2) and at bit 2 for MonoLSB.
    // Deeper formats copy the pixel's first bytes, at most 8, into a zeroed integer. Equal pixels
    // therefore compare equal whatever their channel layout.
    const uchar* row = img.constScanLine(y);
    switch (img.depth()) {
    case 1:
        return img.format() == QImage::Format_Mono ? (row[x / 8] >> (7 - x % 8)) & 1
                                                   : (row[x / 8] >> (x % 8)) & 1;
    default: {
        const int bytes = img.depth() / 8;
        uint64_t v = 0;
        std::memcpy(&v, row + qsizetype(x) * bytes, size_t(std::min(bytes, 8)));
        if (bytes == 16) { // fold the second half in so it takes part too
            uint64_t hi = 0;
            std::memcpy(&hi, row + qsizetype(x) * bytes + 8, 8);
            v ^= hi * 0x9E3779B97F4A7C15ull;
        }
        return v;
    }
    }
}

// Every byte of the buffer gets seeded generator output, row padding included, so a run can be
// repeated. Indexed8 first gets a full 256-entry table, so any random index has a colour.
QImage randomImage(QImage::Format format, int w, int h, uint32_t seed) {
    QImage img(w, h, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, 255 - i, i / 2));
        img.setColorTable(table);
    }
    std::mt19937 rng(seed);
    uchar* bits = img.bits();
    for (qsizetype i = 0; i < img.sizeInBytes(); ++i)
        bits[i] = uchar(rng());
    return img;
}

// Pairs an operation with a reference mapping that gives, for each destination pixel, the source
// pixel it must hold. swapsSize marks the quarter turns, whose output is h by w.
struct Op {
    const char* name;
    std::function<QImage(const QImage&)> run;
    bool swapsSize;
    std::function<QPoint(int x, int y, int w, int h)> source; // of destination (x, y)
};

// Built once and shared. RotateBitmap's turn code is read from these mappings: 0 clockwise, 1 half
// turn, 2 counter-clockwise. Example for the clockwise turn of a 3x2 source (h = 2): destination
// (0,0) takes source (0, 1), the bottom-left pixel.
const std::vector<Op>& ops() {
    static const std::vector<Op> all = {
        {"flip horizontal", FlipHorizontal, false,
         [](int x, int y, int w, int) { return QPoint(w - 1 - x, y); }},
        {"flip vertical", FlipVertical, false,
         [](int x, int y, int, int h) { return QPoint(x, h - 1 - y); }},
        {"turn clockwise", [](const QImage& i) { return RotateBitmap(i, 0); }, true,
         [](int x, int y, int, int h) { return QPoint(y, h - 1 - x); }},
        {"half turn", [](const QImage& i) { return RotateBitmap(i, 1); }, false,
         [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); }},
        {"turn counter-clockwise", [](const QImage& i) { return RotateBitmap(i, 2); }, true,
         [](int x, int y, int w, int) { return QPoint(w - 1 - y, x); }},
    };
    return all;
}

} // namespace

TEST(ImagingBitmapUtils, FlipsAndTurnsMoveEveryPixelExactly) {
    const QImage::Format formats[] = {
        QImage::Format_Mono,   QImage::Format_MonoLSB, QImage::Format_Indexed8,
        QImage::Format_RGB16,  QImage::Format_RGB888,  QImage::Format_RGB32,
        QImage::Format_ARGB32, QImage::Format_RGBA64,  QImage::Format_RGBA32FPx4};
    // 1x1 is the smallest case. Widths 67 and 130 are not multiples of 8, so 1-bit rows end in a
    // partial byte. 64x64 is square, so a quarter turn keeps its size.
    const QSize sizes[] = {{1, 1}, {3, 2}, {67, 131}, {130, 70}, {64, 64}};
    for (QImage::Format f : formats)
        for (QSize size : sizes) {
            // The seed depends only on the format, so each format gets its own reproducible data.
            const QImage src = randomImage(f, size.width(), size.height(), uint32_t(f) * 7 + 1);
            // A deep copy, so any write the operations make through shared data shows up in the
            // final comparison.
            const QImage keep = src.copy();
            for (const Op& op : ops()) {
                SCOPED_TRACE(testing::Message() << op.name << ", format " << f << ", "
                                                << size.width() << "x" << size.height());
                const QImage dst = op.run(src);
                ASSERT_EQ(dst.format(), f);
                // Quarter turns transpose the size, so 67x131 becomes 131x67.
                ASSERT_EQ(dst.size(), op.swapsSize ? size.transposed() : size);
                // Paletted formats must keep their table. Formats without a table compare two
                // empty lists.
                EXPECT_EQ(dst.colorTable(), src.colorTable());
                for (int y = 0; y < dst.height(); ++y)
                    for (int x = 0; x < dst.width(); ++x) {
                        // The mapping takes the source's width and height, not the destination's,
                        // which differ after a quarter turn.
                        const QPoint s = op.source(x, y, src.width(), src.height());
                        // ASSERT stops at the first wrong pixel instead of reporting thousands.
                        ASSERT_EQ(rawPixel(dst, x, y), rawPixel(src, s.x(), s.y()))
                            << "at " << x << "," << y;
                    }
            }
            ASSERT_EQ(src, keep); // the source is left alone
        }
}

TEST(ImagingBitmapUtils, ClockwiseTurnPutsTheBottomLeftPixelTopLeft) {
    // Every pixel gets its own red value, so a moved pixel can be identified.
    QImage src(3, 2, QImage::Format_RGB32);
    const QRgb colours[2][3] = {{qRgb(1, 0, 0), qRgb(2, 0, 0), qRgb(3, 0, 0)},
                                {qRgb(4, 0, 0), qRgb(5, 0, 0), qRgb(6, 0, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.setPixel(x, y, colours[y][x]);
    const QImage cw = RotateBitmap(src, 0);
    ASSERT_EQ(cw.size(), QSize(2, 3));
    // After a clockwise turn the source's bottom-left pixel, row 1 column 0, is at the top left.
    EXPECT_EQ(cw.pixel(0, 0), colours[1][0]);
    EXPECT_EQ(cw.pixel(1, 0), colours[0][0]);
    // Destination (0,2) takes source (2,1), the bottom-right pixel.
    EXPECT_EQ(cw.pixel(0, 2), colours[1][2]);
    const QImage ccw = RotateBitmap(src, 2);
    // After a counter-clockwise turn the top-left pixel comes from the source's top-right corner.
    EXPECT_EQ(ccw.pixel(0, 0), colours[0][2]);
    // Turn codes outside 0 to 2 must throw EBigBitmapError with exactly this message.
    expectError<EBigBitmapError>([&] { RotateBitmap(src, 3); }, "RotateBitmap: Invalid Turn");
    // A null image yields a null result, not an error.
    EXPECT_TRUE(RotateBitmap(QImage(), 0).isNull());
}

namespace {

// Shifts by the context's offset: pixels shifted in from outside get the fill.
QPoint shifted(int x, int y, void* context) {
    // The context must point to a QPoint. Adding it to a destination coordinate gives the source
    // coordinate to read.
    const QPoint* d = static_cast<const QPoint*>(context);
    return QPoint(x + d->x(), y + d->y());
}

} // namespace

TEST(ImagingBitmapUtils, TransformFillsWhatLiesOutsideTheSource) {
    const TColor fill = 0x00332211; // red 0x11, green 0x22, blue 0x33
    struct Case {
        QImage::Format format;
        // Each case states how the fill must appear in its format: as an index or raw bits for the
        // packed formats and as a full colour for the wider ones.
        std::function<bool(const QImage&, int, int)> isFill;
    } cases[] = {
        {QImage::Format_Mono,
         [](const QImage& i, int x, int y) { return i.pixelIndex(x, y) == 1; }},
        {QImage::Format_Indexed8,
         [](const QImage& i, int x, int y) { return i.pixelIndex(x, y) == 0x11; }},
        {QImage::Format_RGB16,
         [](const QImage& i, int x, int y) { return rawPixel(i, x, y) == 0x2211; }},
        {QImage::Format_RGB888,
         [](const QImage& i, int x, int y) { return i.pixel(x, y) == qRgb(0x11, 0x22, 0x33); }},
        {QImage::Format_BGR888,
         [](const QImage& i, int x, int y) { return i.pixel(x, y) == qRgb(0x11, 0x22, 0x33); }},
        {QImage::Format_RGB32,
         [](const QImage& i, int x, int y) { return i.pixel(x, y) == qRgb(0x11, 0x22, 0x33); }},
        {QImage::Format_RGBA8888,
         [](const QImage& i, int x, int y) { return i.pixel(x, y) == qRgb(0x11, 0x22, 0x33); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QImage src = randomImage(c.format, 9, 7, 5);
        // Destination (x,y) reads source (x-2, y+3). Columns 0–1 and column 11 (source x 9) and
        // rows 4–5 (source y 7 and 8) fall outside the 9x7 source and must hold the fill.
        QPoint offset(-2, 3);
        // The 12x6 target differs from the 9x7 source in both directions, so fills appear on
        // several edges.
        const QImage dst = TransformBitmap(src, 12, 6, &offset, fill, shifted);
        ASSERT_EQ(dst.size(), QSize(12, 6));
        ASSERT_EQ(dst.format(), c.format);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 12; ++x) {
                const QPoint s(x - 2, y + 3);
                // Pixels that map inside the source must match it bit for bit. All the others must
                // be fill.
                if (QRect(0, 0, 9, 7).contains(s))
                    ASSERT_EQ(rawPixel(dst, x, y), rawPixel(src, s.x(), s.y())) << x << "," << y;
                else
                    ASSERT_TRUE(c.isFill(dst, x, y)) << x << "," << y;
            }
    }
    // A zero width gives a null image. The context is null, and shifted would dereference it, so
    // this case also expects the callback never to run.
    EXPECT_TRUE(
        TransformBitmap(randomImage(QImage::Format_RGB32, 2, 2, 1), 0, 3, nullptr, 0, shifted)
            .isNull());
}

namespace {

// Returns the raw stored value. 1-bit pixels start at the high bit. 4-bit pixels put even x in the
// high nibble, so x = 5 reads row[2] & 15. 8 bits take one byte. Otherwise three bytes are
// combined with the first byte lowest.
uint32_t bigPixel(const TBigBitmap& b, int x, int y) {
    const uint8_t* row = b.GetScanline(y);
    switch (b.GetPixelBits()) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8:
        return row[x];
    default:
        return uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) |
               (uint32_t(row[3 * x + 2]) << 16);
    }
}

// Paletted formats get a palette of 1 << bits entries, so every random value has a colour. Each
// row is filled for RowBytes, padding included. The seed comes from the format and width.
TBigBitmap randomBig(int pf, int w, int h) {
    TBigBitmap b;
    b.SetBitmaps(w, h, pf);
    if (pf != TBigBitmap::pf24bit) {
        QList<QRgb> pal;
        for (int i = 0; i < (1 << b.GetPixelBits()); ++i)
            pal.append(qRgb(i, 3 * i % 256, 9));
        b.SetPalette(pal);
    }
    std::mt19937 rng(uint32_t(pf * 100 + w));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.GetScanline(y);
        for (int i = 0; i < b.RowBytes(); ++i)
            row[i] = uint8_t(rng());
    }
    return b;
}

} // namespace

TEST(ImagingBitmapUtils, BigTransformCopiesPixelsAndPaletteAndFills) {
    const TColor fill = 0x00332211;
    // Because bigPixel puts the first stored byte lowest, blue 0x33, green 0x22 and red 0x11 read
    // back as 0x112233.
    const uint32_t fillRaw[] = {1, 1, 0x11, 0x112233}; // 24 bits stored B, G, R
    for (int pf = 0; pf < 4; ++pf) {
        SCOPED_TRACE(pf);
        const TBigBitmap src = randomBig(pf, 13, 9);
        // A serialized snapshot, compared at the end to show the source was not changed.
        const QByteArray before = src.SaveToBytes();
        // Destination (x,y) reads source (x+3, y-2). Rows 0–1 and column 10 (source x 13) fall
        // outside the 13x9 source and must hold the fill.
        QPoint offset(3, -2);
        const TBigBitmap dst = TransformBigBitmap(src, 11, 10, &offset, fill, shifted);
        ASSERT_EQ(dst.PixelFormat(), pf);
        ASSERT_EQ(dst.Width(), 11);
        ASSERT_EQ(dst.Height(), 10);
        EXPECT_EQ(dst.GetPalette(), src.GetPalette());
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 11; ++x) {
                const QPoint s(x + 3, y - 2);
                const uint32_t want =
                    QRect(0, 0, 13, 9).contains(s) ? bigPixel(src, s.x(), s.y()) : fillRaw[pf];
                ASSERT_EQ(bigPixel(dst, x, y), want) << x << "," << y;
            }
        EXPECT_EQ(src.SaveToBytes(), before);
    }
}

TEST(ImagingBitmapUtils, ResizeTakesIntegerScaledSourcePixels) {
    // Each pixel tells its own coordinates: B and R low bytes, G the high bits.
    TBigBitmap src;
    // Coordinates up to 1000 need more than 8 bits. For example, x = 1000 (0x3E8) stores 0xE8 in
    // the first byte and 3 in G's low nibble.
    src.SetBitmaps(1001, 999, TBigBitmap::pf24bit);
    for (int y = 0; y < 999; ++y) {
        uint8_t* row = src.GetScanline(y);
        for (int x = 0; x < 1001; ++x) {
            row[3 * x] = uint8_t(x);
            row[3 * x + 1] = uint8_t((x >> 8) | ((y >> 8) << 4));
            row[3 * x + 2] = uint8_t(y);
        }
    }
    const TBigBitmap small = ResizeBigBitmap(src, 250, 249);
    ASSERT_EQ(small.Width(), 250);
    ASSERT_EQ(small.Height(), 249);
    for (int y = 0; y < 249; ++y)
        for (int x = 0; x < 250; ++x) {
            const uint8_t* p = small.GetScanline(y) + 3 * x;
            const int sx = p[0] | ((p[1] & 15) << 8);
            const int sy = p[2] | ((p[1] >> 4) << 8);
            // Nearest pixel by truncating integer scaling: x = 249 gives 249*1001/250 = 996, and y
            // = 248 gives 248*999/249 = 994.
            ASSERT_EQ(sx, x * 1001 / 250);
            ASSERT_EQ(sy, y * 999 / 249);
        }
    // The same rule in the packed formats, growing and shrinking.
    for (int pf = 0; pf < 3; ++pf) {
        SCOPED_TRACE(pf);
        const TBigBitmap s = randomBig(pf, 17, 11);
        // 40x5 grows the width and shrinks the height, and 3x30 does the opposite. For example, x
        // = 39 at width 40 reads source x 39*17/40 = 16.
        for (QSize to : {QSize(40, 5), QSize(3, 30)}) {
            const TBigBitmap d = ResizeBigBitmap(s, to.width(), to.height());
            EXPECT_EQ(d.GetPalette(), s.GetPalette());
            for (int y = 0; y < to.height(); ++y)
                for (int x = 0; x < to.width(); ++x)
                    ASSERT_EQ(bigPixel(d, x, y),
                              bigPixel(s, x * 17 / to.width(), y * 11 / to.height()));
        }
    }
    // A zero target width gives an empty bitmap.
    EXPECT_TRUE(ResizeBigBitmap(src, 0, 10).Empty());
}
