#include "imaging/DIBUtils.h"

#include "platform/BinaryStream.h"
#include "platform/Limits.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

constexpr uint16_t kBmpType = 0x4D42; // "BM"

bool isIndexed(int bits) {
    return bits == 1 || bits == 4 || bits == 8;
}

QRgb readTableEntry(BinaryReader& r, int entrySize) {
    const uint8_t b = r.readU8();
    const uint8_t g = r.readU8();
    const uint8_t red = r.readU8();
    if (entrySize == 4) r.readU8();
    return qRgb(red, g, b);
}

} // namespace

void LoadDIBFromStream(BinaryReader& r, TSepDIB& dib) {
    const qsizetype start = r.pos();
    if (r.readU16() != kBmpType) throw EDIBUtilsError("LoadDIBFromStream: File type is invalid");
    const uint32_t fileSize = r.readU32();
    r.readU16();
    r.readU16();
    const uint32_t offBits = r.readU32();

    TBitmapInfoHeader h;
    TSepDIB out;
    int tableEntrySize = 4;
    const uint32_t headerSize = r.readU32();
    if (headerSize < 40) {
        if (headerSize != 12) throw EDIBUtilsError("LoadDIBFromStream: Invalid Bitmap Header Size");
        h.biWidth = r.readU16();
        h.biHeight = r.readU16();
        h.biPlanes = r.readU16();
        h.biBitCount = r.readU16();
        const int bc = h.biBitCount;
        if (bc != 1 && bc != 4 && bc != 8 && bc != 24)
            throw EBigBitmapError("TBigBitmap.LoadFromStream: Invalid BitCount");
        h.biSize = 40;
        h.biXPelsPerMeter = 3780;
        h.biYPelsPerMeter = 3780;
        tableEntrySize = 3;
    } else {
        // Whatever a longer header adds is read through its own reader, so
        // an odd size can neither run past the data nor shift what follows.
        BinaryReader hr = r.sub(int64_t(headerSize) - 4);
        h.biSize = headerSize;
        h.biWidth = hr.readI32();
        h.biHeight = hr.readI32();
        h.biPlanes = hr.readU16();
        h.biBitCount = hr.readU16();
        h.biCompression = hr.readU32();
        h.biSizeImage = hr.readU32();
        h.biXPelsPerMeter = hr.readI32();
        h.biYPelsPerMeter = hr.readI32();
        h.biClrUsed = hr.readU32();
        h.biClrImportant = hr.readU32();
        const int bc = h.biBitCount;
        if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
            throw EDIBUtilsError("LoadDIBFromStream: Invalid BitCout");
        const bool bitFields =
            h.biCompression == dib::CompBitFields || h.biCompression == dib::CompAlphaBitFields;
        if (bitFields && headerSize >= 52) {
            // Version 4 and 5 headers carry the masks themselves.
            for (uint32_t& m : out.Masks)
                m = hr.readU32();
            out.HasMasks = true;
        }
    }

    switch (h.biCompression) {
    case dib::CompRgb:
    case dib::CompRle8:
    case dib::CompRle4:
        break;
    case dib::CompBitFields:
    case dib::CompAlphaBitFields:
        if (h.biBitCount != 16 && h.biBitCount != 32)
            throw EDIBUtilsError("LoadDIBFromStream: Invalid Bitcount & Compression Combination");
        if (!out.HasMasks) {
            for (uint32_t& m : out.Masks)
                m = r.readU32();
            if (h.biCompression == dib::CompAlphaBitFields) r.readU32();
            out.HasMasks = true;
        }
        break;
    default:
        throw EDIBUtilsError("LoadDIBFromStream: Unsupported Compression");
    }

    if (isIndexed(h.biBitCount)) {
        uint32_t colours = h.biClrUsed == 0 ? (1u << h.biBitCount) : h.biClrUsed;
        colours = std::min<uint32_t>(colours, 256);
        out.ColorTable.reserve(colours);
        for (uint32_t i = 0; i < colours; ++i)
            out.ColorTable.append(readTableEntry(r, tableEntrySize));
        // An index can reach no further than the bit count allows.
        if (out.ColorTable.size() > (qsizetype(1) << h.biBitCount))
            out.ColorTable.resize(qsizetype(1) << h.biBitCount);
    }
    // Pictures of more than 8 bits may carry a colour table for displays with
    // palettes; we have no use for it, and the pixels are found by offset.

    if (h.biWidth < 0) throw EDIBUtilsError("LoadDIBFromStream: Negative Width");
    if (h.biHeight == INT32_MIN) throw EDIBUtilsError("LoadDIBFromStream: Invalid Height");
    // Before anything is expanded: an RLE picture of a few bytes may claim
    // billions of pixels.
    limits::checkPicture(h.biWidth, h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight,
                         "BMP decode");

    const int64_t pixStart = int64_t(start) + offBits;
    if (pixStart > r.size())
        throw EDIBUtilsError(
            "LoadDIBFromStream: Pixel data offset lies beyond the end of the data");
    int64_t pixEnd = r.size();
    // A size of 0 (or one that ends before the pixels) is common in files
    // from careless writers; then the pixels run to the end of the data.
    if (fileSize > offBits) {
        pixEnd = int64_t(start) + fileSize;
        if (pixEnd > r.size())
            throw EDIBUtilsError(
                "LoadDIBFromStream: The data ends before the file size its header gives");
    }
    r.seek(pixStart);
    const QByteArrayView pixels = r.readView(pixEnd - pixStart);

    out.Header = h;
    const bool compressed = h.biCompression == dib::CompRle8 || h.biCompression == dib::CompRle4;
    if (compressed) {
        out.Bits.assign(pixels.begin(), pixels.end());
    } else {
        // Divided rather than multiplied: a hostile width times height need
        // not fit in 64 bits.
        const int64_t rb = out.RowBytes();
        if (rb > 0 && out.Height() > int64_t(pixels.size()) / rb)
            throw EDIBUtilsError(
                "LoadDIBFromStream: Pixel data is shorter than the picture's rows need");
        out.Bits.assign(pixels.begin(), pixels.begin() + rb * out.Height());
    }
    dib = std::move(out);
}

namespace {

// State shared by both RLE expansions: a cursor that never writes outside
// the picture, whatever the data says.
struct RleTarget {
    TDynamicByteArray bits;
    int64_t rowBytes = 0;
    int64_t width = 0;
    int64_t height = 0;
    int64_t x = 0;
    int64_t y = 0;

    uint8_t* row() { return bits.data() + y * rowBytes; }
    bool inside(int64_t px) const { return px >= 0 && px < width && y < height; }
};

RleTarget startRle(const TSepDIB& d, int bits, const char* tooBig) {
    RleTarget t;
    t.width = d.Width();
    t.height = d.Height();
    t.rowBytes = dib::rowBytes(t.width, bits);
    if (t.rowBytes > 0 && t.height > dib::kMaxRleBytes / t.rowBytes) throw EDIBUtilsError(tooBig);
    const int64_t total = t.rowBytes * t.height;
    t.bits.assign(size_t(total), 0);
    return t;
}

template <typename Put>
void expandRle(const TDynamicByteArray& src, RleTarget& t, bool fourBit, Put put) {
    const size_t n = src.size();
    size_t p = 0;
    while (p + 1 < n && t.y < t.height) {
        const uint8_t count = src[p];
        const uint8_t value = src[p + 1];
        p += 2;
        if (count > 0) {
            const int64_t end = std::min<int64_t>(t.x + count, t.width);
            for (int64_t k = 0; t.x + k < end; ++k) {
                const uint8_t v = fourBit ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value;
                put(t, t.x + k, v);
            }
            t.x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            t.x = 0;
            ++t.y;
            break;
        case 1: // end of bitmap
            return;
        case 2: // delta
            if (p + 1 >= n) return;
            t.x += src[p];
            t.y += src[p + 1];
            p += 2;
            break;
        default: { // absolute run, padded to a whole word
            const int64_t pixels = value;
            const int64_t bytes = fourBit ? (pixels + 1) / 2 : pixels;
            const int64_t avail = std::min<int64_t>(bytes, int64_t(n - p));
            for (int64_t k = 0; k < pixels; ++k) {
                const int64_t byte = fourBit ? k / 2 : k;
                if (byte >= avail) break;
                const uint8_t b = src[p + byte];
                const uint8_t v = fourBit ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b;
                if (t.inside(t.x + k)) put(t, t.x + k, v);
            }
            if (avail < bytes) return;
            t.x += pixels;
            p += size_t(bytes + (bytes & 1));
            break;
        }
        }
    }
}

// The expansions are public, so they check that the rows they are about to
// read are really there rather than trusting the header they are given.
void checkRows(const TSepDIB& d, const char* operation) {
    const int64_t rb = d.RowBytes();
    if (rb > 0 && d.Height() > int64_t(d.Bits.size()) / rb)
        throw EDIBUtilsError(
            QStringLiteral("%1: Pixel data is shorter than the picture's rows need")
                .arg(QLatin1String(operation)));
}

void finishRle(TSepDIB& d, RleTarget& t) {
    d.Bits = std::move(t.bits);
    d.Header.biCompression = dib::CompRgb;
    d.Header.biSizeImage = 0;
}

// A mask is usable when it is one run of set bits inside the pixel.
bool validMask(uint32_t m, int bits) {
    if (m == 0) return false;
    if (bits == 16 && (m & 0xFFFF0000u)) return false;
    const uint32_t shifted = m >> std::countr_zero(m);
    return (shifted & (shifted + 1)) == 0;
}

struct Channel {
    int shift = 0;
    int width = 0;
    uint32_t mask = 0;
    std::vector<uint8_t> table; // for narrow channels: value -> 8 bits

    explicit Channel(uint32_t m) : mask(m) {
        shift = std::countr_zero(m);
        width = std::popcount(m);
        if (width < 8) {
            const uint32_t max = (1u << width) - 1;
            table.resize(max + 1);
            for (uint32_t v = 0; v <= max; ++v)
                table[v] = uint8_t((v * 255 + max / 2) / max);
        }
    }
    uint8_t operator()(uint32_t px) const {
        const uint32_t v = (px & mask) >> shift;
        return width < 8 ? table[v] : uint8_t(v >> (width - 8));
    }
};

} // namespace

void Convert8BitRLETo8BitRGB(TSepDIB& d) {
    if (d.Header.biBitCount != 8 || d.Header.biCompression != dib::CompRle8)
        throw EDIBUtilsError("Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination");
    RleTarget t = startRle(d, 8, "Convert8BitRLETo8BitRGB: The picture is too big");
    expandRle(d.Bits, t, false, [](RleTarget& tt, int64_t px, uint8_t v) { tt.row()[px] = v; });
    finishRle(d, t);
}

void Convert4BitRLETo4BitRGB(TSepDIB& d) {
    if (d.Header.biBitCount != 4 || d.Header.biCompression != dib::CompRle4)
        throw EDIBUtilsError("Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination");
    RleTarget t = startRle(d, 4, "Convert4BitRLETo4BitRGB: The picture is too big");
    expandRle(d.Bits, t, true, [](RleTarget& tt, int64_t px, uint8_t v) {
        uint8_t& b = tt.row()[px / 2];
        b = (px & 1) ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | (v << 4));
    });
    finishRle(d, t);
}

void ConvertBitFieldsTo24Bit(TSepDIB& d) {
    const int bits = d.Header.biBitCount;
    if (bits != 16 && bits != 32)
        throw EDIBUtilsError("ConvertBitFieldsTo24Bit: Invalid Bitcount & Compression Combination");
    // Without bit fields the layout is fixed: 5-5-5 at 16 bits, 8-8-8 at 32.
    std::array<uint32_t, 3> masks = bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                               : std::array<uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    if (d.HasMasks) std::copy(std::begin(d.Masks), std::end(d.Masks), masks.begin());
    for (uint32_t m : masks)
        if (!validMask(m, bits)) throw EBigBitmapError("TBigBitmap.LoadFromStream: Invalid Masks");
    if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]))
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Invalid Masks");

    checkRows(d, "ConvertBitFieldsTo24Bit");

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const int64_t w = d.Width();
    const int64_t h = d.Height();
    const int64_t srcRow = d.RowBytes();
    const int64_t dstRow = dib::rowBytes(w, 24);
    TDynamicByteArray out(size_t(dstRow * h), 0);
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = d.Bits.data() + y * srcRow;
        uint8_t* o = out.data() + y * dstRow;
        for (int64_t x = 0; x < w; ++x) {
            uint32_t px;
            if (bits == 16) {
                px = uint32_t(s[0]) | (uint32_t(s[1]) << 8);
                s += 2;
            } else {
                px = uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16) |
                     (uint32_t(s[3]) << 24);
                s += 4;
            }
            o[0] = blue(px);
            o[1] = green(px);
            o[2] = red(px);
            o += 3;
        }
    }
    d.Bits = std::move(out);
    d.Header.biBitCount = 24;
    d.Header.biCompression = dib::CompRgb;
    d.Header.biSizeImage = 0;
    d.HasMasks = false;
}

namespace {

// Files with a short colour table whose pixels still use higher indices
// exist; such pixels show black instead of reading past the table.
void completeColorTable(TSepDIB& d) {
    const int bits = d.Header.biBitCount;
    if (!isIndexed(bits) || d.ColorTable.size() >= (qsizetype(1) << bits)) return;
    checkRows(d, "ExpandDIB");
    const int64_t w = d.Width();
    const int64_t h = d.Height();
    const int64_t rb = d.RowBytes();
    int maxIndex = -1;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* row = d.Bits.data() + y * rb;
        if (bits == 8) {
            // The common case in one pass the compiler can vectorise: large
            // pictures are checked in a fraction of the time.
            if (w > 0) maxIndex = std::max<int>(maxIndex, *std::max_element(row, row + w));
            continue;
        }
        for (int64_t x = 0; x < w; ++x) {
            int v;
            if (bits == 8)
                v = row[x];
            else if (bits == 4)
                v = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
            else
                v = (row[x / 8] >> (7 - (x & 7))) & 1;
            maxIndex = std::max(maxIndex, v);
        }
    }
    while (d.ColorTable.size() <= maxIndex)
        d.ColorTable.append(qRgb(0, 0, 0));
}

} // namespace

void ExpandDIB(TSepDIB& d) {
    switch (d.Header.biCompression) {
    case dib::CompRle8:
        Convert8BitRLETo8BitRGB(d);
        break;
    case dib::CompRle4:
        Convert4BitRLETo4BitRGB(d);
        break;
    default:
        if (d.Header.biBitCount == 16 || d.Header.biBitCount == 32) ConvertBitFieldsTo24Bit(d);
        break;
    }
    completeColorTable(d);
}
