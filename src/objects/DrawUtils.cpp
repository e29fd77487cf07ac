#include "objects/DrawUtils.h"

#include <QPaintDevice>
#include <algorithm>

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
