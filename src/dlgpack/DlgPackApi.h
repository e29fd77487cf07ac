#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class TPriBase;

// The exports of libdlgpack.so as the program calls them through
// ModuleCall<Fn>("dlgpack", name): plain C functions, so the program and the
// module agree on the calling convention without sharing any class.
//
// Text in is a zero-terminated CP932 string; text out goes into a buffer the
// caller owns, and only when the CP932 text is shorter than the buffer's size.
// Every dialog answers with a 16-bit boolean: -1 confirmed, 0 cancelled.
namespace dlgpack {

inline constexpr char kModule[] = "dlgpack";

inline constexpr char kEditDlg[] = "EditDlg";
inline constexpr char kSaveTWAINImageDlg[] = "SaveTWAINImageDlg";
inline constexpr char kEditCategory[] = "EditCategory";
inline constexpr char kStartCheckDlg[] = "StartCheckDlg";
inline constexpr char kPositionEditDlg[] = "PositionEditDlg";
inline constexpr char kRecordSettingDlg[] = "RecordSettingDlg";
inline constexpr char kRecordSettingDlgEx[] = "RecordSettingDlgEx";
inline constexpr char kSetTemplateNumDlg[] = "SetTemplateNumDlg";
inline constexpr char kLiveAllocations[] = "DlgPackLiveAllocations";

} // namespace dlgpack

// EditDlg(caption, nameOut, size): one line of text, e.g. a file name.
using EditDlgFn = int16_t (*)(const char*, char*, int32_t);
// SaveTWAINImageDlg(&target): where a scanned picture goes; 1 the
// background, 2 a new picture object.
using SaveTWAINImageDlgFn = int16_t (*)(int32_t*);
// EditCategory(caption, table, &category, spare, nameOut, size): picks an
// entry of one of the category tables; spare is never written.
using EditCategoryFn = int16_t (*)(const char*, int32_t, int32_t*, char*, char*, int32_t);
// StartCheckDlg(&choice, firstCaption, secondCaption): 1 start from a
// template, 2 open a saved document.
using StartCheckDlgFn = int16_t (*)(int32_t*, const char*, const char*);
// PositionEditDlg(&objects): lets the user choose a horizontal and a
// vertical alignment and moves the objects on screen (left and top in canvas
// pixels); true when they were moved. The caller owns the list and the
// objects; an empty list shows nothing.
using PositionEditDlgFn = int16_t (*)(std::vector<TPriBase*>*);
// RecordSettingDlg(mainIn, detailIn, mainOut, detailOut, size, &mode): the
// print mode (0 to 5) and the names of the main and detail record files;
// the names go out only when both are shorter than size.
using RecordSettingDlgFn = int16_t (*)(const char*, const char*, char*, char*, int32_t, int32_t*);
// What RecordSettingDlgEx shows and answers: the print mode (0 to 5), the
// main and detail files as the document names them, or the whole path of a
// file the user chose, and the folder the file dialogs open in. The names
// cross as QString, so a path arrives whole and the program decides
// whether its document can keep it.
struct TRecordSettings {
    int32_t Mode = 0;
    QString MainFile, DetailFile, BrowseFolder;
};
// RecordSettingDlgEx(&settings): changes settings only when confirmed.
using RecordSettingDlgExFn = int16_t (*)(TRecordSettings*);
// SetTemplateNumDlg(database, &category, pathOut, size): a document by its
// template number, a file dialog or the history of saved documents.
// database is the history file's path (CP932), or null for no history;
// category -1 offers "新規で作成する" (true with an empty path), -2 opens on
// the number page. On true, pathOut holds the chosen file and category the
// letter index of its number (a = 1 ... z = 26, else 0).
using SetTemplateNumDlgFn = int16_t (*)(const char*, int32_t*, char*, int32_t);
// DlgPackLiveAllocations(): blocks the module allocated and has not yet
// released; for the tests of its leak counter.
using DlgPackLiveAllocationsFn = int32_t (*)();
