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

TPrintResult TPrintService::Compose(const TPrinterInfo& info, const TPrintSettings& settings,
                                    const TPrintData& data, TComposeProgress* progress) {
    PreparePage(composer_.Document());
    composer_.Document().SetPrinterFigures(TPrintComposer::Figures(info));
    composer_.SetJob(settings.Mode, settings.StartColumn, settings.StartRow, data);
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
    if (settings.Copies > 0) {
        TDevMode& mode = printer.BeginModifyDevMode();
        if (settings.Copies > 1 && !mode.has(TDevMode::dmCopies)) {
            printer.EndModifyDevMode(false);
            return {TPrintResult::Failed, QStringLiteral("the printer makes one copy only")};
        }
        mode.Copies = int16_t(std::min(settings.Copies, 32767));
        printer.EndModifyDevMode(true);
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
    if (!composer_.Playback(printer, settings)) return {TPrintResult::Declined, {}};
    return {TPrintResult::Printed, {}};
}
