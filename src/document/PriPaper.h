#pragma once

#include <QSize>
#include <array>
#include <cstdint>

class BinaryReader;
class BinaryWriter;

// The printer sheet and the grid of identical pages laid out on it, in
// tenths of a millimetre. The document's page is one cell of the grid.
class TPriPaper {
public:
    // The sixteen properties, in the order of the file block.
    enum Property {
        pCateGoryNum,
        pSmallCategory,
        pPaperVec,
        pScreenVec,
        pXSize,
        pYSize,
        pLeftSpace,
        pTopSpace,
        pRightSpace,
        pBottomSpace,
        pXSpace,
        pYSpace,
        pXCount,
        pYCount,
        pXObjSize,
        pYObjSize,
        kPropertyCount
    };
    static const char* PropertyName(int p);

    int32_t Get(int p) const { return v_[static_cast<size_t>(p)]; }
    void Set(int p, int32_t value) { v_[static_cast<size_t>(p)] = value; }

    int32_t CateGoryNum() const { return Get(pCateGoryNum); }
    int32_t SmallCategory() const { return Get(pSmallCategory); }
    int32_t PaperVec() const { return Get(pPaperVec); }
    int32_t ScreenVec() const { return Get(pScreenVec); }
    int32_t XSize() const { return Get(pXSize); }
    int32_t YSize() const { return Get(pYSize); }
    int32_t LeftSpace() const { return Get(pLeftSpace); }
    int32_t TopSpace() const { return Get(pTopSpace); }
    int32_t RightSpace() const { return Get(pRightSpace); }
    int32_t BottomSpace() const { return Get(pBottomSpace); }
    int32_t XSpace() const { return Get(pXSpace); }
    int32_t YSpace() const { return Get(pYSpace); }
    int32_t XCount() const { return Get(pXCount); }
    int32_t YCount() const { return Get(pYCount); }
    int32_t XObjSize() const { return Get(pXObjSize); }
    int32_t YObjSize() const { return Get(pYObjSize); }
    void SetCateGoryNum(int32_t v) { Set(pCateGoryNum, v); }
    void SetSmallCategory(int32_t v) { Set(pSmallCategory, v); }
    void SetPaperVec(int32_t v) { Set(pPaperVec, v); }
    void SetScreenVec(int32_t v) { Set(pScreenVec, v); }
    void SetXSize(int32_t v) { Set(pXSize, v); }
    void SetYSize(int32_t v) { Set(pYSize, v); }
    void SetLeftSpace(int32_t v) { Set(pLeftSpace, v); }
    void SetTopSpace(int32_t v) { Set(pTopSpace, v); }
    void SetRightSpace(int32_t v) { Set(pRightSpace, v); }
    void SetBottomSpace(int32_t v) { Set(pBottomSpace, v); }
    void SetXSpace(int32_t v) { Set(pXSpace, v); }
    void SetYSpace(int32_t v) { Set(pYSpace, v); }
    void SetXCount(int32_t v) { Set(pXCount, v); }
    void SetYCount(int32_t v) { Set(pYCount, v); }
    void SetXObjSize(int32_t v) { Set(pXObjSize, v); }
    void SetYObjSize(int32_t v) { Set(pYObjSize, v); }

    void Assign(const TPriPaper& source) { v_ = source.v_; }
    bool IsSinglePage() const { return XCount() == 1 && YCount() == 1; }
    // A single-page landscape sheet keeps its page in the portrait sense and
    // shows it turned.
    int PageWidth() const;
    int PageHeight() const;
    // The page at 100 % in screen pixels.
    QSize PagePixelSize(int dpi) const;

    // 0 on success; -1 when the stream failed, -5/-6 for a bad direction
    // flag, -7..-18 for the first negative size, count or margin. Values
    // read before a failure are already stored. A length beyond the paper
    // limit or more cells than a sheet may hold throws limits::ELimitError.
    // Writing refuses the same values with the same codes.
    int ReadPaperBlock(BinaryReader& stream);
    // Whether a document file could hold these figures: directions 0 or 1,
    // lengths from 0 to limits::kMaxPaperSide and no more cells across,
    // down or on the whole sheet than limits::kMaxCellsPerSheet. Whatever
    // else brings a paper (a list, a catalogue, a dialog) is held to it
    // before the paper reaches printing.
    bool WithinLimits() const;
    int WritePaperBlock(BinaryWriter& stream) const;

    bool operator==(const TPriPaper&) const = default;

private:
    std::array<int32_t, kPropertyCount> v_{};
};

// What the printer layer reports of the current sheet, in device pixels.
struct TPrinterFigures {
    int PageWidth = 0;      // PW, physical
    int PageHeight = 0;     // PH, physical
    int PrintableWidth = 0; // HR
    int PrintableHeight = 0;
    int OffsetX = 0; // physical offset of the printable area
    int OffsetY = 0;
};

struct TCanvasMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TCanvasMargins&) const = default;
};

// The printer's unprintable margins scaled onto a canvas of the given size.
TCanvasMargins PrinterMarginsOnCanvas(const TPrinterFigures& printer, int canvasWidth,
                                      int canvasHeight);
