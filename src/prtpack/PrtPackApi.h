#pragma once

#include <QRect>
#include <QStringList>
#include <cstdint>

class TPrintPreview;
class TPriPaper;

// The exports of libprtpack.so as the program calls them through
// ModuleCall<Fn>("prtpack", name). The page store and the sheet list are
// the caller's and stay so; answers are -1 true, 0 false.
namespace prtpack {
inline constexpr char kModule[] = "prtpack";
inline constexpr char kPrintPreviewDlg[] = "PrintPreviewDlg";
inline constexpr char kPrintDlg[] = "PrintDlg";
inline constexpr char kPrinterSettingDlg[] = "PrinterSettingDlg";
inline constexpr char kPrintPaperSettingDlg[] = "PrintPaperSettingDlg";
inline constexpr char kPaperNewSettingDlg[] = "PaperNewSettingDlg";
inline constexpr char kLiveAllocations[] = "PrtPackLiveAllocations";
} // namespace prtpack

// PrintPreviewDlg(store, &margins, &paperSize, rectColor, onePaper, leftSpace,
// topSpace, sheetFiles, cardPaper, notes): true when the user pressed 印刷.
// The card paper (may be null) has its cells outlined on a multi-cell
// sheet; the notes (may be null) are listed over the sheet.
using PrintPreviewDlgFn = int16_t (*)(TPrintPreview*, const QRect*, const QPoint*, uint32_t,
                                      int16_t, int32_t, int32_t, const QStringList*,
                                      const TPriPaper*, const QStringList*);
// PrintDlg(unused, &first, &last, &all, offsets[2]).
using PrintDlgFn = int16_t (*)(void*, int32_t*, int32_t*, uint8_t*, int32_t*);
// PrinterSettingDlg(fileName, mode): 0 choose and write, 1 read and apply.
using PrinterSettingDlgFn = int16_t (*)(const char*, int32_t);
// PrintPaperSettingDlg(cardListFile, paper, &maker, &paperPos, vec,
// userListFile): the card paper choice, the user's own layouts (the second
// list, may be null or missing) after the first list's papers; it opens on
// the paper laid out like `paper` when there is one, else at the
// positions; on OK the paper and both positions are written. File names
// are CP932; vec is the document's PaperVec.
using PrintPaperSettingDlgFn = int16_t (*)(const char*, TPriPaper*, int32_t*, int32_t*, int32_t,
                                           const char*);
// PaperNewSettingDlg(paper, mode): the layout wizard, 0 new, 1 change (opens
// on the grid page with the paper given); on OK the paper is replaced.
using PaperNewSettingDlgFn = int16_t (*)(TPriPaper*, int32_t);
// PrtPackLiveAllocations(): blocks the module allocated and has not yet
// released; zero between calls.
using PrtPackLiveAllocationsFn = int32_t (*)();
