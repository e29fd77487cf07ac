#include "printing/PrintPreview.h"

#include "platform/Limits.h"
#include "platform/OutputFile.h"
#include "printing/PrinterErrors.h"

#include <QFile>

TMetafileEx::TMetafileEx(int dpiX, int dpiY, QSize pixels)
    : dpiX_(dpiX > 0 ? dpiX : 600), dpiY_(dpiY > 0 ? dpiY : 600), pixels_(pixels),
      engine_(std::make_unique<TRecordingEngine>(recording_)) {}

TMetafileEx::~TMetafileEx() = default;

void TMetafileEx::play(QPainter& canvas, TPageRecording::TextShapes* shapes, Target to) const {
    recording_.play(canvas, dpiY_, shapes, to);
}

int TMetafileEx::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return dpiX_;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return dpiY_;
    case PdmWidth:
        return pixels_.width();
    case PdmHeight:
        return pixels_.height();
    case PdmWidthMM:
        return int(pixels_.width() * 25.4 / dpiX_);
    case PdmHeightMM:
        return int(pixels_.height() * 25.4 / dpiY_);
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

void TMetafileEx::Draw(QPainter& canvas, const QRect& target, TPageRecording::TextShapes* shapes,
                       Target to) const {
    if (pixels_.isEmpty()) return;
    canvas.save();
    canvas.setClipping(false);
    canvas.translate(target.topLeft());
    canvas.scale(double(target.width()) / pixels_.width(),
                 double(target.height()) / pixels_.height());
    play(canvas, shapes, to);
    canvas.restore();
}

void TMetafileEx::DrawAt(QPainter& canvas, QPoint topLeft, TPageRecording::TextShapes* shapes,
                         Target to) const {
    canvas.save();
    canvas.setClipping(false);
    canvas.translate(topLeft);
    play(canvas, shapes, to);
    canvas.restore();
}

namespace {
// A sheet file: our mark, the page's resolution and size, then the
// recorded commands.
constexpr char kSheetMagic[8] = {'V', 'L', 'M', 'S', 'H', 'E', 'E', 'T'};
constexpr quint32 kSheetVersion = TPageRecording::kFormat;
} // namespace

void TMetafileEx::SaveToFile(const QString& fileName, SaveMode mode) const {
    QByteArray data;
    data.reserve(lastSheetBytes_);
    {
        QDataStream s(&data, QIODevice::WriteOnly);
        s.writeRawData(kSheetMagic, sizeof kSheetMagic);
        s << kSheetVersion << qint32(dpiX_) << qint32(dpiY_) << qint32(pixels_.width())
          << qint32(pixels_.height());
        recording_.write(s);
    }
    lastSheetBytes_ = data.size();
    QString why;
    if (mode == Scratch) {
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(data) != data.size() || !f.flush() || (f.close(), f.error() != QFile::NoError)) {
            why = QStringLiteral("%1: %2").arg(fileName, f.errorString());
            f.close();
            f.remove();
            throw EPrintPreviewError(QStringLiteral("TMetafileEx.SaveToFile: %1").arg(why));
        }
        return;
    }
    if (!writeOutputFile(fileName, data, &why))
        throw EPrintPreviewError(QStringLiteral("TMetafileEx.SaveToFile: %1").arg(why));
}

void TMetafileEx::LoadFromFile(const QString& fileName) {
    QByteArray data;
    QString why;
    if (!limits::readWholeFile(fileName, limits::kMaxDocumentFileBytes, data, &why))
        throw EPrintPreviewError(QStringLiteral("TMetafileEx.LoadFromFile: cannot open %1").arg(why));
    LoadFromBytes(data, fileName);
}

void TMetafileEx::LoadFromBytes(const QByteArray& data, const QString& fileName) {
    QDataStream s(data);
    char magic[sizeof kSheetMagic] = {};
    quint32 version = 0;
    qint32 dx = 0, dy = 0, w = 0, h = 0;
    const bool headOk = s.readRawData(magic, sizeof magic) == int(sizeof magic) &&
                        std::equal(magic, magic + sizeof magic, kSheetMagic);
    if (headOk) s >> version >> dx >> dy >> w >> h;
    if (!headOk || s.status() != QDataStream::Ok ||
        (version != kSheetVersion && version != TPageRecording::kFormatFontRefs &&
         version != TPageRecording::kFormatInlineFonts) ||
        dx <= 0 || dy <= 0 || dx > 9600 || dy > 9600 || w <= 0 || h <= 0 || w > 200000 ||
        h > 200000)
        throw EPrintPreviewError(
            QStringLiteral("TMetafileEx.LoadFromFile: %1 is not a sheet file").arg(fileName));
    TPageRecording loaded;
    if (!loaded.read(s, version) || !s.atEnd())
        throw EPrintPreviewError(
            QStringLiteral("TMetafileEx.LoadFromFile: %1 is damaged").arg(fileName));
    recording_ = std::move(loaded);
    dpiX_ = dx;
    dpiY_ = dy;
    pixels_ = QSize(w, h);
}

TPrintPreview::TPrintPreview() = default;

TPrintPreview::~TPrintPreview() {
    if (canvas_) canvas_->end();
}

void TPrintPreview::SetReference(int dpiX, int dpiY, QSize pixels) {
    dpiX_ = dpiX;
    dpiY_ = dpiY;
    pixels_ = pixels;
}

void TPrintPreview::BeginDoc() {
    if (printing_)
        throw EPrintPreviewError(QStringLiteral("TPrintPreview: BeginDoc: Already Printing"));
    pages_.clear();
    printing_ = true;
    NewPage();
}

void TPrintPreview::NewPage() {
    if (!printing_) throw EPrintPreviewError(QStringLiteral("TPrintPreview.NewPage: not Printing"));
    pages_.push_back(std::make_unique<TMetafileEx>(dpiX_, dpiY_, pixels_));
    auto canvas = std::make_unique<QPainter>(pages_.back().get());
    QFont font = canvas->font();
    font.setPointSize(9);
    canvas->setFont(font);
    // What a composition set on one page holds on the next.
    if (canvas_) {
        canvas->setFont(canvas_->font());
        canvas->setPen(canvas_->pen());
        canvas->setBrush(canvas_->brush());
        canvas->setCompositionMode(canvas_->compositionMode());
        canvas->setRenderHints(canvas_->renderHints());
        canvas_->end();
    }
    canvas_ = std::move(canvas);
}

void TPrintPreview::EndDoc() {
    if (!printing_) throw EPrintPreviewError(QStringLiteral("TPrintPreview.EndDoc: not Printing"));
    if (canvas_) canvas_->end();
    canvas_.reset();
    printing_ = false;
}

QPainter* TPrintPreview::GetCanvas() {
    if (!printing_)
        throw EPrintPreviewError(QStringLiteral("TPrintPreview.GetCanvas: not Printing"));
    return canvas_.get();
}

TMetafileEx* TPrintPreview::GetPage(int index) {
    if (printing_)
        throw EPrintPreviewError(
            QStringLiteral("TPrinterPreview.GetPage: Pages cannot be used when printing"));
    if (index < 0 || index >= PageCount())
        throw EPrintPreviewError(QStringLiteral("TPrinterCanvas.GetPage: Index is out of Range"));
    return pages_[size_t(index)].get();
}

void TPrintPreview::AppendPages(TPrintPreview& from) {
    if (printing_ || from.printing_)
        throw EPrintPreviewError(
            QStringLiteral("TPrintPreview.AppendPages: Pages cannot be used when printing"));
    for (auto& page : from.pages_) pages_.push_back(std::move(page));
    from.pages_.clear();
}

void TPrintPreview::Clear() {
    if (printing_)
        throw EPrintPreviewError(QStringLiteral("TPrintPreview.Clear: Pages cannot be used when printing"));
    pages_.clear();
}
