#include "document/PriPaper.h"

#include "platform/BinaryStream.h"
#include "platform/Limits.h"
#include "platform/Rounding.h"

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
