#include "document/PriPaper.h"

#include "platform/BinaryStream.h"
#include "platform/Limits.h"
#include "platform/Rounding.h"

#include <algorithm>

const char* TPriPaper::PropertyName(int p) {
    static const char* const kNames[kPropertyCount] = {
        "CateGoryNum", "SmallCategory", "PaperVec",    "ScreenVec", "XSize",   "YSize",
        "LeftSpace",   "TopSpace",      "RightSpace",  "BottomSpace", "XSpace", "YSpace",
        "XCount",      "YCount",        "XObjSize",    "YObjSize"};
    return (p >= 0 && p < kPropertyCount) ? kNames[p] : "";
}

int TPriPaper::PageWidth() const {
    return (IsSinglePage() && PaperVec() == 0) ? YObjSize() : XObjSize();
}

int TPriPaper::PageHeight() const {
    return (IsSinglePage() && PaperVec() == 0) ? XObjSize() : YObjSize();
}

QSize TPriPaper::PagePixelSize(int dpi) const {
    return QSize(truncToInt(PageWidth() / 254.0 * dpi), truncToInt(PageHeight() / 254.0 * dpi));
}

int TPriPaper::ReadPaperBlock(BinaryReader& s) {
    try {
        for (int p = 0; p < kPropertyCount; ++p) {
            const int32_t v = s.readI32();
            Set(p, v);
            if (p == pPaperVec && v != 0 && v != 1) return -5;
            if (p == pScreenVec && v != 0 && v != 1) return -6;
            if (p >= pXSize && v < 0) return -7 - (p - pXSize);
            if (p == pXCount || p == pYCount)
                limits::checkRange(v, 0, limits::kMaxCellsPerSheet, "The number of cells across or down a sheet");
            else if (p >= pXSize)
                limits::checkRange(v, 0, limits::kMaxPaperSide, "A paper length (0.1 mm)");
        }
    } catch (const EStreamError&) {
        return -1;
    }
    limits::checkRange(int64_t(XCount()) * YCount(), 0, limits::kMaxCellsPerSheet,
                       "The number of cells on a sheet");
    return 0;
}

bool TPriPaper::WithinLimits() const {
    if ((PaperVec() != 0 && PaperVec() != 1) || (ScreenVec() != 0 && ScreenVec() != 1))
        return false;
    for (int p = pXSize; p < kPropertyCount; ++p) {
        const int32_t v = v_[static_cast<size_t>(p)];
        const int max =
            p == pXCount || p == pYCount ? limits::kMaxCellsPerSheet : limits::kMaxPaperSide;
        if (v < 0 || v > max) return false;
    }
    return int64_t(XCount()) * YCount() <= limits::kMaxCellsPerSheet;
}

int TPriPaper::WritePaperBlock(BinaryWriter& s) const {
    // Nothing the reader would refuse is written.
    for (int p = pXSize; p < kPropertyCount; ++p) {
        const int32_t v = v_[static_cast<size_t>(p)];
        const int max = p == pXCount || p == pYCount ? limits::kMaxCellsPerSheet
                                                     : limits::kMaxPaperSide;
        if (v < 0 || v > max) return -7 - (p - pXSize);
    }
    if (int64_t(XCount()) * YCount() > limits::kMaxCellsPerSheet) return -19;
    for (int32_t v : v_) s.writeI32(v);
    return 0;
}

TCanvasMargins PrinterMarginsOnCanvas(const TPrinterFigures& p, int w, int h) {
    TCanvasMargins m;
    if (p.PageWidth <= 0 || p.PageHeight <= 0) return m;
    const double pw = p.PageWidth, ph = p.PageHeight;
    m.Left = truncToInt(p.OffsetX / pw * w);
    m.Top = truncToInt(p.OffsetY / ph * h);
    m.Right = truncToInt((pw - p.PrintableWidth - p.OffsetX) / pw * w);
    m.Bottom = truncToInt((ph - p.PrintableHeight - p.OffsetY) / ph * h);
    return m;
}

namespace {

// A length in nanometres to the nearest tenth of a millimetre.
int32_t nearestTenths(int64_t nm) {
    return roundHalfEven(double(nm) / double(TExactLayout::kPerTenthMm));
}

// What lies between the grid's far edge and the sheet's, along one axis
// of the oriented sheet; below 0 when the grid overhangs.
int64_t farMargin(int64_t sheet, int64_t near, int count, int64_t pitch, int64_t cell) {
    return sheet - near - int64_t(std::max(0, count - 1)) * pitch - cell;
}

} // namespace

bool TPriPaper::ExactLayoutFits(const TExactLayout& e) const {
    if ((PaperVec() != 0 && PaperVec() != 1) || XCount() < 1 || YCount() < 1 ||
        int64_t(XCount()) * YCount() > limits::kMaxCellsPerSheet)
        return false;
    const int64_t max = int64_t(limits::kMaxPaperSide) * TExactLayout::kPerTenthMm;
    const auto within = [max](int64_t v, int64_t low) { return v >= low && v <= max; };
    if (!within(e.SheetWidth, 1) || !within(e.SheetHeight, 1) || !within(e.CellWidth, 1) ||
        !within(e.CellHeight, 1) || !within(e.PitchX, 0) || !within(e.PitchY, 0) ||
        !within(e.Left, -TExactLayout::kMaxOverhang) || !within(e.Top, -TExactLayout::kMaxOverhang))
        return false;
    if ((XCount() > 1 && e.PitchX < e.CellWidth - TExactLayout::kOverlapSlack) ||
        (YCount() > 1 && e.PitchY < e.CellHeight - TExactLayout::kOverlapSlack))
        return false;
    // Every figure is at most 2 m and there are at most 400 cells a side,
    // so these stay far inside 64 bits.
    const int64_t w = PaperVec() ? e.SheetWidth : e.SheetHeight;
    const int64_t h = PaperVec() ? e.SheetHeight : e.SheetWidth;
    return farMargin(w, e.Left, XCount(), e.PitchX, e.CellWidth) >= -TExactLayout::kMaxOverhang &&
           farMargin(h, e.Top, YCount(), e.PitchY, e.CellHeight) >= -TExactLayout::kMaxOverhang;
}

bool TPriPaper::SetExact(const TExactLayout& e) {
    if (!ExactLayoutFits(e)) return false;
    const int32_t cellW = nearestTenths(e.CellWidth), cellH = nearestTenths(e.CellHeight);
    SetXSize(nearestTenths(e.SheetWidth));
    SetYSize(nearestTenths(e.SheetHeight));
    SetLeftSpace(std::max(0, nearestTenths(e.Left)));
    SetTopSpace(std::max(0, nearestTenths(e.Top)));
    // The gap is what remains of the rounded pitch, so the tenths alone
    // still put each cell within half a tenth per cell of its place.
    SetXSpace(XCount() > 1 ? std::max(0, nearestTenths(e.PitchX) - cellW) : 0);
    SetYSpace(YCount() > 1 ? std::max(0, nearestTenths(e.PitchY) - cellH) : 0);
    SetXObjSize(cellW);
    SetYObjSize(cellH);
    // The far margins keep the rest, so the tenths add up to the sheet
    // (unless the grid overhangs it).
    const int64_t w = PaperVec() ? XSize() : YSize(), h = PaperVec() ? YSize() : XSize();
    const auto rest = [](int64_t sheet, int64_t near, int count, int64_t cell, int64_t gap) {
        return int32_t(std::max<int64_t>(0, sheet - near - count * cell - (count - 1) * gap));
    };
    SetRightSpace(rest(w, LeftSpace(), XCount(), cellW, XSpace()));
    SetBottomSpace(rest(h, TopSpace(), YCount(), cellH, YSpace()));
    exact_ = e;
    return true;
}

TExactLayout TPriPaper::TurnExact(const TExactLayout& e, int xCount, int yCount, bool toPortrait) {
    TExactLayout t = e;
    t.CellWidth = e.CellHeight;
    t.CellHeight = e.CellWidth;
    t.PitchX = e.PitchY;
    t.PitchY = e.PitchX;
    if (toPortrait) {
        // The landscape sheet's bottom edge becomes the portrait left one;
        // its height is the portrait width.
        t.Left = farMargin(e.SheetWidth, e.Top, yCount, e.PitchY, e.CellHeight);
        t.Top = e.Left;
    } else {
        // The portrait right edge becomes the landscape top.
        t.Left = e.Top;
        t.Top = farMargin(e.SheetWidth, e.Left, xCount, e.PitchX, e.CellWidth);
    }
    return t;
}
