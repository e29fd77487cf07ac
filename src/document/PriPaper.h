#pragma once

#include <QSize>
#include <array>
#include <cstdint>
#include <optional>

class BinaryReader;
class BinaryWriter;

// A sheet's grid at the figures its maker gives, in nanometres, beside the
// tenths of a millimetre a paper keeps. A catalogue sheet's pitch is often
// finer than a tenth (33.825 mm), and a pitch rounded to tenths walks its
// last row a quarter of a millimetre off; with these the printer places
// every cell where the maker cut it. The sheet is in the portrait sense
// (like XSize/YSize); margins, cells and pitches as the grid lies on the
// oriented sheet (like LeftSpace...YObjSize). A nanometre keeps figures in
// millimetres, inches and points far below a dot, also over 400 cells.
struct TExactLayout {
    static constexpr int64_t kPerTenthMm = 100000;
    // The grid may stand this far beyond the sheet's edges: catalogue
    // sheets whose cells add up to a hair more than the paper are sold and
    // printed as they are.
    static constexpr int64_t kMaxOverhang = 500000;
    // Cells closer than their size by more than this overlap.
    static constexpr int64_t kOverlapSlack = 5000;

    int64_t SheetWidth = 0, SheetHeight = 0;
    int64_t Left = 0, Top = 0;
    int64_t CellWidth = 0, CellHeight = 0;
    int64_t PitchX = 0, PitchY = 0;

    bool operator==(const TExactLayout&) const = default;
};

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
    // A change to the sheet, its direction or its grid drops the exact
    // layout: its figures described the grid as it was.
    void Set(int p, int32_t value) {
        int32_t& v = v_[static_cast<size_t>(p)];
        if (v != value && p != pCateGoryNum && p != pSmallCategory && p != pScreenVec)
            exact_.reset();
        v = value;
    }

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

    // Copies the sixteen properties and the exact layout.
    void Assign(const TPriPaper& source) {
        v_ = source.v_;
        exact_ = source.exact_;
    }

    // The grid at the maker's figures, when the paper came with them (a
    // sheet of gLabels' catalogue); absent for our own sheets and for
    // papers of older documents, which print from the tenths.
    const std::optional<TExactLayout>& Exact() const { return exact_; }
    // Takes the exact layout for a paper whose direction and counts are
    // set: the sheet size, left and top margins, cell size and pitch become
    // the nearest tenths of it (a gap never below 0), and the right and
    // bottom margins what remains of the sheet (0 when the grid overhangs
    // it). False, changing nothing, when the layout is not one this paper
    // can hold (ExactLayoutFits).
    bool SetExact(const TExactLayout& layout);
    void ClearExact() { exact_.reset(); }
    // Whether the layout is a grid of this paper's counts on its sheet:
    // every figure from 0 to limits::kMaxPaperSide (margins from
    // -kMaxOverhang), cells not empty, neighbours not overlapping and no
    // cell more than kMaxOverhang beyond a sheet edge.
    bool ExactLayoutFits(const TExactLayout& layout) const;
    // The exact layout turned with the sheet a quarter: to portrait as a
    // card paper turns for a portrait document (cardpaper::turnToPortrait),
    // or back. Needs the counts of the paper before the turn.
    static TExactLayout TurnExact(const TExactLayout& e, int xCount, int yCount, bool toPortrait);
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
    std::optional<TExactLayout> exact_;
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
