/*
 * Tests the JPEG, PNG and GIF codecs through round trips with their own encoders, pixel checks of
 * files written directly with libjpeg, libpng and giflib, and behaviour on truncated, corrupted,
 * oversized and junk input. Each raw writer and its matching expected-pixel function read the same
 * layout struct and the same sample formulas. A test can therefore write a file, decode it, and
 * work out pixel by pixel what the decoder must show. Pictures are compared by their largest
 * per-channel gap, with alpha ignored. In the truncation and corruption tests, decodeOrRefuse
 * accepts either a picture or ECodecError; any other exception or a crash fails the test.
 */
#include "platform/Limits.h"
#include "platform/codecs/Codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

// Fixtures are made here, partly through the libraries themselves, because
// our encoders never write grey, CMYK, progressive, 16-bit, transparent or
// interlaced files, and the decoders must read all of them.

namespace {

using Decoder = std::function<QImage(QByteArrayView)>;

// Red rises across x and green down y, each from 0 to 255, and blue rises along the diagonal. For
// width 37, x = 36 gives 36 * 255 / 36 = 255. The std::max(1, ...) guards keep a one-pixel-wide or
// one-pixel-tall picture from dividing by zero.
QImage gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                                (x + y) * 255 / std::max(1, width + height - 2)));
    return image;
}

// The result is the largest absolute gap over red, green and blue, with alpha ignored. For
// example, (10, 200, 30) against (14, 190, 30) gives max(4, 10, 0) = 10.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// max is the worst channel distance over all pixels, and mean is the average of the per-pixel
// worst distances. Both are on the 0..255 scale of channelDistance.
struct Difference {
    int max = 0;
    double mean = 0;
};

// When the sizes differ, or the pictures are null, the result is the worst possible (255, 255), so
// every tolerance check after it fails as well. The null case is also what keeps the mean's
// division below away from a zero pixel count.
Difference difference(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    Difference d;
    if (a.size() != b.size() || a.isNull()) return Difference{255, 255};
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int e = channelDistance(a.pixel(x, y), b.pixel(x, y));
            d.max = std::max(d.max, e);
            total += e;
        }
    // Each pixel adds its worst channel gap to total, so the mean is the average of those maxima,
    // not of all channels.
    d.mean = total / (a.width() * a.height());
    return d;
}

// The alpha byte is forced to opaque before counting, so two pixels that differ only in alpha
// count as one colour.
int distinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000u);
    return int(colours.size());
}

// Pixel (x, y) gets index (x * 3 + y * 5) modulo the table size, so every entry appears for all
// but the smallest pictures. The table must not be empty.
QImage indexedPicture(int width, int height, const QList<QRgb>& table) {
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x * 3 + y * 5) % table.size()));
    return image;
}

// The index pattern (x / 3 + y) % 2 draws stripes three pixels wide that shift by one column per
// row. It works through setPixel for both Mono and MonoLSB, which differ only in the bit order
// inside each byte.
QImage monoPicture(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.setColorTable({qRgb(250, 240, 10), qRgb(20, 30, 160)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x / 3 + y) % 2));
    return image;
}

// A picture with exactly `colours` distinct colours, each used several times.
QImage fewColours(int width, int height, int colours) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = (y * width + x) % colours;
            image.setPixel(x, y, qRgb(i, (i * 7) & 255, 255 - i));
        }
    return image;
}

// Outcome of feeding damaged data to a decoder: a picture or ECodecError,
// anything else (another exception, a crash) fails the test.
enum class Outcome { Decoded, Refused };

// A decoder that returns a null picture without throwing also fails, through the EXPECT.
// Exceptions other than ECodecError are not caught and so fail the test.
Outcome decodeOrRefuse(const Decoder& decode, QByteArrayView data) {
    try {
        const QImage image = decode(data);
        EXPECT_FALSE(image.isNull());
        return Outcome::Decoded;
    } catch (const ECodecError&) {
        return Outcome::Refused;
    }
}

// ---------------------------------------------------------------------------
// Raw writers over the libraries.

struct RawJpeg {
    J_COLOR_SPACE input;
    int components;
    J_COLOR_SPACE stored;
    bool adobe;
    bool progressive;
};

// The input colour space and component count are set before jpeg_set_defaults, because libjpeg
// chooses its defaults from them. jpeg_set_colorspace then picks the stored space and also resets
// the Adobe-marker flag. That is why write_Adobe_marker is assigned only after it. Quality is 95
// with baseline tables forced.
QByteArray writeRawJpeg(const RawJpeg& spec, int width, int height,
                        const std::function<void(int, int, uchar*)>& sample) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself and reports its final length in size. It is copied
    // out and freed after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, spec.stored);
    cinfo.write_Adobe_marker = spec.adobe;
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (spec.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // One row holds width pixels of components bytes each. The callback fills one pixel at a time
    // at offset x * components.
    std::vector<uchar> row(size_t(width * spec.components));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x)
            sample(x, int(cinfo.next_scanline), &row[size_t(x * spec.components)]);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

// Each layout is one PNG colour type at one bit depth. transparency adds a tRNS chunk: per-entry
// alpha for palettes, or a single key colour for grey and RGB. interlaced selects Adam7.
struct PngLayout {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparency; // a tRNS chunk
    bool interlaced;
};

// The picture every PNG layout stores, as 8-bit samples before packing.
int sampleRed(int x, int y) {
    return (x * 40 + y * 7) & 255;
}
int sampleGreen(int x, int y) {
    return (y * 29 + x * 3 + 50) & 255;
}
int sampleBlue(int x, int y) {
    return (x * y * 11 + 90) & 255;
}
// Column 0 is fully transparent and column 1 fully opaque, and other columns vary. At (2, 1) alpha
// is (3 * 37) & 255 = 111, the partly covered pixel that ComposesAlphaOnWhite checks.
int sampleAlpha(int x, int y) {
    return x == 0 ? 0 : x == 1 ? 255 : ((x + y) * 37) & 255;
}
// Seven colours, with one alpha per entry in kPaletteAlpha. These are used as the palette-layout
// colour table and as an ordinary Indexed8 table elsewhere.
const QList<QRgb> kPngPalette = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200),
                                 qRgb(240, 240, 0), qRgb(0, 0, 0),     qRgb(255, 255, 255),
                                 qRgb(90, 60, 30)};
const png_byte kPaletteAlpha[] = {0, 128, 255, 64, 255, 200, 30};
// The palette is capped by the bit depth: depth 1 gives 2 entries, depth 2 gives 4, and depths 4
// and 8 give all 7.
int paletteEntries(int bitDepth) {
    return std::min(1 << bitDepth, int(kPngPalette.size()));
}
// The index cycles through every usable entry, so each palette depth exercises all of its colours.
int paletteIndex(int x, int y, int bitDepth) {
    return (x + 2 * y) % paletteEntries(bitDepth);
}
// The key colour of tRNS for grey and RGB layouts: that of pixel (2, 3).
constexpr int kKeyX = 2, kKeyY = 3;

// Blends a colour with alpha a over white and rounds to nearest. For a component of 100 with a =
// 111, (11100 + 255 * 144) / 255 = 187.5, which gives 188. a = 0 gives white and a = 255 gives the
// colour unchanged.
QRgb composed(int r, int g, int b, int a) {
    const auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255.0; };
    return qRgb(int(mix(r) + 0.5), int(mix(g) + 0.5), int(mix(b) + 0.5));
}

// Below 8 bits the grey level is the top bitDepth bits of sampleRed. At depth 2, red 101 gives 101
// >> 6 = 1. At 8 and 16 bits the full 8-bit value is used; the 16-bit writer repeats it in both
// bytes.
int greyLevel(int x, int y, int bitDepth) {
    return bitDepth >= 8 ? sampleRed(x, y) : sampleRed(x, y) >> (8 - bitDepth);
}

// What the decoder must show for pixel (x, y) of a layout.
QRgb expectedPng(const PngLayout& l, int x, int y) {
    const bool key = l.transparency && x == kKeyX && y == kKeyY;
    switch (l.colourType) {
    case PNG_COLOR_TYPE_GRAY: {
        // For 8 and 16 bits the divisor is 255, because the 16-bit samples reduce to their 8-bit
        // high byte. At depth 2, level 1 becomes 1 * 255 / 3 = 85.
        const int max = l.bitDepth >= 8 ? 255 : (1 << l.bitDepth) - 1;
        const int v = greyLevel(x, y, l.bitDepth) * 255 / max;
        const bool keyed =
            l.transparency && greyLevel(x, y, l.bitDepth) == greyLevel(kKeyX, kKeyY, l.bitDepth);
        return keyed ? qRgb(255, 255, 255) : qRgb(v, v, v);
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return composed(sampleRed(x, y), sampleRed(x, y), sampleRed(x, y), sampleAlpha(x, y));
    case PNG_COLOR_TYPE_RGB:
        if (key || (l.transparency && sampleRed(x, y) == sampleRed(kKeyX, kKeyY) &&
                    sampleGreen(x, y) == sampleGreen(kKeyX, kKeyY) &&
                    sampleBlue(x, y) == sampleBlue(kKeyX, kKeyY)))
            return qRgb(255, 255, 255);
        return qRgb(sampleRed(x, y), sampleGreen(x, y), sampleBlue(x, y));
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return composed(sampleRed(x, y), sampleGreen(x, y), sampleBlue(x, y), sampleAlpha(x, y));
    // Palette layouts. Without transparency the stored colour is shown as is. With it, each entry
    // is composed on white using its own alpha from kPaletteAlpha.
    default: {
        const int i = paletteIndex(x, y, l.bitDepth);
        const QRgb c = kPngPalette[i];
        return l.transparency ? composed(qRed(c), qGreen(c), qBlue(c), kPaletteAlpha[i]) : c;
    }
    }
}

// This is libpng's write callback. The io pointer is the vector passed to png_set_write_fn, and
// each call appends the block libpng hands over.
void appendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uchar>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// IHDR goes in first, then PLTE and tRNS, then png_write_info, and only then the rows, which is
// the order libpng needs. The row data is built from the same formulas that expectedPng uses.
QByteArray writeRawPng(const PngLayout& l, int width, int height) {
    std::vector<uchar> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), l.bitDepth, l.colourType,
                 l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette gets only as many entries as the depth can address. tRNS then gives every one of
    // those entries its alpha from kPaletteAlpha.
    if (l.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette;
        for (int i = 0; i < paletteEntries(l.bitDepth); ++i)
            palette.push_back(png_color{png_byte(qRed(kPngPalette[i])),
                                        png_byte(qGreen(kPngPalette[i])),
                                        png_byte(qBlue(kPngPalette[i]))});
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (l.transparency)
            png_set_tRNS(png, info, kPaletteAlpha, paletteEntries(l.bitDepth), nullptr);
    } else if (l.transparency) {
        png_color_16 key{};
        key.gray = png_uint_16(greyLevel(kKeyX, kKeyY, l.bitDepth));
        key.red = png_uint_16(sampleRed(kKeyX, kKeyY));
        key.green = png_uint_16(sampleGreen(kKeyX, kKeyY));
        key.blue = png_uint_16(sampleBlue(kKeyX, kKeyY));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);

    const int depth = l.bitDepth;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::vector<int> samples;
        for (int x = 0; x < width; ++x) {
            switch (l.colourType) {
            case PNG_COLOR_TYPE_GRAY:
                samples.push_back(greyLevel(x, y, depth));
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                samples.insert(samples.end(), {sampleRed(x, y), sampleAlpha(x, y)});
                break;
            case PNG_COLOR_TYPE_RGB:
                samples.insert(samples.end(),
                               {sampleRed(x, y), sampleGreen(x, y), sampleBlue(x, y)});
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                samples.insert(samples.end(), {sampleRed(x, y), sampleGreen(x, y), sampleBlue(x, y),
                                               sampleAlpha(x, y)});
                break;
            default:
                samples.push_back(paletteIndex(x, y, depth));
            }
        }
        std::vector<png_byte>& row = rows[size_t(y)];
        if (depth == 16) {
            // The high byte repeated: stripping to 8 bits gives the sample.
            for (int s : samples)
                row.insert(row.end(), {png_byte(s), png_byte(s)});
        } else {
            // Samples below 8 bits are packed from the most significant bit down. At depth 2,
            // sample 5 starts at bit 10, so it lands in byte 1 shifted left by 8 - 2 - 2 = 4. The
            // rounding up covers a final partial byte.
            row.assign((samples.size() * size_t(depth) + 7) / 8, 0);
            for (size_t i = 0; i < samples.size(); ++i) {
                const size_t bit = i * size_t(depth);
                row[bit / 8] |= png_byte(samples[i] << (8 - depth - int(bit % 8)));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    // With an Adam7 header, png_write_image runs the interlace passes itself from these full rows,
    // so the row data is the same for interlaced and plain layouts.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

// These fields describe a logical screen with an optional global colour map and a background
// index, plus one frame rectangle at (left, top). The frame can be interlaced, can use a local
// map, and can have a transparent index carried in a graphics control extension.
struct GifLayout {
    const char* name;
    int screenWidth, screenHeight;
    bool globalMap;
    int background;
    int left, top, width, height;
    bool interlaced;
    bool localMap;
    int transparent; // -1: none
};

// The global map has eight entries and the local map four. Both counts are powers of two, the
// sizes GIF colour maps take.
const QList<QRgb> kGifGlobal = {qRgb(255, 0, 0),   qRgb(0, 255, 0),    qRgb(0, 0, 255),
                                qRgb(40, 40, 40),  qRgb(200, 100, 0),  qRgb(0, 120, 120),
                                qRgb(130, 0, 170), qRgb(250, 250, 200)};
const QList<QRgb> kGifLocal = {qRgb(10, 20, 30), qRgb(60, 70, 80), qRgb(110, 120, 130),
                               qRgb(160, 170, 180)};

// Coordinates are relative to the frame, and the index cycles through whichever map the frame
// uses.
int gifFrameIndex(const GifLayout& l, int x, int y) {
    return (x * 3 + y) % int(l.localMap ? kGifLocal.size() : kGifGlobal.size());
}

// Inside the frame, a pixel shows its map colour, or white if its index is the transparent one.
// Outside, it shows the global background colour, except when there is no global map or the
// background index is transparent. For example, the "transparent background" layout has background
// 2 equal to transparent 2, so the border is white.
QRgb expectedGif(const GifLayout& l, int x, int y) {
    const QList<QRgb>& map = l.localMap ? kGifLocal : kGifGlobal;
    if (x >= l.left && x < l.left + l.width && y >= l.top && y < l.top + l.height) {
        const int i = gifFrameIndex(l, x - l.left, y - l.top);
        return i == l.transparent ? qRgb(255, 255, 255) : map[i];
    }
    // The transparent index refers to the frame's own map. With a local map, it therefore says
    // nothing about the global background entry.
    const bool backgroundIsTransparent = !l.localMap && l.background == l.transparent;
    return l.globalMap && !backgroundIsTransparent ? kGifGlobal[l.background] : qRgb(255, 255, 255);
}

// This is giflib's output callback. UserData is the QByteArray given to EGifOpen, and returning
// length reports the whole block as written.
int appendToByteArray(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// The colours are copied into a giflib ColorMapObject, which the caller frees with
// GifFreeMapObject.
ColorMapObject* makeMap(const QList<QRgb>& colours) {
    std::vector<GifColorType> entries;
    for (QRgb c : colours)
        entries.push_back(
            GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
    return GifMakeMapObject(int(entries.size()), entries.data());
}

// The output follows the structure of a GIF: screen descriptor, optional graphics control
// extension, image descriptor, then lines. The extension must come before the image descriptor to
// apply to this frame. EGifSetGifVersion(true) asks for the GIF89 header that such extensions
// belong to.
QByteArray writeRawGif(const GifLayout& l) {
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToByteArray, &error);
    ColorMapObject* global = l.globalMap ? makeMap(kGifGlobal) : nullptr;
    ColorMapObject* local = l.localMap ? makeMap(kGifLocal) : nullptr;
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, l.screenWidth, l.screenHeight, 8, l.background, global),
              GIF_OK);
    if (l.transparent >= 0) {
        // The extension holds no delay and no user-input flag, and its transparent index comes
        // from the layout. EGifGCBToExtension packs it into the four bytes that follow.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, l.transparent};
        GifByteType block[4];
        EGifGCBToExtension(&gcb, block);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block), GIF_OK);
    }
    EXPECT_EQ(EGifPutImageDesc(gif, l.left, l.top, l.width, l.height, l.interlaced, local), GIF_OK);
    // giflib writes lines in the order given: an interlaced frame is fed
    // in pass order, which the decoder must undo.
    std::vector<int> order;
    // These are the four GIF interlace passes: every 8th row from 0, every 8th from 4, every 4th
    // from 2 and every 2nd from 1. For height 19 that is 0, 8, 16; 4, 12; 2, 6, 10, 14, 18; then
    // the nine odd rows, for 19 rows in all.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (l.interlaced ? 4 : 1); ++pass)
        for (int y = l.interlaced ? starts[pass] : 0; y < l.height;
             y += l.interlaced ? steps[pass] : 1)
            order.push_back(y);
    std::vector<GifPixelType> line(size_t(l.width));
    for (int y : order) {
        for (int x = 0; x < l.width; ++x)
            line[size_t(x)] = GifPixelType(gifFrameIndex(l, x, y));
        EXPECT_EQ(EGifPutLine(gif, line.data(), l.width), GIF_OK);
    }
    // Closing writes the trailer and releases gif. The colour maps belong to this function and are
    // freed afterwards.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

// This is the bitwise reflected CRC-32 with initial and final inversion, as PNG uses for its
// chunks. 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
// is XORed in only on a one bit.
quint32 crc32(const char* data, size_t length) {
    quint32 crc = 0xffffffffu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uchar(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The low `bytes` bytes of value are written most significant first, starting at `at`. Existing
// bytes are overwritten and the array does not grow. For example, 60000 in two bytes becomes 0xEA,
// 0x60.
void putBigEndian(QByteArray& data, qsizetype at, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        data[at + i] = char((value >> (8 * (bytes - 1 - i))) & 0xff);
}

// Offset of the first marker `code` in a JPEG stream (after its FF).
qsizetype jpegMarker(const QByteArray& jpeg, uchar code) {
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        if (uchar(jpeg[at + 1]) == code) return at + 1;
        if (uchar(jpeg[at + 1]) == 0xda) break; // the scan: no more header segments
        at += 2 + (uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]));
    }
    return -1;
}

// ---------------------------------------------------------------------------
// JPEG

TEST(JpegCodec, RoundTripsEveryInputFormatWithinTolerance) {
    // The odd sizes 37 x 21 leave partial 8 x 8 blocks at the right and bottom edges.
    const QImage base = gradient(37, 21);
    struct Case {
        const char* name;
        QImage source;
        int quality;
        int maxError;
        double meanError;
    } cases[] = {
        {"RGB32", base, 90, 16, 3.0},
        {"ARGB32", base.convertToFormat(QImage::Format_ARGB32), 90, 16, 3.0},
        {"ARGB32 premultiplied", base.convertToFormat(QImage::Format_ARGB32_Premultiplied), 90, 16,
         3.0},
        {"RGB888", base.convertToFormat(QImage::Format_RGB888), 90, 16, 3.0},
        {"Grayscale8", base.convertToFormat(QImage::Format_Grayscale8), 90, 6, 1.0},
        {"Indexed8", indexedPicture(37, 21, {qRgb(20, 20, 20), qRgb(230, 230, 230)}), 90, 12, 3.0},
        {"quality 100", base, 100, 8, 1.5},
        {"quality 40", base, 40, 24, 7.0},
    };
    // Every input format must come back as RGB32. Tolerances tighten with quality and are smallest
    // for grey, which carries no colour to subsample.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage decoded = codec::decodeJpeg(codec::encodeJpeg(c.source, c.quality));
        EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
        const Difference d = difference(decoded, c.source.convertToFormat(QImage::Format_RGB32));
        EXPECT_LE(d.max, c.maxError);
        EXPECT_LE(d.mean, c.meanError);
    }
}

// The default quality must give exactly the bytes of quality 90, and file size must grow with
// quality. The header must be JFIF with a baseline frame.
TEST(JpegCodec, WritesBaselineJfifAtQuality90ByDefault) {
    const QImage image = gradient(40, 30);
    const QByteArray jpeg = codec::encodeJpeg(image);
    EXPECT_EQ(jpeg, codec::encodeJpeg(image, 90));
    EXPECT_LT(codec::encodeJpeg(image, 50).size(), jpeg.size());
    EXPECT_LT(jpeg.size(), codec::encodeJpeg(image, 100).size());

    ASSERT_GT(jpeg.size(), 11);
    EXPECT_EQ(jpeg.left(4), QByteArray("\xff\xd8\xff\xe0", 4));
    // The JFIF identifier starts at offset 6, after the APP0 marker and its two-byte length.
    EXPECT_EQ(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
    const qsizetype sof = jpegMarker(jpeg, 0xc0); // baseline
    ASSERT_GT(sof, 0);
    EXPECT_EQ(jpegMarker(jpeg, 0xc2), -1); // not progressive
    // From the frame marker's code byte, there are two length bytes, one precision byte, two for
    // height and two for width, so the component count sits at + 8.
    EXPECT_EQ(uchar(jpeg[sof + 8]), 3);    // three components: colour
}

// Each patch's expected colour comes from its inks. For example, {0, 0, 0, 128} gives (255 * 127)
// / 255 = 127 in every channel. Every case writes those patches in a different colour space, and
// all must decode to the same RGB within 4.
TEST(JpegCodec, DecodesEveryColourSpace) {
    // Four flat 16 x 16 patches, given as ink amounts; light is what is left.
    struct Ink {
        int c, m, y, k;
    };
    const Ink patches[] = {{0, 255, 255, 0}, {255, 128, 0, 64}, {0, 0, 0, 128}, {30, 60, 90, 10}};
    const auto light = [](int ink, int k) { return (255 - ink) * (255 - k) / 255; };
    const auto expected = [&](const Ink& p) {
        return qRgb(light(p.c, p.k), light(p.m, p.k), light(p.y, p.k));
    };
    const auto patchAt = [&](int x) { return patches[x / 16]; };

    // grey writes only the red channel of the expected colour. inverted writes 255 - ink, as the
    // Adobe-marked CMYK and YCCK cases do. The CMYK case without the marker writes plain ink, so
    // the decoder must treat unmarked CMYK as uninverted.
    struct Case {
        const char* name;
        RawJpeg spec;
        bool grey;
        bool inverted; // Photoshop's CMYK convention
    } cases[] = {
        {"grey", {JCS_GRAYSCALE, 1, JCS_GRAYSCALE, false, false}, true, false},
        {"YCbCr", {JCS_RGB, 3, JCS_YCbCr, false, false}, false, false},
        {"progressive YCbCr", {JCS_RGB, 3, JCS_YCbCr, false, true}, false, false},
        {"RGB", {JCS_RGB, 3, JCS_RGB, true, false}, false, false},
        {"CMYK without Adobe marker", {JCS_CMYK, 4, JCS_CMYK, false, false}, false, false},
        {"CMYK with Adobe marker", {JCS_CMYK, 4, JCS_CMYK, true, false}, false, true},
        {"YCCK with Adobe marker", {JCS_CMYK, 4, JCS_YCCK, true, false}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = writeRawJpeg(c.spec, 64, 16, [&](int x, int, uchar* out) {
            const Ink p = patchAt(x);
            const QRgb rgb = expected(p);
            if (c.grey) {
                out[0] = uchar(qRed(rgb));
            } else if (c.spec.components == 3) {
                out[0] = uchar(qRed(rgb));
                out[1] = uchar(qGreen(rgb));
                out[2] = uchar(qBlue(rgb));
            } else {
                const int ink[] = {p.c, p.m, p.y, p.k};
                for (int i = 0; i < 4; ++i)
                    out[i] = uchar(c.inverted ? 255 - ink[i] : ink[i]);
            }
        });
        const QImage decoded = codec::decodeJpeg(jpeg);
        ASSERT_EQ(decoded.size(), QSize(64, 16));
        EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
        // Samples are taken at the centre of each 16-pixel patch (x = 8, 24, 40, 56; y = 8), away
        // from block edges, where compression blur is smallest.
        for (int x = 8; x < 64; x += 16) {
            QRgb want = expected(patchAt(x));
            if (c.grey) want = qRgb(qRed(want), qRed(want), qRed(want));
            EXPECT_LE(channelDistance(decoded.pixel(x, 8), want), 4)
                << "patch " << x / 16 << " got " << std::hex << decoded.pixel(x, 8) << " want "
                << want;
        }
    }
}

// The scaled size is n/8 of the picture for the smallest n from 1 to 8 whose result covers atLeast
// in both directions, rounded up. For 800 x 600, a request of 201 x 150 misses at n = 2 (200) and
// takes n = 3, giving 300 x 225. 400 x 301 misses at n = 4 (height 300) and takes n = 5, giving
// 500 x 375. For 801 x 601, n = 1 gives 101 x 76 and n = 2 gives 201 x 151. Requests beyond the
// picture stay at full size.
TEST(JpegCodec, ScaledDecodeTakesTheSmallestScaleThatCovers) {
    const QImage big = gradient(800, 600);
    const QByteArray jpeg = codec::encodeJpeg(big);
    const QByteArray odd = codec::encodeJpeg(gradient(801, 601));
    struct Case {
        const QByteArray* data;
        QSize atLeast;
        QSize expected;
    } cases[] = {
        {&jpeg, {200, 150}, {200, 150}}, {&jpeg, {201, 150}, {300, 225}},
        {&jpeg, {200, 151}, {300, 225}}, {&jpeg, {400, 301}, {500, 375}},
        {&jpeg, {1, 1}, {100, 75}},      {&jpeg, {0, 0}, {100, 75}},
        {&jpeg, {100, 76}, {200, 150}},  {&jpeg, {800, 600}, {800, 600}},
        {&jpeg, {5000, 10}, {800, 600}}, {&odd, {1, 1}, {101, 76}},
        {&odd, {101, 76}, {101, 76}},    {&odd, {102, 76}, {201, 151}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atLeast.width() << "x" << c.atLeast.height());
        const QImage scaled = codec::decodeJpegScaled(*c.data, c.atLeast);
        EXPECT_EQ(scaled.size(), c.expected);
        EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
    }
    // The reduced picture is the picture, not just a buffer of that size.
    const QImage quarter = codec::decodeJpegScaled(jpeg, QSize(200, 150));
    const Difference d =
        difference(quarter, big.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The smooth Qt downscale is the reference, and a mean gap of 3 shows the scaled decode holds
    // the real picture content.
    EXPECT_LE(d.mean, 3.0);
}

TEST(JpegCodec, SizeComesFromTheHeaderAlone) {
    const QByteArray jpeg = codec::encodeJpeg(gradient(123, 45));
    EXPECT_EQ(codec::jpegSize(jpeg), QSize(123, 45));
    // Without its pixels the file still tells its size, but does not decode.
    const QByteArray headerOnly = jpeg.left(jpegMarker(jpeg, 0xda) + 20);
    EXPECT_EQ(codec::jpegSize(headerOnly), QSize(123, 45));
    EXPECT_THROW(codec::decodeJpeg(headerOnly), ECodecError);
    // Cut before the frame header there is no size to tell.
    EXPECT_THROW(codec::jpegSize(jpeg.left(jpegMarker(jpeg, 0xc0))), ECodecError);
}

// libjpeg reports running out of data as a warning and pads the picture. The decoder must turn
// that into an ECodecError carrying the codec prefix and libjpeg's message.
TEST(JpegCodec, RefusesAPictureMissingItsLastScanlines) {
    // Noise keeps the scan data spread over the whole file.
    QImage image(64, 128, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random() | 0xff000000u);
    const QByteArray jpeg = codec::encodeJpeg(image);
    ASSERT_EQ(codec::decodeJpeg(jpeg).size(), image.size());
    // Cuts at 50%, 80% and 95% of the file all fall inside the scan data, so each leaves scanlines
    // missing.
    for (const double kept : {0.5, 0.8, 0.95}) {
        SCOPED_TRACE(kept);
        const QByteArray cut = jpeg.left(qsizetype(jpeg.size() * kept));
        try {
            codec::decodeJpeg(cut);
            ADD_FAILURE() << "a truncated JPEG decoded";
        } catch (const ECodecError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("JPEG decode: "))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("Premature end"))) << e.what();
        }
    }
}

// Unlike a truncated file, these stray bytes lose nothing, so the decoder must not refuse on every
// libjpeg warning.
TEST(JpegCodec, ToleratesHarmlessDamage) {
    // Stray bytes between two segments make libjpeg warn, but every pixel
    // is still there: the picture must decode exactly as without them.
    const QByteArray jpeg = codec::encodeJpeg(gradient(40, 24));
    const qsizetype sos = jpegMarker(jpeg, 0xda);
    ASSERT_GT(sos, 0);
    QByteArray damaged = jpeg;
    // sos points at the marker's code byte, so sos - 1 is its FF. The three bytes go just before
    // the start-of-scan marker.
    damaged.insert(sos - 1, QByteArray("\x12\x34\x56", 3));
    const QImage expected = codec::decodeJpeg(jpeg);
    EXPECT_EQ(codec::decodeJpeg(damaged), expected);
}

// ---------------------------------------------------------------------------
// PNG

TEST(PngCodec, RoundTripsExactly) {
    // The fully transparent pixel keeps its colour (200, 100, 50). Since difference ignores alpha,
    // an exact match shows that colour was stored, not white.
    QImage translucent = gradient(19, 7).convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(3, 3, qRgba(200, 100, 50, 0));
    struct Case {
        const char* name;
        QImage source;
        QImage::Format decodedAs;
    } cases[] = {
        {"RGB32", gradient(19, 7), QImage::Format_RGB32},
        // Alpha is not stored: the colour under it is.
        {"ARGB32", translucent, QImage::Format_RGB32},
        {"RGB888", gradient(19, 7).convertToFormat(QImage::Format_RGB888), QImage::Format_RGB32},
        {"Grayscale8", gradient(19, 7).convertToFormat(QImage::Format_Grayscale8),
         QImage::Format_RGB32},
        {"Indexed8", indexedPicture(19, 7, kPngPalette), QImage::Format_Indexed8},
        {"Mono", monoPicture(19, 7, QImage::Format_Mono), QImage::Format_Indexed8},
        {"MonoLSB", monoPicture(19, 7, QImage::Format_MonoLSB), QImage::Format_Indexed8},
    };
    // Indexed sources must keep their colour table and every index. All other sources come back as
    // RGB32, matching exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage decoded = codec::decodePng(codec::encodePng(c.source));
        ASSERT_EQ(decoded.format(), c.decodedAs);
        EXPECT_EQ(difference(decoded, c.source).max, 0);
        if (c.decodedAs == QImage::Format_Indexed8) {
            EXPECT_EQ(decoded.colorTable(), c.source.colorTable());
            for (int y = 0; y < decoded.height(); ++y)
                for (int x = 0; x < decoded.width(); ++x)
                    ASSERT_EQ(decoded.pixelIndex(x, y), c.source.pixelIndex(x, y));
        }
    }
}

TEST(PngCodec, WritesPaletteFilesForIndexedPictures) {
    // Colour type 3 (palette) and the bit depth, straight from IHDR.
    const auto ihdr = [](const QByteArray& png) {
        return std::pair<int, int>(uchar(png[24]), uchar(png[25]));
    };
    EXPECT_EQ(ihdr(codec::encodePng(indexedPicture(9, 9, kPngPalette))), std::pair(8, 3));
    EXPECT_EQ(ihdr(codec::encodePng(monoPicture(9, 9, QImage::Format_Mono))), std::pair(1, 3));
    // A picture with an alpha channel is written as plain RGB, type 2, at depth 8.
    EXPECT_EQ(ihdr(codec::encodePng(gradient(9, 9).convertToFormat(QImage::Format_ARGB32))),
              std::pair(8, 2));
}

TEST(PngCodec, DecodesEveryPixelLayout) {
    const PngLayout layouts[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey 8 with key", PNG_COLOR_TYPE_GRAY, 8, true, false},
        {"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey+alpha 16 interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, true},
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB 16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"RGB 8 with key", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"RGB 8 interlaced", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette 4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette 8 with alpha", PNG_COLOR_TYPE_PALETTE, 8, true, false},
    };
    // Every layout is decoded and compared against expectedPng at every pixel.
    const int width = 13, height = 11; // odd, so every interlace pass is ragged
    for (const PngLayout& l : layouts) {
        SCOPED_TRACE(l.name);
        const QImage decoded = codec::decodePng(writeRawPng(l, width, height));
        ASSERT_EQ(decoded.size(), QSize(width, height));
        // Only a palette without tRNS stays Indexed8, with the palette trimmed to the entries its
        // depth allows. Everything else is composed to RGB32.
        const bool indexed = l.colourType == PNG_COLOR_TYPE_PALETTE && !l.transparency;
        EXPECT_EQ(decoded.format(), indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        if (indexed) {
            EXPECT_EQ(decoded.colorTable(), kPngPalette.mid(0, paletteEntries(l.bitDepth)));
        }
        // Composition on white rounds, so layouts that carry alpha may be off by one. All others
        // must match exactly.
        const bool alpha = (l.colourType & PNG_COLOR_MASK_ALPHA) ||
                           (l.colourType == PNG_COLOR_TYPE_PALETTE && l.transparency);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_LE(channelDistance(decoded.pixel(x, y), expectedPng(l, x, y)), alpha ? 1 : 0)
                    << "at " << x << "," << y << " got " << std::hex << decoded.pixel(x, y)
                    << " want " << expectedPng(l, x, y);
    }
}

TEST(PngCodec, ComposesAlphaOnWhite) {
    const PngLayout rgba{"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false};
    const QImage decoded = codec::decodePng(writeRawPng(rgba, 4, 4));
    // Column 0 is fully transparent, column 1 opaque.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(decoded.pixel(0, y), qRgb(255, 255, 255));
        EXPECT_EQ(decoded.pixel(1, y), qRgb(sampleRed(1, y), sampleGreen(1, y), sampleBlue(1, y)));
    }
    // A partly covered pixel lets white through in proportion.
    const QRgb partial = decoded.pixel(2, 1);
    // a is 111 here, from (2 + 1) * 37. The checks on a show that the pixel really is partly
    // covered.
    const int a = sampleAlpha(2, 1);
    ASSERT_GT(a, 60);
    ASSERT_LT(a, 200);
    EXPECT_NEAR(qRed(partial), sampleRed(2, 1) * a / 255.0 + 255 - a, 1.0);
    EXPECT_NEAR(qGreen(partial), sampleGreen(2, 1) * a / 255.0 + 255 - a, 1.0);
    EXPECT_NEAR(qBlue(partial), sampleBlue(2, 1) * a / 255.0 + 255 - a, 1.0);
}

// At depth 2 the writer stores a 4-entry palette and uses indices 0 to 3. Cutting PLTE to two
// entries leaves indices 2 and 3 pointing past the palette.
TEST(PngCodec, IndexPastThePaletteShowsBlack) {
    // Two palette entries in a 2-bit file whose pixels also use index 3.
    const PngLayout l{"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, false};
    QByteArray png = writeRawPng(l, 13, 11);
    const qsizetype plte = png.indexOf("PLTE");
    ASSERT_GT(plte, 0);
    // Shrink the palette from 4 to 2 entries: rewrite length and CRC.
    QByteArray shrunk = png.left(plte - 4);
    QByteArray chunk = QByteArray("PLTE") + png.mid(plte + 4, 6);
    QByteArray length(4, 0), crc(4, 0);
    putBigEndian(length, 0, 6, 4);
    putBigEndian(crc, 0, crc32(chunk.constData(), size_t(chunk.size())), 4);
    // The old chunk takes 4 type bytes, 12 data bytes and 4 CRC bytes after its length field, so
    // the rest of the file resumes at plte + 4 + 12 + 4.
    shrunk += length + chunk + crc + png.mid(plte + 4 + 12 + 4);
    const QImage decoded = codec::decodePng(shrunk);
    ASSERT_EQ(decoded.format(), QImage::Format_Indexed8);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            const int i = paletteIndex(x, y, 2);
            EXPECT_EQ(decoded.pixel(x, y), i < 2 ? kPngPalette[i] : qRgb(0, 0, 0));
        }
}

// ---------------------------------------------------------------------------
// GIF

TEST(GifCodec, StoresPicturesOfFewColoursExactly) {
    // Pixel (0, 0) gets alpha 10. A GIF stores no alpha, so an exact match shows the colour under
    // it was kept.
    QImage translucent = fewColours(23, 9, 40).convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(0, 0,
                         qRgba(qRed(translucent.pixel(0, 0)), qGreen(translucent.pixel(0, 0)),
                               qBlue(translucent.pixel(0, 0)), 10));
    struct Case {
        const char* name;
        QImage source;
        // The decoded table is compared only over the source table's length, so extra entries
        // after it do not fail the check.
        bool sameIndices; // an indexed source keeps its table order
    } cases[] = {
        {"Indexed8, 7 colours", indexedPicture(23, 9, kPngPalette), true},
        {"Indexed8, 256 colours",
         indexedPicture(
             23, 9, fewColours(256, 1, 256).convertToFormat(QImage::Format_Indexed8).colorTable()),
         true},
        {"Mono", monoPicture(23, 9, QImage::Format_Mono), true},
        {"MonoLSB", monoPicture(23, 9, QImage::Format_MonoLSB), true},
        {"RGB32, 2 colours", fewColours(23, 9, 2), false},
        {"RGB32, 200 colours", fewColours(23, 9, 200), false},
        {"RGB32, 256 colours", fewColours(32, 16, 256), false},
        {"Grayscale8, 256 levels", gradient(256, 3).convertToFormat(QImage::Format_Grayscale8),
         false},
        {"ARGB32, alpha dropped", translucent, false},
    };
    // Every case has at most 256 colours and must decode as Indexed8 with no colour changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage decoded = codec::decodeGif(codec::encodeGif(c.source));
        ASSERT_EQ(decoded.format(), QImage::Format_Indexed8);
        EXPECT_EQ(difference(decoded, c.source).max, 0);
        if (c.sameIndices) {
            const QList<QRgb> table = c.source.colorTable();
            EXPECT_EQ(decoded.colorTable().mid(0, table.size()), table);
            for (int y = 0; y < decoded.height(); ++y)
                for (int x = 0; x < decoded.width(); ++x)
                    ASSERT_EQ(decoded.pixelIndex(x, y), c.source.pixelIndex(x, y));
        }
    }
}

// Each case has more than 256 colours, so the encoder must reduce it to a table of at most 256.
// The result is judged by the worst and mean channel distance.
TEST(GifCodec, QuantisesRichPicturesCloseToTheOriginal) {
    // A smooth picture with many colours, and one with a few rare, far-off
    // colours that a population-only cut would swallow.
    QImage accents = gradient(96, 64);
    accents.setPixel(5, 5, qRgb(255, 0, 255));
    accents.setPixel(90, 60, qRgb(0, 255, 0));
    accents.setPixel(50, 2, qRgb(255, 255, 255));
    QImage noise(64, 48, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random() | 0xff000000u);
    struct Case {
        const char* name;
        QImage source;
        int maxError;
        double meanError;
    } cases[] = {
        // 6144 colours on a plane: 256 boxes of about 5 x 5 pixels each.
        {"gradient", gradient(96, 64), 12, 6.5},
        {"gradient with accents", accents, 16, 6.5},
        {"noise", noise, 48, 18.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(distinctColours(c.source), 256);
        const QImage decoded = codec::decodeGif(codec::encodeGif(c.source));
        ASSERT_EQ(decoded.format(), QImage::Format_Indexed8);
        EXPECT_LE(decoded.colorCount(), 256);
        EXPECT_LE(distinctColours(decoded), 256);
        const Difference d = difference(decoded, c.source);
        EXPECT_LE(d.max, c.maxError);
        EXPECT_LE(d.mean, c.meanError);
    }
}

// The decoded canvas is the logical screen, grown to hold the frame if the frame extends past it.
// The last case grows a 0 x 0 screen to 9 x 8. A transparent index forces RGB32, so transparent
// pixels can be shown as white.
TEST(GifCodec, DecodesTheFirstFrameAsPlacedOnTheScreen) {
    const GifLayout layouts[] = {
        {"full frame", 12, 9, true, 0, 0, 0, 12, 9, false, false, -1},
        {"interlaced", 12, 19, true, 0, 0, 0, 12, 19, true, false, -1},
        {"placed frame, background 2", 12, 9, true, 2, 3, 2, 5, 4, false, false, -1},
        {"placed frame, local colours", 12, 9, true, 6, 3, 2, 5, 4, true, true, -1},
        {"no global colours: white around", 12, 9, false, 0, 4, 1, 6, 7, false, true, -1},
        {"transparent index", 12, 9, true, 2, 3, 2, 5, 4, false, false, 1},
        {"transparent background", 12, 9, true, 2, 3, 2, 5, 4, false, false, 2},
        {"transparent, local colours, interlaced", 12, 17, true, 4, 1, 1, 9, 13, true, true, 3},
        {"frame beyond a 0 x 0 screen", 0, 0, true, 0, 2, 3, 7, 5, false, false, -1},
    };
    for (const GifLayout& l : layouts) {
        SCOPED_TRACE(l.name);
        const QImage decoded = codec::decodeGif(writeRawGif(l));
        // The picture size is the larger of the screen and the frame's right and bottom edges.
        const QSize screen(std::max(l.screenWidth, l.left + l.width),
                           std::max(l.screenHeight, l.top + l.height));
        ASSERT_EQ(decoded.size(), screen);
        EXPECT_EQ(decoded.format(),
                  l.transparent < 0 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                ASSERT_EQ(decoded.pixel(x, y), expectedGif(l, x, y))
                    << "at " << x << "," << y << " got " << std::hex << decoded.pixel(x, y);
    }
}

// Only the trailer is removed, and a second frame is appended. Decoding must still succeed and
// give the first frame's pixels.
TEST(GifCodec, ReadsOnlyTheFirstFrame) {
    const GifLayout first{"first", 8, 8, true, 0, 0, 0, 8, 8, false, false, -1};
    QByteArray gif = writeRawGif(first);
    // A second frame that is nothing but garbage: never read.
    gif.chop(1); // the trailer
    gif += QByteArray("\x2c\x00\x00\x00\x00\x08\x00\x08\x00\x00\x02\xff\xff\xff", 14);
    const QImage decoded = codec::decodeGif(gif);
    ASSERT_EQ(decoded.size(), QSize(8, 8));
    EXPECT_EQ(decoded.pixel(1, 2), expectedGif(first, 1, 2));
}

// ---------------------------------------------------------------------------
// All three: damaged input and errors.

struct Sample {
    const char* name;
    QByteArray data;
    Decoder decode;
    bool everyCutRefused; // JPEG and PNG end with a marker or chunk we check
};

// There are two samples per codec: one from the codec's own encoder and one written raw in a
// layout that encoder never produces. The GIF one is a 20 x 14 interlaced frame at (2, 1) on a 24
// x 16 screen, with transparent index 3.
std::vector<Sample> damageSamples() {
    const QImage picture = gradient(24, 16);
    const GifLayout interlaced{"", 24, 16, true, 0, 2, 1, 20, 14, true, false, 3};
    return {
        {"JPEG", codec::encodeJpeg(picture), codec::decodeJpeg, true},
        {"progressive JPEG",
         writeRawJpeg({JCS_RGB, 3, JCS_YCbCr, false, true}, 24, 16,
                      [](int x, int y, uchar* out) {
                          out[0] = uchar(x * 10);
                          out[1] = uchar(y * 15);
                          out[2] = uchar(x * y);
                      }),
         codec::decodeJpeg, true},
        {"PNG", codec::encodePng(picture), codec::decodePng, true},
        {"interlaced PNG", writeRawPng({"", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true}, 24, 16),
         codec::decodePng, true},
        {"GIF", codec::encodeGif(picture), codec::decodeGif, false},
        {"interlaced transparent GIF", writeRawGif(interlaced), codec::decodeGif, false},
    };
}

// Every prefix, from zero bytes up to one short of the whole file, is tried. JPEG and PNG must
// refuse each one. GIF may decode or refuse, but it may not crash or throw anything else.
TEST(Codecs, EveryTruncationIsDecodedOrRefused) {
    for (const Sample& s : damageSamples()) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(decodeOrRefuse(s.decode, s.data), Outcome::Decoded);
        for (qsizetype length = 0; length < s.data.size(); ++length) {
            const Outcome outcome = decodeOrRefuse(s.decode, QByteArrayView(s.data).first(length));
            if (s.everyCutRefused) {
                ASSERT_EQ(outcome, Outcome::Refused) << "decoded the first " << length << " bytes";
            }
        }
    }
}

// Each round overwrites one to four random bytes, chosen from a fixed seed so failures repeat.
// Over 300 rounds per sample, at least one must be refused.
TEST(Codecs, RandomCorruptionIsDecodedOrRefused) {
    std::mt19937 random(20240601);
    for (const Sample& s : damageSamples()) {
        SCOPED_TRACE(s.name);
        int refused = 0;
        for (int round = 0; round < 300; ++round) {
            QByteArray data = s.data;
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                data[qsizetype(random() % quint32(data.size()))] = char(random());
            refused += decodeOrRefuse(s.decode, data) == Outcome::Refused;
        }
        // Most damage is noticed; some lands in pixels and shows as such.
        EXPECT_GT(refused, 0);
    }
}

// Each header is edited to claim a huge picture while its data stays small. The decoder must throw
// ELimitError before it allocates pixels, and any other exception escapes and fails the test.
TEST(Codecs, RefuseAbsurdDimensionsBeforeAllocating) {
    QByteArray jpeg = codec::encodeJpeg(gradient(16, 16));
    const qsizetype sof = jpegMarker(jpeg, 0xc0);
    // The height sits four bytes after the frame marker's code byte and the width six bytes after,
    // both as big-endian 16-bit values.
    putBigEndian(jpeg, sof + 4, 60000, 2); // height
    putBigEndian(jpeg, sof + 6, 60000, 2); // width

    QByteArray png = codec::encodePng(gradient(16, 16));
    putBigEndian(png, 16, 40000, 4);
    putBigEndian(png, 20, 40000, 4);
    // The IHDR CRC covers the 4 type bytes and 13 data bytes from offset 12, and it is written at
    // 29. Recomputing it makes the dimension limit the reason for refusal, not a bad checksum.
    putBigEndian(png, 29, crc32(png.constData() + 12, 17), 4);

    QByteArray gif = codec::encodeGif(gradient(16, 16));
    // Bytes 6 to 9 are the logical screen width and height, little-endian.
    gif[6] = gif[7] = gif[8] = gif[9] = char(0xff); // a 65535 x 65535 screen

    struct Case {
        const char* name;
        QByteArray data;
        Decoder decode;
    } cases[] = {{"JPEG", jpeg, codec::decodeJpeg},
                 {"PNG", png, codec::decodePng},
                 {"GIF", gif, codec::decodeGif}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.decode(c.data);
            ADD_FAILURE() << "decoded";
        } catch (const limits::ELimitError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("exceeds the limit"))) << e.what();
        }
    }
    // Reading only the size allocates no pixels, so it still reports the edited dimensions.
    EXPECT_EQ(codec::jpegSize(jpeg), QSize(60000, 60000));
}

// Junk, empty input and null pictures must each throw ECodecError. Its message must begin with the
// codec and direction and go on to say more.
TEST(Codecs, ErrorsNameTheirCodec) {
    const QByteArray junk("this is no picture at all, just some words");
    struct Case {
        const char* prefix;
        std::function<void()> action;
    } cases[] = {
        {"JPEG decode: ", [&] { codec::decodeJpeg(junk); }},
        {"JPEG decode: ", [&] { codec::decodeJpeg({}); }},
        {"JPEG decode: ", [&] { codec::jpegSize(junk); }},
        {"JPEG decode: ", [&] { codec::decodeJpegScaled(junk, QSize(10, 10)); }},
        {"JPEG encode: ", [&] { codec::encodeJpeg(QImage()); }},
        {"PNG decode: ", [&] { codec::decodePng(junk); }},
        {"PNG decode: ", [&] { codec::decodePng({}); }},
        {"PNG encode: ", [&] { codec::encodePng(QImage()); }},
        {"GIF decode: ", [&] { codec::decodeGif(junk); }},
        {"GIF decode: ", [&] { codec::decodeGif({}); }},
        {"GIF encode: ", [&] { codec::encodeGif(QImage()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        try {
            c.action();
            ADD_FAILURE() << "no error";
        } catch (const ECodecError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.prefix))) << e.what();
            EXPECT_GT(e.message().size(), qsizetype(strlen(c.prefix)));
        }
    }
}

} // namespace
