#pragma once

#include "document/DocumentCore.h"
#include "printing/PrintPreview.h"
#include "printing/PrinterInfo.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class TQzPrinter;

// What composition tells the person waiting: how many cells there are,
// each one done, and whether they asked to stop.
class TComposeProgress {
public:
    virtual ~TComposeProgress() = default;
    virtual void start(int maximum) = 0;
    // One more cell is done; false when the user cancelled.
    virtual bool step() = 0;
    virtual void finish() = 0;
};

// What the print dialog asked for.
struct TPrintRequest {
    bool AllPages = true;
    int FirstPage = 1;
    int LastPage = 1;
    int RightOffsetMm = 0; // -999 .. 999
    int DownOffsetMm = 0;
};

// Turns the document into printed sheets: composes every sheet of a job into
// the page store in printer pixels and plays the stored pages back to the
// printer. Cells are placed relative to the printable area's origin; the
// sheet margins are added only at playback.
class TPrintComposer {
public:
    TPrintComposer(DocumentCore& doc, TPrintPreview& store);
    ~TPrintComposer();

    // Cell size in printer pixels: the printable area on a single-page
    // sheet, the document's page otherwise.
    static QSize CellSize(const TPriPaper& paper, const TPrinterInfo& info);
    // Cell (row, column) on the page being recorded, in printer pixels from
    // the first cell's top-left. Each edge is its whole position on the paper
    // (margin + column x (cell + gap), and the same plus the cell) taken to
    // device pixels by one truncation, so no error adds up from cell to cell.
    // Every composer and the preview's cell outlines place cells with this.
    static QRect CellRect(const TPriPaper& paper, const TPrinterInfo& info, int row, int column);
    // The top-left of cell (row, column) on the paper, 0.1 mm.
    static QPoint CellPaperOrigin(const TPriPaper& paper, int row, int column);
    // Where a stored page's top-left goes on the printer's canvas.
    static QPoint PlaybackOffset(const TPriPaper& paper, const TPrinterInfo& info, int rightMm,
                                 int downMm);
    static bool RectInside(const QRect& outer, const QRect& inner);
    static TPrinterFigures Figures(const TPrinterInfo& info);

    // Clears the sheet file list, sizes a cell and runs the composer of the
    // document's print mode; true when pages were composed.
    bool BuildPages(const TPrinterInfo& info, TComposeProgress* progress);
    // Mode 0: one page with the document's page in every cell.
    bool ComposeSheet(const TPrinterInfo& info, int w, int h, TComposeProgress* progress);
    // Draws the document's background into a cell: the part inside the
    // printer margins, stretched over the cell, as the canvas shows it.
    void PrintBackground(QPainter& target, const QRect& cell, const TCanvasMargins& margins);

    // Plays the stored pages (or the parked sheet files) back in one job
    // titled "Lumbrick" per the request. False when the job did not start
    // because the user declined; throws the printer's error after aborting
    // the job.
    bool Playback(TQzPrinter& printer, const TPrintRequest& request);

    // The print command after its dialog: takes the printer's figures, puts
    // the canvas margins on them, composes unless the pages are already
    // there, and plays them back. False when nothing was printed (a failed
    // or cancelled composition, a declined job); printer errors are thrown.
    bool Print(TQzPrinter& printer, const TPrintRequest& request, TComposeProgress* progress,
               bool alreadyComposed);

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
    // off the paper's cut lines.
    void ComposeCalibration(const TPrinterInfo& info);
    // Composes the calibration sheet and plays it back with the request's
    // shift; false when the job did not start.
    bool PrintCalibration(TQzPrinter& printer, const TPrintRequest& request);

    // Full names of the sheets parked on disk, in order.
    const QStringList& TempFiles() const { return tempFiles_; }
    // The name for the next sheet file, inside a folder made for this job
    // that only this user can read.
    QString NextTempFile();
    // Deletes every parked sheet and the folder.
    void RemoveTempFiles();

private:
    void drawCell(QPainter& canvas, const TPrinterInfo& info, const QRect& cell, int row,
                  int column, const TCanvasMargins& margins);
    void drawPage(QPainter& canvas, TMetafileEx& page, QPoint at, const TPrinterInfo& job);

    DocumentCore& doc_;
    TPrintPreview& store_;
    QStringList tempFiles_;
    std::unique_ptr<QTemporaryDir> tempDir_;
};
