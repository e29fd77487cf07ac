#include "objects/DrawUtils.h"

#include <QPaintEngine>

#include <QPaintDevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

QPen geometricPen(TColor color, TPenStyle style, int width) {
    if (style == psClear) return QPen(Qt::NoPen);
    QPen pen(QBrush(toQColor(color)), std::max(1, width));
    switch (style) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush documentBrush(const TBrush& b) {
    const QColor c = toQColor(b.Color);
    switch (b.Style) {
    case bsSolid: return QBrush(c, Qt::SolidPattern);
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    }
    return QBrush(c, Qt::SolidPattern);
}

void fillHatch(QPainter& canvas, const QPainterPath& area, const TBrush& brush, double scale) {
    if (!isHatch(brush.Style) || area.isEmpty()) return;
    const double step = std::max(2.0, kHatchStep * scale);
    const double width = std::max(1.0, scale);
    canvas.save();
    canvas.setClipPath(area, Qt::IntersectClip);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(toQColor(brush.Color), width, Qt::SolidLine, Qt::FlatCap);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    // Lines sit on multiples of the step in the painter's coordinates, so
    // neighbouring objects' hatches line up as a brush's would.
    const QRectF b = area.boundingRect();
    const auto first = [step](double from) { return std::floor(from / step) * step; };
    const bool horizontal = brush.Style == bsHorizontal || brush.Style == bsCross;
    const bool vertical = brush.Style == bsVertical || brush.Style == bsCross;
    const bool falling = brush.Style == bsFDiagonal || brush.Style == bsDiagCross;
    const bool rising = brush.Style == bsBDiagonal || brush.Style == bsDiagCross;
    if (horizontal)
        for (double y = first(b.top()); y <= b.bottom() + step; y += step)
            canvas.drawLine(QPointF(b.left() - step, y), QPointF(b.right() + step, y));
    if (vertical)
        for (double x = first(b.left()); x <= b.right() + step; x += step)
            canvas.drawLine(QPointF(x, b.top() - step), QPointF(x, b.bottom() + step));
    const double h = b.height() + 2 * step;
    if (falling) // "\": x - y constant
        for (double c = first(b.left() - b.bottom()) - step; c <= b.right() - b.top() + step;
             c += step)
            canvas.drawLine(QPointF(c + b.top() - step, b.top() - step),
                            QPointF(c + b.top() - step + h, b.top() - step + h));
    if (rising) // "/": x + y constant
        for (double c = first(b.left() + b.top()) - step; c <= b.right() + b.bottom() + step;
             c += step)
            canvas.drawLine(QPointF(c - (b.top() - step), b.top() - step),
                            QPointF(c - (b.top() - step) - h, b.top() - step + h));
    canvas.restore();
}

int deviceDpiX(const QPainter& p) {
    const QPaintDevice* d = p.device();
    return d ? d->logicalDpiX() : 96;
}

int deviceDpiY(const QPainter& p) {
    const QPaintDevice* d = p.device();
    return d ? d->logicalDpiY() : 96;
}

ClipScope::ClipScope(QPainter& p, const QRect& clip, bool active) : p_(p), active_(active) {
    if (!active_) return;
    p_.save();
    p_.setClipRect(clip, Qt::ReplaceClip);
}

ClipScope::~ClipScope() {
    if (active_) p_.restore();
}

bool canKeepFromPrinter(const QPainter& canvas) {
    return dynamic_cast<TPreviewOnlyKeeper*>(canvas.paintEngine()) != nullptr;
}

PreviewOnlyScope::PreviewOnlyScope(QPainter& canvas)
    : keeper_(dynamic_cast<TPreviewOnlyKeeper*>(canvas.paintEngine())) {
    if (keeper_) keeper_->setPreviewOnly(true);
}

PreviewOnlyScope::~PreviewOnlyScope() {
    if (keeper_) keeper_->setPreviewOnly(false);
}

void drawPlainText(QPainter& canvas, const QPointF& baseline, const QString& text) {
    auto* keeper = dynamic_cast<TTextKeeper*>(canvas.paintEngine());
    if (!keeper || !keeper->keepText(canvas, baseline, text)) canvas.drawText(baseline, text);
}
