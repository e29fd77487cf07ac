// Printing from the canvas: the printer put on the document's paper, the
// print dialog, composition with its progress window, playback, and the
// preview of the print utility library.

#include "canvas/PriPaint.h"

#include "document/AddressRecord.h"
#include "document/MonthSeries.h"
#include "merge/AddressWarnings.h"
#include "merge/PrintRecords.h"
#include "objects/PriField.h"
#include "platform/AppFolder.h"
#include "platform/ModuleLoader.h"
#include "platform/Rounding.h"
#include "printing/PrintService.h"
#include "printing/PrinterShift.h"
#include "printing/QzPrinters.h"
#include "printing/ui/PrintDialogs.h"
#include "prtpack/PrtPackApi.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace {

TPrinterInfo currentInfo() {
    TPrinterInfo info;
    QzPrinter().GetPrinterInfo(info);
    return info;
}

QString currentPrinterName() {
    const TPrinterDevice* d = QzPrinter().Current();
    return d ? d->name() : QString();
}

// The record files of the document's print mode; nothing and a message box
// when a file it names is missing or unreadable.
bool loadRecords(QWidget* parent, const DocumentCore& doc, int mode, TPrintRecordFiles& files) {
    QString why;
    if (LoadPrintRecords(doc, mode, QString(), QString(), files, &why)) return true;
    QMessageBox::critical(parent, QStringLiteral("エラー"), why);
    return false;
}

// Whether the page is an address side: a field has an address role, or
// one prints the recipient's postal code.
bool hasAddressSide(const DocumentCore& doc) {
    for (const auto& o : doc.ObjectList())
        if (const auto* f = dynamic_cast<const TPriField*>(o.get());
            f && f->AddressRole() != arNone)
            return true;
    return RecipientPostalField(doc) != nullptr;
}

void report(QWidget* parent, const TPrintResult& result) {
    if (result.status == TPrintResult::Failed && !result.message.isEmpty())
        QMessageBox::critical(parent, QStringLiteral("エラー"), result.message);
}

} // namespace

void TPriPaint::UpdatePrinterPaper() {
    const TPriPaper& p = core_.PrintPaper();
    try {
        TPrintService::SetUpPrinter(QzPrinter(), p);
        core_.SetPrinterFigures(TPrintComposer::Figures(currentInfo()));
    } catch (const Exception&) {
        // Without any printer the page has no unprintable border.
        TPrinterFigures f;
        f.PageWidth = f.PrintableWidth = p.PageWidth();
        f.PageHeight = f.PrintableHeight = p.PageHeight();
        core_.SetPrinterFigures(f);
    }
}

QStringList TPriPaint::AddressNotes(const TRecordSource& source) const {
    if (!hasAddressSide(core_)) return {};
    return AddressWarningLines(core_, source, skipNoPostal_,
                               [&](int record) { return AddressProblems(core_, source, record); });
}

bool TPriPaint::PrintPages(bool alreadyComposed) {
    RenderPage(nullptr, true, true);
    TPrintSettings settings;
    const int mode = composer_.Mode();
    // From the preview the user has seen what it listed.
    const bool fromPreview = alreadyComposed;
    const bool addressSide = ModeUsesMainFile(mode) && hasAddressSide(core_);
    {
        TPrintDlgSX dialog;
        // The shift found with the calibration sheet for this printer.
        const QString printer = currentPrinterName();
        const QPoint shift = printshift::read(printer);
        dialog.SetOffsets(shift.x(), shift.y());
        if (!core_.IsSinglePage())
            dialog.SetCalibration([this, &dialog](int right, int down) {
                TPrintSettings sheet;
                sheet.RightOffsetMm = right;
                sheet.DownOffsetMm = down;
                try {
                    TPrintPreview store;
                    TPrintComposer calibration(core_, store);
                    const TPrintResult result =
                        TPrintService(calibration).PrintCalibration(QzPrinter(), sheet);
                    if (result.status == TPrintResult::Failed)
                        QMessageBox::critical(&dialog, QStringLiteral("エラー"), result.message);
                } catch (const Exception& e) {
                    QMessageBox::critical(&dialog, QStringLiteral("エラー"), e.message());
                }
            });
        if (mode == 2 || mode == 3)
            dialog.SetSeatRange(core_.PrintPaper().XCount(), core_.PrintPaper().YCount());
        else
            dialog.SetSeatRange(0, 0);
        dialog.SetRecordNote(RecordNote());
        if (addressSide) dialog.SetNoPostalChoice(skipNoPostal_);
        dialog.SetMonths(printMonths_);
        if (dialog.exec() != QDialog::Accepted) return false;
        // Composed with the other choice, the preview's sheets are not
        // what prints now.
        if (addressSide && dialog.SkipNoPostal() != skipNoPostal_) {
            skipNoPostal_ = dialog.SkipNoPostal();
            alreadyComposed = false;
        }
        printMonths_ = dialog.Months();
        settings.Months = printMonths_;
        settings.AllPages = dialog.PageAllCheck();
        settings.FirstPage = dialog.FirstPage();
        settings.LastPage = dialog.LastPage();
        settings.RightOffsetMm = dialog.RightOffset();
        settings.DownOffsetMm = dialog.DownOffset();
        printshift::write(currentPrinterName(),
                          QPoint(settings.RightOffsetMm, settings.DownOffsetMm));
        core_.StartCell = QPoint(dialog.StartSeatPosX() - 1, dialog.StartSeatPosY() - 1);
        settings.StartColumn = dialog.StartSeatPosX();
        settings.StartRow = dialog.StartSeatPosY();
    }
    TPrintRecordFiles files;
    if (!alreadyComposed && (!AllowNamedFiles(settings.Months > 0 ? 0 : mode, settings.Months) ||
                             !loadRecords(window(), core_, mode, files)))
        return false;
    const TRecordSource* main = files.Main.get();
    std::unique_ptr<TRecordSubset> subset;
    if (!alreadyComposed && main && addressSide) {
        addressNotes_ = AddressNotes(*main);
        if (skipNoPostal_) {
            subset = std::make_unique<TRecordSubset>(*main, PrintedRecords(core_, *main, true));
            main = subset.get();
        }
        // Never printed silently wrong: what the preview would list is
        // asked about here.
        if (!fromPreview && !addressNotes_.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmora"),
                            QStringLiteral("%1件のレコードについて確認が必要です。"
                                           "このまま印刷しますか？\n\n%2")
                                .arg(addressNotes_.size())
                                .arg(addressNotes_.mid(0, 10).join(QLatin1Char('\n'))),
                            QMessageBox::Yes | QMessageBox::No, window());
            box.setObjectName(QStringLiteral("AddressNotesBox"));
            if (addressNotes_.size() > 10)
                box.setDetailedText(addressNotes_.join(QLatin1Char('\n')));
            box.setDefaultButton(QMessageBox::No);
            if (box.exec() != QMessageBox::Yes) return false;
        }
    }
    RenderPage(nullptr, true, true);
    TPrintProgressDlg progress;
    try {
        TPrintService service(composer_);
        const TPrintResult result = service.Print(QzPrinter(), settings, {main, files.Detail.get()},
                                                  &progress, alreadyComposed);
        RenderPage(nullptr, true, true);
        report(window(), result);
        return result.printed();
    } catch (const Exception& e) {
        RenderPage(nullptr, true, true);
        QMessageBox::critical(window(), QStringLiteral("エラー"), e.message());
        return false;
    }
}

bool TPriPaint::AllowNamedFiles(int mode, int months) {
    QStringList files = RecordFilesToAllow(core_, mode);
    if (months > 0) files += months::filesToAllow(core_, months);
    if (files.isEmpty()) return true;
    QStringList shown;
    for (const QString& f : files)
        shown << QDir::toNativeSeparators(f);
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Velmora"),
        QStringLiteral("この文書は、文書のフォルダーの外にある次のファイルを読み込みます。"
                       "\n\n%1\n\n信頼できる文書の場合だけ許可してください。"
                       "読み込みを許可しますか？")
            .arg(shown.join(QLatin1Char('\n'))),
        QMessageBox::Yes | QMessageBox::No, window());
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes) return false;
    for (const QString& f : files)
        core_.AllowNamed(f);
    return true;
}

bool TPriPaint::BrowseRecord(int index) {
    std::unique_ptr<TRecordFile> file;
    QString why;
    if (index >= 0) {
        // Read afresh: the file may have changed since the last record was
        // shown, and a page never shows stale data.
        file = readMainRecordFile(why, false);
        if (file && file->RecordCount() == 0) {
            why = QStringLiteral("レコードファイル「%1」にレコードがありません")
                      .arg(core_.RecordMainFile());
            file.reset();
        }
    }
    if (!file) {
        core_.ShowRecord(nullptr, -1);
        RenderPage(nullptr, true, true);
        if (index >= 0) QMessageBox::warning(window(), QStringLiteral("Velmora"), why);
        return index < 0;
    }
    const int count = file->RecordCount();
    core_.ShowRecord(std::shared_ptr<const TRecordSource>(std::move(file)),
                     std::clamp(index, 0, count - 1));
    RenderPage(nullptr, true, true);
    return true;
}

int TPriPaint::BrowsedCount() const {
    const TRecordSource* s = core_.ShownSource();
    return s && core_.ShownRecord() >= 0 ? s->RecordCount() : 0;
}

std::optional<QString> TPriPaint::KeepRecordFile(const QString& chosen) {
    if (chosen.isEmpty()) return QString();
    const QString document = core_.TempLatePath();
    const QString name = QDir::isAbsolutePath(chosen) ? RecordFileName(chosen, document) : chosen;
    if (const QString fault = RecordFileNameFault(name); !fault.isEmpty()) {
        QMessageBox::warning(window(), QStringLiteral("Velmora"), fault);
        return std::nullopt;
    }
    // The same leave a print asks for, asked now that the user is choosing.
    const QString path = FindRecordFile(name, document);
    if (!path.isEmpty() && !core_.MayReadNamed(path)) {
        QMessageBox box(
            QMessageBox::Question, QStringLiteral("Velmora"),
            QStringLiteral("「%1」は文書のフォルダーとレコードファイルのフォルダーの外に"
                           "あります。\n\nこのファイルをレコードファイルとして"
                           "読み込みますか？")
                .arg(QDir::toNativeSeparators(path)),
            QMessageBox::Yes | QMessageBox::No, window());
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) return std::nullopt;
        core_.AllowNamed(path);
    }
    return name;
}

QString TPriPaint::RecordNote() const {
    const int mode = composer_.Mode();
    if (!ModeUsesMainFile(mode)) return {};
    const QString name = core_.RecordMainFile();
    if (name.isEmpty()) return QStringLiteral("印刷モード%1：レコードファイルなし").arg(mode);
    const QString path = FindRecordFile(name, core_.TempLatePath());
    if (path.isEmpty())
        return QStringLiteral("印刷モード%1：%2（見つかりません）").arg(mode).arg(name);
    // Counting its records reads it; that waits for the user's leave.
    if (!core_.MayReadNamed(path))
        return QStringLiteral("印刷モード%1：%2（読み込みの確認が必要です）").arg(mode).arg(name);
    QString why;
    const std::unique_ptr<TRecordFile> file =
        TRecordFile::Load(path, &why, {.HeaderLine = core_.RecordHeader(), .Sheet = {}});
    if (!file) return QStringLiteral("印刷モード%1：%2（読めません）").arg(mode).arg(name);
    return QStringLiteral("印刷モード%1：%2 %3件").arg(mode).arg(name).arg(file->RecordCount());
}

bool TPriPaint::PreviewDocument() {
    TPrinterInfo info;
    try {
        info = currentInfo();
        core_.SetPrinterFigures(TPrintComposer::Figures(info));
    } catch (const Exception& e) {
        QMessageBox::critical(window(), QStringLiteral("エラー"), e.message());
        return false;
    }
    try {
        TPrintRecordFiles files;
        if (!AllowNamedFiles(printMonths_ > 0 ? 0 : composer_.Mode(), printMonths_) ||
            !loadRecords(window(), core_, composer_.Mode(), files))
            return false;
        const TRecordSource* main = files.Main.get();
        std::unique_ptr<TRecordSubset> subset;
        addressNotes_.clear();
        if (main && ModeUsesMainFile(composer_.Mode()) && hasAddressSide(core_)) {
            addressNotes_ = AddressNotes(*main);
            if (skipNoPostal_) {
                subset = std::make_unique<TRecordSubset>(*main, PrintedRecords(core_, *main, true));
                main = subset.get();
            }
        }
        TPrintProgressDlg progress;
        TPrintSettings settings;
        settings.StartColumn = core_.StartCell.x() + 1;
        settings.StartRow = core_.StartCell.y() + 1;
        settings.Months = printMonths_;
        const TPrintResult result =
            TPrintService(composer_).Compose(info, settings, {main, files.Detail.get()}, &progress);
        report(window(), result);
        if (!result.printed()) return false;
    } catch (const Exception& e) {
        // A monthly picture of the run that cannot be read.
        QMessageBox::critical(window(), QStringLiteral("エラー"), e.message());
        return false;
    }
    const TPriPaper& paper = core_.PrintPaper();
    const int dpi = screenDpi();
    // The sheet shown is the one the printer gets, in the direction it is
    // printed, so a paper or direction the printer could not take shows up
    // here and not only on the printed sheet.
    const int W = truncToInt(info.PaperWidthMm / 25.4 * dpi);
    const int H = truncToInt(info.PaperHeightMm / 25.4 * dpi);
    const int xs = paper.PaperVec() == 1 ? paper.XSize() : paper.YSize();
    const int ys = paper.PaperVec() == 1 ? paper.YSize() : paper.XSize();
    const int left =
        paper.LeftSpace() == 0 || xs == 0 ? 0 : truncToInt(double(paper.LeftSpace()) / xs * W);
    const int top =
        paper.TopSpace() == 0 || ys == 0 ? 0 : truncToInt(double(paper.TopSpace()) / ys * H);
    auto scaled = [](int px, int whole, int screen) {
        return whole > 0 ? truncToInt(double(px) / whole * screen) : 0;
    };
    const QRect margins(QPoint(scaled(info.LeftOffsetPx, info.PaperWidthPx, W),
                               scaled(info.TopOffsetPx, info.PaperHeightPx, H)),
                        QPoint(scaled(info.RightOffsetPx, info.PaperWidthPx, W),
                               scaled(info.BottomOffsetPx, info.PaperHeightPx, H)));
    const QPoint size(W, H);
    bool result = true;
    bool print = false;
    {
        ModuleCall<PrintPreviewDlgFn> call(QString::fromLatin1(prtpack::kModule),
                                           prtpack::kPrintPreviewDlg);
        const QStringList files = composer_.TempFiles();
        if (call)
            print = moduleTrue(call.fn()(&preview_, &margins, &size, core_.MarginColor,
                                         paper.IsSinglePage() ? kModuleTrue : kModuleFalse, left,
                                         top, &files, &paper, &addressNotes_));
    }
    if (print) result = PrintPages(true);
    composer_.RemoveTempFiles();
    return result;
}
