#include "printing/PrintService.h"

#include "printing/QzPrinters.h"

TPrintService::TPrintService(TPrintComposer& composer) : composer_(composer) {}

void TPrintService::PreparePage(DocumentCore& doc) {
    if (!doc.CanvasSize().isEmpty()) return;
    const TBltSize zoom = doc.BltSizeCheck;
    doc.BltSizeCheck = bsNormal;
    doc.FitToView(0, 0, 1000, 700);
    doc.BltSizeCheck = zoom;
    doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());
}

QString TPrintService::MonthsProblem(const TPrintSettings& settings) const {
    if (settings.Months <= 0) return {};
    const int mode = settings.Mode < 0 ? composer_.Document().PrintMode() : settings.Mode;
    // Records would need a page per record of every month.
    if (mode > 0 && mode <= 5)
        return QStringLiteral("連続する月は印刷モード０でのみ印刷できます");
    return {};
}

TPrintResult TPrintService::Compose(const TPrinterInfo& info, const TPrintSettings& settings,
                                    const TPrintData& data, TComposeProgress* progress) {
    PreparePage(composer_.Document());
    composer_.Document().SetPrinterFigures(TPrintComposer::Figures(info));
    composer_.SetJob(settings.Mode, settings.StartColumn, settings.StartRow, data);
    if (settings.Months > 0) {
        if (const QString why = MonthsProblem(settings); !why.isEmpty())
            return {TPrintResult::Failed, why};
        if (composer_.BuildMonthPages(info, settings.Months, progress))
            return {TPrintResult::Printed, {}};
        return {TPrintResult::Cancelled, {}};
    }
    if (composer_.BuildPages(info, progress)) return {TPrintResult::Printed, {}};
    if (composer_.LastError().isEmpty()) return {TPrintResult::Cancelled, {}};
    return {TPrintResult::Failed, composer_.LastError()};
}

TPrintResult TPrintService::Print(TQzPrinter& printer, const TPrintSettings& settings,
                                  const TPrintData& data, TComposeProgress* progress,
                                  bool alreadyComposed) {
    struct Cleanup {
        TPrintComposer& c;
        ~Cleanup() { c.RemoveTempFiles(); }
    } cleanup{composer_};
    const QString monthsProblem = MonthsProblem(settings);
    if (!monthsProblem.isEmpty()) return {TPrintResult::Failed, monthsProblem};
    if (settings.Copies > 0) {
        TDevMode& mode = printer.BeginModifyDevMode();
        if (settings.Copies > 1 && !mode.has(TDevMode::dmCopies)) {
            printer.EndModifyDevMode(false);
            return {TPrintResult::Failed, QStringLiteral("the printer makes one copy only")};
        }
        mode.Copies = int16_t(std::min(settings.Copies, 32767));
        printer.EndModifyDevMode(true);
    }
    if (settings.Months > 0) {
        // A run of months is composed page by page as it prints, whatever
        // a preview held, so only one month's pictures are in memory.
        PreparePage(composer_.Document());
        composer_.SetJob(settings.Mode, settings.StartColumn, settings.StartRow, data);
        if (!composer_.PrintMonths(printer, settings, settings.Months, progress))
            return {TPrintResult::Declined, {}};
        return {TPrintResult::Printed, {}};
    }
    TPrinterInfo info;
    printer.GetPrinterInfo(info);
    if (!alreadyComposed) {
        const TPrintResult composed = Compose(info, settings, data, progress);
        if (!composed.printed()) return composed;
    } else {
        PreparePage(composer_.Document());
        composer_.Document().SetPrinterFigures(TPrintComposer::Figures(info));
    }
    if (!composer_.Playback(printer, settings, progress)) return {TPrintResult::Declined, {}};
    return {TPrintResult::Printed, {}};
}

QString TPrintService::SetUpPrinter(TQzPrinter& printer, const TPriPaper& paper, int dpi) {
    SelectPrinterPaper(printer, paper.XSize(), paper.YSize(), paper.PaperVec() == 1);
    if (dpi <= 0) return {};
    const QList<int> dpis = printer.Current() ? printer.Current()->resolutions() : QList<int>();
    if (!dpis.isEmpty() && !dpis.contains(dpi)) {
        QStringList known;
        for (int d : dpis)
            known << QString::number(d);
        return QStringLiteral("the printer has no %1 dpi (it has %2)")
            .arg(dpi)
            .arg(known.join(QStringLiteral(", ")));
    }
    printer.BeginModifyDevMode().Dpi = dpi;
    printer.EndModifyDevMode(true);
    return {};
}

TPrintResult TPrintService::PrintCalibration(TQzPrinter& printer, const TPrintSettings& settings) {
    struct Cleanup {
        TPrintComposer& c;
        ~Cleanup() { c.RemoveTempFiles(); }
    } cleanup{composer_};
    TPrinterInfo info;
    printer.GetPrinterInfo(info);
    if (!composer_.ComposeCalibration(info)) {
        const QString why = composer_.LastError();
        return {TPrintResult::Failed,
                why.isEmpty() ? QStringLiteral("印刷位置の調整用紙を作れません") : why};
    }
    if (!composer_.Playback(printer, settings)) return {TPrintResult::Declined, {}};
    return {TPrintResult::Printed, {}};
}
