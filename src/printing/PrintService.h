#pragma once

#include "printing/PrintComposer.h"

class TQzPrinter;

// What became of a print command. The message is for the user: set for a
// failure they should hear about, empty after a cancel or a declined job.
struct TPrintResult {
    enum Status { Printed, Cancelled, Declined, Failed };
    Status status = Failed;
    QString message;
    bool printed() const { return status == Printed; }
};

// The one way a document is printed or composed for the preview: the
// window's print and preview commands and the command line tool all come
// here with the print settings, the printer and the records; nothing of it
// needs a widget or a view of the page on screen.
class TPrintService {
public:
    explicit TPrintService(TPrintComposer& composer);

    // Lays the page out at 100 % when nothing has yet (no window shows
    // it): printing measures the background and the printer margins on
    // that layout.
    static void PreparePage(DocumentCore& doc);

    // Composes the job into the page store (and its parked sheets) for the
    // preview or a later print.
    TPrintResult Compose(const TPrinterInfo& info, const TPrintSettings& settings,
                         const TPrintData& data, TComposeProgress* progress);
    // Puts the copies on the printer, composes unless the pages are there
    // already, and plays them back. Printer errors are thrown after the job
    // was aborted; the sheet files are gone on every path.
    TPrintResult Print(TQzPrinter& printer, const TPrintSettings& settings, const TPrintData& data,
                       TComposeProgress* progress, bool alreadyComposed = false);

    // Puts the printer on the document's sheet (size and direction) and,
    // above 0, on a resolution it has. The reason when it cannot, or empty.
    static QString SetUpPrinter(TQzPrinter& printer, const TPriPaper& paper, int dpi = 0);

    // The calibration sheet of the document's card paper, shifted by the
    // settings' offsets, with the same care as a print: nothing left behind,
    // and a sheet that cannot be made said as a failure.
    TPrintResult PrintCalibration(TQzPrinter& printer, const TPrintSettings& settings);

    TPrintComposer& Composer() { return composer_; }

    // Why a run of months cannot print with these settings, or empty.
    QString MonthsProblem(const TPrintSettings& settings) const;

private:
    TPrintComposer& composer_;
};
