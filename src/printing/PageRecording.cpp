#include "printing/PageRecording.h"

#include <QDataStream>
#include <QPainter>

// One command. Only the members its kind uses are filled.
struct TPageRecording::Op {
    enum Kind : quint8 {
        Pen,
        Brush,
        BrushOrigin,
        Background,
        BackgroundMode,
        Font,
        Transform,
        ClipEnabled,
        ClipRegion,
        ClipPath,
        Hints,
        Composition,
        Opacity,
        Rects,
        Lines,
        Ellipse,
        Path,
        Points,
        Polygon,
        Pixmap,
        TiledPixmap,
        Image,
        Text,
        KindCount
    };
    Kind kind = Pen;
    qint32 mode =
        0; // background mode, clip operation, hints, composition, polygon mode, image flags
    bool flag = false; // clip enabled
    qreal value = 0;   // opacity
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
    QRegion region;
    QPainterPath path;
    QPolygonF points; // also rectangles and lines, two points each
    QRectF rect, source;
    QPointF point;
    QPixmap pixmap;
    QImage image;
    QString text;
};

TPageRecording::TPageRecording() = default;
TPageRecording::~TPageRecording() = default;
TPageRecording::TPageRecording(TPageRecording&&) noexcept = default;
TPageRecording& TPageRecording::operator=(TPageRecording&&) noexcept = default;

void TPageRecording::clear() {
    ops_.clear();
}

namespace {

using Op = TPageRecording::Op;

QFont plainFont(const QFont& f) {
    // Underline and strike-out lines reach the engine as lines of their own.
    QFont out = f;
    out.setUnderline(false);
    out.setStrikeOut(false);
    out.setOverline(false);
    return out;
}

} // namespace

void TPageRecording::play(QPainter& p, int recordDpiY) const {
    const QTransform base = p.transform();
    const int targetDpi = p.device() ? p.device()->logicalDpiY() : recordDpiY;
    const qreal fontScale = targetDpi > 0 && recordDpiY > 0 ? qreal(recordDpiY) / targetDpi : 1.0;
    for (const Op& o : ops_) {
        switch (o.kind) {
        case Op::Pen:
            p.setPen(o.pen);
            break;
        case Op::Brush:
            p.setBrush(o.brush);
            break;
        case Op::BrushOrigin:
            p.setBrushOrigin(o.point);
            break;
        case Op::Background:
            p.setBackground(o.brush);
            break;
        case Op::BackgroundMode:
            p.setBackgroundMode(Qt::BGMode(o.mode));
            break;
        case Op::Font:
            break; // text commands carry their own font
        case Op::Transform:
            p.setTransform(o.transform * base);
            break;
        case Op::ClipEnabled:
            p.setClipping(o.flag);
            break;
        case Op::ClipRegion:
            p.setClipRegion(o.region, Qt::ClipOperation(o.mode));
            break;
        case Op::ClipPath:
            p.setClipPath(o.path, Qt::ClipOperation(o.mode));
            break;
        case Op::Hints:
            p.setRenderHints(QPainter::RenderHints(~0), false);
            p.setRenderHints(QPainter::RenderHints(o.mode), true);
            break;
        case Op::Composition:
            p.setCompositionMode(QPainter::CompositionMode(o.mode));
            break;
        case Op::Opacity:
            p.setOpacity(o.value);
            break;
        case Op::Rects:
            for (int i = 0; i + 1 < o.points.size(); i += 2)
                p.drawRect(QRectF(o.points[i], o.points[i + 1]));
            break;
        case Op::Lines:
            for (int i = 0; i + 1 < o.points.size(); i += 2)
                p.drawLine(o.points[i], o.points[i + 1]);
            break;
        case Op::Ellipse:
            p.drawEllipse(o.rect);
            break;
        case Op::Path:
            p.drawPath(o.path);
            break;
        case Op::Points:
            p.drawPoints(o.points);
            break;
        case Op::Polygon:
            switch (QPaintEngine::PolygonDrawMode(o.mode)) {
            case QPaintEngine::PolylineMode:
                p.drawPolyline(o.points);
                break;
            case QPaintEngine::OddEvenMode:
                p.drawPolygon(o.points, Qt::OddEvenFill);
                break;
            case QPaintEngine::ConvexMode:
                p.drawConvexPolygon(o.points);
                break;
            default:
                p.drawPolygon(o.points, Qt::WindingFill);
                break;
            }
            break;
        case Op::Pixmap:
            p.drawPixmap(o.rect, o.pixmap, o.source);
            break;
        case Op::TiledPixmap:
            p.drawTiledPixmap(o.rect, o.pixmap, o.point);
            break;
        case Op::Image:
            p.drawImage(o.rect, o.image, o.source, Qt::ImageConversionFlags(o.mode));
            break;
        case Op::Text: {
            QFont f = o.font;
            if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * fontScale);
            p.setFont(f);
            p.drawText(o.point, o.text);
            break;
        }
        case Op::KindCount:
            break;
        }
    }
}

// ------------------------------------------------------------------ engine

TRecordingEngine::TRecordingEngine(TPageRecording& target)
    : QPaintEngine(QPaintEngine::AllFeatures), rec_(target) {}

namespace {
Op& pushOp(TPageRecording& rec, Op::Kind k) {
    rec.ops().emplace_back();
    rec.ops().back().kind = k;
    return rec.ops().back();
}
} // namespace

void TRecordingEngine::updateState(const QPaintEngineState& s) {
    auto push = [this](Op::Kind k) -> Op& { return pushOp(rec_, k); };
    const DirtyFlags f = s.state();
    // The order of a painter's own state changes: the transform comes before
    // the clip, which is given in the coordinates of that transform.
    if (f & DirtyPen) push(Op::Pen).pen = s.pen();
    if (f & DirtyBrush) push(Op::Brush).brush = s.brush();
    if (f & DirtyBrushOrigin) push(Op::BrushOrigin).point = s.brushOrigin();
    if (f & DirtyBackground) push(Op::Background).brush = s.backgroundBrush();
    if (f & DirtyBackgroundMode) push(Op::BackgroundMode).mode = s.backgroundMode();
    if (f & DirtyTransform) push(Op::Transform).transform = s.transform();
    if (f & DirtyClipEnabled) push(Op::ClipEnabled).flag = s.isClipEnabled();
    if (f & DirtyClipRegion) {
        Op& o = push(Op::ClipRegion);
        o.region = s.clipRegion();
        o.mode = s.clipOperation();
    }
    if (f & DirtyClipPath) {
        Op& o = push(Op::ClipPath);
        o.path = s.clipPath();
        o.mode = s.clipOperation();
    }
    if (f & DirtyHints) push(Op::Hints).mode = int(s.renderHints());
    if (f & DirtyCompositionMode) push(Op::Composition).mode = s.compositionMode();
    if (f & DirtyOpacity) push(Op::Opacity).value = s.opacity();
}

void TRecordingEngine::drawRects(const QRect* rects, int count) {
    Op& o = pushOp(rec_, Op::Rects);
    for (int i = 0; i < count; ++i)
        o.points << QPointF(rects[i].topLeft())
                 << QPointF(rects[i].x() + rects[i].width(), rects[i].y() + rects[i].height());
}

void TRecordingEngine::drawRects(const QRectF* rects, int count) {
    Op& o = pushOp(rec_, Op::Rects);
    for (int i = 0; i < count; ++i)
        o.points << rects[i].topLeft() << rects[i].bottomRight();
}

void TRecordingEngine::drawLines(const QLine* lines, int count) {
    Op& o = pushOp(rec_, Op::Lines);
    for (int i = 0; i < count; ++i)
        o.points << QPointF(lines[i].p1()) << QPointF(lines[i].p2());
}

void TRecordingEngine::drawLines(const QLineF* lines, int count) {
    Op& o = pushOp(rec_, Op::Lines);
    for (int i = 0; i < count; ++i)
        o.points << lines[i].p1() << lines[i].p2();
}

void TRecordingEngine::drawEllipse(const QRectF& r) {
    pushOp(rec_, Op::Ellipse).rect = r;
}

void TRecordingEngine::drawEllipse(const QRect& r) {
    pushOp(rec_, Op::Ellipse).rect = QRectF(r);
}

void TRecordingEngine::drawPath(const QPainterPath& path) {
    pushOp(rec_, Op::Path).path = path;
}

void TRecordingEngine::drawPoints(const QPointF* points, int count) {
    Op& o = pushOp(rec_, Op::Points);
    for (int i = 0; i < count; ++i)
        o.points << points[i];
}

void TRecordingEngine::drawPoints(const QPoint* points, int count) {
    Op& o = pushOp(rec_, Op::Points);
    for (int i = 0; i < count; ++i)
        o.points << QPointF(points[i]);
}

void TRecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    Op& o = pushOp(rec_, Op::Polygon);
    o.mode = mode;
    for (int i = 0; i < count; ++i)
        o.points << points[i];
}

void TRecordingEngine::drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) {
    Op& o = pushOp(rec_, Op::Polygon);
    o.mode = mode;
    for (int i = 0; i < count; ++i)
        o.points << QPointF(points[i]);
}

void TRecordingEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) {
    Op& o = pushOp(rec_, Op::Pixmap);
    o.rect = r;
    o.pixmap = pm;
    o.source = sr;
}

void TRecordingEngine::drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) {
    Op& o = pushOp(rec_, Op::TiledPixmap);
    o.rect = r;
    o.pixmap = pm;
    o.point = s;
}

void TRecordingEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                                 Qt::ImageConversionFlags flags) {
    Op& o = pushOp(rec_, Op::Image);
    o.rect = r;
    o.image = image; // shared with the caller, not copied
    o.source = sr;
    o.mode = int(flags);
}

void TRecordingEngine::drawTextItem(const QPointF& p, const QTextItem& ti) {
    if (ti.text().isEmpty()) {
        // Glyphs without their characters can only be kept as outlines.
        QPaintEngine::drawTextItem(p, ti);
        return;
    }
    Op& o = pushOp(rec_, Op::Text);
    o.point = p;
    o.text = ti.text();
    o.font = plainFont(ti.font());
}

// ------------------------------------------------------------------ files

namespace {
constexpr quint32 kMaxOps = 10'000'000;
} // namespace

void TPageRecording::write(QDataStream& s) const {
    s << quint32(ops_.size());
    for (const Op& o : ops_) {
        s << quint8(o.kind);
        switch (o.kind) {
        case Op::Pen:
            s << o.pen;
            break;
        case Op::Brush:
        case Op::Background:
            s << o.brush;
            break;
        case Op::BrushOrigin:
            s << o.point;
            break;
        case Op::BackgroundMode:
        case Op::Hints:
        case Op::Composition:
            s << o.mode;
            break;
        case Op::Font:
            s << o.font;
            break;
        case Op::Transform:
            s << o.transform;
            break;
        case Op::ClipEnabled:
            s << o.flag;
            break;
        case Op::ClipRegion:
            s << o.region << o.mode;
            break;
        case Op::ClipPath:
            s << o.path << o.mode;
            break;
        case Op::Opacity:
            s << o.value;
            break;
        case Op::Rects:
        case Op::Lines:
        case Op::Points:
            s << o.points;
            break;
        case Op::Polygon:
            s << o.points << o.mode;
            break;
        case Op::Ellipse:
            s << o.rect;
            break;
        case Op::Path:
            s << o.path;
            break;
        case Op::Pixmap:
            s << o.rect << o.pixmap << o.source;
            break;
        case Op::TiledPixmap:
            s << o.rect << o.pixmap << o.point;
            break;
        case Op::Image:
            s << o.rect << o.image << o.source << o.mode;
            break;
        case Op::Text:
            s << o.point << o.text << o.font;
            break;
        case Op::KindCount:
            break;
        }
    }
}

bool TPageRecording::read(QDataStream& s) {
    quint32 count = 0;
    s >> count;
    if (s.status() != QDataStream::Ok || count > kMaxOps) return false;
    std::vector<Op> ops;
    for (quint32 i = 0; i < count; ++i) {
        quint8 kind = 0;
        s >> kind;
        if (s.status() != QDataStream::Ok || kind >= Op::KindCount) return false;
        Op o;
        o.kind = Op::Kind(kind);
        switch (o.kind) {
        case Op::Pen:
            s >> o.pen;
            break;
        case Op::Brush:
        case Op::Background:
            s >> o.brush;
            break;
        case Op::BrushOrigin:
            s >> o.point;
            break;
        case Op::BackgroundMode:
        case Op::Hints:
        case Op::Composition:
            s >> o.mode;
            break;
        case Op::Font:
            s >> o.font;
            break;
        case Op::Transform:
            s >> o.transform;
            break;
        case Op::ClipEnabled:
            s >> o.flag;
            break;
        case Op::ClipRegion:
            s >> o.region >> o.mode;
            break;
        case Op::ClipPath:
            s >> o.path >> o.mode;
            break;
        case Op::Opacity:
            s >> o.value;
            break;
        case Op::Rects:
        case Op::Lines:
        case Op::Points:
            s >> o.points;
            break;
        case Op::Polygon:
            s >> o.points >> o.mode;
            break;
        case Op::Ellipse:
            s >> o.rect;
            break;
        case Op::Path:
            s >> o.path;
            break;
        case Op::Pixmap:
            s >> o.rect >> o.pixmap >> o.source;
            break;
        case Op::TiledPixmap:
            s >> o.rect >> o.pixmap >> o.point;
            break;
        case Op::Image:
            s >> o.rect >> o.image >> o.source >> o.mode;
            break;
        case Op::Text:
            s >> o.point >> o.text >> o.font;
            break;
        case Op::KindCount:
            break;
        }
        if (s.status() != QDataStream::Ok) return false;
        ops.push_back(std::move(o));
    }
    ops_ = std::move(ops);
    return true;
}
