#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <span>

#include "imaging/ImagingErrors.h"

class BinaryReader;
class TBigBitmap;

// How Add combines the own region with another.
enum TRgnMode { rmAnd = 0, rmCopy = 1, rmDiff = 2, rmOr = 3, rmXor = 4 };

// An owned clip region. Rectangles follow the platform convention of
// (left, top, right, bottom) with right and bottom outside the area.
class TRegion {
public:
    TRegion() = default;

    // Combines the own region with rgn (the caller keeps rgn).
    void Add(const QRegion& rgn, int mode);
    void AddRect(int left, int top, int right, int bottom, int mode);
    // A copy for the caller, e.g. to set as a painter's clip region.
    QRegion CopyHandle() const { return rgn_; }
    const QRegion& region() const { return rgn_; }

    // Region data: a 32-byte header (size 32, type 1 for rectangles, count,
    // region size, bounding rectangle) and count rectangles of four int32.
    // On any failure the own region is kept.
    void LoadFromStream(BinaryReader& reader);

    // The area of every pixel whose colour (palette entry for indexed
    // pictures), taken as 0x00BBGGRR, differs from colour.
    void MakeRgnFromBitmap(const TBigBitmap& bitmap, TColor colour);
    void MakeRgnFromBitmap(const QImage& bitmap, TColor colour);

private:
    QRegion rgn_;
};

namespace region {
// Builds a region from rectangles in pieces of at most 4000, joined by "or".
QRegion fromRects(std::span<const QRect> rects);
} // namespace region
