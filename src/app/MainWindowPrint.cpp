// The main window's print commands: print, preview and printer setup.

#include "app/MainWindow.h"

#include "canvas/PriPaint.h"
#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"
#include "printing/ui/PrintDialogs.h"

#include <QAction>

void TPrintMainForm::connectPrinting() {
    // The PDF printer asks for its file when a job starts, proposing the
    // name of the user's own document.
    setPdfOutputProvider([this] {
        return askPdfFileName(this, canvas_ && hasUserFile_ ? canvas_->TempLatePath() : QString());
    });
    auto on = [this](const char* name, void (TPrintMainForm::*fn)()) {
        connect(actions_.value(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, fn] { (this->*fn)(); });
    };
    on("Action_Print", &TPrintMainForm::PrintCommand);
    on("Action_Preview", &TPrintMainForm::PreviewCommand);
    on("PrinterSetting", &TPrintMainForm::PrinterSettingCommand);
}

// Multi-cell sheets print with the document's own paper until the card
// paper choice exists.
void TPrintMainForm::PrintCommand() {
    if (!canvas_ || busy_) return;
    canvas_->PrintDocument();
}

void TPrintMainForm::PreviewCommand() {
    if (!canvas_ || busy_) return;
    canvas_->PreviewDocument();
}

void TPrintMainForm::PrinterSettingCommand() {
    if (!canvas_ || busy_) return;
    TQzPrinterSetupDialog dialog(this);
    if (dialog.Execute()) {
        QzPrinter().Refresh();
        canvas_->UpdatePrinterPaper();
        canvas_->RenderPage(nullptr, true, true);
    }
}
