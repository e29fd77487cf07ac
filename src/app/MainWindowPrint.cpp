// The main window's print commands: print, preview and printer setup.

#include "app/MainWindow.h"

#include "canvas/PriPaint.h"
#include "dlgpack/DlgPackApi.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/ModuleLoader.h"
#include "platform/Paths.h"
#include "printing/CardPaperList.h"
#include "printing/PdfPrinter.h"
#include "printing/QzPrinters.h"
#include "printing/ui/PrintDialogs.h"
#include "prtpack/PrtPackApi.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <optional>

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
            TDocumentSettings settings = canvas_->Core().Settings();
            if (!moduleTrue(call.fn()(&settings.Paper, 1))) return;
            // The view follows through the settings handler, also on undo.
            canvas_->Core().ChangeSettings(settings, undotext::Paper());
            // A sheet of several cells is offered again when printing,
            // beside the ready-made papers.
            const TPriPaper& paper = settings.Paper;
            if (paper.XCount() * paper.YCount() > 1) {
                try {
                    cardpaper::addUserLayout(paths::userCardPaperFile(), paper);
                } catch (const Exception& e) {
                    QMessageBox::warning(
                        this, QStringLiteral("用紙設定"),
                        QStringLiteral("レイアウトを用紙リストに加えられません。\n") + e.message());
                }
            }
        });
    }
}

void TPrintMainForm::RecordSettingCommand() {
    if (!canvas_ || busy_) return;
    DocumentCore& doc = canvas_->Core();
    ModuleCall<RecordSettingDlgExFn> call(QStringLiteral("dlgpack"), dlgpack::kRecordSettingDlgEx);
    if (!call) return;
    TRecordSettings s;
    s.Mode = doc.PrintMode();
    s.MainFile = doc.RecordMainFile();
    s.DetailFile = doc.RecordMeisaiFile();
    s.BrowseFolder = hasUserFile_ ? QFileInfo(canvas_->TempLatePath()).absolutePath()
                                  : paths::recordFileFolder();
    std::optional<QString> main, detail;
    // A file the document cannot keep, or may not read, is asked for again
    // with the other answers as the user left them.
    for (;;) {
        if (!moduleTrue(call.fn()(&s))) return;
        main =
            s.MainFile == doc.RecordMainFile() ? s.MainFile : canvas_->KeepRecordFile(s.MainFile);
        if (!main) continue;
        detail = s.DetailFile == doc.RecordMeisaiFile() ? s.DetailFile
                                                        : canvas_->KeepRecordFile(s.DetailFile);
        if (detail) break;
    }
    ApplyRecordSettings(s.Mode, *main, *detail);
}

void TPrintMainForm::ApplyRecordSettings(int mode, const QString& main, const QString& detail) {
    DocumentCore& doc = canvas_->Core();
    const bool newFile = main != doc.RecordMainFile();
    TDocumentSettings settings = doc.Settings();
    settings.PrintMode = mode;
    settings.RecordMainFile = main;
    settings.RecordMeisaiFile = detail;
    // The files, the mode and the header answer are one step.
    doc.BeginMacro(undotext::Print());
    doc.ChangeSettings(settings, undotext::Print());
    // Whether its first line names the columns: guessed for a file just
    // chosen, else the setting as it is, for the user to confirm or change.
    if (!main.isEmpty()) canvas_->AskRecordHeader(newFile);
    // The address fields print the new file's columns once the user says
    // which: asked right away, as a file without them prints empty cards.
    if (newFile && !main.isEmpty()) canvas_->MapAddressColumns(true);
    doc.EndMacro();
    // A record shown from the file chosen before would be stale.
    if (canvas_->BrowsedRecord() >= 0) canvas_->BrowseRecord(-1);
    RefreshCaption();
    // Which file will print and how many records it holds.
    SetStatusText(canvas_->RecordNote());
}

bool TPrintMainForm::IsRecordFileName(const QString& path) {
    static const QStringList kinds{QStringLiteral("csv"),  QStringLiteral("tab"),
                                   QStringLiteral("txt"),  QStringLiteral("ods"),
                                   QStringLiteral("xlsx"), QStringLiteral("vcf")};
    return kinds.contains(QFileInfo(path).suffix().toLower());
}

namespace {

// The first local record file a drag carries.
QString droppedRecordFile(const QMimeData* data) {
    if (!data) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && TPrintMainForm::IsRecordFileName(url.toLocalFile()))
            return url.toLocalFile();
    return {};
}

} // namespace

void TPrintMainForm::dragEnterEvent(QDragEnterEvent* e) {
    if (canvas_ && !busy_ && !droppedRecordFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TPrintMainForm::dropEvent(QDropEvent* e) {
    const QString file = droppedRecordFile(e->mimeData());
    if (file.isEmpty()) return;
    e->acceptProposedAction();
    OfferRecordFile(file);
}

bool TPrintMainForm::OfferRecordFile(const QString& path) {
    if (!canvas_ || busy_ || !QFileInfo(path).isFile()) return false;
    DocumentCore& doc = canvas_->Core();
    // A document that prints without records would not use the file.
    const int mode = doc.PrintMode() == 0 ? 3 : doc.PrintMode();
    QString question = QStringLiteral("「%1」をこの文書のメインのレコードファイルにしますか？")
                           .arg(QFileInfo(path).fileName());
    if (mode != doc.PrintMode())
        question += QStringLiteral("\n\n印刷モードは３（1セルに1レコード）になります。");
    QMessageBox box(QMessageBox::Question, QStringLiteral("印刷レコード設定"), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::Yes) return false;
    const std::optional<QString> name = canvas_->KeepRecordFile(path);
    if (!name) return false;
    ApplyRecordSettings(mode, *name, doc.RecordMeisaiFile());
    return true;
}

bool TPrintMainForm::chooseCardPaper() {
    ModuleCall<PrintPaperSettingDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                            prtpack::kPrintPaperSettingDlg);
    if (!call) return false;
    const QByteArray list = cp932::encode(paths::cardPaperFile());
    DocumentCore& doc = canvas_->Core();
    // Handed in so the choice opens on the document's own layout.
    TPriPaper chosen;
    chosen.Assign(doc.PrintPaper());
    const QByteArray userList = cp932::encode(paths::userCardPaperFile());
    if (!moduleTrue(call.fn()(list.constData(), &chosen, &FCardMaker, &FCardPaper,
                              doc.PrintPaper().PaperVec(), userList.constData())))
        return false;
    // The sheet printed on is kept with the document: a step of its own,
    // which the page and rulers follow at once.
    TDocumentSettings settings = doc.Settings();
    settings.Paper.Assign(chosen);
    if (!doc.ChangeSettings(settings, undotext::Paper())) canvas_->UpdatePrinterPaper();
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
