#include "printing/PrintComposer.h"

#include "platform/Limits.h"
#include "platform/Rounding.h"
#include "printing/QzPrinters.h"

#include <QFile>

TPrintComposer::TPrintComposer(DocumentCore& doc, TPrintPreview& store)
    : doc_(doc), store_(store) {}

TPrintComposer::~TPrintComposer() {
    RemoveTempFiles();
}

QSize TPrintComposer::CellSize(const TPriPaper& paper, const TPrinterInfo& i) {
    if (paper.IsSinglePage())
        return QSize(truncToInt(i.PrintableWidthMm / 25.4 * i.DpiX),
                     truncToInt(i.PrintableHeightMm / 25.4 * i.DpiY));
    return QSize(truncToInt(paper.PageWidth() / 254.0 * i.DpiX),
                 truncToInt(paper.PageHeight() / 254.0 * i.DpiY));
}

QPoint TPrintComposer::PlaybackOffset(const TPriPaper& paper, const TPrinterInfo& i, int rightMm,
                                      int downMm) {
    const int right = rightMm == 0 ? 0 : truncToInt(rightMm * 10 / 254.0 * i.DpiX);
    const int down = downMm == 0 ? 0 : truncToInt(downMm * 10 / 254.0 * i.DpiY);
    if (paper.IsSinglePage()) return QPoint(right, down);
    return QPoint(right + truncToInt(paper.LeftSpace() / 254.0 * i.DpiX) - i.LeftOffsetPx,
                  down + truncToInt(paper.TopSpace() / 254.0 * i.DpiY) - i.TopOffsetPx);
}

bool TPrintComposer::RectInside(const QRect& p, const QRect& r) {
    return r.left() >= p.left() && r.left() + r.width() < p.left() + p.width() &&
           r.top() >= p.top() && r.top() + r.height() < p.top() + p.height();
}

TPrinterFigures TPrintComposer::Figures(const TPrinterInfo& i) {
    TPrinterFigures f;
    f.PageWidth = i.PaperWidthPx;
    f.PageHeight = i.PaperHeightPx;
    f.PrintableWidth = i.PrintableWidthPx;
    f.PrintableHeight = i.PrintableHeightPx;
    f.OffsetX = i.LeftOffsetPx;
    f.OffsetY = i.TopOffsetPx;
    return f;
}

bool TPrintComposer::BuildPages(const TPrinterInfo& info, TComposeProgress* progress) {
    RemoveTempFiles();
    const QSize cell = CellSize(doc_.PrintPaper(), info);
    // Record-driven modes arrive with data merge; until then every mode
    // prints the page itself, as mode 0 does.
    const bool ok = ComposeSheet(info, cell.width(), cell.height(), progress);
    if (!ok) RemoveTempFiles();
    // The pages hold what they drew; the objects need not keep print copies.
    for (auto& o : doc_.ObjectList())
        o->DropPrintCache();
    return ok;
}

void TPrintComposer::drawCell(QPainter& canvas, const TPrinterInfo& info, const QRect& cell,
                              const TCanvasMargins& m) {
    const TPriBackImage& back = doc_.BackObject();
    if (!back.BackBmp().isNull() && back.BltBackCheck()) PrintBackground(canvas, cell, m);
    const bool single = doc_.IsSinglePage();
    const TMargins margins{m.Left, m.Top, m.Right, m.Bottom};
    for (auto& o : doc_.ObjectList()) {
        if (!o->PrintCheck() || o->UndoCheck()) continue;
        QRect r =
            o->GetPrintRect(single, info.DpiX, info.DpiY, info.LeftOffsetMm, info.TopOffsetMm);
        r.moveTo(r.left() + cell.left(), r.top() + cell.top());
        canvas.save();
        o->PrintTo(canvas, r, cell, margins, cell.topLeft(), single);
        canvas.restore();
    }
}

bool TPrintComposer::ComposeSheet(const TPrinterInfo& info, int w, int h,
                                  TComposeProgress* progress) {
    const TPriPaper& paper = doc_.PrintPaper();
    doc_.SetPrinterFigures(Figures(info));
    const TCanvasMargins margins = doc_.PrinterMargins();
    const int gx = truncToInt(paper.XSpace() / 254.0 * info.DpiX);
    const int gy = truncToInt(paper.YSpace() / 254.0 * info.DpiY);
    const int columns = std::max(1, paper.XCount()), rows = std::max(1, paper.YCount());
    // Read documents never get here with more; a paper set up in code might.
    if (int64_t(columns) * rows > limits::kMaxCellsPerSheet) return false;
    store_.SetReference(info.DpiX, info.DpiY, QSize(info.PrintableWidthPx, info.PrintableHeightPx));
    bool ok = false;
    try {
        store_.BeginDoc();
        if (progress) progress->start(columns * rows);
        bool cancelled = false;
        int64_t y = 0;
        for (int r = 0; r < rows && !cancelled; ++r) {
            int64_t x = 0;
            for (int c = 0; c < columns; ++c) {
                // Cells past the reach of device coordinates are left off.
                if (x + w < INT_MAX / 2 && y + h < INT_MAX / 2)
                    drawCell(*store_.GetCanvas(), info, QRect(int(x), int(y), w, h), margins);
                x += w + gx;
                if (progress && !progress->step()) {
                    cancelled = true;
                    break;
                }
            }
            y += h + gy;
        }
        ok = !cancelled;
    } catch (const std::exception&) {
        ok = false;
    }
    if (progress) progress->finish();
    if (store_.Printing()) store_.EndDoc();
    return ok;
}

void TPrintComposer::PrintBackground(QPainter& target, const QRect& cell, const TCanvasMargins& m) {
    const QImage& bmp = doc_.BackObject().BackBmp();
    const QSize canvas = doc_.CanvasSize();
    if (bmp.isNull() || canvas.isEmpty()) return;
    const double bw = bmp.width(), bh = bmp.height();
    const int ml = truncToInt(bw / canvas.width() * m.Left);
    const int mt = truncToInt(bh / canvas.height() * m.Top);
    const int mr = truncToInt(bw / canvas.width() * m.Right);
    const int mb = truncToInt(bh / canvas.height() * m.Bottom);
    const QRect part(ml, mt, bmp.width() - ml - mr, bmp.height() - mt - mb);
    if (part.width() <= 0 || part.height() <= 0) return;
    target.save();
    // A plain stretch, colour on colour: no blending between neighbours.
    target.setRenderHint(QPainter::SmoothPixmapTransform, false);
    target.drawImage(cell, bmp, part);
    target.restore();
}

void TPrintComposer::drawPage(QPainter& canvas, TMetafileEx& page, QPoint at,
                              const TPrinterInfo& job) {
    if (page.DpiX() == job.DpiX && page.DpiY() == job.DpiY) {
        page.DrawAt(canvas, at);
        return;
    }
    // Composed for another resolution (the preview, then a different
    // quality): the page keeps its size on paper.
    const QSize s(truncToInt(double(page.PixelSize().width()) * job.DpiX / page.DpiX()),
                  truncToInt(double(page.PixelSize().height()) * job.DpiY / page.DpiY()));
    page.Draw(canvas, QRect(at, s));
}

bool TPrintComposer::Playback(TQzPrinter& printer, const TPrintRequest& req) {
    TPrinterInfo info;
    printer.GetPrinterInfo(info);
    const QPoint at = PlaybackOffset(doc_.PrintPaper(), info, req.RightOffsetMm, req.DownOffsetMm);
    const QString title = QStringLiteral("Lumbrick");
    auto range = [&req](int count, int& first, int& last) {
        first = req.AllPages ? 1 : req.FirstPage;
        last = req.AllPages ? count : std::min(req.LastPage, count);
    };
    if (tempFiles_.isEmpty()) {
        int first = 1, last = 0;
        range(store_.PageCount(), first, last);
        if (!printer.BeginDoc(title)) return false;
        try {
            for (int p = first; p <= last; ++p) {
                drawPage(*printer.Canvas(), *store_.GetPage(p - 1), at, info);
                if (p != last) printer.NewPage();
            }
            printer.EndDoc();
        } catch (...) {
            printer.Abort();
            throw;
        }
        return true;
    }
    // Parked sheets: each is its own job and goes once it is printed.
    int first = 1, last = 0;
    range(int(tempFiles_.size()), first, last);
    for (int p = first; p <= last; ++p) {
        const QString file = tempFiles_[p - 1];
        if (!QFile::exists(file)) continue;
        if (store_.PageCount() == 0) {
            store_.BeginDoc();
            store_.EndDoc();
        }
        store_.GetPage(0)->LoadFromFile(file);
        if (!printer.BeginDoc(title)) return false;
        try {
            drawPage(*printer.Canvas(), *store_.GetPage(0), at, info);
            printer.EndDoc();
        } catch (...) {
            printer.Abort();
            throw;
        }
        QFile::remove(file);
    }
    return true;
}

bool TPrintComposer::Print(TQzPrinter& printer, const TPrintRequest& request,
                           TComposeProgress* progress, bool alreadyComposed) {
    TPrinterInfo info;
    printer.GetPrinterInfo(info);
    doc_.SetPrinterFigures(Figures(info));
    if (!alreadyComposed && !BuildPages(info, progress)) return false;
    return Playback(printer, request);
}

QString TPrintComposer::NextTempFile() {
    if (!tempDir_) {
        tempDir_ = std::make_unique<QTemporaryDir>();
        if (!tempDir_->isValid()) {
            tempDir_.reset();
            throw Exception(QStringLiteral("TPrintComposer: cannot make a folder for the sheets"));
        }
    }
    const QString name = tempDir_->filePath(QStringLiteral("PTemp%1.TMP").arg(tempFiles_.size()));
    tempFiles_ << name;
    return name;
}

void TPrintComposer::RemoveTempFiles() {
    for (const QString& f : std::as_const(tempFiles_))
        QFile::remove(f);
    tempFiles_.clear();
    tempDir_.reset(); // removes the folder and anything left in it
}
