#pragma once

#include <QRect>
#include <QStringList>
#include <cstdint>

class TPrintPreview;

// The exports of libprtpack.so as the program calls them through
// ModuleCall<Fn>("prtpack", name). The page store and the sheet list are
// the caller's and stay so; answers are -1 true, 0 false.
namespace prtpack {
inline constexpr char kModule[] = "prtpack";
inline constexpr char kPrintPreviewDlg[] = "PrintPreviewDlg";
inline constexpr char kPrintDlg[] = "PrintDlg";
inline constexpr char kPrinterSettingDlg[] = "PrinterSettingDlg";
inline constexpr char kLiveAllocations[] = "PrtPackLiveAllocations";
} // namespace prtpack

// PrintPreviewDlg(store, &margins, &paperSize, rectColor, onePaper, leftSpace,
// topSpace, sheetFiles): true when the user pressed 印刷.
using PrintPreviewDlgFn = int16_t (*)(TPrintPreview*, const QRect*, const QPoint*, uint32_t,
                                      int16_t, int32_t, int32_t, const QStringList*);
// PrintDlg(unused, &first, &last, &all, offsets[2]).
using PrintDlgFn = int16_t (*)(void*, int32_t*, int32_t*, uint8_t*, int32_t*);
// PrinterSettingDlg(fileName, mode): 0 choose and write, 1 read and apply.
using PrinterSettingDlgFn = int16_t (*)(const char*, int32_t);
// PrtPackLiveAllocations(): blocks the module allocated and has not yet
// released; zero between calls.
using PrtPackLiveAllocationsFn = int32_t (*)();
