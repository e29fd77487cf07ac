#include "printing/PrintComposer.h"

#include "document/MonthSeries.h"
#include "objects/PriField.h"
#include "platform/AppFolder.h"
#include "platform/Limits.h"
#include "platform/Rounding.h"
#include "printing/QzPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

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

namespace {

constexpr int64_t kNmPerTenth = TExactLayout::kPerTenthMm;

// A length on the paper (nanometres) in device pixels, to the nearest dot.
// Tenths of a millimetre times 100000 land on the same dot as the tenths
// themselves would: both quotients are the one real number, rounded once.
int toNearestDots(int64_t nm, int dpi) {
    return roundHalfEven(double(nm) * dpi / 25400000.0);
}

int toNearestDotsTenths(long long tenthMm, int dpi) {
    return toNearestDots(tenthMm * kNmPerTenth, dpi);
}

struct NmPoint {
    int64_t x = 0, y = 0;
};

// The top-left of cell (row, column) on a multi-cell paper, in nanometres:
// with an exact layout its origin plus whole pitches, each taken at the
// maker's figure, so no rounding of a pitch adds up along a row.
NmPoint cellOrigin(const TPriPaper& paper, int row, int column) {
    if (const auto& e = paper.Exact())
        return {e->Left + column * e->PitchX, e->Top + row * e->PitchY};
    return {
        (paper.LeftSpace() + int64_t(column) * (paper.PageWidth() + paper.XSpace())) * kNmPerTenth,
        (paper.TopSpace() + int64_t(row) * (paper.PageHeight() + paper.YSpace())) * kNmPerTenth};
}

NmPoint cellExtent(const TPriPaper& paper) {
    if (const auto& e = paper.Exact()) return {e->CellWidth, e->CellHeight};
    return {paper.PageWidth() * kNmPerTenth, paper.PageHeight() * kNmPerTenth};
}

// The first cell's top-left in dots: stored pages are drawn from it, and
// the playback offset puts it back on the paper.
QPoint sheetOriginDots(const TPriPaper& paper, const TPrinterInfo& i) {
    const NmPoint o = cellOrigin(paper, 0, 0);
    return QPoint(toNearestDots(o.x, i.DpiX), toNearestDots(o.y, i.DpiY));
}

} // namespace

QPoint TPrintComposer::CellPaperOrigin(const TPriPaper& paper, int row, int column) {
    if (paper.IsSinglePage()) return QPoint(0, 0);
    const NmPoint at = cellOrigin(paper, row, column);
    return QPoint(roundHalfEven(double(at.x) / kNmPerTenth),
                  roundHalfEven(double(at.y) / kNmPerTenth));
}

QRect TPrintComposer::CellRect(const TPriPaper& paper, const TPrinterInfo& i, int row, int column) {
    if (paper.IsSinglePage()) return QRect(QPoint(0, 0), CellSize(paper, i));
    const NmPoint at = cellOrigin(paper, row, column), size = cellExtent(paper);
    // Every edge at the dot nearest to its place on the paper; the playback
    // offset puts the first cell at its margin, rounded the same way.
    const QPoint sheet = sheetOriginDots(paper, i);
    const int left = toNearestDots(at.x, i.DpiX), top = toNearestDots(at.y, i.DpiY);
    const int right = toNearestDots(at.x + size.x, i.DpiX);
    const int bottom = toNearestDots(at.y + size.y, i.DpiY);
    return QRect(left - sheet.x(), top - sheet.y(), right - left, bottom - top);
}

QPoint TPrintComposer::PlaybackOffset(const TPriPaper& paper, const TPrinterInfo& i, int rightMm,
                                      int downMm) {
    // To the nearest dot: cut toward zero, a shift of 1 mm at 300 dpi lost
    // most of a dot, and with the sheet margin's own cut a crosshair landed
    // a dot and a half off the corner it marks.
    const int right = toNearestDotsTenths(rightMm * 10LL, i.DpiX);
    const int down = toNearestDotsTenths(downMm * 10LL, i.DpiY);
    if (paper.IsSinglePage()) return QPoint(right, down);
    const QPoint sheet = sheetOriginDots(paper, i);
    return QPoint(right + sheet.x() - i.LeftOffsetPx, down + sheet.y() - i.TopOffsetPx);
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

void TPrintComposer::SetJob(int mode, int startColumn, int startRow, const TPrintData& data) {
    mode_ = mode;
    startColumn_ = startColumn;
    startRow_ = startRow;
    data_ = data;
}

int TPrintComposer::Mode() const {
    const int m = mode_ < 0 ? doc_.PrintMode() : mode_;
    return m >= 0 && m <= 5 ? m : 0;
}

QString TPrintComposer::FailureMessage() {
    return QStringLiteral("記憶領域が足りません\n印刷に失敗しました");
}

bool TPrintComposer::paperWithinLimits() {
    // Papers of a document file are held to the limits when read; one set
    // up in code, by a dialog or from a list is held to them here, before a
    // sheet of a million cells or kilometres is drawn.
    if (doc_.PrintPaper().WithinLimits()) return true;
    lastError_ = QStringLiteral("用紙の設定が上限を超えています (長さ %1 m まで、1 枚 %2 面まで)")
                     .arg(limits::kMaxPaperSide / 10000)
                     .arg(limits::kMaxCellsPerSheet);
    return false;
}

bool TPrintComposer::BuildPages(const TPrinterInfo& info, TComposeProgress* progress) {
    RemoveTempFiles();
    lastError_.clear();
    if (!paperWithinLimits()) return false;
    beginFrame();
    const QSize cell = CellSize(doc_.PrintPaper(), info);
    const TPriPaper& paper = doc_.PrintPaper();
    // The start cell lies on the sheet whatever the dialog was given.
    const int s = std::clamp(startRow_, 1, std::max(1, paper.YCount())) - 1;
    const int t = std::clamp(startColumn_, 1, std::max(1, paper.XCount())) - 1;
    bool ok = false;
    switch (Mode()) {
    case 1:
        ok = ComposeRecordPages(info, cell.width(), cell.height());
        break;
    case 2:
    case 5:
        ok = ComposeRecordSheets(info, cell.width(), cell.height(), s, t, progress);
        break;
    case 3:
        ok = ComposeRecordCells(info, cell.width(), cell.height(), s, t, progress);
        break;
    case 4:
        ok = ComposeRecordCellDetails(info, cell.width(), cell.height());
        break;
    default:
        ok = ComposeSheet(info, cell.width(), cell.height(), progress);
        break;
    }
    if (!ok) RemoveTempFiles();
    // The pages hold what they drew; the objects need not keep print copies.
    for (auto& o : doc_.ObjectList())
        o->DropPrintCache();
    recordCopies_.clear();
    layoutCopies_.clear();
    framed_ = false;
    framePage_ = QImage();
    printBack_ = QImage();
    printBackKey_ = 0;
    return ok;
}

bool TPrintComposer::takesPart(const TPriBase& o) const {
    return o.PrintCheck();
}

QRect TPrintComposer::placeObject(TPriBase& o, const TPrinterInfo& info, const QRect& cell, int row,
                                  int column) const {
    const TPriPaper& paper = doc_.PrintPaper();
    const bool single = doc_.IsSinglePage();
    QRect r = o.GetPrintRect(single, info.DpiX, info.DpiY, info.LeftOffsetMm, info.TopOffsetMm);
    if (single) {
        r.moveTo(r.left() + cell.left(), r.top() + cell.top());
        return r;
    }
    const NmPoint paperAt = cellOrigin(paper, row, column);
    const QPoint sheet = sheetOriginDots(paper, info);
    // Each edge goes to the dot nearest to its whole position on the
    // paper: moved by the cell origin alone, an object could
    // sit up to a dot and a half off. Whatever the object made of its
    // own rectangle beyond its paper rectangle is kept.
    const int ownL = toNearestDotsTenths(o.MmLeft(), info.DpiX);
    const int ownT = toNearestDotsTenths(o.MmTop(), info.DpiY);
    // The object's rectangle as the base class gives it.
    const int ownR = ownL + toNearestDotsTenths(o.MmWidth(), info.DpiX);
    const int ownB = ownT + toNearestDotsTenths(o.MmHeight(), info.DpiY);
    const auto x = [&](int64_t tenths) {
        return toNearestDots(paperAt.x + tenths * kNmPerTenth, info.DpiX) - sheet.x();
    };
    const auto y = [&](int64_t tenths) {
        return toNearestDots(paperAt.y + tenths * kNmPerTenth, info.DpiY) - sheet.y();
    };
    const int l = x(o.MmLeft()), t = y(o.MmTop());
    const int rt = x(int64_t(o.MmLeft()) + o.MmWidth());
    const int b = y(int64_t(o.MmTop()) + o.MmHeight());
    const int dl = r.left() - ownL, dt = r.top() - ownT;
    const int dr = r.left() + r.width() - ownR, db = r.top() + r.height() - ownB;
    return QRect(QPoint(l + dl, t + dt), QSize(rt + dr - l - dl, b + db - t - dt));
}

void TPrintComposer::beginFrame() {
    const QSize page = doc_.PagePixelSize();
    framed_ = !page.isEmpty() && doc_.CanvasSize() != page;
    framePage_ = framed_ ? QImage(page, QImage::Format_Mono) : QImage();
    layoutCopies_.clear();
    recordCopies_.clear();
}

QSize TPrintComposer::frameSize() const {
    return framed_ ? doc_.PagePixelSize() : doc_.CanvasSize();
}

TCanvasMargins TPrintComposer::frameMargins() const {
    if (!framed_) return doc_.PrinterMargins();
    const QSize page = doc_.PagePixelSize();
    return PrinterMarginsOnCanvas(doc_.PrinterFigures(), page.width(), page.height());
}

TPriBase& TPrintComposer::printed(TPriBase& o) {
    if (!framed_) return o;
    auto& copy = layoutCopies_[&o];
    if (!copy) {
        copy = o.Clone();
        // A copy leaves out what a kind works out from its settings.
        doc_.RefreshSettings(*copy);
        copy->SetBackImage(&framePage_);
        const QSize page = doc_.PagePixelSize();
        copy->MmToScreen(page, page, screenDpi());
    }
    return *copy;
}

void TPrintComposer::drawObject(QPainter& canvas, TPriBase& o, const QRect& r, const QRect& cell,
                                const TCanvasMargins& m) {
    const TMargins margins{m.Left, m.Top, m.Right, m.Bottom};
    canvas.save();
    o.PrintTo(canvas, r, cell, margins, cell.topLeft(), doc_.IsSinglePage());
    canvas.restore();
}

void TPrintComposer::printShownBackground(QPainter& canvas, const QRect& cell,
                                          const TCanvasMargins& m) {
    // Asks the encoded picture, not its pixels: those are decoded once, at
    // the printer's size, by PrintBackground.
    const TPriBackImage& back = doc_.BackObject();
    if (!back.BackPicture().isNull() && back.BltBackCheck()) PrintBackground(canvas, cell, m);
}

void TPrintComposer::drawCell(QPainter& canvas, const TPrinterInfo& info, const QRect& cell,
                              int row, int column, const TCanvasMargins& m) {
    printShownBackground(canvas, cell, m);
    for (auto& o : doc_.ObjectList()) {
        if (!takesPart(*o)) continue;
        // Placed as the object printed: placing also sets up what its
        // drawing at this resolution needs.
        TPriBase* shown = &printed(*o);
        // The sender needs no record: its fields print it on every sheet.
        if (auto* field = dynamic_cast<TPriField*>(o.get());
            field && sender::IsSenderCategory(field->CategoryNum())) {
            TPriField& copy = recordCopy(*field);
            giveRecordText(copy, FieldValue(*field, nullptr, -1, doc_.SenderLookup()), 1, 1);
            shown = &copy;
        }
        drawObject(canvas, *shown, placeObject(*shown, info, cell, row, column), cell, m);
    }
}

bool TPrintComposer::ComposeSheet(const TPrinterInfo& info, int w, int h,
                                  TComposeProgress* progress) {
    const TPriPaper& paper = doc_.PrintPaper();
    doc_.SetPrinterFigures(Figures(info));
    const TCanvasMargins margins = frameMargins();
    const int columns = std::max(1, paper.XCount()), rows = std::max(1, paper.YCount());
    // Read documents never get here with more; a paper set up in code might.
    if (int64_t(columns) * rows > limits::kMaxCellsPerSheet) return false;
    store_.SetReference(info.DpiX, info.DpiY, QSize(info.PrintableWidthPx, info.PrintableHeightPx));
    bool ok = false;
    try {
        store_.BeginDoc();
        if (progress) progress->start(columns * rows);
        bool cancelled = false;
        for (int r = 0; r < rows && !cancelled; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QRect cell =
                    paper.IsSinglePage() ? QRect(0, 0, w, h) : CellRect(paper, info, r, c);
                drawCell(*store_.GetCanvas(), info, cell, r, c, margins);
                if (progress && !progress->step()) {
                    cancelled = true;
                    break;
                }
            }
        }
        ok = !cancelled;
    } catch (const Exception& e) {
        // A picture that cannot be decoded stops the job with its reason:
        // a sheet printed with a hole where the photo was is worse.
        lastError_ = e.message();
        ok = false;
    } catch (const std::exception&) {
        ok = false;
    }
    if (progress) progress->finish();
    if (store_.Printing()) store_.EndDoc();
    return ok;
}

void TPrintComposer::PrintBackground(QPainter& target, const QRect& cell, const TCanvasMargins& m) {
    const EncodedPicture& picture = doc_.BackObject().BackPicture();
    const QSize canvas = frameSize();
    if (picture.isNull() || canvas.isEmpty() || cell.isEmpty()) return;
    // Decoded at about the size it prints (a JPEG by DCT scaling) and not
    // kept: the part under the cell must cover the cell's device pixels.
    const QSize full = picture.size();
    const double keep = std::max(0.05, 1.0 - double(m.Left + m.Right) / canvas.width());
    const double keepY = std::max(0.05, 1.0 - double(m.Top + m.Bottom) / canvas.height());
    const QSize wanted(int(std::ceil(cell.width() / keep)), int(std::ceil(cell.height() / keepY)));
    // Every cell of a sheet prints the same copy (which a PDF embeds once).
    if (printBack_.isNull() || printBackKey_ != picture.key() ||
        printBackWanted_ != wanted.boundedTo(full)) {
        printBackWanted_ = wanted.boundedTo(full);
        printBack_ = picture.decoded(printBackWanted_, false);
        printBackKey_ = picture.key();
    }
    const QImage& bmp = printBack_;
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
                              const TPrinterInfo& job, TPageRecording::TextShapes* shapes) {
    if (page.DpiX() == job.DpiX && page.DpiY() == job.DpiY) {
        page.DrawAt(canvas, at, shapes, TMetafileEx::Target::Printer);
        return;
    }
    // Composed for another resolution (the preview, then a different
    // quality): the page keeps its size on paper.
    const QSize s(truncToInt(double(page.PixelSize().width()) * job.DpiX / page.DpiX()),
                  truncToInt(double(page.PixelSize().height()) * job.DpiY / page.DpiY()));
    page.Draw(canvas, QRect(at, s), shapes, TMetafileEx::Target::Printer);
}

QString TPrintComposer::JobTitle() const {
    // Jobs and PDF files carry the document's name, as the window's caption.
    const QString docName = QFileInfo(doc_.TempLatePath()).completeBaseName();
    return docName.isEmpty() ? QStringLiteral("Velmora") : docName;
}

bool TPrintComposer::Playback(TQzPrinter& printer, const TPrintRequest& req,
                              const TComposeProgress* progress) {
    // Asked before every sheet and once more before the job is finished: a
    // job stopped half way is aborted, never handed on as if whole.
    auto cancelled = [&printer, progress] {
        if (!progress || !progress->cancelled()) return false;
        printer.Abort();
        return true;
    };
    TPrinterInfo info;
    printer.GetPrinterInfo(info);
    const QPoint at = PlaybackOffset(doc_.PrintPaper(), info, req.RightOffsetMm, req.DownOffsetMm);
    const QString title = JobTitle();
    // Characters are shaped once for the whole job, not once per sheet.
    const auto shapes = TPageRecording::newTextShapes();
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
                if (cancelled()) return false;
                drawPage(*printer.Canvas(), *store_.GetPage(p - 1), at, info, shapes.get());
                if (p != last) printer.NewPage();
            }
            if (cancelled()) return false;
            printer.EndDoc();
        } catch (...) {
            printer.Abort();
            throw;
        }
        return true;
    }
    // Parked sheets go out as one job, in order, each read back into the
    // store's one page and deleted once it is drawn: the printer (a PDF
    // file, or a queue that spools the job to disk first) gets every sheet
    // of the command in one piece, and memory holds one sheet.
    int first = 1, last = 0;
    range(int(tempFiles_.size()), first, last);
    if (!printer.BeginDoc(title)) return false;
    try {
        bool firstPage = true;
        for (int p = first; p <= last; ++p) {
            if (cancelled()) return false;
            const QString file = tempFiles_[p - 1];
            if (!QFile::exists(file)) continue;
            if (store_.PageCount() == 0) {
                store_.BeginDoc();
                store_.EndDoc();
            }
            store_.GetPage(0)->LoadFromFile(file);
            if (!firstPage) printer.NewPage();
            firstPage = false;
            drawPage(*printer.Canvas(), *store_.GetPage(0), at, info, shapes.get());
            QFile::remove(file);
        }
        if (cancelled()) return false;
        printer.EndDoc();
    } catch (...) {
        printer.Abort();
        throw;
    }
    return true;
}

bool TPrintComposer::BuildMonthPages(const TPrinterInfo& info, int count,
                                     TComposeProgress* progress) {
    RemoveTempFiles();
    lastError_.clear();
    if (!paperWithinLimits()) return false;
    count = std::clamp(count, months::kMinMonths, months::kMaxMonths);
    QString why;
    if (!months::checkPictures(doc_, count, &why)) throw Exception(why);
    TPrintPreview all;
    if (progress) progress->start(count);
    bool ok = true;
    for (int n = 0; n < count && ok; ++n) {
        auto page = months::page(doc_, n);
        TPrintPreview one;
        TPrintComposer composer(*page, one);
        composer.SetJob(0, 1, 1, {});
        ok = composer.BuildPages(info, nullptr);
        if (ok) all.AppendPages(one);
        if (ok && progress && !progress->step()) ok = false;
    }
    if (progress) progress->finish();
    if (!ok) return false;
    // The store is replaced only by a whole run.
    store_.Clear();
    store_.AppendPages(all);
    return true;
}

bool TPrintComposer::PrintMonths(TQzPrinter& printer, const TPrintRequest& req, int count,
                                 TComposeProgress* progress) {
    count = std::clamp(count, months::kMinMonths, months::kMaxMonths);
    QString why;
    if (!months::checkPictures(doc_, count, &why)) throw Exception(why);
    TPrinterInfo info;
    printer.GetPrinterInfo(info);
    doc_.SetPrinterFigures(Figures(info));
    const int first = req.AllPages ? 1 : std::max(1, req.FirstPage);
    const int last = req.AllPages ? count : std::min(req.LastPage, count);
    if (first > last) return false;
    const QPoint at = PlaybackOffset(doc_.PrintPaper(), info, req.RightOffsetMm, req.DownOffsetMm);
    if (progress) progress->start(last - first + 1);
    bool started = false, ok = true;
    try {
        for (int p = first; p <= last && ok; ++p) {
            TPrintPreview one;
            {
                auto page = months::page(doc_, p - 1);
                TPrintComposer composer(*page, one);
                composer.SetJob(0, 1, 1, {});
                ok = composer.BuildPages(info, nullptr);
            } // the page's pictures go with its copy; the recording keeps what it drew
            if (!ok) break;
            if (!started) {
                if (!printer.BeginDoc(JobTitle())) {
                    ok = false;
                    break;
                }
                started = true;
            } else {
                printer.NewPage();
            }
            drawPage(*printer.Canvas(), *one.GetPage(0), at, info);
            if (progress && !progress->step()) ok = false;
        }
        if (started) {
            if (ok)
                printer.EndDoc();
            else
                printer.Abort();
        }
    } catch (...) {
        if (progress) progress->finish();
        if (started) printer.Abort();
        throw;
    }
    if (progress) progress->finish();
    return ok && started;
}

namespace {

// What the calibration sheet says in its first cell: how to read it and
// where the figures go.
const char16_t kCalibrationText[] =
    u"印刷位置の調整シート\n"
    u"各角の十字に 1 mm ごとの目盛りがあります（±5 mm、右と下が＋）。"
    u"用紙の切れ目が目盛りのどこを通るかを読み、その値を印刷ダイアログの"
    u"「印刷開始位置」の「右に」「下に」へ mm で入力してください。";

QFont calibrationFont(int pixels) {
    QFont f;
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    f.setPixelSize(std::max(1, pixels));
    return f;
}

} // namespace

QString TPrintComposer::CalibrationText() {
    return QString::fromUtf16(kCalibrationText);
}

bool TPrintComposer::ComposeCalibration(const TPrinterInfo& info) {
    RemoveTempFiles();
    lastError_.clear();
    if (!paperWithinLimits()) return false;
    const TPriPaper& paper = doc_.PrintPaper();
    store_.SetReference(info.DpiX, info.DpiY, QSize(info.PrintableWidthPx, info.PrintableHeightPx));
    store_.BeginDoc();
    QPainter& p = *store_.GetCanvas();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Lines a little over a tenth of a millimetre wide, at least one dot.
    const int line = std::max(1, info.DpiX / 200);
    const QColor ink(Qt::black);
    auto dotsX = [&](double mm) { return roundHalfEven(mm * info.DpiX / 25.4); };
    auto dotsY = [&](double mm) { return roundHalfEven(mm * info.DpiY / 25.4); };
    const int columns = std::max(1, paper.XCount()), rows = std::max(1, paper.YCount());
    // The scales' figures: 1.6 mm high, beyond each scale's end and beside
    // its line (above a scale across, right of a scale down), clear of the
    // outlines; + to the right and down, as the shift boxes count.
    p.setPen(ink);
    p.setFont(calibrationFont(dotsY(1.6)));
    const QFontMetrics figures(p.font());
    auto figure = [&](QPoint centre, const QString& text) {
        const QRect box = figures.boundingRect(text);
        p.drawText(QRect(centre.x() - box.width(), centre.y() - box.height(), 2 * box.width(),
                         2 * box.height()),
                   Qt::AlignCenter, text);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QRect cell = paper.IsSinglePage() ? QRect(QPoint(0, 0), CellSize(paper, info))
                                                    : CellRect(paper, info, r, c);
            // The outline lies inside the cell, its outer edge on the cut.
            p.fillRect(cell.left(), cell.top(), cell.width(), line, ink);
            p.fillRect(cell.left(), cell.bottom() + 1 - line, cell.width(), line, ink);
            p.fillRect(cell.left(), cell.top(), line, cell.height(), ink);
            p.fillRect(cell.right() + 1 - line, cell.top(), line, cell.height(), ink);
            const QPoint corners[] = {cell.topLeft(), QPoint(cell.right() + 1, cell.top()),
                                      QPoint(cell.left(), cell.bottom() + 1),
                                      QPoint(cell.right() + 1, cell.bottom() + 1)};
            for (const QPoint k : corners) {
                // The crosshair: one dot wide through the corner, as long as
                // its scales (5 mm either way).
                p.fillRect(k.x() - dotsX(5), k.y(), dotsX(10) + 1, 1, ink);
                p.fillRect(k.x(), k.y() - dotsY(5), 1, dotsY(10) + 1, ink);
                // Scales along both lines: a tick every millimetre, longer
                // at the corner and at 5 mm.
                for (int mm = -5; mm <= 5; ++mm) {
                    const double len = mm == 0 ? 1.6 : (std::abs(mm) == 5 ? 1.2 : 0.7);
                    p.fillRect(k.x() + dotsX(mm), k.y() - dotsY(len) / 2, 1, dotsY(len), ink);
                    p.fillRect(k.x() - dotsX(len) / 2, k.y() + dotsY(mm), dotsX(len), 1, ink);
                }
                figure(k + QPoint(dotsX(6.3), -dotsY(1.5)), QStringLiteral("+5"));
                figure(k + QPoint(-dotsX(6.3), -dotsY(1.5)), QStringLiteral("−5"));
                figure(k + QPoint(dotsX(1.5), dotsY(6.3)), QStringLiteral("+5"));
                figure(k + QPoint(dotsX(1.5), -dotsY(6.3)), QStringLiteral("−5"));
            }
        }
    // How to read it, in the first cell clear of the scales (8 mm in from
    // each edge), as large as fits up to 3 mm a line.
    {
        const QRect first = paper.IsSinglePage() ? QRect(QPoint(0, 0), CellSize(paper, info))
                                                 : CellRect(paper, info, 0, 0);
        const QRect room = first.adjusted(dotsX(8), dotsY(8), -dotsX(8), -dotsY(8));
        if (room.width() > 0 && room.height() > 0) {
            const QString text = CalibrationText();
            for (int size = dotsY(3); size >= std::max(1, dotsY(1)); size = size * 9 / 10) {
                p.setFont(calibrationFont(size));
                const QRect need = QFontMetrics(p.font()).boundingRect(
                    room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
                if (room.contains(need) || size * 9 / 10 < std::max(1, dotsY(1))) {
                    if (room.contains(need))
                        p.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
                    break;
                }
            }
        }
    }
    p.restore();
    store_.EndDoc();
    return true;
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
