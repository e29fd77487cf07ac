#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/Exception.h"

// The limits every reader, writer and drawer keeps to. They lie far beyond
// any real calendar, card or label and exist so that a file of a few bytes
// cannot ask for gigabytes or minutes. Writers check the same numbers as
// readers: whatever is saved can be opened again.
namespace limits {

// Decoded pixels of one picture (a 64-megapixel photograph fits) and the
// longest side a picture may have (what JPEG can store).
constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;
constexpr int kMaxPictureSide = 65500;
// Pixels of all pictures of one document, backgrounds included, as their
// headers give them: a year calendar of 50 camera photos of 24 megapixels
// fits. Pictures are decoded one at a time at the size they are shown, so
// this bounds work, not memory.
constexpr int64_t kMaxDocumentPixels = int64_t(1) << 31;

// Lengths on paper, in 0.1 mm: the widest roll a printer takes is 2 m;
// objects may reach as far again outside the page.
constexpr int kMaxPaperSide = 20000;
constexpr int kMaxObjectSide = kMaxPaperSide;
constexpr int kMaxObjectPosition = 2 * kMaxPaperSide;

// Pen widths and corner sizes of shapes, lines and portals, in pixels of
// the page at 100 % (96 per inch): no wider than the widest paper.
constexpr int kMaxStrokePixels = kMaxPaperSide * 96 / 254;

// Rows a table portal shows: a row of less than a fifth of a millimetre
// on the tallest paper shows nothing.
constexpr int kMaxPortalRows = 10000;

// The space a text puts between its characters, in whole millimetres: no
// wider than the widest object.
constexpr int kMaxCharSpaceMm = kMaxObjectSide / 10;

// Cards or labels on one sheet.
constexpr int kMaxCellsPerSheet = 400;

// A page bitmap on screen or a zoom target, in pixels per side.
constexpr int kMaxViewSide = 32767;

// Files that are read whole: text data (holidays, font aliases, settings,
// messages, small binary settings), pictures, documents.
constexpr int64_t kMaxDataFileBytes = int64_t(16) << 20;
// Record files and field files are data files too. What a small one can
// make its reader keep is bounded as well: lines (blank lines in a record
// file are not counted) as many as a spreadsheet has rows, values on one
// line as many as it has columns, and values in all half of what a file of
// the byte limit holds as "x,x,x,...", so a file at every limit is held in
// some 100 MB. No address book or sheet export comes near them.
constexpr int64_t kMaxDataFileLines = int64_t(1) << 20;
constexpr int64_t kMaxRecordLineValues = int64_t(1) << 14;
constexpr int64_t kMaxRecordValues = int64_t(1) << 22;
// Each line of the font alias list becomes a lookup entry; a real list has
// a few dozen.
constexpr int64_t kMaxAliasFileBytes = int64_t(1) << 20;
constexpr int64_t kMaxPictureFileBytes = int64_t(256) << 20;
// A document holds its pictures as their files came: a year calendar of
// camera photos at 5-10 MB each is some 100-500 MB, and 2 GiB leaves room
// for a hundred or more. Reading a document keeps one buffer (or mapping)
// of the file that its pictures share, never a copy per picture.
constexpr int64_t kMaxDocumentFileBytes = int64_t(2) << 30;
// A file of gLabels' sheet catalogue (a templates file or the paper sizes):
// the largest that comes with it is under 100 KiB.
constexpr int64_t kMaxCatalogueFileBytes = int64_t(4) << 20;

// The history of saved documents: the newest rows read at once (ten saves
// a day for 27 years), the longest value of a row (a path is at most 4096
// bytes on Linux) and all values of one reading together.
constexpr int kMaxHistoryRows = 100000;
constexpr int kMaxHistoryValueBytes = 4096;
constexpr int64_t kMaxHistoryTextBytes = int64_t(64) << 20;

// Input beyond one of the limits above. The message names the limit.
class ELimitError : public Exception {
public:
    using Exception::Exception;
};

// Checks a picture about to be decoded (or encoded) against the picture
// limits and, while a PixelBudget is open on this thread, charges it to the
// budget. Throws ELimitError, naming `what` and the limit.
void checkPicture(int64_t width, int64_t height, const char* what);
// The same limits without charging a budget: for a part of a picture (a
// frame) or a picture that is being written.
void checkPictureSize(int64_t width, int64_t height, const char* what);

// The decoded pixels of one document: opened while a document (or a
// clipboard payload) is read, every picture decoded meanwhile counts.
class PixelBudget {
public:
    explicit PixelBudget(int64_t limit = kMaxDocumentPixels);
    ~PixelBudget();
    PixelBudget(const PixelBudget&) = delete;
    PixelBudget& operator=(const PixelBudget&) = delete;
    int64_t used() const { return used_; }

private:
    friend void checkPicture(int64_t, int64_t, const char*);
    friend class PixelBudgetPause;
    int64_t limit_;
    int64_t used_ = 0;
    PixelBudget* outer_;
};

// Decoding outside the reading of a document (a picture decoded when it is
// first drawn) is not charged to a budget that happens to be open: the
// document was charged for its pictures' sizes when it was read.
class PixelBudgetPause {
public:
    PixelBudgetPause();
    ~PixelBudgetPause();
    PixelBudgetPause(const PixelBudgetPause&) = delete;
    PixelBudgetPause& operator=(const PixelBudgetPause&) = delete;

private:
    PixelBudget* saved_;
};

// The pixels decoded to draw while one is open, however many the document
// was charged for when it was read: a thumbnail draws a page a few hundred
// pixels wide and has no use for decoding gigapixels of pictures (a JPEG is
// decoded at an eighth of its size and smaller, other pictures whole). One
// for the process: decodes on every thread count. `what` names the drawing
// in the message ("a thumbnail").
constexpr int64_t kMaxThumbnailDecodePixels = int64_t(1) << 28;
class DecodeBudget {
public:
    DecodeBudget(int64_t limit, const char* what);
    ~DecodeBudget();
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;
    int64_t used() const;

private:
    friend void chargeDecode(int64_t, int64_t);
    struct State;
    std::unique_ptr<State> state_;
};
// A picture about to be decoded at width x height for drawing: charged to
// the open DecodeBudget, if any. Throws ELimitError, naming the limit, when
// it would go beyond it; nothing is charged then.
void chargeDecode(int64_t width, int64_t height);

// A length on paper (0.1 mm) within [lo, hi]; throws ELimitError naming
// `what` otherwise.
void checkRange(int64_t value, int64_t lo, int64_t hi, const char* what);

// Why a document of `bytes` is not written: it names the limit.
QString documentFileTooLarge(int64_t bytes);

// Reads a whole file of at most maxBytes. False with a reason (naming the
// file, and the limit when it is the size) otherwise.
bool readWholeFile(const QString& path, int64_t maxBytes, QByteArray& out, QString* error);

// Why readRegularFile gave nothing.
enum class FileProblem { None, Missing, NotRegular, TooLarge, Unreadable };
// Reads a whole file of at most maxBytes that is a regular file (or a link
// to one). A pipe, a device or a folder is refused before it is read, and
// opening never waits for a writer, so a name that points at /dev/zero or
// a FIFO costs nothing. FileProblem::None with the bytes in out, else the
// kind of failure and a one-line reason naming the file (and the limit
// when it is the size).
FileProblem readRegularFile(const QString& path, int64_t maxBytes, QByteArray& out, QString* error);

} // namespace limits
