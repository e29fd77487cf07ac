#include "art/Paint.h"

#include <QLinearGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art::detail {

Grid::Grid(QPainter& painter, int pixels, double units)
    : p(painter), px(pixels), k(pixels / units),
      lw(std::max(1, int(std::lround(pixels * (24.0 / units) / 16.0)))),
      bold(std::max(2, int(std::lround(pixels * (24.0 / units) / 8.0)))) {
    p.setRenderHint(QPainter::Antialiasing);
}

double Grid::c(double v, int w) const {
    return std::round(v * k - w / 2.0) + w / 2.0;
}

QRectF Grid::crect(double x0, double y0, double x1, double y1) const {
    return QRectF(QPointF(c(x0), c(y0)), QPointF(c(x1), c(y1)));
}

QPainterPath Grid::scaled(const QPainterPath& design) const {
    return QTransform::fromScale(k, k).map(design);
}

QPen Grid::pen(const QColor& color, double width, Qt::PenCapStyle cap) const {
    QPen pen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
    if (cap == Qt::RoundCap) pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void Grid::box(double x0, double y0, double x1, double y1, const QColor& fill, const QColor& line,
               double radius) const {
    p.setPen(line.isValid() ? pen(line, lw) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    const QRectF r = crect(x0, y0, x1, y1);
    if (radius > 0)
        p.drawRoundedRect(r, radius * k, radius * k);
    else
        p.drawRect(r);
}

void Grid::dashedBox(double x0, double y0, double x1, double y1, const QColor& fill,
                     const QColor& line) const {
    const QRectF r = crect(x0, y0, x1, y1);
    if (fill.isValid()) p.fillRect(r, fill);
    // Dashes are laid out in whole pixels from each corner: a QPen dash
    // pattern runs on around the rectangle and leaves some corners open.
    const double half = lw / 2.0;
    const double left = r.left() - half, right = r.right() + half;
    const double top = r.top() - half, bottom = r.bottom() + half;
    const double dash = 2.0 * lw, gap = lw;
    for (double s = left; s < right; s += dash + gap) {
        const double len = std::min(dash, right - s);
        p.fillRect(QRectF(s, top, len, lw), line);
        p.fillRect(QRectF(right - (s - left) - len, bottom - lw, len, lw), line);
    }
    for (double s = top; s < bottom; s += dash + gap) {
        const double len = std::min(dash, bottom - s);
        p.fillRect(QRectF(left, s, lw, len), line);
        p.fillRect(QRectF(right - lw, bottom - (s - top) - len, lw, len), line);
    }
}

void Grid::fill(double x0, double y0, double x1, double y1, const QColor& color) const {
    p.fillRect(crect(x0, y0, x1, y1), color);
}

void Grid::hline(double x0, double x1, double y, const QColor& color, int width) const {
    const int w = width > 0 ? width : lw;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double yc = c(y, w);
    p.drawRect(
        QRectF(QPointF(c(x0) - lw / 2.0, yc - w / 2.0), QPointF(c(x1) + lw / 2.0, yc + w / 2.0)));
}

void Grid::vline(double x, double y0, double y1, const QColor& color, int width) const {
    const int w = width > 0 ? width : lw;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double xc = c(x, w);
    p.drawRect(
        QRectF(QPointF(xc - w / 2.0, c(y0) - lw / 2.0), QPointF(xc + w / 2.0, c(y1) + lw / 2.0)));
}

void Grid::line(QPointF a, QPointF b, const QColor& color, double width,
                Qt::PenCapStyle cap) const {
    p.setPen(pen(color, width, cap));
    p.drawLine(pt(a.x(), a.y()), pt(b.x(), b.y()));
}

void Grid::poly(std::initializer_list<QPointF> design, const QColor& fill,
                const QColor& line) const {
    QPolygonF poly;
    for (const QPointF& d : design)
        poly << cp(d.x(), d.y());
    p.setPen(line.isValid() ? pen(line, lw) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPolygon(poly);
}

void Grid::ellipse(double x0, double y0, double x1, double y1, const QColor& fill,
                   const QColor& line) const {
    p.setPen(line.isValid() ? pen(line, lw) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawEllipse(crect(x0, y0, x1, y1));
}

void Grid::disc(double cx, double cy, double r, const QColor& fill) const {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(pt(cx, cy), r * k, r * k);
}

void Grid::knockOut(const QPainterPath& devicePath, double halo) const {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, 2 * halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::black);
    p.drawPath(devicePath);
    p.restore();
}

QPainterPath gearPath(QPointF centre, double outer, double inner, double hole, int teeth) {
    QPainterPath path;
    const double step = 2 * std::numbers::pi / teeth;
    // The tooth keeps a straight flank: narrower at the tip than at its root.
    const double root = step * 0.30, tip = step * 0.18;
    auto at = [&](double r, double a) {
        return QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    };
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step - std::numbers::pi / 2;
        const QPointF pts[] = {at(inner, a - root), at(outer, a - tip), at(outer, a + tip),
                               at(inner, a + root)};
        if (i == 0)
            path.moveTo(pts[0]);
        else
            path.lineTo(pts[0]);
        for (int j = 1; j < 4; ++j)
            path.lineTo(pts[j]);
    }
    path.closeSubpath();
    path.addEllipse(centre, hole, hole);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

QPainterPath arrowHead(QPointF tip, QPointF direction, double length, double halfWidth) {
    const double len = std::hypot(direction.x(), direction.y());
    const QPointF u = direction / len;
    const QPointF n(-u.y(), u.x());
    const QPointF base = tip - u * length;
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(base + n * halfWidth);
    path.lineTo(base - n * halfWidth);
    path.closeSubpath();
    return path;
}

void paintPhoto(QPainter& p, const QRectF& r) {
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    QLinearGradient skyGrad(r.topLeft(), r.bottomLeft());
    skyGrad.setColorAt(0, QColor(0x8E, 0xCB, 0xF3));
    skyGrad.setColorAt(1, QColor(0xE6, 0xF4, 0xFC));
    p.fillRect(r, skyGrad);

    const double w = r.width(), h = r.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF3, 0xC4, 150));
    const QPointF sun(r.left() + 0.74 * w, r.top() + 0.30 * h);
    const double sr = 0.13 * std::min(w, h);
    p.drawEllipse(sun, sr * 1.6, sr * 1.6);
    p.setBrush(pal::amber);
    p.drawEllipse(sun, sr, sr);

    QPainterPath back;
    back.moveTo(r.left(), r.top() + 0.72 * h);
    back.cubicTo(r.left() + 0.20 * w, r.top() + 0.38 * h, r.left() + 0.38 * w, r.top() + 0.40 * h,
                 r.left() + 0.55 * w, r.top() + 0.66 * h);
    back.cubicTo(r.left() + 0.70 * w, r.top() + 0.52 * h, r.left() + 0.86 * w, r.top() + 0.50 * h,
                 r.right(), r.top() + 0.62 * h);
    back.lineTo(r.bottomRight());
    back.lineTo(r.bottomLeft());
    back.closeSubpath();
    p.setBrush(pal::greenLight);
    p.drawPath(back);

    QPainterPath front;
    front.moveTo(r.left(), r.top() + 0.88 * h);
    front.cubicTo(r.left() + 0.30 * w, r.top() + 0.66 * h, r.left() + 0.62 * w, r.top() + 0.70 * h,
                  r.right(), r.top() + 0.82 * h);
    front.lineTo(r.bottomRight());
    front.lineTo(r.bottomLeft());
    front.closeSubpath();
    p.setBrush(pal::green);
    p.drawPath(front);
    p.restore();
}

void paintCalendarPage(QPainter& p, const QRectF& r, bool withPhoto) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width(), h = r.height();
    const double line = std::max(1.0, w / 48.0);
    const double radius = w * 0.05;

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x30, 0x45, 40));
    p.drawRoundedRect(r.translated(w * 0.025, h * 0.03), radius, radius);

    p.setPen(QPen(pal::ink, line));
    p.setBrush(pal::paper);
    p.drawRoundedRect(r, radius, radius);

    const double m = w * 0.09;
    double top = r.top() + h * 0.10;
    if (withPhoto) {
        const QRectF photo(r.left() + m, top, w - 2 * m, h * 0.40);
        paintPhoto(p, photo);
        top = photo.bottom() + h * 0.06;
    } else {
        const QRectF band(r.left() + m, top, w - 2 * m, h * 0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(pal::blue);
        p.drawRoundedRect(band, radius * 0.4, radius * 0.4);
        top = band.bottom() + h * 0.05;
    }

    // A small page keeps a few larger cells: seven narrow columns melt into
    // a grey band below about 60 px.
    const bool small = w < 60;
    const int cols = small ? 4 : 7, rows = small ? 3 : 5;
    const double gx = (w - 2 * m) / cols;
    const double gy = (r.bottom() - m * 0.9 - top) / rows;
    const double cell = std::min(gx, gy) * (small ? 0.78 : 0.72);
    p.setPen(Qt::NoPen);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            QColor color = small ? QColor(0xAE, 0xBA, 0xC7) : pal::greyLight;
            if (col == 0 && !small) color = QColor(0xF4, 0xB2, 0xAC);
            if (row == (small ? 1 : 2) && col == (small ? 2 : 4)) color = pal::red;
            p.setBrush(color);
            const QPointF centre(r.left() + m + gx * (col + 0.5), top + gy * (row + 0.5));
            p.drawRoundedRect(QRectF(centre.x() - cell / 2, centre.y() - cell / 2, cell, cell),
                              cell * 0.2, cell * 0.2);
        }
    }

    // Rings where the page hangs: drawn last so they pass over the edge.
    p.setPen(QPen(pal::ink, line * 1.4, Qt::SolidLine, Qt::RoundCap));
    for (double fx : {0.3, 0.7}) {
        const double x = r.left() + w * fx;
        p.drawLine(QPointF(x, r.top() - h * 0.04), QPointF(x, r.top() + h * 0.05));
    }
    p.restore();
}

void paintFolderBack(QPainter& p, const QRectF& r) {
    const double w = r.width(), h = r.height();
    const double line = std::max(1.0, w / 48.0);
    QPainterPath back;
    back.moveTo(r.left(), r.bottom());
    back.lineTo(r.left(), r.top());
    back.lineTo(r.left() + 0.36 * w, r.top());
    back.lineTo(r.left() + 0.44 * w, r.top() + 0.13 * h);
    back.lineTo(r.right(), r.top() + 0.13 * h);
    back.lineTo(r.right(), r.bottom());
    back.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal::ink, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pal::amber);
    p.drawPath(back);
    p.restore();
}

void paintFolderFront(QPainter& p, const QRectF& r) {
    const double w = r.width(), h = r.height();
    const double line = std::max(1.0, w / 48.0);
    QPainterPath front;
    front.moveTo(r.left() + 0.12 * w, r.top() + 0.46 * h);
    front.lineTo(r.right() + 0.06 * w, r.top() + 0.46 * h);
    front.lineTo(r.right(), r.bottom());
    front.lineTo(r.left(), r.bottom());
    front.closeSubpath();
    QLinearGradient grad(r.left(), r.top() + 0.46 * h, r.left(), r.bottom());
    grad.setColorAt(0, pal::amberLight);
    grad.setColorAt(1, QColor(0xF5, 0xC2, 0x58));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal::ink, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(grad);
    p.drawPath(front);
    p.restore();
}

} // namespace art::detail
