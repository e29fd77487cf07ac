// The picture arithmetic of the image edit dialog: level shifts on pictures
// whose every pixel is known, the preview fit and centring, and the mapping
// of a dragged rectangle back onto the picture.

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <gtest/gtest.h>

#include "imaging/ImageEffect.h"

namespace {

// A 3 x 2 picture in the given format: distinct values in every channel,
// including both ends of the range.
QImage knownPicture(QImage::Format format) {
    QImage img(3, 2, QImage::Format_RGB32);
    const QRgb px[2][3] = {{qRgb(200, 50, 0), qRgb(0, 255, 128), qRgb(10, 20, 30)},
                           {qRgb(255, 255, 255), qRgb(99, 150, 1), qRgb(0, 0, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.setPixel(x, y, px[y][x]);
    return img.convertToFormat(format);
}

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}

} // namespace

TEST(ImagingImageEffect, ShiftsEachChannelAndHoldsItInRange) {
    struct Case {
        int red, green, blue;
    } cases[] = {{100, 0, 0}, {-100, 0, 0}, {0, 100, -100}, {30, 30, 30}, {-7, 55, 100}, {0, 0, 0}};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_RGB888,
                                      QImage::Format_ARGB32, QImage::Format_Indexed8,
                                      QImage::Format_RGB16};
    for (QImage::Format f : formats) {
        const QImage base = knownPicture(f);
        const QImage keep = base.copy();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << f << " shift " << c.red << ","
                                            << c.green << "," << c.blue);
            const QImage out = shiftChannels(base, c.red, c.green, c.blue);
            ASSERT_EQ(out.format(), QImage::Format_RGB888); // always a 24-bit picture
            ASSERT_EQ(out.size(), base.size());
            for (int y = 0; y < base.height(); ++y)
                for (int x = 0; x < base.width(); ++x) {
                    const QRgb b = base.pixel(x, y), o = out.pixel(x, y);
                    EXPECT_EQ(qRed(o), clampByte(qRed(b) + c.red)) << x << "," << y;
                    EXPECT_EQ(qGreen(o), clampByte(qGreen(b) + c.green)) << x << "," << y;
                    EXPECT_EQ(qBlue(o), clampByte(qBlue(b) + c.blue)) << x << "," << y;
                }
        }
        EXPECT_EQ(base, keep);
    }
}

// The dialog shifts again into the result it keeps: random pictures of odd
// widths, shifted one after another into the same result, come out as a
// fresh shift of each and as the per-pixel sum held to 0..255.
TEST(ImagingImageEffect, ShiftingIntoAKeptResultGivesTheSamePicture) {
    std::srand(20261213);
    QImage kept;
    for (int round = 0; round < 6; ++round) {
        QImage base(37 + round, 23, QImage::Format_RGB32);
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                base.setPixel(x, y, qRgb(std::rand() % 256, std::rand() % 256, std::rand() % 256));
        if (round % 2) base = base.convertToFormat(QImage::Format_RGB888);
        const int r = std::rand() % 201 - 100, g = std::rand() % 201 - 100,
                  b = std::rand() % 201 - 100;
        // The same size twice in a row reuses the result's memory.
        for (int again = 0; again < 2; ++again) {
            shiftChannelsInto(base, r, g, b, kept);
            EXPECT_EQ(kept, shiftChannels(base, r, g, b));
            for (int y = 0; y < base.height(); ++y)
                for (int x = 0; x < base.width(); ++x) {
                    const QRgb p = base.pixel(x, y), o = kept.pixel(x, y);
                    ASSERT_EQ(o, qRgb(clampByte(qRed(p) + r), clampByte(qGreen(p) + g),
                                      clampByte(qBlue(p) + b)));
                }
        }
    }
    // A result shared with someone else is not written over.
    const QImage shared = kept;
    const QImage before = shared.copy();
    QImage black(kept.size(), QImage::Format_RGB32);
    black.fill(0);
    shiftChannelsInto(black, 10, 10, 10, kept);
    EXPECT_EQ(kept.pixel(0, 0), qRgb(10, 10, 10));
    EXPECT_EQ(shared, before);
}

TEST(ImagingImageEffect, NamedLevelCases) {
    const QImage base = knownPicture(QImage::Format_RGB32);
    // Red 200 + 100 saturates at 255; red 50 - 100 stops at 0.
    EXPECT_EQ(qRed(shiftChannels(base, 100, 0, 0).pixel(0, 0)), 255);
    QImage fifty(1, 1, QImage::Format_RGB32);
    fifty.fill(qRgb(50, 60, 70));
    EXPECT_EQ(shiftChannels(fifty, -100, 0, 0).pixel(0, 0), qRgb(0, 60, 70));
    EXPECT_EQ(shiftChannels(fifty, 30, 30, 30).pixel(0, 0), qRgb(80, 90, 100));
    EXPECT_TRUE(shiftChannels(QImage(), 10, 10, 10).isNull());
}

TEST(ImagingImageEffect, FitsLandscapeAndPortraitWholeAndCentred) {
    const QSize box(296, 248);
    struct Case {
        QSize picture;
        QSize fitted;
        QRect placed;
    } cases[] = {
        // Landscape 2:1: full width, height 296 / 2 = 148; 100 pixels free,
        // 50 above and below.
        {{200, 100}, {296, 148}, {0, 50, 296, 148}},
        // Wide, but not enough: 4:3 would be 222 high, which fits.
        {{400, 300}, {296, 222}, {0, 13, 296, 222}},
        // Wider than the box only a little: height first, then the width
        // is cut back to what the full height allows.
        {{300, 290}, {256, 248}, {20, 0, 256, 248}},
        // Portrait 1:2: full height, width 124, offset 86 on both sides.
        {{100, 200}, {124, 248}, {86, 0, 124, 248}},
        // Square takes the portrait branch: 248 x 248, 48 free, 24 each side.
        {{50, 50}, {248, 248}, {24, 0, 248, 248}},
        // Landscape 3:2: height 197; the free 51 is odd, so the offset is 25
        // and the picture gets one row more.
        {{3000, 2000}, {296, 197}, {0, 25, 296, 198}},
        // The same picture after a quarter turn stands upright, undistorted:
        // width 165, free 131, offset 65, again one more.
        {{2000, 3000}, {165, 248}, {65, 0, 166, 248}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        EXPECT_EQ(fitPreviewSize(box, c.picture), c.fitted);
        EXPECT_EQ(fitPreviewRect(box, c.picture), c.placed);
    }
    EXPECT_EQ(fitPreviewRect(box, QSize()), QRect());
    EXPECT_EQ(fitPreviewRect(QSize(0, 248), QSize(10, 10)), QRect());
}

TEST(ImagingImageEffect, MapsADraggedRectangleOntoThePicture) {
    struct Case {
        const char* what;
        QSize picture, preview;
        int l, t, r, b;
        QRect crop;
    } cases[] = {
        {"top left to the middle of the bottom edge is the left half",
         {600, 400},
         {296, 197},
         0,
         0,
         148,
         197,
         {0, 0, 300, 400}},
        {"the whole preview is the whole picture",
         {600, 400},
         {296, 197},
         0,
         0,
         296,
         197,
         {0, 0, 600, 400}},
        {"positions are truncated", {1000, 1000}, {248, 248}, 10, 20, 30, 41, {40, 80, 80, 84}},
        {"no preview, nothing", {600, 400}, {0, 0}, 0, 0, 10, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cropRectFromPreview(c.picture, c.preview, c.l, c.t, c.r, c.b), c.crop) << c.what;
}

namespace {

// The level shift as it was before it ran on whole words: one table lookup
// per byte. Kept here as the reference the fast shift must match exactly.
QImage referenceShift(const QImage& picture, int red, int green, int blue) {
    const auto table = [](int shift) {
        std::array<uchar, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = uchar(std::clamp(v + shift, 0, 255));
        return t;
    };
    const bool direct32 = picture.format() == QImage::Format_RGB32;
    const QImage source = direct32 || picture.format() == QImage::Format_RGB888
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB888);
    QImage out(source.size(), QImage::Format_RGB888);
    const auto r = table(red), g = table(green), b = table(blue);
    for (int y = 0; y < source.height(); ++y) {
        uchar* d = out.scanLine(y);
        if (direct32) {
            const auto* s = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < source.width(); ++x, d += 3) {
                d[0] = r[(s[x] >> 16) & 0xFF];
                d[1] = g[(s[x] >> 8) & 0xFF];
                d[2] = b[s[x] & 0xFF];
            }
        } else {
            const uchar* s = source.constScanLine(y);
            for (int x = 0; x < source.width(); ++x, s += 3, d += 3) {
                d[0] = r[s[0]];
                d[1] = g[s[1]];
                d[2] = b[s[2]];
            }
        }
    }
    return out;
}

} // namespace

// Random pictures of odd sizes (narrower than one block of the fast path,
// and with every remainder after it), in every format a decoded or pasted
// picture comes in, with random and extreme shifts: the result is the
// reference's, byte for byte, into a fresh and into a kept result.
TEST(ImagingImageEffect, TheFastShiftMatchesTheTableShiftExactly) {
    std::mt19937 rng(20261213);
    const QImage::Format formats[] = {
        QImage::Format_RGB32,  QImage::Format_RGB888,   QImage::Format_ARGB32,
        QImage::Format_ARGB32_Premultiplied, QImage::Format_Indexed8, QImage::Format_Grayscale8,
        QImage::Format_Mono,   QImage::Format_RGB16};
    const QSize sizes[] = {{1, 1}, {3, 2}, {5, 7}, {15, 3}, {17, 5}, {33, 4}, {47, 9}, {130, 11}};
    const int extremes[][3] = {{255, -255, 0}, {300, -300, 1}, {-1, 254, -254}, {0, 0, 0}};
    QImage kept;
    for (QImage::Format f : formats)
        for (QSize size : sizes) {
            QImage base(size, QImage::Format_ARGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    base.setPixel(x, y, rng());
            base = base.convertToFormat(f);
            for (int round = 0; round < 6; ++round) {
                int s[3];
                for (int& v : s)
                    v = int(rng() % 201) - 100;
                if (round < 4) std::copy(extremes[round], extremes[round] + 3, s);
                SCOPED_TRACE(testing::Message() << "format " << f << " size " << size.width() << "x"
                                                << size.height() << " shift " << s[0] << "," << s[1]
                                                << "," << s[2]);
                const QImage expected = referenceShift(base, s[0], s[1], s[2]);
                EXPECT_EQ(shiftChannels(base, s[0], s[1], s[2]), expected);
                shiftChannelsInto(base, s[0], s[1], s[2], kept);
                EXPECT_EQ(kept, expected);
            }
        }
}
