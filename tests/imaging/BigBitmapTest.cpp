// The banded picture: geometry, limits, pixels, palettes, assignment, its
// BMP writer, drawing in both modes and its canvas.

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

#include "ImagingTestUtil.h"
#include "imaging/BigBitmap.h"
#include "platform/BinaryStream.h"

using imagingtest::expectError;
using imagingtest::expectSameImage;

namespace {

// Fills every pixel of a big bitmap from f(x, y): an index for indexed
// formats, a QRgb for 24 bits.
template <typename F> void paint(TBigBitmap& b, F f) {
    const int bits = b.GetPixelBits();
    for (int y = 0; y < b.Height(); ++y) {
        uint8_t* row = b.GetScanline(y);
        for (int x = 0; x < b.Width(); ++x) {
            const uint32_t v = f(x, y);
            if (bits == 8)
                row[x] = uint8_t(v);
            else if (bits == 24)
                bigbitmap::fillSpan(row, x, x + 1,
                                    uint32_t(qBlue(v)) | (uint32_t(qGreen(v)) << 8) |
                                        (uint32_t(qRed(v)) << 16),
                                    24);
            else
                bigbitmap::fillSpan(row, x, x + 1, v, bits);
        }
    }
}

// The colour a big bitmap's pixel shows, read straight from its scanline.
QRgb colourAt(const TBigBitmap& b, int x, int y) {
    const uint8_t* row = b.GetScanline(y);
    switch (b.GetPixelBits()) {
    case 24:
        return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 8:
        return b.GetPalette()[row[x]];
    case 4:
        return b.GetPalette()[(x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4];
    default:
        return b.GetPalette()[(row[x / 8] >> (7 - (x & 7))) & 1];
    }
}

QList<QRgb> distinctPalette(int n) {
    QList<QRgb> p;
    for (int i = 0; i < n; ++i)
        p.append(qRgb(i * 13 % 256, 255 - i, i * 7 % 256));
    return p;
}

} // namespace

TEST(ImagingBigBitmap, CreatedEmptyWithEightBitsAndDirectDrawing) {
    TBigBitmap b;
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.PixelFormat(), TBigBitmap::pf8bit);
    EXPECT_EQ(b.DrawMode(), 0);
    EXPECT_EQ(b.BandCount(), 0);
    EXPECT_TRUE(b.GetPalette().isEmpty());
}

TEST(ImagingBigBitmap, BandsHoldAtMostEightMebibytes) {
    struct Shape {
        int w, h, pf;
        int rowBytes, bandHeight, bands, lastBand;
    } shapes[] = {
        {3000, 5000, TBigBitmap::pf24bit, 9000, 932, 6, 340},
        {3000, 100, TBigBitmap::pf24bit, 9000, 100, 1, 100},
        {10, 3, TBigBitmap::pf1bit, 4, 3, 1, 3},
        {65276, 300, TBigBitmap::pf8bit, 65276, 128, 3, 44},
        {7, 2, TBigBitmap::pf4bit, 4, 2, 1, 2},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " format " << s.pf);
        TBigBitmap b;
        b.SetBitmaps(s.w, s.h, s.pf);
        EXPECT_EQ(b.RowBytes(), s.rowBytes);
        EXPECT_EQ(b.BandHeight(), s.bandHeight);
        EXPECT_EQ(b.BandCount(), s.bands);
        EXPECT_LE(int64_t(b.BandHeight()) * b.RowBytes(), TBigBitmap::kMaxBandBytes);
        // Rows of one band follow each other; the last band has what remains.
        const int lastStart = (s.bands - 1) * s.bandHeight;
        for (int r = lastStart; r + 1 < s.h; ++r)
            ASSERT_EQ(b.GetScanline(r + 1) - b.GetScanline(r), s.rowBytes);
        EXPECT_EQ(s.h - lastStart, s.lastBand);
    }
}

TEST(ImagingBigBitmap, RowsMustStayBelow65280Bytes) {
    struct Limit {
        int pf, widest;
    } limits[] = {{TBigBitmap::pf24bit, 21758},
                  {TBigBitmap::pf8bit, 65276},
                  {TBigBitmap::pf4bit, 130552},
                  {TBigBitmap::pf1bit, 522208}};
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.pf);
        TBigBitmap b;
        ASSERT_NO_THROW(b.SetBitmaps(l.widest, 1, l.pf));
        EXPECT_EQ(b.Width(), l.widest);
        expectError<EBigBitmapError>([&] { b.SetBitmaps(l.widest + 1, 1, l.pf); },
                                     "TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");
        EXPECT_EQ(b.Width(), l.widest);
    }
}

TEST(ImagingBigBitmap, RefusedRebuildLeavesThePictureAsItWas) {
    TBigBitmap b;
    b.SetBitmaps(5, 4, TBigBitmap::pf24bit);
    paint(b, [](int x, int y) { return qRgb(x * 40, y * 50, 7); });
    const QByteArray before = b.SaveToBytes();
    const std::vector<std::function<void()>> failures = {
        [&] { b.SetBitmaps(-1, 4, TBigBitmap::pf24bit); },
        [&] { b.SetBitmaps(5, -1, TBigBitmap::pf24bit); },
        [&] { b.SetBitmaps(5, 4, 7); },
        [&] { b.SetWidth(30000); },
        // Far more than any machine holds: refused as an allocation failure.
        [&] { b.SetBitmaps(21758, 2000000000, TBigBitmap::pf24bit); },
    };
    for (const auto& f : failures) {
        EXPECT_ANY_THROW(f());
        EXPECT_EQ(b.SaveToBytes(), before);
    }
    expectError<EBigBitmapError>([&] { b.SetBitmaps(-1, 4, 3); },
                                 "TBigBitmap.SetBitmaps: Negative Width");
    expectError<EBigBitmapError>([&] { b.SetBitmaps(5, -1, 3); },
                                 "TBigBitmap.SetBitmaps: Negative Height");
    expectError<EBigBitmapError>([&] { b.SetPixelFormat(4); },
                                 "TBigBitmap.GetPixelBits: Invalid Pixel Format");
    EXPECT_THROW(b.SetBitmaps(21758, 2000000000, TBigBitmap::pf24bit), std::bad_alloc);
}

TEST(ImagingBigBitmap, ScanlineChecksItsRow) {
    TBigBitmap b;
    b.SetBitmaps(4, 3, TBigBitmap::pf8bit);
    EXPECT_NO_THROW(b.GetScanline(2));
    expectError<EBigBitmapError>([&] { b.GetScanline(3); },
                                 "TBigBitmap.GetScanline: Index is out of Range");
    expectError<EBigBitmapError>([&] { b.GetScanline(-1); },
                                 "TBigBitmap.GetScanline: Index is out of Range");
    b.SetHeight(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Width(), 4);
    expectError<EBigBitmapError>([&] { b.GetScanline(0); }, "TBigBitmap.GetScanline: No Bitomaps");
}

TEST(ImagingBigBitmap, SettersKeepTheOtherValuesAndThePalette) {
    TBigBitmap b;
    b.SetBitmaps(6, 5, TBigBitmap::pf4bit);
    const QList<QRgb> pal = distinctPalette(16);
    b.SetPalette(pal);
    b.SetWidth(9);
    EXPECT_EQ(b.Height(), 5);
    EXPECT_EQ(b.PixelFormat(), TBigBitmap::pf4bit);
    b.SetHeight(2);
    EXPECT_EQ(b.Width(), 9);
    EXPECT_EQ(b.GetPalette(), pal);
    b.SetPixelFormat(TBigBitmap::pf24bit);
    EXPECT_EQ(b.Width(), 9);
    EXPECT_EQ(b.Height(), 2);
    EXPECT_EQ(b.GetPixelBits(), 24);
    EXPECT_TRUE(b.GetPalette().isEmpty());
    b.SetDrawMode(1);
    EXPECT_EQ(b.DrawMode(), 1);
}

TEST(ImagingBigBitmap, NewBandsShowTheBrushColour) {
    for (int pf = 0; pf < 4; ++pf) {
        SCOPED_TRACE(pf);
        TBigBitmap b;
        b.SetBitmaps(13, 3, pf);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(colourAt(b, x, y), qRgb(255, 255, 255));
    }
    TBigBitmap red;
    red.Canvas().Brush = QBrush(QColor(200, 10, 20));
    red.SetBitmaps(3, 2, TBigBitmap::pf24bit);
    EXPECT_EQ(colourAt(red, 2, 1), qRgb(200, 10, 20));
}

TEST(ImagingBigBitmap, AssignCopiesBandsFormatAndDrawMode) {
    TBigBitmap a;
    a.SetBitmaps(65276, 300, TBigBitmap::pf8bit); // three bands
    a.SetPalette(distinctPalette(256));
    for (int y = 0; y < 300; ++y) {
        uint8_t* row = a.GetScanline(y);
        for (int x = 0; x < 65276; ++x)
            row[x] = uint8_t(x + y);
    }
    a.SetDrawMode(1);
    TBigBitmap b;
    b.Assign(a);
    EXPECT_EQ(b.DrawMode(), 1);
    EXPECT_EQ(b.BandCount(), 3);
    EXPECT_EQ(b.GetPalette(), a.GetPalette());
    EXPECT_EQ(b.SaveToBytes(), a.SaveToBytes());
    // A copy, not a view: changing the source leaves it alone.
    a.GetScanline(299)[100] = 7;
    EXPECT_EQ(b.GetScanline(299)[100], uint8_t((100 + 299) & 0xFF));
    TBigBitmap moved(std::move(b));
    EXPECT_EQ(moved.GetScanline(299)[100], uint8_t((100 + 299) & 0xFF));
    moved.Clear();
    EXPECT_TRUE(moved.Empty());
}

namespace {

QImage sampleImage(QImage::Format format, int w, int h) {
    std::mt19937 rng(uint32_t(format) * 31 + uint32_t(w));
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB ||
        format == QImage::Format_Indexed8) {
        QImage img(w, h, format);
        const int n = format == QImage::Format_Indexed8 ? 200 : 2;
        img.setColorTable(distinctPalette(n));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, uint32_t(rng() % uint32_t(n)));
        return img;
    }
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF));
    return img.convertToFormat(format);
}

} // namespace

TEST(ImagingBigBitmap, QImagesComeAndGoInTheirFormats) {
    struct Case {
        QImage::Format in;
        int pf;
        QImage::Format out;
    } cases[] = {
        {QImage::Format_Mono, TBigBitmap::pf1bit, QImage::Format_Mono},
        {QImage::Format_MonoLSB, TBigBitmap::pf1bit, QImage::Format_Mono},
        {QImage::Format_Indexed8, TBigBitmap::pf8bit, QImage::Format_Indexed8},
        {QImage::Format_RGB32, TBigBitmap::pf24bit, QImage::Format_RGB32},
        {QImage::Format_RGB888, TBigBitmap::pf24bit, QImage::Format_RGB32},
        {QImage::Format_RGB16, TBigBitmap::pf24bit, QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const QImage src = sampleImage(c.in, 37, 5);
        TBigBitmap b;
        b.Assign(src);
        EXPECT_EQ(b.PixelFormat(), c.pf);
        expectSameImage(b.ToImage(), src.convertToFormat(c.out));
    }
    // An image with alpha keeps its colours, not its transparency.
    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(10, 20, 30, 0));
    alpha.setPixel(1, 0, qRgba(40, 50, 60, 128));
    TBigBitmap b;
    b.Assign(alpha);
    EXPECT_EQ(b.ToImage().pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(b.ToImage().pixel(1, 0), qRgb(40, 50, 60));
    b.Assign(QImage());
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(b.ToImage().isNull());
}

TEST(ImagingBigBitmap, FourBitPicturesBecomeIndexed8) {
    TBigBitmap b;
    b.SetBitmaps(9, 2, TBigBitmap::pf4bit);
    b.SetPalette(distinctPalette(16));
    paint(b, [](int x, int y) { return uint32_t((x * 5 + y) % 16); });
    const QImage img = b.ToImage();
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    EXPECT_EQ(img.colorTable(), distinctPalette(16));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(img.pixelIndex(x, y), (x * 5 + y) % 16);
}

TEST(ImagingBigBitmap, SavedFileHasTheHeaderFieldsAndBottomUpRows) {
    struct Case {
        int w, h, pf, colours;
    } cases[] = {{5, 3, TBigBitmap::pf24bit, 0},
                 {11, 4, TBigBitmap::pf1bit, 2},
                 {7, 2, TBigBitmap::pf4bit, 16},
                 {65276, 140, TBigBitmap::pf8bit, 256}}; // two bands
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pf);
        TBigBitmap b;
        b.SetBitmaps(c.w, c.h, c.pf);
        if (c.colours) b.SetPalette(distinctPalette(c.colours));
        paint(b, [&](int x, int y) {
            return c.pf == TBigBitmap::pf24bit ? qRgb(x, y, x ^ y)
                                               : uint32_t(x + 3 * y) % c.colours;
        });
        const QByteArray file = b.SaveToBytes();
        BinaryReader r(file);
        EXPECT_EQ(r.readView(2), QByteArrayView("BM"));
        const uint32_t offset = 54 + 4 * uint32_t(c.colours);
        EXPECT_EQ(r.readU32(), offset + uint32_t(b.RowBytes()) * uint32_t(c.h));
        EXPECT_EQ(r.readU16(), 0);
        EXPECT_EQ(r.readU16(), 0);
        EXPECT_EQ(r.readU32(), offset);
        EXPECT_EQ(r.readU32(), 40u);
        EXPECT_EQ(r.readI32(), c.w);
        EXPECT_EQ(r.readI32(), c.h);
        EXPECT_EQ(r.readU16(), 1);
        EXPECT_EQ(r.readU16(), b.GetPixelBits());
        for (int field = 0; field < 4; ++field)
            EXPECT_EQ(r.readU32(), 0u); // compression .. y res
        EXPECT_EQ(r.readU32(), uint32_t(c.colours));
        EXPECT_EQ(r.readU32(), 0u);
        for (int i = 0; i < c.colours; ++i) {
            const QRgb want = distinctPalette(c.colours)[i];
            EXPECT_EQ(r.readU8(), qBlue(want));
            EXPECT_EQ(r.readU8(), qGreen(want));
            EXPECT_EQ(r.readU8(), qRed(want));
            EXPECT_EQ(r.readU8(), 0);
        }
        ASSERT_EQ(r.pos(), qsizetype(offset));
        for (int y = c.h - 1; y >= 0; --y)
            ASSERT_EQ(r.readView(b.RowBytes()), QByteArrayView(b.GetScanline(y), b.RowBytes()));
        EXPECT_TRUE(r.atEnd());

        TBigBitmap back;
        back.LoadFromBytes(file);
        EXPECT_EQ(back.PixelFormat(), c.pf);
        EXPECT_EQ(back.SaveToBytes(), file);
    }
    EXPECT_TRUE(TBigBitmap().SaveToBytes().isEmpty());
}

namespace {

QImage canvasImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    return img;
}

} // namespace

TEST(ImagingBigBitmap, DirectDrawingStretchesBandByBand) {
    // Three bands of 128 rows; each row its own colour.
    TBigBitmap b;
    b.SetBitmaps(21758, 300, TBigBitmap::pf24bit);
    ASSERT_EQ(b.BandCount(), 3);
    for (int y = 0; y < 300; ++y)
        bigbitmap::fillSpan(b.GetScanline(y), 0, 21758,
                            uint32_t(y & 0xFF) | (uint32_t(y * 3 % 256) << 8), 24);
    const auto rowColour = [](int y) { return qRgb(0, y * 3 % 256, y & 0xFF); };

    QImage same = canvasImage(40, 300);
    {
        QPainter p(&same);
        b.Draw(p, QRect(0, 0, 40, 300));
    }
    QImage twice = canvasImage(40, 600);
    {
        QPainter p(&twice);
        b.Draw(p, QRect(0, 0, 40, 600));
    }
    // A negative height turns the picture upside down into the same place.
    QImage mirrored = canvasImage(40, 300);
    {
        QPainter p(&mirrored);
        b.Draw(p, QRect(0, 300, 40, -300));
    }
    for (int y = 0; y < 300; ++y)
        for (int x : {0, 17, 39}) {
            ASSERT_EQ(same.pixel(x, y), rowColour(y)) << x << "," << y;
            ASSERT_EQ(twice.pixel(x, 2 * y), rowColour(y)) << x << "," << y;
            ASSERT_EQ(twice.pixel(x, 2 * y + 1), rowColour(y)) << x << "," << y;
            ASSERT_EQ(mirrored.pixel(x, y), rowColour(299 - y)) << x << "," << y;
        }
}

TEST(ImagingBigBitmap, TiledDrawingResamplesExactly) {
    // Targets at least four times the picture are sampled at a quarter and
    // stretched by four, twice by two; tiles are 1024 / step pixels.
    struct Case {
        int pf, w, h, scaleX, scaleY;
    } cases[] = {
        {TBigBitmap::pf24bit, 1500, 20, 1, 1}, // two tiles across
        {TBigBitmap::pf24bit, 260, 40, 4, 1},  // two tiles of 256 across
        {TBigBitmap::pf24bit, 200, 150, 2, 2}, {TBigBitmap::pf8bit, 1100, 3, 1, 1},
        {TBigBitmap::pf4bit, 1030, 5, 1, 1},   {TBigBitmap::pf1bit, 1027, 4, 1, 1},
        {TBigBitmap::pf8bit, 70, 300, 4, 4}, // two tiles of 256 down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pf << " " << c.w << "x" << c.h << " *" << c.scaleX << "," << c.scaleY);
        TBigBitmap b;
        b.SetBitmaps(c.w, c.h, c.pf);
        const int colours = c.pf == TBigBitmap::pf24bit ? 0 : 1 << b.GetPixelBits();
        if (colours) b.SetPalette(distinctPalette(colours));
        paint(b, [&](int x, int y) {
            return colours ? uint32_t(x * 7 + y * 3) % colours
                           : qRgb(x & 0xFF, y & 0xFF, (x >> 8) * 16);
        });
        b.SetDrawMode(1);
        QImage out = canvasImage(c.w * c.scaleX, c.h * c.scaleY);
        {
            QPainter p(&out);
            b.Draw(p, out.rect());
        }
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixel(x, y), colourAt(b, x / c.scaleX, y / c.scaleY))
                    << x << "," << y;
    }
}

TEST(ImagingBigBitmap, TiledDrawingHonoursTheClip) {
    TBigBitmap b;
    b.SetBitmaps(2100, 10, TBigBitmap::pf24bit);
    paint(b, [](int x, int y) { return qRgb(x & 0xFF, y, 9); });
    b.SetDrawMode(1);
    QImage out = canvasImage(2100, 10);
    {
        QPainter p(&out);
        p.setClipRect(QRect(1500, 2, 50, 5));
        b.Draw(p, out.rect());
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 2100; ++x) {
            const bool inside = x >= 1500 && x < 1550 && y >= 2 && y < 7;
            ASSERT_EQ(out.pixel(x, y), inside ? colourAt(b, x, y) : qRgb(1, 2, 3)) << x << "," << y;
        }
}

TEST(ImagingBigBitmap, DrawRefusesUnknownModesAndSkipsEmptyTargets) {
    TBigBitmap b;
    b.SetBitmaps(3, 3, TBigBitmap::pf24bit);
    QImage out = canvasImage(3, 3);
    QPainter p(&out);
    b.SetDrawMode(2);
    expectError<EBigBitmapError>([&] { b.Draw(p, out.rect()); }, "TBigBitmap.Draw: Unknown Mode");
    b.SetDrawMode(0);
    b.Draw(p, QRect(0, 0, 0, 3));
    p.end();
    EXPECT_EQ(out.pixel(1, 1), qRgb(1, 2, 3));
}

TEST(ImagingBigBitmap, CanvasFillsAcrossBandsInsideTheClip) {
    TBigBitmap b;
    b.SetBitmaps(65276, 300, TBigBitmap::pf8bit);
    QList<QRgb> pal = bigbitmap::defaultPalette(TBigBitmap::pf8bit);
    pal[7] = qRgb(250, 0, 0);
    b.SetPalette(pal);
    b.SetModified(false);
    TBigBitmapCanvas& c = b.Canvas();
    c.Brush = QBrush(QColor(255, 0, 0));
    const QRegion clip = QRegion(0, 0, 100, 300) + QRegion(60000, 120, 10, 20);
    c.SetClipRgn(clip);
    const QRect fill(50, 100, 65000, 150); // rows 100..249 cross both band edges
    c.FillRect(fill);
    EXPECT_TRUE(b.Modified());
    const QRegion painted = clip & QRegion(fill);
    for (int y = 0; y < 300; ++y) {
        const uint8_t* row = b.GetScanline(y);
        for (int x = 0; x < 65276; x += (x < 200 || (x > 59990 && x < 60020)) ? 1 : 97)
            ASSERT_EQ(row[x], painted.contains(QPoint(x, y)) ? 7 : 255) << x << "," << y;
    }
    c.MoveTo(12, 34);
    EXPECT_EQ(c.PenPos(), QPoint(12, 34));
    c.ClearClipRgn();
    c.FillRect(QRect(0, 0, 2, 2));
    EXPECT_EQ(b.GetScanline(0)[0], 7);
}
