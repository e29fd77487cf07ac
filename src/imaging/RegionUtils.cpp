/*
 * Builds and combines clip regions held by TRegion from explicit corners, from a stored rectangle
 * list, or from the pixels of a picture that differ from a key colour. Picture scans turn each row
 * into one-pixel-high runs with addRuns. Stored and scanned rectangle lists pass through
 * region::fromRects, which cuts them into pieces of kPiece rectangles, builds each piece directly
 * when it is already in QRegion's band form and otherwise by union, then joins the pieces
 * pairwise. Each loader assigns rgn_ only after all its rectangles are built, so a throw leaves
 * the region as it was.
 */
#include "imaging/RegionUtils.h"

#include "imaging/BigBitmap.h"
#include "platform/BinaryStream.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// Region coordinates are limited to 27 bits, as on the platform the region
// data format comes from; this also keeps every width and height in range.
constexpr int kCoordLimit = (1 << 27) - 1;

// Both ends are inclusive: -134217727 and 134217727 pass, while 134217728 does not.
bool coordOk(int64_t v) {
    return v >= -kCoordLimit && v <= kCoordLimit;
}

// Rectangles per piece handed to pieceRegion; 10000 rectangles become pieces of 4000, 4000 and
// 2000.
constexpr size_t kPiece = 4000;

// Takes the vector by value and merges neighbours in rounds: five regions become three (0+1, 2+3,
// 4 carried over), then two, then one. An empty list gives an empty region.
QRegion unionAll(std::vector<QRegion> parts) {
    // Pairwise, so joining n pieces costs n log n rather than n squared.
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        next.reserve((parts.size() + 1) / 2);
        for (size_t i = 0; i < parts.size(); i += 2)
            next.push_back(i + 1 < parts.size() ? parts[i].united(parts[i + 1]) : parts[i]);
        parts.swap(next);
    }
    return parts.empty() ? QRegion() : parts.front();
}

// QRegion takes a rectangle list directly when it is already in its own
// form: sorted bands of equal height, non-touching rectangles within a band.
bool inBandForm(std::span<const QRect> rs) {
    // Runs from addRuns always pass this check. Each row is its own band one pixel high, rows come
    // in rising y, and two runs in a row are split by at least one key pixel, so the next left is
    // at least the previous right plus two.
    for (size_t i = 0; i < rs.size(); ++i) {
        if (rs[i].isEmpty()) return false;
        if (i == 0) continue;
        const QRect& a = rs[i - 1];
        const QRect& b = rs[i];
        if (b.top() == a.top()) {
            // Within a band the bottoms must match and a gap must remain; a rectangle whose left
            // is the previous right plus one touches it, and the whole list is refused.
            if (b.bottom() != a.bottom() || b.left() <= a.right() + 1) return false;
        } else if (b.top() <= a.bottom()) {
            return false;
        }
    }
    return true;
}

// Empty rectangles never reach setRects: inBandForm refuses them, and the fallback drops them
// before the union.
QRegion pieceRegion(std::span<const QRect> rs) {
    QRegion piece;
    if (inBandForm(rs)) {
        piece.setRects(rs.data(), int(rs.size()));
        return piece;
    }
    std::vector<QRegion> parts;
    parts.reserve(rs.size());
    for (const QRect& r : rs)
        if (!r.isEmpty()) parts.emplace_back(r);
    return unionAll(std::move(parts));
}

TColor keyOf(TColor colour) {
    // A palette-relative colour names its colour in the low 24 bits.
    return (colour >> 24) == 0x02 ? (colour & 0xFFFFFF) : colour;
}

// Packs a Qt colour as 0x00BBGGRR and drops alpha: qRgb(0x12, 0x34, 0x56) becomes 0x563412.
TColor tcolorOf(QRgb c) {
    return TColor(qRed(c)) | (TColor(qGreen(c)) << 8) | (TColor(qBlue(c)) << 16);
}

// Collects the runs of one row whose pixels differ from the key.
template <typename Differs>
void addRuns(std::vector<QRect>& rects, int y, int width, Differs differs) {
    // start is -1 outside a run. With width 6 and differs true at x = 1, 2 and 5, the key pixel at
    // 3 closes (1, y, 2, 1) and the end of the row closes (5, y, 1, 1).
    int start = -1;
    for (int x = 0; x < width; ++x) {
        if (differs(x)) {
            if (start < 0) start = x;
        } else if (start >= 0) {
            rects.emplace_back(start, y, x - start, 1);
            start = -1;
        }
    }
    if (start >= 0) rects.emplace_back(start, y, width - start, 1);
}

// Indices past the end of the table compare as colour 0, so with a black key they count as
// matching and are left out of the region.
std::array<bool, 256> indexDiffers(const QList<QRgb>& table, TColor key) {
    std::array<bool, 256> differs{};
    for (int i = 0; i < 256; ++i)
        differs[size_t(i)] = (i < table.size() ? tcolorOf(table[i]) : TColor(0)) != key;
    return differs;
}

} // namespace

// An empty list reserves one piece, builds none and gives an empty region from unionAll.
QRegion region::fromRects(std::span<const QRect> rects) {
    std::vector<QRegion> pieces;
    pieces.reserve(rects.size() / kPiece + 1);
    for (size_t i = 0; i < rects.size(); i += kPiece)
        pieces.push_back(pieceRegion(rects.subspan(i, std::min(kPiece, rects.size() - i))));
    return unionAll(std::move(pieces));
}

// An unknown mode throws before rgn_ is touched.
void TRegion::Add(const QRegion& rgn, int mode) {
    switch (mode) {
    case rmAnd:
        rgn_ = rgn_.intersected(rgn);
        break;
    case rmCopy:
        rgn_ = rgn;
        break;
    case rmDiff:
        rgn_ = rgn_.subtracted(rgn);
        break;
    case rmOr:
        rgn_ = rgn_.united(rgn);
        break;
    case rmXor:
        rgn_ = rgn_.xored(rgn);
        break;
    default:
        throw ERgnError("TRegion.Add: Add Failed");
    }
}

void TRegion::AddRect(int left, int top, int right, int bottom, int mode) {
    if (!coordOk(left) || !coordOk(top) || !coordOk(right) || !coordOk(bottom))
        throw ERgnError("TRegion.AddRect: Cannot Create Region");
    // Like the platform, a rectangle given corner-swapped means the same area.
    const int l = std::min(left, right), r = std::max(left, right);
    const int t = std::min(top, bottom), b = std::max(top, bottom);
    // Right and bottom lie outside the area, so AddRect(10, 5, 2, 8) becomes QRegion(2, 5, 8, 3),
    // covering x 2..9 and y 5..7. A zero width or height gives an empty region, which empties rgn_
    // under rmCopy or rmAnd and changes nothing under rmOr, rmDiff or rmXor.
    const QRegion rect = (r > l && b > t) ? QRegion(l, t, r - l, b - t) : QRegion();
    Add(rect, mode);
}

void TRegion::LoadFromStream(BinaryReader& reader) {
    const uint32_t size = reader.readU32();
    const uint32_t type = reader.readU32();
    const uint32_t count = reader.readU32();
    reader.readU32(); // region size: the count says it all
    for (int i = 0; i < 4; ++i)
        reader.readI32(); // bounding rectangle
    // The whole 32-byte header is read before this check, so a refused header still leaves the
    // reader past it.
    if (size != 32 || type != 1) throw ERgnError("TRegion.LoadFromStream: Cannot Create Region");
    // The count is widened before multiplying, so count * 16 cannot wrap in 32 bits.
    const QByteArrayView data = reader.readView(int64_t(count) * 16);
    std::vector<QRect> rects;
    rects.reserve(count);
    const char* p = data.data();
    for (uint32_t i = 0; i < count; ++i, p += 16) {
        const int32_t l = qFromLittleEndian<int32_t>(p);
        const int32_t t = qFromLittleEndian<int32_t>(p + 4);
        const int32_t r = qFromLittleEndian<int32_t>(p + 8);
        const int32_t b = qFromLittleEndian<int32_t>(p + 12);
        // Unlike AddRect, a rectangle whose right lies left of its left or whose bottom lies above
        // its top is refused rather than swapped. Zero-width or zero-height ones are dropped
        // without an error.
        if (!coordOk(l) || !coordOk(t) || !coordOk(r) || !coordOk(b) || r < l || b < t)
            throw ERgnError("TRegion.LoadFromStream: Cannot Create Region");
        if (r > l && b > t) rects.emplace_back(l, t, r - l, b - t);
    }
    rgn_ = region::fromRects(rects);
}

void TRegion::MakeRgnFromBitmap(const TBigBitmap& bitmap, TColor colour) {
    const TColor key = keyOf(colour);
    std::vector<QRect> rects;
    if (!bitmap.Empty()) {
        const int bits = bitmap.GetPixelBits();
        const int w = bitmap.Width();
        std::array<bool, 256> differs{};
        // Indexed depths decide once for each palette entry, so each pixel becomes a table lookup.
        if (bits <= 8) {
            const QList<QRgb> palette = bitmap.GetPalette();
            if (palette.isEmpty())
                throw ERgnError("TRegion.MakeRgnFromBitmap: cannot Get Color Table");
            differs = indexDiffers(palette, key);
        }
        for (int y = 0; y < bitmap.Height(); ++y) {
            const uint8_t* row = bitmap.GetScanline(y);
            switch (bits) {
            case 24:
                addRuns(rects, y, w, [&](int x) {
                    const uint8_t* px = row + 3 * x;
                    // Rows store blue, green, red, so px[2] is the red byte that goes into the low
                    // byte of the key form.
                    return (TColor(px[2]) | (TColor(px[1]) << 8) | (TColor(px[0]) << 16)) != key;
                });
                break;
            case 8:
                addRuns(rects, y, w, [&](int x) { return differs[row[x]]; });
                break;
            case 4:
                addRuns(rects, y, w, [&](int x) {
                    // Two pixels share a byte, and the left one sits in the high nibble.
                    return differs[(x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)];
                });
                break;
            default:
                // Any other depth is read as one bit a pixel, most significant bit first.
                addRuns(rects, y, w,
                        [&](int x) { return differs[(row[x / 8] >> (7 - (x & 7))) & 1]; });
                break;
            }
        }
    }
    rgn_ = region::fromRects(rects);
}

void TRegion::MakeRgnFromBitmap(const QImage& bitmap, TColor colour) {
    const TColor key = keyOf(colour);
    std::vector<QRect> rects;
    if (!bitmap.isNull()) {
        const int w = bitmap.width();
        const QImage::Format f = bitmap.format();
        if (f == QImage::Format_Mono || f == QImage::Format_MonoLSB ||
            f == QImage::Format_Indexed8) {
            if (bitmap.colorCount() == 0)
                throw ERgnError("TRegion.MakeRgnFromBitmap: cannot Get Color Table");
            const std::array<bool, 256> differs = indexDiffers(bitmap.colorTable(), key);
            // Format_MonoLSB keeps its leftmost pixel in bit 0, Format_Mono keeps it in bit 7.
            const bool lsb = f == QImage::Format_MonoLSB;
            for (int y = 0; y < bitmap.height(); ++y) {
                const uchar* row = bitmap.constScanLine(y);
                if (f == QImage::Format_Indexed8)
                    addRuns(rects, y, w, [&](int x) { return differs[row[x]]; });
                else
                    addRuns(rects, y, w, [&](int x) {
                        const int bit = lsb ? (x & 7) : 7 - (x & 7);
                        return differs[(row[x / 8] >> bit) & 1];
                    });
            }
        } else {
            // Other formats are converted to RGB32. ARGB32 is read as it is, and tcolorOf drops
            // alpha, so a transparent pixel still matches by colour alone.
            const QImage rgb = (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32)
                                   ? bitmap
                                   : bitmap.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < rgb.height(); ++y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                addRuns(rects, y, w, [&](int x) { return tcolorOf(row[x]) != key; });
            }
        }
    }
    rgn_ = region::fromRects(rects);
}
