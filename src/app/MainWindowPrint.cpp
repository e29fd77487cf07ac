// The main window's print commands: print, preview and printer setup.

#include "app/MainWindow.h"

#include "canvas/PriPaint.h"
#include "dlgpack/DlgPackApi.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/ModuleLoader.h"
#include "platform/Paths.h"
#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"
#include "printing/ui/PrintDialogs.h"
#include "prtpack/PrtPackApi.h"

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
    on("RecordSetting", &TPrintMainForm::RecordSettingCommand);
    // 用紙設定: the layout wizard on a copy of the document's paper, so a
    // layout can be made for any sheet the user owns.
    if (QAction* paperSetting = actions_.value(QStringLiteral("PaperSetting"))) {
        connect(paperSetting, &QAction::triggered, this, [this] {
            if (!canvas_ || busy_) return;
            ModuleCall<PaperNewSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                                  prtpack::kPaperNewSettingDlg);
            if (!call) return;
            TPriPaper paper;
            paper.Assign(canvas_->Core().PrintPaper());
            if (!moduleTrue(call.fn()(&paper, 1))) return;
            canvas_->Core().PrintPaper().Assign(paper);
            canvas_->UpdatePrinterPaper();
            canvas_->RenderPage(nullptr, true, true);
        });
    }
}

void TPrintMainForm::RecordSettingCommand() {
    if (!canvas_ || busy_) return;
    ModuleCall<RecordSettingDlgFn> call(QStringLiteral("dlgpack"), dlgpack::kRecordSettingDlg);
    if (!call) return;
    DocumentCore& doc = canvas_->Core();
    constexpr int32_t kNameSize = 256;
    char mainOut[kNameSize] = {}, detailOut[kNameSize] = {};
    int32_t mode = doc.PrintMode();
    if (!moduleTrue(call.fn()(cp932::encode(doc.RecordMainFile()).constData(),
                              cp932::encode(doc.RecordMeisaiFile()).constData(), mainOut, detailOut,
                              kNameSize, &mode)))
        return;
    const QString before = doc.RecordMainFile();
    doc.SetPrintMode(mode);
    doc.SetRecordMainFile(cp932::decode(QByteArray(mainOut)));
    doc.SetRecordMeisaiFile(cp932::decode(QByteArray(detailOut)));
    // Whether its first line names the columns: guessed for a file just
    // chosen, else the setting as it is, for the user to confirm or change.
    if (!doc.RecordMainFile().isEmpty()) canvas_->AskRecordHeader(doc.RecordMainFile() != before);
    // Which file will print and how many records it holds.
    SetStatusText(canvas_->RecordNote());
}

bool TPrintMainForm::chooseCardPaper() {
    ModuleCall<PrintPaperSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                            prtpack::kPrintPaperSettingDlg);
    if (!call) return false;
    const QByteArray list =
        cp932::encode(paths::cardPaperFile());
    TPriPaper chosen;
    TPriPaper& paper = canvas_->Core().PrintPaper();
    if (!moduleTrue(call.fn()(list.constData(), &chosen, &FCardMaker, &FCardPaper,
                              paper.PaperVec())))
        return false;
    paper.Assign(chosen);
    canvas_->UpdatePrinterPaper();
    return true;
}

void TPrintMainForm::PrintCommand() {
    if (!canvas_ || busy_) return;
    if (!canvas_->Core().IsSinglePage() && !chooseCardPaper()) return;
    canvas_->PrintDocument();
}

void TPrintMainForm::PreviewCommand() {
    if (!canvas_ || busy_) return;
    if (!canvas_->Core().IsSinglePage() && !chooseCardPaper()) return;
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
