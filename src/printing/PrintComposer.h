#pragma once

#include "document/DocumentCore.h"
#include "document/RecordSource.h"
#include "printing/PrintPreview.h"
#include "printing/PrinterInfo.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <unordered_map>

class TQzPrinter;
class TPriField;

// What composition tells the person waiting: how many cells there are,
// each one done, and whether they asked to stop.
class TComposeProgress {
public:
    virtual ~TComposeProgress() = default;
    virtual void start(int maximum) = 0;
    // One more cell is done; false when the user cancelled.
    virtual bool step() = 0;
    virtual void finish() = 0;
    // Asked before each sheet while a composed job goes out to the printer:
    // true stops the job there (it is aborted, so nothing is printed).
    virtual bool cancelled() const { return false; }
};

// How one print command prints: what the print dialog (or the command
// line) asked for. A plain value, so a new choice is one more member.
struct TPrintSettings {
    bool AllPages = true;
    int FirstPage = 1;
    int LastPage = 1;
    int RightOffsetMm = 0; // -999 .. 999
    int DownOffsetMm = 0;
    // 0 to 5; below 0 the document's own print mode.
    int Mode = -1;
    // Where record sheets of modes 2 and 3 start, from 1.
    int StartColumn = 1;
    int StartRow = 1;
    // Above 0 the copies the printer makes of the job; 0 leaves its setting.
    int Copies = 0;
    // Above 0 a run of that many months (up to 24) from the document's
    // first month, a page each, in place of the print mode's pages; only
    // the page itself (mode 0) prints so.
    int Months = 0;
};
using TPrintRequest = TPrintSettings;

// The records a merged print takes its values from; either may be absent.
struct TPrintData {
    const TRecordSource* Main = nullptr;
    const TRecordSource* Detail = nullptr;
};

// Turns the document into printed sheets: composes every sheet of a job into
// the page store in printer pixels and plays the stored pages back to the
// printer. Cells are placed relative to the printable area's origin; the
// sheet margins are added only at playback.
class TPrintComposer {
public:
    TPrintComposer(DocumentCore& doc, TPrintPreview& store);
    ~TPrintComposer();

    DocumentCore& Document() { return doc_; }
    TPrintPreview& Store() { return store_; }

    // Cell size in printer pixels: the printable area on a single-page
    // sheet, the document's page otherwise.
    static QSize CellSize(const TPriPaper& paper, const TPrinterInfo& info);
    // Cell (row, column) on the page being recorded, in printer pixels from
    // the first cell's top-left. Each edge is its whole position on the paper
    // (margin + column x (cell + gap), and the same plus the cell) taken to
    // the nearest device pixel once, so no error adds up from cell to cell.
    // A paper with an exact layout places its cells at those figures
    // (origin + column x pitch, in nanometres), never at the tenths.
    // Every composer and the calibration sheet place cells with this.
    static QRect CellRect(const TPriPaper& paper, const TPrinterInfo& info, int row, int column);
    // The top-left of cell (row, column) on the paper, 0.1 mm (the nearest
    // tenth of the exact position when the paper has an exact layout).
    static QPoint CellPaperOrigin(const TPriPaper& paper, int row, int column);
    // Where a stored page's top-left goes on the printer's canvas.
    static QPoint PlaybackOffset(const TPriPaper& paper, const TPrinterInfo& info, int rightMm,
                                 int downMm);
    static bool RectInside(const QRect& outer, const QRect& inner);
    static TPrinterFigures Figures(const TPrinterInfo& info);

    // What the next composition prints: the mode (below 0 the document's),
    // the cell record sheets start in (from 1) and the records.
    void SetJob(int mode, int startColumn, int startRow, const TPrintData& data);
    // The print mode the next composition runs.
    int Mode() const;
    // Why the last composition failed, when the user is to be told (a
    // picture that cannot be decoded, no records); empty after success, a
    // cancel or a failure that says nothing.
    const QString& LastError() const { return lastError_; }
    // What each field shows when a merged print has no record file.
    static QString Placeholder() { return QStringLiteral("0000000"); }
    // The message of a record sheet composition that broke down.
    static QString FailureMessage();

    // Clears the sheet file list, sizes a cell and runs the composer of the
    // print mode; true when pages were composed.
    bool BuildPages(const TPrinterInfo& info, TComposeProgress* progress);
    // Mode 0: one page with the document's page in every cell.
    bool ComposeSheet(const TPrinterInfo& info, int w, int h, TComposeProgress* progress);
    // Mode 1: a page per record (more when its detail lines overflow the
    // portals), the page printed once, in the first cell.
    bool ComposeRecordPages(const TPrinterInfo& info, int w, int h);
    // Modes 2 and 5: a sheet per record, the record in every cell from the
    // start cell on.
    bool ComposeRecordSheets(const TPrinterInfo& info, int w, int h, int startRow, int startColumn,
                             TComposeProgress* progress);
    // Mode 3: a record per cell, cell after cell from the start cell on.
    bool ComposeRecordCells(const TPrinterInfo& info, int w, int h, int startRow, int startColumn,
                            TComposeProgress* progress);
    // Mode 4: a record per cell with its detail lines in the portals.
    bool ComposeRecordCellDetails(const TPrinterInfo& info, int w, int h);
    // Sub-pages a record of `lines` detail lines needs with portals of
    // `rows` rows: at least one.
    static int SubPages(int lines, int rows);
    // Draws the document's background into a cell: the part inside the
    // printer margins, stretched over the cell, as the canvas shows it.
    void PrintBackground(QPainter& target, const QRect& cell, const TCanvasMargins& margins);

    // Plays the stored pages (or the parked sheet files, each deleted once
    // drawn) back in one job titled with the document's name, per the
    // request. False when the job did not start because the user declined,
    // or was aborted because `progress` said it was cancelled; throws the
    // printer's error after aborting the job.
    bool Playback(TQzPrinter& printer, const TPrintRequest& request,
                  const TComposeProgress* progress = nullptr);

    // The name a job and its PDF file carry.
    QString JobTitle() const;

    // A run of months (1 to 24) from the document's first month, page n
    // composed from a copy of the document moved on by n months, each
    // marked picture showing its n-th picture. The preview gets every page
    // in the store; printing composes, plays back and drops one page at a
    // time into one job, so only one page's pictures are held. The request's
    // range picks months. Throws when a picture of the run cannot be read.
    bool BuildMonthPages(const TPrinterInfo& info, int count, TComposeProgress* progress);
    bool PrintMonths(TQzPrinter& printer, const TPrintRequest& request, int count,
                     TComposeProgress* progress);

    // The calibration sheet of the document's card paper, in place of the
    // document: every cell's outline, with fine crosshairs and millimetre
    // scales (1 mm ticks, 5 mm either way) at each corner, the cells placed
    // as a composition places them. The user reads how far the print lies
    // off the paper's cut lines. False, with LastError(), for a paper
    // beyond the limits (TPriPaper::WithinLimits), which draws nothing.
    bool ComposeCalibration(const TPrinterInfo& info);
    // What the sheet says in its first cell, when that cell has room for it:
    // how to read the scales and where the figures go. Each scale carries
    // its end figures, "+5" to the right and down, "−5" the other way.
    static QString CalibrationText();

    // Full names of the sheets parked on disk, in order.
    const QStringList& TempFiles() const { return tempFiles_; }
    // The name for the next sheet file, inside a folder made for this job
    // that only this user can read.
    QString NextTempFile();
    // Deletes every parked sheet and the folder.
    void RemoveTempFiles();

private:
    // Whether the document's paper keeps to the limits; sets LastError()
    // when not.
    bool paperWithinLimits();
    void drawCell(QPainter& canvas, const TPrinterInfo& info, const QRect& cell, int row,
                  int column, const TCanvasMargins& margins);
    // An object's rectangle in the cell (row, column) in printer pixels.
    QRect placeObject(TPriBase& o, const TPrinterInfo& info, const QRect& cell, int row,
                      int column) const;
    void drawObject(QPainter& canvas, TPriBase& o, const QRect& r, const QRect& cell,
                    const TCanvasMargins& margins);
    // Draws the page into one cell with record `record` of the main file
    // (placeholders without one). With a sub-page (from 0; below 0 none)
    // the fields in each portal's first row are repeated on every row with
    // the lines of detail record `detail` that sub-page holds.
    void drawRecordCell(QPainter& canvas, const TPrinterInfo& info, const QRect& cell, int row,
                        int column, const TCanvasMargins& margins, int record, int detail,
                        int subPage, int number, int count, bool placeholders);
    // A print never depends on the zoom the window shows the page at: when
    // the page is not laid out at 100 %, a composition lays out copies of
    // the objects at 100 % against a page of that size and its margins.
    // Set at the start of every composition.
    void beginFrame();
    // The page the objects printed are laid out on, and its printer margins.
    QSize frameSize() const;
    TCanvasMargins frameMargins() const;
    // An object as it prints: itself when the page is laid out at 100 %,
    // else its copy laid out so, made at first use in a composition.
    TPriBase& printed(TPriBase& o);
    // The copy of a field of the page that draws a record's value: the
    // document's own field keeps showing its column name, so neither the
    // preview nor a print changes the page or marks the document modified,
    // and the canvas repainting during a long job never sees record text.
    TPriField& recordCopy(const TPriField& field);
    void giveRecordText(TPriField& field, const QString& value, int number, int count);
    void beginStore(const TPrinterInfo& info);
    // Ends the page being recorded, writes it to the next sheet file and
    // starts an empty one, so the store holds one sheet at a time.
    void parkSheet();
    bool takesPart(const TPriBase& o) const;
    // The background into a cell when there is one and it is switched on.
    void printShownBackground(QPainter& canvas, const QRect& cell, const TCanvasMargins& m);

    int mode_ = -1;
    int startColumn_ = 1, startRow_ = 1;
    TPrintData data_;
    QString lastError_;
    // The message for the exception being handled.
    static QString failureText();
    void drawPage(QPainter& canvas, TMetafileEx& page, QPoint at, const TPrinterInfo& job,
                  TPageRecording::TextShapes* shapes = nullptr);

    DocumentCore& doc_;
    TPrintPreview& store_;
    QStringList tempFiles_;
    // The background as printed in the cells of the job being composed.
    QImage printBack_;
    uint64_t printBackKey_ = 0;
    QSize printBackWanted_;
    std::unique_ptr<QTemporaryDir> tempDir_;
    // Made at first use in a composition, dropped at its end.
    std::unordered_map<const TPriField*, std::unique_ptr<TPriBase>> recordCopies_;
    std::unordered_map<const TPriBase*, std::unique_ptr<TPriBase>> layoutCopies_;
    bool framed_ = false;
    // Only its size counts: what a text measures its page against.
    QImage framePage_;
};
