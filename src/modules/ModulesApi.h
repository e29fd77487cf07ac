#pragma once

#include <QStringList>
#include <cstdint>

class TPriCarendar;
class TPriLabel;

// The exports of libtxtpack.so, libgfxpack.so and libfontpack.so as the
// program calls them through ModuleCall<Fn>(module, name). Text crosses as
// zero-terminated CP932; text out goes into the caller's buffer only when it
// is shorter than the buffer. Dialogs answer -1 accepted, 0 cancelled.
// Colours are 0x00BBGGRR.
namespace modules {

inline constexpr char kTxtPack[] = "txtpack";
inline constexpr char kGfxPack[] = "gfxpack";
inline constexpr char kFontPack[] = "fontpack";

inline constexpr char kStringEditDlg[] = "StringEditDlg";
inline constexpr char kFontEditDlg[] = "FontEditDlg";
inline constexpr char kCarendarSetDlg[] = "CarendarSetDlg";
inline constexpr char kPenBrushSetDlg[] = "PenBrushSetDlg";
inline constexpr char kPortalSettingDlg[] = "PortalSettingDlg";
inline constexpr char kPortalSettingDlgEx[] = "PortalSettingDlgEx";
inline constexpr char kGetTrueType[] = "GetTrueType";

// Font style bits of FontEditDlg.
inline constexpr int32_t kStyleBold = 1;
inline constexpr int32_t kStyleItalic = 2;

} // namespace modules

// StringEditDlg(currentText, buffer, size): the text of a text object; lines
// come back joined with CR LF.
using StringEditDlgFn = int16_t (*)(const char*, char*, int32_t);
// FontEditDlg(mode, settings, fontName, nameBuffer, nameSize, &size, &style,
// &colour): the font and the layout settings of a detached text object.
using FontEditDlgFn = int16_t (*)(int32_t, TPriLabel*, const char*, char*, int32_t, int32_t*,
                                  int32_t*, uint32_t*);
// CarendarSetDlg(calendar): every setting of a calendar, its geometry kept.
using CarendarSetDlgFn = int16_t (*)(TPriCarendar*);
// PenBrushSetDlg(mode, part, &penStyle, &penWidth, &roundNum, &brushColor,
// &brushStyle, &penColor): part 0 pen and brush, 1 pen, 2 brush; roundNum -1
// when the shape has no rounded corners.
using PenBrushSetDlgFn = int16_t (*)(int32_t, int32_t, int32_t*, int32_t*, int32_t*, uint32_t*,
                                     int32_t*, uint32_t*);
// PortalSettingDlg(&rows, dataName, buffer, size, fieldNames).
using PortalSettingDlgFn = int16_t (*)(int32_t*, const char*, char*, int32_t, const QStringList*);
// What PortalSettingDlgEx shows and answers: the portal's rows, the height
// of one row, its data name, and the document's detail file with the
// folder its file dialog opens in. Names cross as QString so a path the
// user chose arrives whole; the caller decides whether a document can keep
// it.
struct TPortalSettings {
    int32_t Rows = 10;
    int32_t RowHeight = 0; // tenths of a millimetre
    QString DataName;
    QString DetailFile;
    QString BrowseFolder;
};
// The smallest and largest row a portal's form offers, in tenths of a mm.
inline constexpr int32_t kPortalMinRowHeight = 10, kPortalMaxRowHeight = 2000;
// PortalSettingDlgEx(&settings, fieldNames): the whole portal in one form;
// settings change only when the user confirms.
using PortalSettingDlgExFn = int16_t (*)(TPortalSettings*, const QStringList*);
// GetTrueType(names, reserved, scalableOnly): appends the faces to choose from.
using GetTrueTypeFn = void (*)(QStringList*, int32_t, int16_t);
