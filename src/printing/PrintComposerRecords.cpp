// The composers of the merged print modes: the page filled from records,
// once per record, per cell or with detail lines in portals. Every finished
// sheet is parked in the job's own folder, so the store holds one sheet
// whatever the number of records.

#include "printing/PrintComposer.h"

#include "document/AddressRecord.h"
#include "objects/PriField.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"
#include "printing/PrinterErrors.h"

#include <QPainter>
#include <algorithm>

namespace {

// No portal: every record fits on one page.
constexpr int kNoPortalRows = 1000000;

QString noMainFileMessage() {
    return QStringLiteral("メインファイルが指定されていないため印刷できません");
}

QString noRecordsMessage() {
    return QStringLiteral("印刷するレコードがありません");
}

} // namespace

QString TPrintComposer::failureText() {
    // Called in a handler: the exception in flight says why.
    try {
        throw;
    } catch (const EPrintPreviewError& e) {
        // A parked sheet that cannot be written: a full or failing disk.
        return QStringLiteral("印刷用の一時ファイルを書き込めませんでした\n%1").arg(e.message());
    } catch (const Exception& e) {
        // A picture that cannot be decoded, a limit: its own reason.
        return e.message();
    } catch (...) {
        return FailureMessage();
    }
}

int TPrintComposer::SubPages(int lines, int rows) {
    rows = std::max(1, rows);
    lines = std::max(0, lines);
    const int pages = lines / rows;
    return lines % rows != 0 || pages == 0 ? pages + 1 : pages;
}

void TPrintComposer::beginStore(const TPrinterInfo& info) {
    store_.SetReference(info.DpiX, info.DpiY, QSize(info.PrintableWidthPx, info.PrintableHeightPx));
    store_.BeginDoc();
}

void TPrintComposer::parkSheet() {
    store_.EndDoc();
    const QString file = NextTempFile();
    store_.GetPage(0)->SaveToFile(file, TMetafileEx::Scratch);
    store_.BeginDoc();
}

TPriField& TPrintComposer::recordCopy(const TPriField& field) {
    auto& copy = recordCopies_[&field];
    if (!copy) {
        copy = field.Clone();
        // A copy leaves out what a kind works out from its settings.
        doc_.RefreshSettings(*copy);
        if (framed_) copy->SetBackImage(&framePage_);
    }
    return static_cast<TPriField&>(*copy);
}

void TPrintComposer::giveRecordText(TPriField& field, const QString& value, int number, int count) {
    field.SetRecordText(value, number, count);
    // A text is printed from its layout: the new text is laid out as the
    // page at 100 % lays it out, whatever the window's zoom.
    if (field.FieldState() == fsText || field.FieldState() == fsTotal ||
        field.FieldState() == fsRengeTotal)
        field.MmToScreen(frameSize(), doc_.PagePixelSize(), screenDpi());
}

void TPrintComposer::drawRecordCell(QPainter& canvas, const TPrinterInfo& info, const QRect& cell,
                                    int row, int column, const TCanvasMargins& m, int record,
                                    int detail, int subPage, int number, int count,
                                    bool placeholders) {
    printShownBackground(canvas, cell, m);
    const auto& list = doc_.ObjectList();
    // Objects repeated in a portal's rows are drawn there and only there.
    std::vector<char> drawn(list.size(), 0);
    const bool portals = subPage >= 0;
    auto mainValue = [&](const TPriField& f) {
        // The sender is known without records, so it prints even where
        // other fields show placeholders.
        if (placeholders && !sender::IsSenderCategory(f.CategoryNum())) return Placeholder();
        return FieldValue(f, data_.Main, record, doc_.SenderLookup());
    };
    // Looked up once for the cell: what the address side's fields need of
    // the record besides their own columns.
    const TAddressRecord address =
        placeholders ? TAddressRecord{} : AddressRecordOf(list, data_.Main, record);
    for (size_t i = 0; i < list.size(); ++i) {
        TPriBase& o = *list[i];
        if (!takesPart(o)) continue;
        if (!drawn[i]) {
            TPriBase* shown = nullptr;
            if (auto* field = dynamic_cast<TPriField*>(&o)) {
                TPriField& copy = recordCopy(*field);
                copy.SetAddressRecord(address);
                giveRecordText(copy, mainValue(*field), number, count);
                shown = &copy;
            } else {
                shown = &printed(o);
            }
            // Placed as the object printed: placing also sets up what its
            // drawing at this resolution needs.
            drawObject(canvas, *shown, placeObject(*shown, info, cell, row, column), cell, m);
            drawn[i] = 1;
        }
        auto* portal = dynamic_cast<TPriPortal*>(&o);
        if (!portals || !portal) continue;
        const QRect p = placeObject(o, info, cell, row, column);
        // A stored row count of 0 still makes one row.
        const int rows = std::max(1, portal->Rows());
        const int rh = p.height() / rows;
        const QRect firstRow(p.left(), p.top(), p.width(), rh);
        for (size_t k = i + 1; k < list.size(); ++k) {
            TPriBase& inner = *list[k];
            if (!takesPart(inner) || drawn[k]) continue;
            auto* field = dynamic_cast<TPriField*>(&inner);
            TPriBase* shown = field ? &recordCopy(*field) : &printed(inner);
            const QRect r = placeObject(*shown, info, cell, row, column);
            if (!RectInside(firstRow, r)) continue;
            for (int line = 0; line < rows; ++line) {
                if (field) {
                    QString value;
                    if (placeholders)
                        value = Placeholder();
                    else if (data_.Detail && detail >= 0)
                        value = data_.Detail->Value(detail, rows * subPage + line,
                                                    field->CategoryNum());
                    giveRecordText(static_cast<TPriField&>(*shown), value, number, count);
                }
                drawObject(canvas, *shown, r.translated(0, line * rh), cell, m);
            }
            drawn[k] = 1;
        }
    }
}

bool TPrintComposer::ComposeRecordPages(const TPrinterInfo& info, int w, int h) {
    const TPriPaper& paper = doc_.PrintPaper();
    const TRecordSource* main = data_.Main;
    const TRecordSource* detail = data_.Detail;
    if (!main && detail) {
        lastError_ = noMainFileMessage();
        return false;
    }
    const bool placeholders = !main && !detail;
    const int groups = placeholders ? 1 : main->RecordCount();
    if (groups <= 0) {
        lastError_ = noRecordsMessage();
        return false;
    }
    int portalRows = kNoPortalRows;
    for (const auto& o : doc_.ObjectList())
        if (const auto* portal = dynamic_cast<const TPriPortal*>(o.get()))
            portalRows = std::min(portalRows, std::max(1, portal->Rows()));
    const TCanvasMargins margins = frameMargins();
    const QRect cell = paper.IsSinglePage() ? QRect(0, 0, w, h) : CellRect(paper, info, 0, 0);
    bool ok = false;
    try {
        beginStore(info);
        for (int i = 0; i < groups; ++i) {
            int d = 0, lines = portalRows;
            if (!placeholders) {
                d = detail ? detail->IndexOfKey(main->Key(i)) : -1;
                lines = d >= 0 ? detail->LineCount(d) : 0;
            }
            const int pages = SubPages(lines, portalRows);
            for (int j = 0; j < pages; ++j) {
                drawRecordCell(*store_.GetCanvas(), info, cell, 0, 0, margins, i, d, j, j + 1,
                               pages, placeholders);
                parkSheet();
            }
        }
        ok = true;
    } catch (const std::exception&) {
        lastError_ = failureText();
    }
    if (store_.Printing()) store_.EndDoc();
    return ok;
}

bool TPrintComposer::ComposeRecordSheets(const TPrinterInfo& info, int w, int h, int s, int t,
                                         TComposeProgress* progress) {
    const TPriPaper& paper = doc_.PrintPaper();
    const TRecordSource* main = data_.Main;
    const int n = main ? main->RecordCount() : 1;
    if (n <= 0) {
        lastError_ = noRecordsMessage();
        return false;
    }
    const int columns = std::max(1, paper.XCount()), rows = std::max(1, paper.YCount());
    const TCanvasMargins margins = frameMargins();
    bool ok = false;
    try {
        beginStore(info);
        if (progress) progress->start(int(std::min<int64_t>(int64_t(rows) * columns * n, INT_MAX)));
        bool cancelled = false;
        for (int i = 0; i < n && !cancelled; ++i) {
            for (int r = s; r < rows && !cancelled; ++r) {
                for (int c = r == s ? t : 0; c < columns; ++c) {
                    const QRect cell =
                        paper.IsSinglePage() ? QRect(0, 0, w, h) : CellRect(paper, info, r, c);
                    drawRecordCell(*store_.GetCanvas(), info, cell, r, c, margins, i, -1, -1, i,
                                   n - 1, !main);
                    if (progress && !progress->step()) {
                        cancelled = true;
                        break;
                    }
                }
            }
            if (!cancelled) parkSheet();
        }
        ok = !cancelled;
    } catch (const std::exception&) {
        lastError_ = failureText();
    }
    if (progress) progress->finish();
    if (store_.Printing()) store_.EndDoc();
    return ok;
}

bool TPrintComposer::ComposeRecordCells(const TPrinterInfo& info, int w, int h, int s, int t,
                                        TComposeProgress* progress) {
    const TPriPaper& paper = doc_.PrintPaper();
    const TRecordSource* main = data_.Main;
    if (!main && data_.Detail) {
        lastError_ = noMainFileMessage();
        return false;
    }
    const int n = main ? main->RecordCount() : 1;
    if (n <= 0) {
        lastError_ = noRecordsMessage();
        return false;
    }
    const int columns = std::max(1, paper.XCount()), rows = std::max(1, paper.YCount());
    const int64_t perSheet = int64_t(columns) * rows;
    const int64_t onFirst = perSheet - (int64_t(s) * columns + t);
    const int sheets = n <= onFirst ? 1 : int(1 + (n - onFirst + perSheet - 1) / perSheet);
    const TCanvasMargins margins = frameMargins();
    bool ok = false;
    try {
        if (progress) progress->start(n);
        beginStore(info);
        bool cancelled = false;
        int g = 0;
        for (int k = 1; k <= sheets && !cancelled; ++k) {
            for (int r = s; r < rows && !cancelled; ++r) {
                for (int c = r == s ? t : 0; c < columns; ++c) {
                    const QRect cell =
                        paper.IsSinglePage() ? QRect(0, 0, w, h) : CellRect(paper, info, r, c);
                    if (g < n) {
                        drawRecordCell(*store_.GetCanvas(), info, cell, r, c, margins, g, -1, -1, k,
                                       sheets, !main);
                    } else {
                        printShownBackground(*store_.GetCanvas(), cell, margins);
                    }
                    ++g;
                    if (progress && !progress->step()) {
                        cancelled = true;
                        break;
                    }
                }
            }
            // Only the first sheet starts at the chosen cell.
            s = t = 0;
            if (!cancelled) parkSheet();
        }
        ok = !cancelled;
    } catch (const std::exception&) {
        lastError_ = failureText();
    }
    if (progress) progress->finish();
    if (store_.Printing()) store_.EndDoc();
    return ok;
}

bool TPrintComposer::ComposeRecordCellDetails(const TPrinterInfo& info, int w, int h) {
    const TPriPaper& paper = doc_.PrintPaper();
    const TRecordSource* main = data_.Main;
    const TRecordSource* detail = data_.Detail;
    if (!main) {
        lastError_ = noMainFileMessage();
        return false;
    }
    const int count = main->RecordCount();
    if (count <= 0) {
        lastError_ = noRecordsMessage();
        return false;
    }
    const int columns = std::max(1, paper.XCount()), rows = std::max(1, paper.YCount());
    const TCanvasMargins margins = frameMargins();
    bool ok = false;
    try {
        beginStore(info);
        int q = 1;
        while (q <= count) {
            for (int r = 0; r < rows && q <= count; ++r) {
                for (int c = 0; c < columns && q <= count; ++c, ++q) {
                    const QRect cell =
                        paper.IsSinglePage() ? QRect(0, 0, w, h) : CellRect(paper, info, r, c);
                    const int d = detail ? detail->IndexOfKey(main->Key(q - 1)) : -1;
                    drawRecordCell(*store_.GetCanvas(), info, cell, r, c, margins, q - 1, d, 0, q,
                                   count, false);
                }
            }
            parkSheet();
        }
        ok = true;
    } catch (const std::exception&) {
        lastError_ = failureText();
    }
    if (store_.Printing()) store_.EndDoc();
    return ok;
}
