#pragma once

#include <QFont>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <memory>
#include <vector>

#include "objects/DrawUtils.h"

class QDataStream;

// The drawing of one page kept as a list of painter commands. Pictures are
// held as they were given (shared, not copied or encoded), so recording a
// page with a photograph costs next to nothing and playing it back hands the
// very same picture to the target: a PDF then embeds it once however often
// it is drawn.
class TPageRecording {
public:
    struct Op;
    TPageRecording();
    ~TPageRecording();
    TPageRecording(TPageRecording&&) noexcept;
    TPageRecording& operator=(TPageRecording&&) noexcept;

    void clear();
    bool isEmpty() const { return ops_.empty(); }
    // Plays the commands on a painter whose transform places the page; fonts
    // were measured at recordDpiY and are resized for the target's
    // resolution so the text keeps its size in page pixels.
    // Characters are shaped once per font and target resolution; the
    // shapes may be kept from page to page in a cache the caller holds.
    class TextShapes;
    static std::shared_ptr<TextShapes> newTextShapes();
    // A printer never gets what was drawn as preview-only (the postal code
    // boxes a postcard has printed on it already); the preview shows it.
    enum class Target { Preview, Printer };
    void play(QPainter& target, int recordDpiY, TextShapes* shapes = nullptr,
              Target to = Target::Preview) const;

    // The commands in a stream (pictures as PNG). Reading checks every count
    // and kind and fails on anything else. Writing gives kFormat, in which
    // a text names an earlier font by number; reading also takes the older
    // form in which every text carries its font, and the form before
    // preview-only marks.
    static constexpr quint32 kFormatInlineFonts = 3;
    static constexpr quint32 kFormatFontRefs = 4;
    static constexpr quint32 kFormat = 5;
    void write(QDataStream& s) const;
    bool read(QDataStream& s, quint32 version = kFormat);

    std::vector<Op>& ops() { return ops_; }

private:
    std::vector<Op> ops_;
};

// The paint engine that fills a recording; a device returns it from
// paintEngine() and answers its resolution through metric().
class TRecordingEngine : public QPaintEngine, public TTextKeeper, public TPreviewOnlyKeeper {
public:
    explicit TRecordingEngine(TPageRecording& target);
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override;
    void drawRects(const QRect* rects, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLine* lines, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawEllipse(const QRectF& r) override;
    void drawEllipse(const QRect& r) override;
    void drawPath(const QPainterPath& path) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawPoints(const QPoint* points, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    bool keepText(QPainter& painter, const QPointF& baseline, const QString& text) override;
    void setPreviewOnly(bool on) override;

private:
    void pushText(const QPointF& p, const QString& text, const QFont& font);
    bool swallowPoints_ = false;
    TPageRecording& rec_;
    QFont lastFont_, lastPlainFont_;
    bool haveFont_ = false;
};
