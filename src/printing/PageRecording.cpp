#include "printing/PageRecording.h"

#include <QDataStream>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/Exception.h"
#include "platform/Limits.h"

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
        // Drawing from here up to the next such mark with `flag` false is
        // for the preview only.
        PreviewOnly,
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

// Text is recorded a character at a time, each at its own place. Played
// one by one, every character would be shaped again and reach the target
// as an item of its own: a merged sheet of cards has thousands. Instead
// each distinct character is shaped once per font, and the characters that
// follow one another with nothing else between them go to the target as one
// run of glyphs at their recorded places. The glyphs and places are those
// the painter's own text drawing gives.
struct Shaped {
    bool ok = false; // one run in one face: else drawn as text
    QRawFont font;
    QList<quint32> glyphs;
    QList<QPointF> offsets; // from the text's baseline origin
};

struct FontShapes {
    QFont font;
    QHash<QString, Shaped> byText;
};

} // namespace

class TPageRecording::TextShapes {
public:
    // The shapes for a target: kept while its kind and resolution stay.
    std::vector<FontShapes>& forTarget(const QPaintDevice* d) {
        const int type = d ? d->devType() : 0, dx = d ? d->logicalDpiX() : 0,
                  dy = d ? d->logicalDpiY() : 0;
        if (type != type_ || dx != dpiX_ || dy != dpiY_) {
            fonts_.clear();
            type_ = type;
            dpiX_ = dx;
            dpiY_ = dy;
        }
        return fonts_;
    }

private:
    std::vector<FontShapes> fonts_;
    int type_ = -1, dpiX_ = 0, dpiY_ = 0;
};

namespace {

class TextPlayer {
public:
    TextPlayer(QPainter& p, std::vector<FontShapes>& fonts) : p_(p), fonts_(fonts) {}
    TextPlayer(const TextPlayer&) = delete;
    TextPlayer& operator=(const TextPlayer&) = delete;

    // The font in which the following texts are drawn (already scaled).
    void setFont(const QFont& f) {
        for (size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].font == f) {
                current_ = i;
                return;
            }
        flush();
        // A page has a handful of fonts; a damaged or odd one with very
        // many does not keep them all.
        if (fonts_.size() >= 64) fonts_.clear();
        fonts_.push_back({f, {}});
        current_ = fonts_.size() - 1;
    }

    void draw(QPointF at, const QString& text) {
        const Shaped& s = shaped(text);
        if (!s.ok) {
            flush();
            p_.setFont(fonts_[current_].font);
            p_.drawText(at, text);
            return;
        }
        if (!glyphs_.isEmpty() && !(rawFont_ == s.font)) flush();
        rawFont_ = s.font;
        for (qsizetype i = 0; i < s.glyphs.size(); ++i) {
            glyphs_.append(s.glyphs[i]);
            positions_.append(at + s.offsets[i]);
        }
    }

    // Hands the gathered glyphs over; anything else drawn or changed on the
    // painter comes after them.
    void flush() {
        if (glyphs_.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes(glyphs_);
        run.setPositions(positions_);
        p_.drawGlyphRun(QPointF(0, 0), run);
        glyphs_.clear();
        positions_.clear();
    }

private:
    const Shaped& shaped(const QString& text) {
        FontShapes& f = fonts_[current_];
        auto it = f.byText.constFind(text);
        if (it != f.byText.constEnd()) return *it;
        if (f.byText.size() >= 8192) f.byText.clear();
        Shaped s;
        QTextLayout layout(text, f.font, p_.device());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (line.isValid() && runs.size() == 1 && line.textLength() == text.size()) {
            s.ok = true;
            s.font = runs[0].rawFont();
            s.glyphs = runs[0].glyphIndexes();
            const QPointF origin(0, line.ascent());
            for (const QPointF& pos : runs[0].positions())
                s.offsets.append(pos - origin);
        }
        return *f.byText.insert(text, std::move(s));
    }

    QPainter& p_;
    std::vector<FontShapes>& fonts_;
    size_t current_ = 0;
    QRawFont rawFont_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
};

} // namespace

std::shared_ptr<TPageRecording::TextShapes> TPageRecording::newTextShapes() {
    return std::make_shared<TextShapes>();
}

void TPageRecording::play(QPainter& p, int recordDpiY, TextShapes* shapes, Target to) const {
    const QTransform base = p.transform();
    const int targetDpi = p.device() ? p.device()->logicalDpiY() : recordDpiY;
    const qreal fontScale = targetDpi > 0 && recordDpiY > 0 ? qreal(recordDpiY) / targetDpi : 1.0;
    QFont lastFont;
    bool haveFont = false;
    TextShapes ownShapes;
    TextPlayer text(p, (shapes ? *shapes : ownShapes).forTarget(p.device()));
    // The page was recorded by a fresh painter, and state it never changed
    // is not in the recording: the target starts from that state, whatever
    // it drew before. Else the first text of a sheet took the pen of
    // whatever the preview had painted last, white on white. The render
    // hints stay the target's: the preview smooths what it scales down.
    p.setPen(QPen());
    p.setBrush(Qt::NoBrush);
    p.setBrushOrigin(QPointF(0, 0));
    p.setBackground(QBrush(Qt::white));
    p.setBackgroundMode(Qt::TransparentMode);
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    bool previewOnly = false;
    for (const Op& o : ops_) {
        if (o.kind != Op::Text) text.flush();
        if (o.kind == Op::PreviewOnly) {
            previewOnly = o.flag;
            continue;
        }
        // The state changes still apply: what follows expects them.
        if (previewOnly && to == Target::Printer && o.kind >= Op::Rects) continue;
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
        // Rectangle by rectangle: PDF viewers set a lone rectangle on whole
        // pixels, so a barcode's bars stay sharp at any zoom, where one path
        // of all the bars is smoothed into grey.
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
            // Glyph after glyph in one font: the scaled font is made once.
            if (!haveFont || !(lastFont == o.font)) {
                lastFont = o.font;
                QFont f = o.font;
                if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * fontScale);
                text.setFont(f);
                haveFont = true;
            }
            text.draw(o.point, o.text);
            break;
        }
        case Op::PreviewOnly:
        case Op::KindCount:
            break;
        }
    }
    text.flush();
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
    if (swallowPoints_) return;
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
    pushText(p, ti.text(), ti.font());
}

void TRecordingEngine::pushText(const QPointF& p, const QString& text, const QFont& font) {
    Op& o = pushOp(rec_, Op::Text);
    o.point = p;
    o.text = text;
    // Text comes glyph by glyph: one plain copy per font, shared by them all.
    if (!haveFont_ || !(font == lastFont_)) {
        lastFont_ = font;
        lastPlainFont_ = plainFont(lastFont_);
        haveFont_ = true;
    }
    o.font = lastPlainFont_;
}

void TRecordingEngine::setPreviewOnly(bool on) {
    pushOp(rec_, Op::PreviewOnly).flag = on;
}

bool TRecordingEngine::keepText(QPainter& painter, const QPointF& baseline, const QString& text) {
    if (painter.paintEngine() != this || !painter.isActive()) return false;
    const QFont& font = painter.font();
    // The painter draws decorations as lines of their own, and parts a
    // longer text into pieces by script: those go through the painter.
    const bool oneCharacter =
        text.size() == 1 || (text.size() == 2 && text[0].isHighSurrogate());
    if (!oneCharacter || font.underline() || font.overline() || font.strikeOut()) return false;
    // What the painter's drawText leaves out.
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen) return true;
    // The painter hands over its changed state before it draws anything; a
    // point drawn for that purpose is not kept.
    swallowPoints_ = true;
    const QPointF none;
    painter.drawPoints(&none, 1);
    swallowPoints_ = false;
    // The painter places text on 1/64 pixel along the line, cutting off
    // what is finer.
    pushText(QPointF(std::trunc(baseline.x() * 64) / 64, baseline.y()), text, font);
    return true;
}

// ------------------------------------------------------------------ files

// Pens, brushes, fonts, regions, polygons and paths go through our own
// encodings (or through Qt's after their counts are checked): Qt's stream
// operators for them trust the counts they read and reserve or loop that
// many times, so a sheet file of a few bytes could ask for gigabytes or
// minutes. Every count is checked against the bytes that are left and a
// fixed bound before anything is allocated.
namespace {
// A page of 400 cards full of text stays far below these.
constexpr quint32 kMaxOps = 1'000'000;
constexpr quint32 kMaxDashes = 1024;
constexpr quint32 kMaxStops = 1024;
constexpr quint32 kMaxRegionRects = 2000;
constexpr quint32 kMaxFamilies = 64;
constexpr int kMaxFontText = 4096;

qint64 bytesLeft(QDataStream& s) {
    return s.device() ? s.device()->bytesAvailable() : 0;
}

// A count of items of at least itemBytes each, within max and the bytes
// that follow.
bool readCount(QDataStream& s, quint32& n, qint64 itemBytes, quint32 max) {
    s >> n;
    return s.status() == QDataStream::Ok && n <= max && qint64(n) * itemBytes <= bytesLeft(s);
}

// The count Qt's own operator is about to read, checked the same way.
bool pictureFits(const QImage& image) {
    return qint64(image.width()) * image.height() <= limits::kMaxPicturePixels;
}

// Coordinates go in and out as one block of bytes each, in the stream's
// own encoding of doubles (big-endian): a sheet of cards holds hundreds of
// thousands of them, and the stream's call per number costs more than the
// rest of the work.
void putDouble(char* at, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToBigEndian(bits, at);
}

double getDouble(const char* at) {
    const quint64 bits = qFromBigEndian<quint64>(at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void writePoint(QDataStream& s, const QPointF& p) {
    char b[16];
    putDouble(b, p.x());
    putDouble(b + 8, p.y());
    s.writeRawData(b, sizeof b);
}

bool readPoint(QDataStream& s, QPointF& p) {
    char b[16];
    if (s.readRawData(b, sizeof b) != int(sizeof b)) {
        s.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    p = QPointF(getDouble(b), getDouble(b + 8));
    return true;
}

void writePoints(QDataStream& s, const QPolygonF& points) {
    s << quint32(points.size());
    QByteArray block(points.size() * 16, Qt::Uninitialized);
    char* at = block.data();
    for (const QPointF& p : points) {
        putDouble(at, p.x());
        putDouble(at + 8, p.y());
        at += 16;
    }
    s.writeRawData(block.constData(), int(block.size()));
}

bool readPoints(QDataStream& s, QPolygonF& points) {
    quint32 n = 0;
    if (!readCount(s, n, 16, std::numeric_limits<quint32>::max())) return false;
    // The count was checked against the bytes that follow.
    QByteArray block(qsizetype(n) * 16, Qt::Uninitialized);
    if (s.readRawData(block.data(), int(block.size())) != int(block.size())) {
        s.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    QPolygonF out;
    out.reserve(qsizetype(n));
    for (const char* at = block.constData(); at < block.constData() + block.size(); at += 16)
        out << QPointF(getDouble(at), getDouble(at + 8));
    points = std::move(out);
    return s.status() == QDataStream::Ok;
}

bool readPath(QDataStream& s, QPainterPath& path) {
    // Qt's encoding: a count, then type, x and y per element, then the
    // start of the current figure and the fill rule (not for an empty path).
    uchar b[4];
    if (!s.device() || s.device()->peek(reinterpret_cast<char*>(b), 4) != 4) return false;
    const qint32 n = qint32(qFromBigEndian<quint32>(b));
    if (n < 0 || 4 + qint64(n) * (4 + 8 + 8) + (n ? 8 : 0) > bytesLeft(s)) return false;
    // Drawing trusts every element's type and a curve to be followed by its
    // two control points; the types are checked in the bytes, before Qt
    // keeps them in its enumeration.
    const QByteArray block = s.device()->peek(4 + qint64(n) * 20);
    auto typeAt = [&](qint32 i) {
        return qint32(qFromBigEndian<quint32>(block.constData() + 4 + qsizetype(i) * 20));
    };
    // Qt leaves out an element whose point is not finite, which would part a
    // curve from its control points: such a path is refused.
    for (qint32 i = 0; i < n; ++i) {
        const char* at = block.constData() + 4 + qsizetype(i) * 20;
        const double x = qFromBigEndian<double>(at + 4), y = qFromBigEndian<double>(at + 12);
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
    }
    for (qint32 i = 0; i < n; ++i) {
        const qint32 t = typeAt(i);
        if (i == 0 && t != QPainterPath::MoveToElement) return false;
        if (t == QPainterPath::CurveToElement) {
            if (i + 2 >= n || typeAt(i + 1) != QPainterPath::CurveToDataElement ||
                typeAt(i + 2) != QPainterPath::CurveToDataElement)
                return false;
            i += 2;
        } else if (t != QPainterPath::MoveToElement && t != QPainterPath::LineToElement) {
            return false;
        }
    }
    QPainterPath read;
    s >> read;
    if (s.status() != QDataStream::Ok) return false;
    path = read;
    return true;
}

void writeGradient(QDataStream& s, const QGradient& g) {
    s << qint32(g.type()) << qint32(g.spread()) << qint32(g.coordinateMode())
      << qint32(g.interpolationMode());
    const QGradientStops stops = g.stops();
    s << quint32(stops.size());
    for (const QGradientStop& stop : stops)
        s << double(stop.first) << stop.second;
    switch (g.type()) {
    case QGradient::LinearGradient: {
        const auto& l = static_cast<const QLinearGradient&>(g);
        s << l.start() << l.finalStop();
        break;
    }
    case QGradient::RadialGradient: {
        const auto& r = static_cast<const QRadialGradient&>(g);
        s << r.center() << double(r.centerRadius()) << r.focalPoint() << double(r.focalRadius());
        break;
    }
    case QGradient::ConicalGradient: {
        const auto& c = static_cast<const QConicalGradient&>(g);
        s << c.center() << double(c.angle());
        break;
    }
    default:
        break;
    }
}

bool readGradient(QDataStream& s, std::unique_ptr<QGradient>& out) {
    qint32 type = 0, spread = 0, coordinates = 0, interpolation = 0;
    s >> type >> spread >> coordinates >> interpolation;
    quint32 n = 0;
    if (s.status() != QDataStream::Ok || spread < 0 || spread > QGradient::RepeatSpread ||
        coordinates < 0 || coordinates > QGradient::ObjectMode || interpolation < 0 ||
        interpolation > QGradient::ComponentInterpolation || !readCount(s, n, 8 + 11, kMaxStops))
        return false;
    QGradientStops stops;
    for (quint32 i = 0; i < n; ++i) {
        double at = 0;
        QColor c;
        s >> at >> c;
        if (!(at >= 0 && at <= 1)) return false;
        stops.append({at, c});
    }
    QPointF a, b;
    double r1 = 0, r2 = 0;
    switch (type) {
    case QGradient::LinearGradient:
        s >> a >> b;
        out = std::make_unique<QLinearGradient>(a, b);
        break;
    case QGradient::RadialGradient:
        s >> a >> r1 >> b >> r2;
        out = std::make_unique<QRadialGradient>(a, r1, b, r2);
        break;
    case QGradient::ConicalGradient:
        s >> a >> r1;
        out = std::make_unique<QConicalGradient>(a, r1);
        break;
    default:
        return false;
    }
    if (s.status() != QDataStream::Ok) return false;
    out->setSpread(QGradient::Spread(spread));
    out->setCoordinateMode(QGradient::CoordinateMode(coordinates));
    out->setInterpolationMode(QGradient::InterpolationMode(interpolation));
    out->setStops(stops);
    return true;
}

bool isGradientStyle(int style) {
    return style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
           style == Qt::ConicalGradientPattern;
}

void writeBrush(QDataStream& s, const QBrush& b) {
    const bool gradient = isGradientStyle(b.style()) && b.gradient();
    const qint32 style = isGradientStyle(b.style()) && !gradient ? Qt::NoBrush : b.style();
    s << style << b.color() << b.transform();
    if (style == Qt::TexturePattern) s << b.textureImage();
    if (gradient) writeGradient(s, *b.gradient());
}

bool readBrush(QDataStream& s, QBrush& b) {
    qint32 style = 0;
    QColor color;
    QTransform transform;
    s >> style >> color >> transform;
    if (s.status() != QDataStream::Ok || style < Qt::NoBrush || style > Qt::TexturePattern)
        return false;
    QBrush out;
    if (style == Qt::TexturePattern) {
        QImage texture;
        s >> texture;
        if (s.status() != QDataStream::Ok || !pictureFits(texture)) return false;
        out = QBrush(texture);
        out.setColor(color);
    } else if (isGradientStyle(style)) {
        std::unique_ptr<QGradient> g;
        if (!readGradient(s, g) || int(g->type()) != style - Qt::LinearGradientPattern)
            return false;
        out = QBrush(*g);
    } else {
        out = QBrush(color, Qt::BrushStyle(style));
    }
    out.setTransform(transform);
    b = out;
    return true;
}

void writePen(QDataStream& s, const QPen& p) {
    s << qint32(p.style()) << qint32(p.capStyle()) << qint32(p.joinStyle()) << double(p.widthF())
      << p.isCosmetic() << double(p.miterLimit()) << double(p.dashOffset());
    // Only a pattern of its own: asking a plain style for its pattern and
    // setting it back would turn it into a custom one.
    const QList<qreal> dashes = p.style() == Qt::CustomDashLine ? p.dashPattern() : QList<qreal>();
    s << quint32(dashes.size());
    for (qreal d : dashes)
        s << double(d);
    writeBrush(s, p.brush());
}

bool readPen(QDataStream& s, QPen& p) {
    qint32 style = 0, cap = 0, join = 0;
    double width = 0, miter = 0, offset = 0;
    bool cosmetic = false;
    quint32 n = 0;
    s >> style >> cap >> join >> width >> cosmetic >> miter >> offset;
    if (s.status() != QDataStream::Ok || style < Qt::NoPen || style > Qt::CustomDashLine ||
        (cap != Qt::FlatCap && cap != Qt::SquareCap && cap != Qt::RoundCap) ||
        (join != Qt::MiterJoin && join != Qt::BevelJoin && join != Qt::RoundJoin &&
         join != Qt::SvgMiterJoin) ||
        !(width >= 0) || !readCount(s, n, 8, kMaxDashes))
        return false;
    QList<qreal> dashes;
    for (quint32 i = 0; i < n; ++i) {
        double d = 0;
        s >> d;
        dashes << d;
    }
    QBrush brush;
    if (s.status() != QDataStream::Ok || !readBrush(s, brush)) return false;
    QPen out(brush, width, Qt::PenStyle(style), Qt::PenCapStyle(cap), Qt::PenJoinStyle(join));
    out.setCosmetic(cosmetic);
    out.setMiterLimit(miter);
    if (style == Qt::CustomDashLine && !dashes.isEmpty()) out.setDashPattern(dashes);
    out.setDashOffset(offset);
    p = out;
    return true;
}

void writeString(QDataStream& s, const QString& text) {
    s << text;
}

bool readShortString(QDataStream& s, QString& text, qint64 maxChars) {
    // Qt's own encoding: a byte count (all ones for a null string), then
    // UTF-16.
    uchar b[4];
    if (!s.device() || s.device()->peek(reinterpret_cast<char*>(b), 4) != 4) return false;
    const quint32 bytes = qFromBigEndian<quint32>(b);
    if (bytes != 0xffffffffu && (bytes > maxChars * 2 || 4 + qint64(bytes) > bytesLeft(s)))
        return false;
    s >> text;
    return s.status() == QDataStream::Ok;
}

void writeFont(QDataStream& s, const QFont& f) {
    // The description Qt itself parses back, what it leaves out, and the
    // sizes and spacings exactly (the description rounds them).
    writeString(s, f.toString());
    const QStringList families = f.families();
    s << quint32(families.size());
    for (const QString& family : families)
        writeString(s, family);
    s << f.kerning() << qint32(f.hintingPreference()) << double(f.pointSizeF())
      << qint32(f.pixelSize()) << qint32(f.letterSpacingType()) << double(f.letterSpacing())
      << double(f.wordSpacing());
}

bool readFont(QDataStream& s, QFont& f) {
    QString description;
    quint32 n = 0;
    if (!readShortString(s, description, kMaxFontText) || !readCount(s, n, 4, kMaxFamilies))
        return false;
    QStringList families;
    for (quint32 i = 0; i < n; ++i) {
        QString family;
        if (!readShortString(s, family, kMaxFontText)) return false;
        families << family;
    }
    bool kerning = true;
    qint32 hinting = 0, pixelSize = 0, spacingType = 0;
    double pointSize = 0, letterSpacing = 0, wordSpacing = 0;
    s >> kerning >> hinting >> pointSize >> pixelSize >> spacingType >> letterSpacing >>
        wordSpacing;
    QFont out;
    if (s.status() != QDataStream::Ok || hinting < QFont::PreferDefaultHinting ||
        hinting > QFont::PreferFullHinting || spacingType < QFont::PercentageSpacing ||
        spacingType > QFont::AbsoluteSpacing || !out.fromString(description))
        return false;
    if (!families.isEmpty()) out.setFamilies(families);
    out.setKerning(kerning);
    out.setHintingPreference(QFont::HintingPreference(hinting));
    if (pixelSize > 0 && pixelSize <= limits::kMaxViewSide)
        out.setPixelSize(pixelSize);
    else if (pointSize > 0 && pointSize <= 1e5)
        out.setPointSizeF(pointSize);
    if (std::isfinite(letterSpacing))
        out.setLetterSpacing(QFont::SpacingType(spacingType), letterSpacing);
    if (std::isfinite(wordSpacing)) out.setWordSpacing(wordSpacing);
    f = out;
    return true;
}

// Regions are kept in device pixels; far beyond any page they go as a path.
constexpr qint32 kMaxRegionCoordinate = 1 << 24;

bool regionFits(const QRegion& r) {
    if (quint32(r.rectCount()) > kMaxRegionRects) return false;
    for (const QRect& rect : r)
        if (std::abs(qint64(rect.left())) > kMaxRegionCoordinate ||
            std::abs(qint64(rect.top())) > kMaxRegionCoordinate ||
            rect.width() > kMaxRegionCoordinate || rect.height() > kMaxRegionCoordinate)
            return false;
    return true;
}

void writeRegion(QDataStream& s, const QRegion& r) {
    s << quint32(r.rectCount());
    for (const QRect& rect : r)
        s << qint32(rect.x()) << qint32(rect.y()) << qint32(rect.width()) << qint32(rect.height());
}

bool readRegion(QDataStream& s, QRegion& r) {
    quint32 n = 0;
    if (!readCount(s, n, 16, kMaxRegionRects)) return false;
    QRegion out;
    for (quint32 i = 0; i < n; ++i) {
        qint32 x = 0, y = 0, w = 0, h = 0;
        s >> x >> y >> w >> h;
        if (std::abs(qint64(x)) > kMaxRegionCoordinate ||
            std::abs(qint64(y)) > kMaxRegionCoordinate || w < 0 || h < 0 ||
            w > kMaxRegionCoordinate || h > kMaxRegionCoordinate)
            return false;
        out += QRect(x, y, w, h);
    }
    r = out;
    return s.status() == QDataStream::Ok;
}

} // namespace

void TPageRecording::write(QDataStream& s) const {
    if (ops_.size() > kMaxOps)
        throw Exception(
            QStringLiteral(
                "TPageRecording.write: a page of more than %1 drawing commands cannot be kept")
                .arg(kMaxOps));
    s << quint32(ops_.size());
    std::vector<QFont> written;
    for (const Op& o : ops_) {
        // A region of very many pieces, or far off, goes as the path of its
        // outline, which has no such bounds.
        const bool regionAsPath = o.kind == Op::ClipRegion && !regionFits(o.region);
        s << quint8(regionAsPath ? Op::ClipPath : o.kind);
        switch (o.kind) {
        case Op::Pen:
            writePen(s, o.pen);
            break;
        case Op::Brush:
        case Op::Background:
            writeBrush(s, o.brush);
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
            writeFont(s, o.font);
            break;
        case Op::Transform:
            s << o.transform;
            break;
        case Op::ClipEnabled:
            s << o.flag;
            break;
        case Op::ClipRegion:
            if (regionAsPath) {
                QPainterPath outline;
                outline.addRegion(o.region);
                s << outline << o.mode;
            } else {
                writeRegion(s, o.region);
                s << o.mode;
            }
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
            writePoints(s, o.points);
            break;
        case Op::Polygon:
            writePoints(s, o.points);
            s << o.mode;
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
        case Op::Text: {
            writePoint(s, o.point);
            writeString(s, o.text);
            // The sheet's fonts are numbered in the order they first appear;
            // a text names its font by number after the first time.
            qint32 ref = -1;
            for (size_t i = 0; i < written.size(); ++i)
                if (written[i] == o.font) {
                    ref = qint32(i);
                    break;
                }
            s << ref;
            if (ref < 0) {
                writeFont(s, o.font);
                written.push_back(o.font);
            }
            break;
        }
        case Op::PreviewOnly:
            s << o.flag;
            break;
        case Op::KindCount:
            break;
        }
    }
}

bool TPageRecording::read(QDataStream& s, quint32 version) {
    if (version != kFormatInlineFonts && version != kFormatFontRefs && version != kFormat)
        return false;
    // Every command takes at least its kind byte.
    quint32 count = 0;
    if (!readCount(s, count, 1, kMaxOps)) return false;
    std::vector<Op> ops;
    // Room for what a page of cards holds at once, not for what a damaged
    // count claims.
    ops.reserve(std::min<quint32>(count, 1u << 16));
    std::vector<QFont> table; // fonts by number
    for (quint32 i = 0; i < count; ++i) {
        quint8 kind = 0;
        s >> kind;
        if (s.status() != QDataStream::Ok || kind >= Op::KindCount ||
            (kind == Op::PreviewOnly && version < kFormat))
            return false;
        Op o;
        o.kind = Op::Kind(kind);
        bool ok = true;
        switch (o.kind) {
        case Op::Pen:
            ok = readPen(s, o.pen);
            break;
        case Op::Brush:
        case Op::Background:
            ok = readBrush(s, o.brush);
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
            ok = readFont(s, o.font);
            break;
        case Op::Transform:
            s >> o.transform;
            break;
        case Op::ClipEnabled:
            s >> o.flag;
            break;
        case Op::ClipRegion:
            ok = readRegion(s, o.region);
            s >> o.mode;
            break;
        case Op::ClipPath:
            ok = readPath(s, o.path);
            s >> o.mode;
            break;
        case Op::Opacity:
            s >> o.value;
            break;
        case Op::Rects:
        case Op::Lines:
        case Op::Points:
            ok = readPoints(s, o.points);
            break;
        case Op::Polygon:
            ok = readPoints(s, o.points);
            s >> o.mode;
            break;
        case Op::Ellipse:
            s >> o.rect;
            break;
        case Op::Path:
            ok = readPath(s, o.path);
            break;
        case Op::Pixmap:
            s >> o.rect >> o.pixmap >> o.source;
            ok = qint64(o.pixmap.width()) * o.pixmap.height() <= limits::kMaxPicturePixels;
            break;
        case Op::TiledPixmap:
            s >> o.rect >> o.pixmap >> o.point;
            ok = qint64(o.pixmap.width()) * o.pixmap.height() <= limits::kMaxPicturePixels;
            break;
        case Op::Image:
            s >> o.rect >> o.image >> o.source >> o.mode;
            ok = pictureFits(o.image);
            break;
        case Op::Text: {
            ok = readPoint(s, o.point) &&
                 readShortString(s, o.text, std::numeric_limits<int>::max());
            if (!ok) break;
            if (version == kFormatInlineFonts) {
                ok = readFont(s, o.font);
                break;
            }
            qint32 ref = 0;
            s >> ref;
            if (ref < 0) {
                // Every new font takes at least its description's length.
                ok = table.size() < kMaxOps && readFont(s, o.font);
                if (ok) table.push_back(o.font);
            } else {
                ok = size_t(ref) < table.size();
                if (ok) o.font = table[size_t(ref)];
            }
            break;
        }
        case Op::PreviewOnly:
            s >> o.flag;
            break;
        case Op::KindCount:
            break;
        }
        if (!ok || s.status() != QDataStream::Ok) return false;
        ops.push_back(std::move(o));
    }
    ops_ = std::move(ops);
    return true;
}
