#pragma once

#include "platform/Exception.h"

#include <cstdint>
#include <vector>

class BinaryReader;
class BinaryWriter;
class TPriBase;
class TPriPaper;

// Settings that a record of version 6 has no room for: a text's kinsoku,
// the gap between lines and kanji numerals in vertical writing, a field's
// decimal options and the size of a barcode field's symbol. They travel in
// a block of our own placed after the end marker of a document file or of
// a clipboard payload. A reader of version 6 stops at that marker and never
// sees the block, so such readers open the file as before (the settings at
// their defaults), and ours puts the settings back.
//
// Block: 4 bytes tag "VLTX", 32-bit block version (1), 64-bit length N, then
// N bytes: a 32-bit entry count and per entry five 32-bit values: page list
// (0 front, 1 back), index of the object among the records of that list,
// KinsokuCheck (0/1), LongSpace (0 to 2), LongKanaCheck (0/1).
//
// After the entries the body may hold sections, each a 32-bit kind, a 64-bit
// length and that many bytes. A reader skips the kinds it does not know, and
// a reader that knows no sections at all (the first one) stops after the
// entries, so sections never cost an older build its text settings.
// Section kSectionFieldDecimals: a 32-bit count and per entry four 32-bit
// values: page list, index, DecimalDeleteCheck (0/1), DecimalZeroAddCheck
// (0/1).
// Section kSectionBarcodeSize: a 32-bit count and per entry four 32-bit
// values: page list, index, the module width in micrometres (0, or 100 to
// 5000) and the EAN magnification in percent (0, or 80 to 200) of a
// barcode field; 0 is the symbology's standard size, and an entry has at
// least one of the two set.
// Section kSectionBarcodeSettings: a 32-bit count and per entry five 32-bit
// values: page list, index, the barcode kind a field sets for itself
// (TBarcodeKind, 1 to 9), the check character (0/1) and the readable text
// (0/1). Only fields with a kind of their own get an entry; a reader without
// this section reads their values as four parts, as before.
// Section kSectionAddressSettings: a 32-bit count and per entry 32-bit
// values: page list, index, the field's address role (TAddressRole, 0 to
// 6), its digits (TAddressDigits, 0/1), its hyphen (TAddressHyphen, 0/1),
// whether the postal code boxes print (0/1), the length of its honorific in
// UTF-16 code units (0 to TAddressSettings::kMaxHonorific) and those code
// units, one a value (no control characters, line breaks or surrogates).
// Only fields whose address settings differ from the defaults get an entry;
// a reader without this section draws them as plain fields.
// Section kSectionExactSheet: the document paper's exact layout
// (TPriPaper::Exact), eight 64-bit values in nanometres: sheet width and
// height, left and top margin, cell width and height, horizontal and
// vertical pitch. Written only for a paper that has one (a sheet of gLabels'
// catalogue); the paper block keeps the nearest tenths, so a reader without
// this section prints the sheet as before. Refused when it is not a grid of
// the paper's counts on its sheet or its nearest tenths are not the paper
// block's figures.
//
// Section kSectionRecordHeader: the document's record settings that the
// record of version 6 has no room for: a 32-bit flags value (bit 0: the
// first line of the main record file names the columns, 「1行目は項目名」;
// other bits are 0), then a 32-bit count and per entry two 32-bit values,
// page list and index, of a field that shows its name as a column's
// («氏名», TPriField::ColumnNameShown). Written only when a flag is set or
// such a field is there. A reader without it prints the first line as a
// record and shows those fields' names plain, as before.
//
// Only objects whose settings differ from the defaults get an entry, and a
// file without such objects gets no block at all, so it stays as it was.
//
// Further blocks of the same shape (tag, version, length, body) may follow;
// ours are read in a row until something else comes. The text block always
// goes first, so a reader that knows only it still finds it.
//
// Block "VLMP", version 1: the pictures marked "月ごとの写真". Body: a 32-bit
// entry count, per entry the page list and the record index as above, the
// folder of numbered pictures and a 32-bit count of picture files followed
// by the files; each name is a 32-bit byte count and UTF-8 bytes (a path may
// hold characters CP932 has not). Only marked pictures get an entry.
namespace textsettings {

inline constexpr int32_t kTag = 0x58544C56; // "VLTX" as little-endian bytes
inline constexpr int32_t kVersion = 1;
inline constexpr int32_t kSectionFieldDecimals = 1;
inline constexpr int32_t kSectionBarcodeSize = 2;
inline constexpr int32_t kSectionExactSheet = 3;
inline constexpr int32_t kSectionBarcodeSettings = 5;
inline constexpr int32_t kSectionRecordHeader = 4;
inline constexpr int32_t kSectionAddressSettings = 6;
inline constexpr int32_t kRecordHeaderFlag = 1;
inline constexpr int32_t kMonthlyTag = 0x504D4C56; // "VLMP"
inline constexpr int32_t kMonthlyVersion = 1;
// A run of months is at most two years; a longer list is damage.
inline constexpr int kMaxMonthlyPictures = 24;
inline constexpr int kMaxPathBytes = 4096;

// The block is there but damaged: the file is refused.
class EBadBlock : public Exception {
public:
    using Exception::Exception;
};

// What the blocks keep of the document itself beyond its paper.
struct TDocumentSettings {
    bool RecordHeader = false;
};

// Writes the blocks for the objects of each list, in the order their records
// were written, and for the document's paper when one is given; writes
// nothing when every text has the default settings, no picture is marked
// monthly and the paper has no exact layout.
void write(BinaryWriter& s, const std::vector<std::vector<TPriBase*>>& lists,
           const TPriPaper* paper = nullptr, const TDocumentSettings* settings = nullptr);

// Reads our blocks when what follows the end marker is one and applies them
// to the objects read and to the paper read, when one is given (a payload
// has none: its exact sheet section is ignored), and to the document's
// settings when they are given (a payload keeps only the fields' marks);
// anything else after the marker is left alone, as readers always did. A
// block of a later version is skipped.
void read(BinaryReader& s, const std::vector<std::vector<TPriBase*>>& lists,
          TPriPaper* paper = nullptr, TDocumentSettings* settings = nullptr);

} // namespace textsettings
