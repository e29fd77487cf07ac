// Reading BMP file images: every header, bit count and compression against
// known pixels, the refusals with their texts, and hostile input.

#include <QImage>
#include <gtest/gtest.h>
#include <random>

#include "BmpTestWriter.h"
#include "ImagingTestUtil.h"
#include "imaging/BigBitmap.h"
#include "imaging/BmpCodec.h"
#include "platform/Limits.h"
#include "imaging/DIBUtils.h"
#include "platform/BinaryStream.h"

using namespace bmptest;
using imagingtest::expectError;
using imagingtest::expectSameImage;

namespace {

struct Sample {
    QByteArray bytes;
    QImage expected;
};

using ValueFn = std::function<uint32_t(int, int)>;

QImage indexedImage(int w, int h, int bits, const QList<QRgb>& table, const ValueFn& v) {
    QImage img(w, h, bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, v(x, y));
    return img;
}

QImage rgbImage(int w, int h, const ValueFn& v) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, v(x, y));
    return img;
}

Sample indexedSample(HeaderKind kind, int bits, int w, int h, int tableSize, bool topDown = false,
                     std::optional<uint32_t> clrUsed = std::nullopt) {
    const QList<QRgb> table = makeTable(tableSize);
    const ValueFn v = [tableSize](int x, int y) { return uint32_t((x * 3 + y * 5) % tableSize); };
    BmpLayout s;
    s.kind = kind;
    s.width = w;
    s.height = topDown ? -h : h;
    s.bitCount = uint16_t(bits);
    s.table = table;
    s.clrUsed = clrUsed;
    s.pixels = packRows(w, h, bits, topDown, v);
    return {writeBmp(s), indexedImage(w, h, bits, table, v)};
}

Sample rgb24Sample(HeaderKind kind, int w, int h, bool topDown = false) {
    const ValueFn v = [](int x, int y) { return qRgb(x * 50 % 256, y * 80 % 256, 200 - x * 7); };
    BmpLayout s;
    s.kind = kind;
    s.width = w;
    s.height = topDown ? -h : h;
    s.bitCount = 24;
    s.pixels = packRows(w, h, 24, topDown, v);
    return {writeBmp(s), rgbImage(w, h, v)};
}

// Raw pixels from a fixed generator, so junk bits outside the masks appear.
Sample bitFieldSample(HeaderKind kind, int bits, uint32_t compression,
                      std::optional<std::array<uint32_t, 3>> masks,
                      std::array<uint32_t, 3> shownMasks, int w, int h) {
    std::vector<uint32_t> raw(size_t(w * h));
    std::mt19937 rng(uint32_t(bits * 1000 + w));
    for (uint32_t& r : raw)
        r = bits == 16 ? (rng() & 0xFFFF) : rng();
    const ValueFn v = [&raw, w](int x, int y) { return raw[size_t(y * w + x)]; };
    BmpLayout s;
    s.kind = kind;
    s.width = w;
    s.height = h;
    s.bitCount = uint16_t(bits);
    s.compression = compression;
    s.masks = masks;
    s.pixels = packRows(w, h, bits, false, v);
    return {writeBmp(s),
            rgbImage(w, h, [&](int x, int y) { return expandPixel(v(x, y), shownMasks); })};
}

// Eight pixels wide, four high, bottom row first in the file: encoded runs,
// an absolute run needing a pad byte, a delta, a run past the row's end.
Sample rle8Sample() {
    const QByteArray rle = QByteArray::fromHex("0305"         // 5 5 5
                                               "000301020300" // absolute 1 2 3, pad
                                               "0207"         // 7 7
                                               "0000"         // end of line
                                               "00020201"     // delta: 2 right, 1 up
                                               "0409"         // 9 9 9 9
                                               "0000"         // end of line
                                               "00040a0b0c0d" // absolute, no pad
                                               "0a06"         // 10 pixels, 4 fit
                                               "0001");       // end of bitmap
    const int rows[4][8] = {{0xA, 0xB, 0xC, 0xD, 6, 6, 6, 6},
                            {0, 0, 9, 9, 9, 9, 0, 0},
                            {0, 0, 0, 0, 0, 0, 0, 0},
                            {5, 5, 5, 1, 2, 3, 7, 7}};
    BmpLayout s;
    s.width = 8;
    s.height = 4;
    s.bitCount = 8;
    s.compression = 1;
    s.table = makeTable(16);
    s.pixels = rle;
    return {writeBmp(s), indexedImage(8, 4, 8, s.table, [&](int x, int y) { return rows[y][x]; })};
}

Sample rle4Sample() {
    const QByteArray rle = QByteArray::fromHex("0512"         // 1 2 1 2 1
                                               "00033450"     // absolute 3 4 (5 cut)
                                               "0000"         // end of line
                                               "0005abcde000" // absolute A B C D E, pad
                                               "02ff"         // F F
                                               "0000"         // end of line
                                               "00020300"     // delta: 3 right
                                               "0376"         // 7 6 7
                                               "0001");       // end of bitmap
    const int rows[3][7] = {
        {0, 0, 0, 7, 6, 7, 0}, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 0xF}, {1, 2, 1, 2, 1, 3, 4}};
    BmpLayout s;
    s.width = 7;
    s.height = 3;
    s.bitCount = 4;
    s.compression = 2;
    s.table = makeTable(16);
    s.pixels = rle;
    return {writeBmp(s), indexedImage(7, 3, 8, s.table, [&](int x, int y) { return rows[y][x]; })};
}

// Three colours in the table, pixels using index 7: the reader fills the
// table up to the highest index with black rather than reading past it.
Sample shortTableSample() {
    const ValueFn v = [](int x, int y) { return uint32_t((x + y) % 2 ? 7 : 1); };
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.bitCount = 8;
    s.table = makeTable(3);
    s.pixels = packRows(4, 2, 8, false, v);
    QList<QRgb> shown = s.table;
    while (shown.size() < 8)
        shown.append(qRgb(0, 0, 0));
    return {writeBmp(s), indexedImage(4, 2, 8, shown, v)};
}

Sample with(Sample base, const std::function<void(BmpLayout&)>& change, HeaderKind kind, int w,
            int h) {
    // Rebuilds a 24-bit sample with a changed layout (table, gap, size field).
    BmpLayout s;
    s.kind = kind;
    s.width = w;
    s.height = h;
    s.bitCount = 24;
    s.pixels = packRows(w, h, 24, false, [&](int x, int y) { return base.expected.pixel(x, y); });
    change(s);
    return {writeBmp(s), base.expected};
}

const std::array<uint32_t, 3> k555{0x7C00, 0x03E0, 0x001F};
const std::array<uint32_t, 3> k565{0xF800, 0x07E0, 0x001F};
const std::array<uint32_t, 3> k888{0xFF0000, 0x00FF00, 0x0000FF};

struct Case {
    const char* name;
    std::function<Sample()> make;
};

const std::vector<Case>& corpus() {
    static const std::vector<Case> cases = {
        {"core 1 bit", [] { return indexedSample(HeaderKind::Core, 1, 13, 3, 2); }},
        {"core 4 bit", [] { return indexedSample(HeaderKind::Core, 4, 7, 3, 16); }},
        {"core 8 bit", [] { return indexedSample(HeaderKind::Core, 8, 5, 4, 256); }},
        {"core 24 bit", [] { return rgb24Sample(HeaderKind::Core, 5, 3); }},
        {"info 1 bit, colours used 0",
         [] { return indexedSample(HeaderKind::Info, 1, 33, 2, 2, false, 0u); }},
        {"info 1 bit, width 1", [] { return indexedSample(HeaderKind::Info, 1, 1, 1, 2); }},
        {"info 4 bit", [] { return indexedSample(HeaderKind::Info, 4, 9, 3, 16); }},
        {"info 4 bit, width 1", [] { return indexedSample(HeaderKind::Info, 4, 1, 2, 16); }},
        {"info 8 bit, 20 colours", [] { return indexedSample(HeaderKind::Info, 8, 6, 5, 20); }},
        {"info 8 bit, top-down", [] { return indexedSample(HeaderKind::Info, 8, 3, 4, 20, true); }},
        {"info 8 bit, short table", [] { return shortTableSample(); }},
        {"info 24 bit", [] { return rgb24Sample(HeaderKind::Info, 7, 3); }},
        {"info 24 bit, top-down", [] { return rgb24Sample(HeaderKind::Info, 7, 3, true); }},
        {"info 16 bit, no masks",
         [] { return bitFieldSample(HeaderKind::Info, 16, 0, std::nullopt, k555, 5, 3); }},
        {"info 16 bit, 565 fields",
         [] { return bitFieldSample(HeaderKind::Info, 16, 3, k565, k565, 5, 3); }},
        {"info 16 bit, 555 fields",
         [] { return bitFieldSample(HeaderKind::Info, 16, 3, k555, k555, 3, 2); }},
        {"info 32 bit, no masks",
         [] { return bitFieldSample(HeaderKind::Info, 32, 0, std::nullopt, k888, 4, 3); }},
        {"info 32 bit, swapped fields",
         [] {
             const std::array<uint32_t, 3> m{0x0000FF, 0x00FF00, 0xFF0000};
             return bitFieldSample(HeaderKind::Info, 32, 3, m, m, 4, 3);
         }},
        {"info 32 bit, 10-bit fields",
         [] {
             const std::array<uint32_t, 3> m{0x3FF00000, 0x000FFC00, 0x000003FF};
             return bitFieldSample(HeaderKind::Info, 32, 3, m, m, 3, 3);
         }},
        {"V4 32 bit, fields in the header",
         [] {
             const std::array<uint32_t, 3> m{0x0000FF00, 0x00FF0000, 0xFF000000};
             return bitFieldSample(HeaderKind::V4, 32, 3, m, m, 5, 2);
         }},
        {"V4 32 bit, no masks though the header has some",
         [] {
             const std::array<uint32_t, 3> m{0x0000FF00, 0x00FF0000, 0xFF000000};
             return bitFieldSample(HeaderKind::V4, 32, 0, m, k888, 5, 2);
         }},
        {"V5 16 bit, 565 fields",
         [] { return bitFieldSample(HeaderKind::V5, 16, 3, k565, k565, 7, 3); }},
        {"V5 24 bit", [] { return rgb24Sample(HeaderKind::V5, 6, 2); }},
        {"V4 8 bit", [] { return indexedSample(HeaderKind::V4, 8, 6, 2, 40); }},
        {"RLE8", [] { return rle8Sample(); }},
        {"RLE4", [] { return rle4Sample(); }},
        {"24 bit with a colour table and a gap",
         [] {
             return with(
                 rgb24Sample(HeaderKind::Info, 3, 3),
                 [](BmpLayout& s) {
                     s.table = makeTable(5);
                     s.gap = 6;
                 },
                 HeaderKind::Info, 3, 3);
         }},
        {"24 bit with file size 0",
         [] {
             return with(
                 rgb24Sample(HeaderKind::Info, 3, 2), [](BmpLayout& s) { s.fileSize = 0; },
                 HeaderKind::Info, 3, 2);
         }},
    };
    return cases;
}

} // namespace

TEST(ImagingDibRead, CorpusDecodesToKnownPixels) {
    for (const Case& c : corpus()) {
        SCOPED_TRACE(c.name);
        const Sample s = c.make();
        QImage got;
        ASSERT_NO_THROW(got = decodeBmp(s.bytes));
        expectSameImage(got, s.expected);
    }
}

TEST(ImagingDibRead, TopDownPictureKeepsItsFirstFileRowOnTop) {
    BmpLayout s;
    s.width = 3;
    s.height = -10;
    s.bitCount = 24;
    s.pixels = packRows(3, 10, 24, true, [](int x, int y) { return qRgb(y * 20, x, 0); });
    TBigBitmap bmp;
    bmp.LoadFromBytes(writeBmp(s));
    EXPECT_EQ(bmp.Height(), 10);
    // Row 0 is the file's first row: pixels B, G, R = 0, x, 0.
    const uint8_t* row0 = bmp.GetScanline(0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(row0), 9), s.pixels.left(9));
    EXPECT_EQ(bmp.GetScanline(9)[2], 180);
}

TEST(ImagingDibRead, SeparatedFormKeepsHeaderTableAndRows) {
    BmpLayout s;
    s.kind = HeaderKind::Core;
    s.width = 5;
    s.height = 2;
    s.bitCount = 4;
    s.table = makeTable(16);
    s.pixels = packRows(5, 2, 4, false, [](int x, int) { return uint32_t(x); });
    const QByteArray bytes = writeBmp(s);
    BinaryReader r(bytes);
    TSepDIB dib;
    LoadDIBFromStream(r, dib);
    // A core header is widened to the 40-byte form.
    EXPECT_EQ(dib.Header.biSize, 40u);
    EXPECT_EQ(dib.Header.biXPelsPerMeter, 3780);
    EXPECT_EQ(dib.Header.biYPelsPerMeter, 3780);
    EXPECT_EQ(dib.Header.biBitCount, 4);
    EXPECT_EQ(dib.ColorTable, s.table);
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(dib.Bits.data()), qsizetype(dib.Bits.size())),
        s.pixels);
    EXPECT_TRUE(r.atEnd());

    // The expansions check the rows they are handed, whoever filled them in.
    dib.Header.biBitCount = 16;
    dib.Header.biWidth = 100;
    expectError<EDIBUtilsError>(
        [&] { ConvertBitFieldsTo24Bit(dib); },
        "ConvertBitFieldsTo24Bit: Pixel data is shorter than the picture's rows need");
}

namespace {

enum class Kind { Dib, Big, Stream, Limit };

struct ErrorCase {
    const char* name;
    std::function<QByteArray()> bytes;
    Kind kind;
    const char* message; // exact text; empty for stream errors; part of it for limits
};

QByteArray patched(QByteArray b, int at, const QByteArray& with) {
    b.replace(at, with.size(), with);
    return b;
}

QByteArray le16(uint32_t v) {
    QByteArray b;
    put16(b, v);
    return b;
}
QByteArray le32(uint32_t v) {
    QByteArray b;
    put32(b, v);
    return b;
}

QByteArray plain24(int w, int h) {
    return rgb24Sample(HeaderKind::Info, w, h).bytes;
}

QByteArray fields16(std::array<uint32_t, 3> masks) {
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.bitCount = 16;
    s.compression = 3;
    s.masks = masks;
    s.pixels = packRows(2, 2, 16, false, [](int x, int y) { return uint32_t(x * 1000 + y); });
    return writeBmp(s);
}

QByteArray rleWithBitCount(uint32_t compression, uint16_t bits) {
    BmpLayout s;
    s.width = 4;
    s.height = 1;
    s.bitCount = bits;
    s.compression = compression;
    s.table = makeTable(bits <= 8 ? 1 << bits : 0);
    s.pixels = QByteArray::fromHex("04010001");
    return writeBmp(s);
}

const std::vector<ErrorCase>& errorCases() {
    // Offsets in a file with a 40-byte header: 14 width, 18 width, 22 height,
    // 28 bit count, 30 compression.
    static const std::vector<ErrorCase> cases = {
        {"not BM", [] { return patched(plain24(2, 2), 0, "BA"); }, Kind::Dib,
         "LoadDIBFromStream: File type is invalid"},
        {"header size 20", [] { return patched(plain24(2, 2), 14, le32(20)); }, Kind::Dib,
         "LoadDIBFromStream: Invalid Bitmap Header Size"},
        {"core header with 16 bits",
         [] { return patched(indexedSample(HeaderKind::Core, 8, 2, 2, 256).bytes, 24, le16(16)); },
         Kind::Big, "TBigBitmap.LoadFromStream: Invalid BitCount"},
        {"2 bits", [] { return patched(plain24(2, 2), 28, le16(2)); }, Kind::Dib,
         "LoadDIBFromStream: Invalid BitCout"},
        {"RLE8 at 4 bits", [] { return rleWithBitCount(1, 4); }, Kind::Dib,
         "Convert8BitRLETo8BitRGB: Invalid Bitcount & Compression Combination"},
        {"RLE4 at 8 bits", [] { return rleWithBitCount(2, 8); }, Kind::Dib,
         "Convert4BitRLETo4BitRGB: Invalid Bitcount & Compression Combination"},
        {"bit fields at 24 bits", [] { return patched(plain24(2, 2), 30, le32(3)); }, Kind::Dib,
         "LoadDIBFromStream: Invalid Bitcount & Compression Combination"},
        {"JPEG compression", [] { return patched(plain24(2, 2), 30, le32(4)); }, Kind::Dib,
         "LoadDIBFromStream: Unsupported Compression"},
        {"mask with a hole",
         [] {
             return fields16({0xF00F, 0x0F00, 0x00F0});
         },
         Kind::Big, "TBigBitmap.LoadFromStream: Invalid Masks"},
        {"overlapping masks",
         [] {
             return fields16({0xF800, 0x0FE0, 0x001F});
         },
         Kind::Big, "TBigBitmap.LoadFromStream: Invalid Masks"},
        {"empty mask",
         [] {
             return fields16({0xF800, 0, 0x001F});
         },
         Kind::Big, "TBigBitmap.LoadFromStream: Invalid Masks"},
        {"mask beyond 16 bits",
         [] {
             return fields16({0x1F0000, 0x07E0, 0x001F});
         },
         Kind::Big, "TBigBitmap.LoadFromStream: Invalid Masks"},
        {"negative width", [] { return patched(plain24(2, 2), 18, le32(uint32_t(-2))); }, Kind::Dib,
         "LoadDIBFromStream: Negative Width"},
        {"pixel rows short by a byte",
         [] {
             QByteArray b = plain24(3, 3);
             b.chop(1);
             return patched(b, 2, le32(uint32_t(b.size())));
         },
         Kind::Dib, "LoadDIBFromStream: Pixel data is shorter than the picture's rows need"},
        {"height far beyond the data", [] { return patched(plain24(3, 3), 22, le32(60000)); },
         Kind::Dib, "LoadDIBFromStream: Pixel data is shorter than the picture's rows need"},
        {"width and height whose product overflows",
         [] {
             BmpLayout s;
             s.width = 0x7FFFFFFF;
             s.height = 0x7FFFFFFF;
             s.bitCount = 32;
             s.pixels = QByteArray(64, 0);
             return writeBmp(s);
         },
         Kind::Limit, "exceeds the limit of 65500 pixels per side"},
        {"file size beyond the data",
         [] { return patched(plain24(3, 3), 2, le32(uint32_t(plain24(3, 3).size() + 1))); },
         Kind::Dib, "LoadDIBFromStream: The data ends before the file size its header gives"},
        {"pixel offset beyond the data", [] { return patched(plain24(3, 3), 10, le32(100000)); },
         Kind::Dib, "LoadDIBFromStream: Pixel data offset lies beyond the end of the data"},
        {"RLE8 of more than a gigabyte",
         [] { return patched(rle8Sample().bytes, 22, le32(200000000)); }, Kind::Limit,
         "exceeds the limit of 65500 pixels per side"},
        {"RLE4 of more than a gigabyte",
         [] { return patched(rle4Sample().bytes, 22, le32(0x7FFFFFFF)); }, Kind::Limit,
         "exceeds the limit of 65500 pixels per side"},
        {"header larger than the file", [] { return patched(plain24(2, 2), 14, le32(4000)); },
         Kind::Stream, ""},
        {"only a file header", [] { return plain24(2, 2).left(14); }, Kind::Stream, ""},
    };
    return cases;
}

} // namespace

TEST(ImagingDibRead, MalformedFilesAreRefusedWithTheirTexts) {
    for (const ErrorCase& c : errorCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bytes();
        const auto load = [&] {
            TBigBitmap bmp;
            bmp.LoadFromBytes(bytes);
        };
        switch (c.kind) {
        case Kind::Dib:
            if (*c.message)
                expectError<EDIBUtilsError>(load, c.message);
            else
                EXPECT_THROW(load(), EDIBUtilsError);
            break;
        case Kind::Big:
            expectError<EBigBitmapError>(load, c.message);
            break;
        case Kind::Limit:
            try {
                load();
                ADD_FAILURE() << "no exception";
            } catch (const limits::ELimitError& e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
            }
            break;
        case Kind::Stream:
            EXPECT_THROW(load(), EStreamError);
            break;
        }
    }
}

TEST(ImagingDibRead, WidthLimitAppliesToTheLoadedFormat) {
    // 24 bits: 21758 pixels make 65276 bytes a row, 21759 make 65280.
    const QByteArray fits = plain24(21758, 1);
    TBigBitmap bmp;
    ASSERT_NO_THROW(bmp.LoadFromBytes(fits));
    EXPECT_EQ(bmp.Width(), 21758);
    expectError<EBigBitmapError>([] { TBigBitmap().LoadFromBytes(plain24(21759, 1)); },
                                 "TBigBitmap.LoadFromStream: Too Big Width or Too Many Pixel Bits");
    // 16-bit pictures are held at 24 bits, so their limit is the same width.
    BmpLayout s;
    s.width = 21759;
    s.height = 1;
    s.bitCount = 16;
    s.pixels = QByteArray(rowBytes(21759, 16), 0);
    expectError<EBigBitmapError>([&] { TBigBitmap().LoadFromBytes(writeBmp(s)); },
                                 "TBigBitmap.LoadFromStream: Too Big Width or Too Many Pixel Bits");
}

namespace {

bool isOurError(const std::exception& e) {
    return dynamic_cast<const EDIBUtilsError*>(&e) || dynamic_cast<const EBigBitmapError*>(&e) ||
           dynamic_cast<const EStreamError*>(&e) || dynamic_cast<const limits::ELimitError*>(&e);
}

} // namespace

TEST(ImagingDibRead, EveryTruncationIsRefused) {
    const char* names[] = {
        "core 8 bit", "info 4 bit", "info 16 bit, 565 fields", "V5 24 bit", "info 32 bit, no masks",
        "RLE8",       "RLE4"};
    for (const Case& c : corpus()) {
        if (std::find_if(std::begin(names), std::end(names), [&](const char* n) {
                return std::string(n) == c.name;
            }) == std::end(names))
            continue;
        SCOPED_TRACE(c.name);
        const QByteArray full = c.make().bytes;
        for (qsizetype n = 0; n < full.size(); ++n) {
            SCOPED_TRACE(n);
            try {
                decodeBmp(full.left(n));
                ADD_FAILURE() << "a truncated file was accepted";
            } catch (const std::exception& e) {
                EXPECT_TRUE(isOurError(e)) << e.what();
            }
        }
    }
}

// Random damage to every file of the corpus: the reader either refuses it
// with one of its own errors or gives a picture that survives a round trip.
TEST(ImagingDibRead, RandomCorruptionNeverEscapes) {
    std::vector<QByteArray> files;
    for (const Case& c : corpus())
        files.push_back(c.make().bytes);
    std::mt19937 rng(20240611);
    int accepted = 0;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        QByteArray bytes = files[rng() % files.size()];
        const int changes = 1 + int(rng() % 4);
        for (int k = 0; k < changes; ++k) {
            const qsizetype at = qsizetype(rng() % uint32_t(bytes.size()));
            // Mostly single bits and small values, sometimes anything.
            switch (rng() % 3) {
            case 0:
                bytes[at] = char(bytes[at] ^ (1 << (rng() % 8)));
                break;
            case 1:
                bytes[at] = char(rng() % 4);
                break;
            default:
                bytes[at] = char(rng());
                break;
            }
        }
        if (rng() % 8 == 0) bytes.truncate(qsizetype(rng() % uint32_t(bytes.size())));
        QImage img;
        try {
            img = decodeBmp(bytes);
        } catch (const std::exception& e) {
            ASSERT_TRUE(isOurError(e)) << "iteration " << iteration << ": " << e.what();
            continue;
        }
        ++accepted;
        if (img.isNull() || qint64(img.width()) * img.height() > 100000) continue;
        const QImage again = decodeBmp(encodeBmp(img));
        SCOPED_TRACE(iteration);
        expectSameImage(again, img);
    }
    // Damage to pixel bytes alone leaves a readable picture.
    EXPECT_GT(accepted, 0);
}
