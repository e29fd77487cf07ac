/*
 * Turns, flips and remaps QImages and big bitmaps by copying raw pixel bytes, so no colour
 * conversion takes place. Every QImage operation first builds a blank destination with makeLike,
 * then either runs the general per-pixel remap, where a mapping gives each destination pixel its
 * source point, or a fast row or block copier picked by byPixelSize from the depth. 1-bit images
 * always go through remapBits, because their pixels are not whole bytes. The big-bitmap functions
 * follow the same plan on BMP scanlines through getPixel and setPixel, with makeBigLike carrying
 * the format and palette across.
 */
#include "imaging/BitmapUtils.h"

#include "platform/PixelBuffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

// Copies the colour table and the resolution, so an indexed result keeps its meaning and prints at
// the same size. A null image from the allocator is turned into std::bad_alloc rather than being
// handed back.
QImage makeLike(const QImage& src, int width, int height) {
    // A turned or flipped photo is as large as the photo: taken in huge
    // pages, its first touch does not cost more than the turn itself.
    QImage dst = pixelbuffer::make(width, height, src.format());
    if (dst.isNull()) throw std::bad_alloc();
    if (src.colorCount() > 0) dst.setColorTable(src.colorTable());
    dst.setDotsPerMeterX(src.dotsPerMeterX());
    dst.setDotsPerMeterY(src.dotsPerMeterY());
    return dst;
}

// Format_Mono keeps the first pixel in the high bit of each byte; any other 1-bit format reaching
// here is read low bit first.
bool msbFirst(const QImage& img) {
    return img.format() == QImage::Format_Mono;
}

// Example: x = 10 reads byte 1, and bit 5 when MSB first or bit 2 otherwise.
inline bool getBit(const uchar* row, int x, bool msb) {
    return msb ? (row[x >> 3] >> (7 - (x & 7))) & 1 : (row[x >> 3] >> (x & 7)) & 1;
}

inline void setBit(uchar* row, int x, bool msb, bool on) {
    const uchar bit = msb ? uchar(0x80 >> (x & 7)) : uchar(1 << (x & 7));
    row[x >> 3] = on ? uchar(row[x >> 3] | bit) : uchar(row[x >> 3] & ~bit);
}

// The bytes of one pixel showing the fill colour in the given format.
std::array<uchar, 16> fillPixel(QImage::Format format, int depth, TColor c) {
    // Unused bytes stay zero, so up to 16 bytes (a 128-bit pixel) can be copied from the array
    // whatever the depth.
    std::array<uchar, 16> px{};
    // The colour's low byte is taken as red and its third byte as blue.
    const uchar r = uchar(c), g = uchar(c >> 8), b = uchar(c >> 16);
    switch (depth) {
    case 8:
        // An 8-bit image stores the low byte of the colour as the pixel, i.e. a palette index for
        // indexed formats.
        px[0] = uchar(c);
        break;
    case 16: {
        const uint16_t v = uint16_t(c);
        std::memcpy(px.data(), &v, 2);
        break;
    }
    case 24:
        if (format == QImage::Format_RGB888) {
            px = {r, g, b};
        } else if (format == QImage::Format_BGR888) {
            px = {b, g, r};
        } else {
            px = {r, g, b};
        }
        break;
    case 32:
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
            format == QImage::Format_ARGB32_Premultiplied) {
            // qRgb gives 0xFFRRGGBB, which in memory is the B, G, R, A order these formats use.
            const uint32_t v = qRgb(r, g, b);
            std::memcpy(px.data(), &v, 4);
        } else if (format == QImage::Format_RGBX8888 || format == QImage::Format_RGBA8888 ||
                   format == QImage::Format_RGBA8888_Premultiplied) {
            px = {r, g, b, 255};
        } else {
            std::memcpy(px.data(), &c, 4);
        }
        break;
    default:
        std::memcpy(px.data(), &c, 4);
        break;
    }
    return px;
}

// Per-pixel remapping: srcOf(x, y) gives the source point of a destination
// pixel. Works on the raw bytes so every format copies exactly.
template <int B, typename SrcOf>
void remapBytes(const QImage& src, QImage& dst, const uchar* fill, SrcOf srcOf) {
    // Each destination pixel is B bytes; a source point outside the picture gets the B fill bytes
    // instead.
    const uchar* sbits = src.constBits();
    const qsizetype sbpl = src.bytesPerLine();
    const int sw = src.width(), sh = src.height();
    for (int y = 0; y < dst.height(); ++y) {
        uchar* d = dst.scanLine(y);
        for (int x = 0; x < dst.width(); ++x) {
            const QPoint p = srcOf(x, y);
            if (p.x() >= 0 && p.x() < sw && p.y() >= 0 && p.y() < sh)
                std::memcpy(d + x * B, sbits + p.y() * sbpl + qsizetype(p.x()) * B, B);
            else
                std::memcpy(d + x * B, fill, B);
        }
    }
}

template <typename SrcOf> void remapBits(const QImage& src, QImage& dst, bool fill, SrcOf srcOf) {
    const bool smsb = msbFirst(src), dmsb = msbFirst(dst);
    // setBit only changes its own bit, so every byte is cleared first.
    dst.fill(0); // the padding bits after the last pixel stay defined
    const int sw = src.width(), sh = src.height();
    for (int y = 0; y < dst.height(); ++y) {
        uchar* d = dst.scanLine(y);
        for (int x = 0; x < dst.width(); ++x) {
            const QPoint p = srcOf(x, y);
            const bool inside = p.x() >= 0 && p.x() < sw && p.y() >= 0 && p.y() < sh;
            setBit(d, x, dmsb, inside ? getBit(src.constScanLine(p.y()), p.x(), smsb) : fill);
        }
    }
}

template <typename SrcOf>
void remap(const QImage& src, QImage& dst, TColor fillColour, SrcOf srcOf) {
    // The fill bytes are built for every depth but only used by remapBytes; 1-bit images take the
    // colour's lowest bit.
    const auto fill = fillPixel(src.format(), src.depth(), fillColour);
    switch (src.depth()) {
    case 1:
        remapBits(src, dst, fillColour & 1, srcOf);
        break;
    case 8:
        remapBytes<1>(src, dst, fill.data(), srcOf);
        break;
    case 16:
        remapBytes<2>(src, dst, fill.data(), srcOf);
        break;
    case 24:
        remapBytes<3>(src, dst, fill.data(), srcOf);
        break;
    case 32:
        remapBytes<4>(src, dst, fill.data(), srcOf);
        break;
    case 64:
        remapBytes<8>(src, dst, fill.data(), srcOf);
        break;
    case 128:
        remapBytes<16>(src, dst, fill.data(), srcOf);
        break;
    default:
        throw EBigBitmapError("TransformBitmap: Unsupported Pixel Format");
    }
}

// The fast paths below walk rows with plain pointer arithmetic. Quarter turns
// read columns, so they go in 64 x 64 blocks that stay in the cache.
constexpr int kBlock = 64;

// With upsideDown the rows are also read bottom to top, which together with the mirrored columns
// is a half turn.
template <int B>
void flipRowsH(const uchar* s, qsizetype sbpl, uchar* d, qsizetype dbpl, int w, int h,
               bool upsideDown) {
    for (int y = 0; y < h; ++y) {
        const uchar* sr = s + (upsideDown ? h - 1 - y : y) * sbpl;
        uchar* dr = d + y * dbpl;
        for (int x = 0; x < w; ++x)
            std::memcpy(dr + x * B, sr + qsizetype(w - 1 - x) * B, B);
    }
}

// Column reads jump a whole row per pixel, so each 64 x 64 block of destination pixels is finished
// before the next to keep the touched source rows cached. Example: a 3 wide, 2 high source turned
// clockwise gives a 2 wide, 3 high destination whose pixel (0, 0) comes from source (0, 1), its
// bottom left.
template <int B>
void quarterTurn(const uchar* s, qsizetype sbpl, int sw, int sh, uchar* d, qsizetype dbpl,
                 bool clockwise) {
    // Destination is sh wide and sw high.
    for (int by = 0; by < sw; by += kBlock) {
        const int ye = std::min(by + kBlock, sw);
        for (int bx = 0; bx < sh; bx += kBlock) {
            const int xe = std::min(bx + kBlock, sh);
            for (int y = by; y < ye; ++y) {
                uchar* dr = d + y * dbpl;
                if (clockwise) {
                    // (x, y) takes (y, sh - 1 - x)
                    const uchar* sc = s + qsizetype(y) * B + qsizetype(sh - 1) * sbpl;
                    for (int x = bx; x < xe; ++x)
                        std::memcpy(dr + qsizetype(x) * B, sc - qsizetype(x) * sbpl, B);
                } else {
                    // (x, y) takes (sw - 1 - y, x)
                    const uchar* sc = s + qsizetype(sw - 1 - y) * B;
                    for (int x = bx; x < xe; ++x)
                        std::memcpy(dr + qsizetype(x) * B, sc + qsizetype(x) * sbpl, B);
                }
            }
        }
    }
}

// Maps a depth in bits to the byte size Op is built for; 1-bit images must be handled by the
// callers, since they land in the throwing default.
template <template <int> class Op, typename... Args> void byPixelSize(int depth, Args&&... args) {
    switch (depth) {
    case 8:
        Op<1>::run(args...);
        break;
    case 16:
        Op<2>::run(args...);
        break;
    case 24:
        Op<3>::run(args...);
        break;
    case 32:
        Op<4>::run(args...);
        break;
    case 64:
        Op<8>::run(args...);
        break;
    case 128:
        Op<16>::run(args...);
        break;
    default:
        throw EBigBitmapError("RotateBitmap: Unsupported Pixel Format");
    }
}

template <int B> struct FlipHOp {
    static void run(const QImage& s, QImage& d, bool upsideDown) {
        flipRowsH<B>(s.constBits(), s.bytesPerLine(), d.bits(), d.bytesPerLine(), s.width(),
                     s.height(), upsideDown);
    }
};

template <int B> struct QuarterOp {
    static void run(const QImage& s, QImage& d, bool clockwise) {
        quarterTurn<B>(s.constBits(), s.bytesPerLine(), s.width(), s.height(), d.bits(),
                       d.bytesPerLine(), clockwise);
    }
};

} // namespace

QImage TransformBitmap(const QImage& bitmap, int newWidth, int newHeight, void* context,
                       TColor fillColour, TMappingFunc mapping) {
    // A null source or a non-positive size gives a null image instead of throwing.
    if (bitmap.isNull() || newWidth <= 0 || newHeight <= 0) return QImage();
    QImage dst = makeLike(bitmap, newWidth, newHeight);
    // The destination is sized newWidth x newHeight, and the mapping can point anywhere; points
    // off the source are filled with fillColour.
    remap(bitmap, dst, fillColour, [&](int x, int y) { return mapping(x, y, context); });
    return dst;
}

QImage FlipHorizontal(const QImage& bitmap) {
    if (bitmap.isNull()) return QImage();
    QImage dst = makeLike(bitmap, bitmap.width(), bitmap.height());
    if (bitmap.depth() == 1) {
        const int w = bitmap.width();
        // Every mirrored point lies inside the image, so the fill value 0 is never written.
        remap(bitmap, dst, 0, [w](int x, int y) { return QPoint(w - 1 - x, y); });
    } else {
        byPixelSize<FlipHOp>(bitmap.depth(), bitmap, dst, false);
    }
    return dst;
}

QImage FlipVertical(const QImage& bitmap) {
    if (bitmap.isNull()) return QImage();
    QImage dst = makeLike(bitmap, bitmap.width(), bitmap.height());
    const int h = bitmap.height();
    // Whole rows are copied, padding included, so one loop serves every depth with no per-pixel
    // work.
    const size_t bytes = size_t(std::min(bitmap.bytesPerLine(), dst.bytesPerLine()));
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.scanLine(y), bitmap.constScanLine(h - 1 - y), bytes);
    return dst;
}

// turn 0 is a clockwise quarter turn, 1 a half turn, 2 a counter-clockwise quarter turn; any other
// value throws before the image is looked at.
QImage RotateBitmap(const QImage& bitmap, int turn) {
    if (turn < 0 || turn > 2) throw EBigBitmapError("RotateBitmap: Invalid Turn");
    if (bitmap.isNull()) return QImage();
    const int w = bitmap.width(), h = bitmap.height();
    if (turn == 1) {
        QImage dst = makeLike(bitmap, w, h);
        if (bitmap.depth() == 1)
            remap(bitmap, dst, 0, [w, h](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); });
        else
            byPixelSize<FlipHOp>(bitmap.depth(), bitmap, dst, true);
        return dst;
    }
    // A quarter turn swaps width and height, and so also the horizontal and vertical resolution.
    QImage dst = makeLike(bitmap, h, w);
    dst.setDotsPerMeterX(bitmap.dotsPerMeterY());
    dst.setDotsPerMeterY(bitmap.dotsPerMeterX());
    const bool clockwise = turn == 0;
    if (bitmap.depth() == 1) {
        if (clockwise)
            remap(bitmap, dst, 0, [h](int x, int y) { return QPoint(y, h - 1 - x); });
        else
            remap(bitmap, dst, 0, [w](int x, int y) { return QPoint(w - 1 - y, x); });
    } else {
        byPixelSize<QuarterOp>(bitmap.depth(), bitmap, dst, clockwise);
    }
    return dst;
}

// ---------------------------------------------------------------------------
// Big bitmaps

namespace {

// Any bit count other than 1, 4 or 8 is read as a 24-bit B, G, R triple. For 4 bits an even x is
// the high nibble: x = 5 reads the low nibble of byte 2.
inline uint32_t getPixel(const uint8_t* row, int64_t x, int bits) {
    switch (bits) {
    case 1:
        return (row[x / 8] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    case 8:
        return row[x];
    default: {
        const uint8_t* p = row + 3 * x;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    }
}

inline void setPixel(uint8_t* row, int64_t x, int bits, uint32_t v) {
    if (bits == 24) {
        uint8_t* p = row + 3 * x;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else if (bits == 8) {
        row[x] = uint8_t(v);
    } else {
        // 1 and 4 bits go through fillSpan over a span of one pixel, which keeps the other pixels
        // in the byte.
        bigbitmap::fillSpan(row, int(x), int(x) + 1, v, bits);
    }
}

// The raw pixel showing the fill colour: low bits of an index, or B, G, R.
uint32_t bigFillValue(TColor c, int bits) {
    // For 24 bits the low and third bytes of the colour trade places, giving the B | G << 8 | R <<
    // 16 value setPixel writes as B, G, R. For indexed formats only the low bits are kept: with 4
    // bits, 0x123 gives index 3.
    if (bits == 24) return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
    return c & ((1u << bits) - 1);
}

TBigBitmap makeBigLike(const TBigBitmap& src, int width, int height) {
    TBigBitmap dst;
    // SetBitmaps fills the new bands with the canvas brush; the palette is copied after that, and
    // only when the source has one.
    dst.SetBitmaps(width, height, src.PixelFormat());
    const QList<QRgb> palette = src.GetPalette();
    if (!palette.isEmpty()) dst.SetPalette(palette);
    return dst;
}

} // namespace

TBigBitmap TransformBigBitmap(const TBigBitmap& bitmap, int newWidth, int newHeight, void* context,
                              TColor fillColour, TMappingFunc mapping) {
    TBigBitmap dst = makeBigLike(bitmap, newWidth, newHeight);
    // A zero width or height yields an empty picture with no scanlines to write, so it is returned
    // at once.
    if (dst.Empty()) return dst;
    const int bits = bitmap.GetPixelBits();
    const uint32_t fill = bigFillValue(fillColour, bits);
    const int sw = bitmap.Width(), sh = bitmap.Height();
    for (int y = 0; y < newHeight; ++y) {
        uint8_t* d = dst.GetScanline(y);
        for (int x = 0; x < newWidth; ++x) {
            const QPoint p = mapping(x, y, context);
            const bool inside = p.x() >= 0 && p.x() < sw && p.y() >= 0 && p.y() < sh;
            // The source scanline is fetched for every pixel, because the mapping may jump between
            // rows and bands at each step.
            setPixel(d, x, bits, inside ? getPixel(bitmap.GetScanline(p.y()), p.x(), bits) : fill);
        }
    }
    return dst;
}

// Nearest-neighbour scaling: each destination pixel takes the source pixel at the same fraction of
// the width and height.
TBigBitmap ResizeBigBitmap(const TBigBitmap& bitmap, int newWidth, int newHeight) {
    TBigBitmap dst = makeBigLike(bitmap, newWidth, newHeight);
    if (dst.Empty()) return dst;
    const int bits = bitmap.GetPixelBits();
    const int64_t sw = bitmap.Width(), sh = bitmap.Height();
    // An empty source has no rows to read, so the result is filled with pixel value 0 instead.
    if (bitmap.Empty()) {
        for (int y = 0; y < newHeight; ++y)
            bigbitmap::fillSpan(dst.GetScanline(y), 0, newWidth, 0, bits);
        return dst;
    }
    // Source columns are worked out once in 64-bit arithmetic so x * sw cannot overflow on huge
    // pictures. Example: sw = 3, newWidth = 5 gives columns 0, 0, 1, 1, 2.
    std::vector<int64_t> srcX(static_cast<size_t>(newWidth));
    for (int x = 0; x < newWidth; ++x)
        srcX[size_t(x)] = x * sw / newWidth;
    for (int y = 0; y < newHeight; ++y) {
        const uint8_t* s = bitmap.GetScanline(int(y * sh / newHeight));
        uint8_t* d = dst.GetScanline(y);
        // 24 and 8 bits copy whole bytes directly; 1 and 4 bits need the bit-level accessors.
        switch (bits) {
        case 24:
            for (int x = 0; x < newWidth; ++x)
                std::memcpy(d + 3 * x, s + 3 * srcX[size_t(x)], 3);
            break;
        case 8:
            for (int x = 0; x < newWidth; ++x)
                d[x] = s[srcX[size_t(x)]];
            break;
        default:
            for (int x = 0; x < newWidth; ++x)
                setPixel(d, x, bits, getPixel(s, srcX[size_t(x)], bits));
            break;
        }
    }
    return dst;
}
