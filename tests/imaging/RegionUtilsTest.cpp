// Clip regions: combining, region data streams and regions made from the
// pixels of a picture that differ from a key colour.

#include <QImage>
#include <gtest/gtest.h>
#include <random>

#include "BmpTestWriter.h"
#include "ImagingTestUtil.h"
#include "imaging/BigBitmap.h"
#include "imaging/RegionUtils.h"
#include "platform/BinaryStream.h"

using imagingtest::expectError;

namespace {

// Every point of the box is in got exactly when want(point) says so. The
// region's rectangles are laid out on a grid first: asking the region point
// by point would cost a search through all its rectangles each time.
void expectCovers(const QRegion& got, const QRect& box, const std::function<bool(QPoint)>& want) {
    // The grid is row-major over the box, and each region rectangle is clipped to the box first,
    // so parts lying outside never index past the vector; QRect right() and bottom() are
    // inclusive, hence the <= loops.
    std::vector<bool> in(size_t(box.width()) * size_t(box.height()));
    for (const QRect& r : got) {
        const QRect part = r & box;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                in[size_t(y - box.top()) * size_t(box.width()) + size_t(x - box.left())] = true;
    }
    // ASSERT stops at the first wrong point rather than reporting every one of them.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ASSERT_EQ(in[size_t(y - box.top()) * size_t(box.width()) + size_t(x - box.left())],
                      want(QPoint(x, y)))
                << x << "," << y;
}

// Writes the header fields size, type, count and byte length (16 per rectangle: four 32-bit
// values), then the four fixed values 0, 0, 100, 100, then each rectangle as left, top, right,
// bottom. Size, type and count can be overridden to build bad data; count defaults to the real
// number of rectangles.
QByteArray regionData(const std::vector<std::array<int32_t, 4>>& rects, uint32_t size = 32,
                      uint32_t type = 1, std::optional<uint32_t> count = std::nullopt) {
    QByteArray b;
    bmptest::put32(b, size);
    bmptest::put32(b, type);
    bmptest::put32(b, count.value_or(uint32_t(rects.size())));
    bmptest::put32(b, uint32_t(rects.size() * 16));
    for (int v : {0, 0, 100, 100})
        bmptest::put32(b, uint32_t(v));
    for (const auto& r : rects)
        for (int32_t v : r)
            bmptest::put32(b, uint32_t(v));
    return b;
}

} // namespace

TEST(ImagingRegion, AddCombinesInEachMode) {
    // a spans x 2..7, y 2..6 and b spans x 5..10, y 4..9, so the 14 x 14 box holds points in both,
    // in only one, and in neither, which is enough to tell every mode apart.
    const QRect a(2, 2, 6, 5), b(5, 4, 6, 6);
    struct Mode {
        int mode;
        // Given whether a point lies in the existing region and in the added one, says whether it
        // must lie in the result.
        std::function<bool(bool, bool)> in;
    } modes[] = {
        {rmAnd, [](bool p, bool q) { return p && q; }},
        {rmCopy, [](bool, bool q) { return q; }},
        {rmDiff, [](bool p, bool q) { return p && !q; }},
        {rmOr, [](bool p, bool q) { return p || q; }},
        {rmXor, [](bool p, bool q) { return p != q; }},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        TRegion r;
        // AddRect treats right and bottom as outside, so right() + 1 and bottom() + 1 turn QRect's
        // inclusive corners into the same area.
        r.AddRect(a.left(), a.top(), a.right() + 1, a.bottom() + 1, rmCopy);
        const QRegion given(b);
        r.Add(given, m.mode);
        EXPECT_EQ(given, QRegion(b)); // the caller's region is untouched
        expectCovers(r.region(), QRect(0, 0, 14, 14),
                     [&](QPoint p) { return m.in(a.contains(p), b.contains(p)); });
    }
    TRegion r;
    // A mode value of 5 must raise ERgnError with exactly this text.
    expectError<ERgnError>([&] { r.Add(QRegion(0, 0, 1, 1), 5); }, "TRegion.Add: Add Failed");
}

TEST(ImagingRegion, AddRectTakesRightAndBottomAsOutside) {
    TRegion r;
    EXPECT_TRUE(r.region().isEmpty());
    r.AddRect(1, 0, 3, 1, rmCopy);
    EXPECT_EQ(r.region(), QRegion(QRect(1, 0, 2, 1)));
    // Left 3 and right 1 give x 1..2; top 4 and bottom 2 give y 2..3, which is QRect(1, 2, 2, 2).
    r.AddRect(3, 4, 1, 2, rmCopy); // corners swapped: the same area
    EXPECT_EQ(r.region(), QRegion(QRect(1, 2, 2, 2)));
    // Left equals right, so the area is empty, and rmCopy replaces the earlier region with
    // nothing.
    r.AddRect(5, 5, 5, 9, rmCopy);
    EXPECT_TRUE(r.region().isEmpty());
    r.AddRect(0, 0, 4, 4, rmCopy);
    // A right edge of 1 << 28 is refused, and the failed call leaves the previous region in place,
    // as the next line checks.
    expectError<ERgnError>([&] { r.AddRect(0, 0, 1 << 28, 4, rmCopy); },
                           "TRegion.AddRect: Cannot Create Region");
    EXPECT_EQ(r.region(), QRegion(0, 0, 4, 4));
    // A handle for the caller is a copy.
    QRegion copy = r.CopyHandle();
    copy += QRect(10, 10, 1, 1);
    EXPECT_EQ(r.region(), QRegion(0, 0, 4, 4));
}

TEST(ImagingRegion, LoadsRegionDataInPieces) {
    // 9000 scattered rectangles, some overlapping, in no particular order:
    // three pieces of at most 4000, each unlike the region's own form.
    std::mt19937 rng(7);
    std::vector<std::array<int32_t, 4>> rects;
    for (int i = 0; i < 9000; ++i) {
        const int x = int(rng() % 300), y = int(rng() % 200);
        // Each rectangle is 1 to 3 wide and 1 to 2 high with x below 300 and y below 200, so right
        // reaches at most 302 and bottom at most 201.
        rects.push_back({x, y, x + 1 + int(rng() % 3), y + 1 + int(rng() % 2)});
    }
    TRegion r;
    const QByteArray data = regionData(rects);
    BinaryReader reader(data);
    r.LoadFromStream(reader);
    // The loader must consume exactly the bytes the header describes.
    EXPECT_TRUE(reader.atEnd());
    // 210 rows by 310 columns covers every point a rectangle can reach; the rectangles are filled
    // with right and bottom exclusive.
    std::vector<std::vector<bool>> in(210, std::vector<bool>(310));
    for (const auto& q : rects)
        for (int y = q[1]; y < q[3]; ++y)
            for (int x = q[0]; x < q[2]; ++x)
                in[size_t(y)][size_t(x)] = true;
    // The box runs from -1 to 303 and from -1 to 202, one past the reachable area on each side, so
    // any stray point the loader adds is caught; the lambda rejects negatives before indexing.
    expectCovers(r.region(), QRect(-1, -1, 305, 204), [&](QPoint p) {
        return p.x() >= 0 && p.y() >= 0 && in[size_t(p.y())][size_t(p.x())];
    });
}

TEST(ImagingRegion, BadRegionDataKeepsTheOwnRegion) {
    struct Case {
        const char* name;
        QByteArray data;
        // When true, the fault lies in reading the stream itself and EStreamError is expected
        // instead of ERgnError.
        bool stream;
    } cases[] = {
        {"header size 40", regionData({{0, 0, 1, 1}}, 40), false},
        {"type 2", regionData({{0, 0, 1, 1}}, 32, 2), false},
        {"inverted rectangle", regionData({{5, 0, 1, 1}}), false},
        {"coordinate beyond 27 bits", regionData({{0, 0, 1 << 28, 1}}), false},
        {"count beyond the data", regionData({{0, 0, 1, 1}}, 32, 1, 0x40000000u), true},
        {"short header", regionData({}).left(20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRegion r;
        // The region is set before loading so that the check after the load shows a failed load
        // keeps it.
        r.AddRect(0, 0, 2, 2, rmCopy);
        BinaryReader reader(c.data);
        if (c.stream)
            EXPECT_THROW(r.LoadFromStream(reader), EStreamError);
        else
            expectError<ERgnError>([&] { r.LoadFromStream(reader); },
                                   "TRegion.LoadFromStream: Cannot Create Region");
        EXPECT_EQ(r.region(), QRegion(0, 0, 2, 2));
    }
}

namespace {

const TColor kKey = 0x00C08040; // red 0x40, green 0x80, blue 0xC0
// The same colour as kKey in QRgb order, for palettes and QImage pixels.
const QRgb kKeyRgb = qRgb(0x40, 0x80, 0xC0);

// A big bitmap in the given format whose pixels are key or another colour.
TBigBitmap keyedBig(int pf, int w, int h, const std::function<bool(int, int)>& isKey) {
    TBigBitmap b;
    b.SetBitmaps(w, h, pf);
    const int bits = b.GetPixelBits();
    if (bits != 24) {
        // Every palette entry gets a colour unlike the key except index 1, so only index 1
        // matches.
        QList<QRgb> pal(1 << bits, qRgb(1, 2, 3));
        pal[1] = kKeyRgb;
        b.SetPalette(pal);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool key = isKey(x, y);
            // Non-key palette pixels alternate by the parity of x + y and never take index 1, so
            // they can match no key entry.
            const uint32_t v =
                bits == 24 ? (key ? 0x4080C0u : 0x010203u) : (key ? 1u : (x + y) % 2 * 2);
            bigbitmap::fillSpan(b.GetScanline(y), x, x + 1, v, bits);
        }
    return b;
}

} // namespace

TEST(ImagingRegion, BitmapRegionCoversPixelsUnlikeTheKey) {
    // Pixels 1 and 2 form one run, giving a single rectangle.
    const int pattern[4] = {1, 0, 0, 1}; // key, other, other, key
    for (int pf = 0; pf < 4; ++pf) {
        SCOPED_TRACE(pf);
        TRegion r;
        r.MakeRgnFromBitmap(keyedBig(pf, 4, 1, [&](int x, int) { return pattern[x] == 1; }), kKey);
        EXPECT_EQ(r.region().rectCount(), 1);
        EXPECT_EQ(r.region().boundingRect(), QRect(QPoint(1, 0), QPoint(2, 0))); // (1,0)-(3,1)

        r.MakeRgnFromBitmap(keyedBig(pf, 5, 3, [](int, int) { return true; }), kKey);
        // An all-key picture gives an empty region: the call replaces the earlier region rather
        // than adding to it.
        EXPECT_TRUE(r.region().isEmpty());

        // Irregular shapes over several thousand runs: every pixel right.
        std::mt19937 rng{uint32_t(pf)};
        std::vector<bool> key(size_t(211 * 97));
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = rng() % 3 == 0;
        r.MakeRgnFromBitmap(
            keyedBig(pf, 211, 97, [&](int x, int y) { return key[size_t(y * 211 + x)]; }), kKey);
        // The box reaches one pixel past each side of the picture, so nothing outside the picture
        // may be in the region.
        expectCovers(r.region(), QRect(-1, -1, 213, 99), [&](QPoint p) {
            return QRect(0, 0, 211, 97).contains(p) && !key[size_t(p.y() * 211 + p.x())];
        });
    }
}

TEST(ImagingRegion, QImageRegionReadsTablesAndPixels) {
    const QImage::Format formats[] = {QImage::Format_Mono,     QImage::Format_MonoLSB,
                                      QImage::Format_Indexed8, QImage::Format_RGB32,
                                      QImage::Format_RGB888,   QImage::Format_ARGB32};
    for (QImage::Format f : formats) {
        SCOPED_TRACE(f);
        const int w = 45, h = 6;
        const auto isKey = [](int x, int y) { return (x * x + y) % 5 < 2; };
        QImage img(w, h, f);
        // Depth 8 or less covers Mono, MonoLSB and Indexed8; these get a two-entry table with the
        // key at index 1.
        const bool indexed = img.depth() <= 8;
        if (indexed) img.setColorTable({qRgb(9, 9, 9), kKeyRgb});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (indexed)
                    img.setPixel(x, y, isKey(x, y) ? 1 : 0);
                else
                    img.setPixel(x, y, isKey(x, y) ? kKeyRgb : qRgb(0x40, 0x80, 0xC1));
            }
        TRegion r;
        r.MakeRgnFromBitmap(img, kKey);
        expectCovers(r.region(), QRect(0, 0, w, h), [&](QPoint p) { return !isKey(p.x(), p.y()); });
    }
    // With an empty table the indices cannot be mapped to colours, and the same error is expected
    // for a big bitmap with an empty palette below.
    QImage noTable(3, 3, QImage::Format_Indexed8);
    noTable.setColorTable({});
    TRegion r;
    expectError<ERgnError>([&] { r.MakeRgnFromBitmap(noTable, kKey); },
                           "TRegion.MakeRgnFromBitmap: cannot Get Color Table");
    TBigBitmap big;
    big.SetBitmaps(2, 2, TBigBitmap::pf8bit);
    big.SetPalette({});
    expectError<ERgnError>([&] { r.MakeRgnFromBitmap(big, kKey); },
                           "TRegion.MakeRgnFromBitmap: cannot Get Color Table");
}
