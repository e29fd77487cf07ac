#include "art/Icons.h"

#include "art/Paint.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace art {
namespace {

using namespace detail;
using P = QPointF;

// Fill-only shapes are snapped to whole pixels (there is no stroke to centre).
QPolygonF snapped(const Grid& g, std::initializer_list<P> design) {
    QPolygonF poly;
    for (const P& d : design)
        poly << P(std::round(g.at(d.x())), std::round(g.at(d.y())));
    return poly;
}

void fillShape(const Grid& g, const QPainterPath& path, const QColor& color) {
    g.p.setPen(Qt::NoPen);
    g.p.setBrush(color);
    g.p.drawPath(path);
}

// A plus sign whose bars are a whole number of pixels and centred on each
// other, however the size divides.
QPainterPath plusPath(const Grid& g, double cx, double cy, double r) {
    const int t = g.bold;
    int n = int(std::lround(2 * r * g.k));
    if ((n - t) % 2 != 0) ++n;
    const double x = std::round(cx * g.k - n / 2.0), y = std::round(cy * g.k - n / 2.0);
    QPainterPath path;
    path.addRect(x, y + (n - t) / 2.0, n, t);
    path.addRect(x + (n - t) / 2.0, y, t, n);
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

void plusBadge(const Grid& g, double cx, double cy, double r) {
    const QPainterPath path = plusPath(g, cx, cy, r);
    g.knockOut(path, g.lw);
    fillShape(g, path, pal::green);
}

void gearBadge(const Grid& g, double cx, double cy, double r) {
    const QPainterPath path = g.scaled(gearPath(P(cx, cy), r, r * 0.70, r * 0.32, 7));
    g.knockOut(path, g.lw);
    fillShape(g, path, pal::ink);
}

void page(const Grid& g, double x0, double y0, double x1, double y1, double fold) {
    g.poly({P(x0, y0), P(x1 - fold, y0), P(x1, y0 + fold), P(x1, y1), P(x0, y1)}, pal::paper);
    g.poly({P(x1 - fold, y0), P(x1 - fold, y0 + fold), P(x1, y0 + fold)}, pal::paperShade);
}

void textLines(const Grid& g, double x0, double x1, std::initializer_list<double> ys) {
    int i = 0;
    for (double y : ys) {
        const bool last = ++i == int(ys.size());
        g.hline(x0, last ? x0 + (x1 - x0) * 0.6 : x1, y, pal::grey);
    }
}

void floppy(const Grid& g, double x0, double y0, double x1, double y1) {
    const double w = x1 - x0, h = y1 - y0;
    const double cut = w * 0.18;
    g.poly({P(x0, y0), P(x1 - cut, y0), P(x1, y0 + cut), P(x1, y1), P(x0, y1)}, pal::blue);
    g.box(x0 + w * 0.24, y0, x1 - w * 0.24, y0 + h * 0.34, pal::greyLight);
    g.vline(x1 - w * 0.38, y0 + h * 0.1, y0 + h * 0.24, pal::ink);
    g.box(x0 + w * 0.18, y0 + h * 0.56, x1 - w * 0.18, y1, pal::paper);
}

void printer(const Grid& g, double dx, double dy) {
    g.box(6.5 + dx, 2.5 + dy, 17.5 + dx, 9.5 + dy, pal::paper);
    g.box(2.5 + dx, 8.5 + dy, 21.5 + dx, 17.5 + dy, pal::greyLight, pal::ink, 1.5);
    g.fill(17.5 + dx, 11 + dy, 19.5 + dx, 12.5 + dy, pal::green);
    g.box(6.5 + dx, 14.5 + dy, 17.5 + dx, 21.5 + dy, pal::paper);
    g.hline(8.5 + dx, 15.5 + dx, 17.5 + dy, pal::grey);
}

// Day cells of a month grid as whole-pixel squares; the snapped sizes differ
// by a pixel here and there, which the eye takes for an even grid.
void dayCells(const Grid& g, double x0, double y0, double pitchX, double pitchY, int rows, int cols,
              int redRow, int redCol) {
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const double x = x0 + col * pitchX, y = y0 + row * pitchY;
            const QColor color = row == redRow && col == redCol ? pal::red : pal::grey;
            g.p.fillRect(QRectF(P(std::round(g.at(x)), std::round(g.at(y))),
                                P(std::round(g.at(x + 2.2)), std::round(g.at(y + 2.2)))),
                         color);
        }
    }
}

// --- the image list ---------------------------------------------------------

void prevFocus(const Grid& g) {
    g.dashedBox(2.5, 5.5, 11.5, 18.5, pal::blueLight, pal::ink);
    QPainterPath arrow;
    arrow.addPolygon(snapped(g, {P(13, 12), P(18.5, 6.5), P(18.5, 9.5), P(22.5, 9.5), P(22.5, 14.5),
                                 P(18.5, 14.5), P(18.5, 17.5)}));
    fillShape(g, arrow, pal::blue);
}

void nextFocus(const Grid& g) {
    // The mirror image of the previous one; the pixel grid is symmetric, so
    // the snapping survives the flip.
    g.p.save();
    g.p.translate(g.px, 0);
    g.p.scale(-1, 1);
    prevFocus(g);
    g.p.restore();
}

void addText(const Grid& g) {
    QPainterPath a;
    a.addPolygon(snapped(g, {P(1.5, 21), P(6.5, 3), P(10.5, 3), P(15.5, 21), P(12, 21), P(11, 17),
                             P(6, 17), P(5, 21)}));
    a.closeSubpath();
    a.addPolygon(snapped(g, {P(6.9, 13.5), P(8.5, 7.5), P(10.1, 13.5)}));
    a.closeSubpath();
    a.setFillRule(Qt::OddEvenFill);
    fillShape(g, a, pal::ink);
    plusBadge(g, 19, 18, 4);
}

void addImage(const Grid& g) {
    g.box(2.5, 4.5, 21.5, 19.5, pal::sky, QColor());
    g.p.save();
    g.p.setClipRect(g.crect(2.5, 4.5, 21.5, 19.5));
    g.poly({P(2.5, 19.5), P(9, 11), P(13, 16), P(16, 12.5), P(21.5, 19.5)}, pal::green, QColor());
    g.p.restore();
    g.disc(16.5, 8.5, 2.2, pal::amber);
    g.box(2.5, 4.5, 21.5, 19.5, QColor());
}

void addField(const Grid& g) {
    for (double y : {4.5, 19.5}) {
        g.hline(3.5, 6.5, y, pal::ink);
        g.hline(17.5, 20.5, y, pal::ink);
    }
    g.vline(3.5, 4.5, 19.5, pal::ink);
    g.vline(20.5, 4.5, 19.5, pal::ink);
    g.hline(8.5, 15.5, 8, pal::blue);
    g.hline(8.5, 15.5, 12, pal::blue);
    g.hline(8.5, 12.5, 16, pal::blue);
}

void addRect(const Grid& g) {
    g.box(3.5, 5.5, 20.5, 18.5, pal::blueLight);
}
// A flat oval, so that it is never taken for the rounded rectangle, whose
// sides stay straight and long.
void addEllipse(const Grid& g) {
    g.ellipse(2.5, 7.5, 21.5, 16.5, pal::blueLight);
}

void addLine(const Grid& g) {
    g.line(P(5, 19), P(19, 5), pal::blue, g.bold, Qt::FlatCap);
    g.box(3, 17, 7, 21, pal::paper);
    g.box(17, 3, 21, 7, pal::paper);
}

void addRoundRect(const Grid& g) {
    g.box(4.5, 3.5, 19.5, 20.5, pal::blueLight, pal::ink, 3.5);
}

void addPortal(const Grid& g) {
    for (double y : {3.5, 10.0, 16.5}) {
        g.fill(2.5, y, 7.5, y + 4.5, pal::blue);
        g.box(2.5, y, 21.5, y + 4.5, QColor());
        g.vline(7.5, y, y + 4.5, pal::ink);
    }
}

void open(const Grid& g) {
    g.poly({P(2.5, 20), P(2.5, 4.5), P(9, 4.5), P(11, 7), P(19.5, 7), P(19.5, 20)}, pal::amber);
    g.poly({P(6.5, 11), P(22.5, 11), P(19.5, 20), P(2.5, 20)}, pal::amberLight);
}

void newPage(const Grid& g) {
    page(g, 4.5, 2.5, 19.5, 21.5, 5);
}

void save(const Grid& g) {
    floppy(g, 3.5, 3.5, 20.5, 20.5);
}

void print(const Grid& g) {
    printer(g, 0, 0);
}

void undo(const Grid& g) {
    const double y1 = g.c(8.5, g.bold), y2 = g.c(18.5, g.bold);
    const double r = (y2 - y1) / 2, x = g.at(14);
    QPainterPath path;
    path.moveTo(g.at(7.5), y1);
    path.lineTo(x, y1);
    path.arcTo(QRectF(x - r, y1, 2 * r, 2 * r), 90, -180);
    path.lineTo(g.at(8), y2);
    g.p.setPen(g.pen(pal::blue, g.bold, Qt::FlatCap));
    g.p.setBrush(Qt::NoBrush);
    g.p.drawPath(path);
    QPainterPath head;
    head.addPolygon(snapped(g, {P(2, 0), P(8.5, -5.5), P(8.5, 5.5)}).translated(0, y1));
    fillShape(g, head, pal::blue);
}

void copy(const Grid& g) {
    g.box(2.5, 2.5, 14.5, 16.5, pal::paper);
    textLines(g, 4.5, 12.5, {6.5, 9.5});
    g.box(8.5, 7.5, 21.5, 21.5, pal::paper);
    textLines(g, 11, 19, {11.5, 14.5, 17.5});
}

void cut(const Grid& g) {
    // Blades taper to their points and cross above the rings, so the shape
    // does not read as a letter X or Y.
    auto blade = [&](P root, P tip) {
        const P d = tip - root;
        const P n = P(-d.y(), d.x()) / std::hypot(d.x(), d.y());
        QPainterPath path;
        path.moveTo(g.pt(root.x() + n.x() * 2, root.y() + n.y() * 2));
        path.lineTo(g.pt(tip.x(), tip.y()));
        path.lineTo(g.pt(root.x() - n.x() * 2, root.y() - n.y() * 2));
        path.closeSubpath();
        fillShape(g, path, pal::ink);
    };
    blade(P(8.5, 15.5), P(17, 1.5));
    blade(P(15.5, 15.5), P(7, 1.5));
    g.disc(12, 10.2, 1.1, pal::greyLight);
    for (double cx : {7.0, 17.0}) {
        QPainterPath ring;
        ring.addEllipse(g.pt(cx, 18), 4 * g.k, 4 * g.k);
        ring.addEllipse(g.pt(cx, 18), 1.9 * g.k, 1.9 * g.k);
        ring.setFillRule(Qt::OddEvenFill);
        fillShape(g, ring, pal::red);
    }
}

void paste(const Grid& g) {
    g.box(3.5, 4.5, 17.5, 21.5, pal::amber, pal::ink, 1.5);
    g.box(7.5, 2.5, 13.5, 6.5, pal::greyLight);
    g.box(10.5, 9.5, 21.5, 22.5, pal::paper);
    textLines(g, 12.5, 19.5, {13, 16, 19});
}

void remove(const Grid& g) {
    const double w = std::round(g.bold * 1.25);
    g.line(P(5.5, 5.5), P(18.5, 18.5), pal::red, w);
    g.line(P(18.5, 5.5), P(5.5, 18.5), pal::red, w);
}

void scan(const Grid& g) {
    // A flatbed with its lid raised and light on the glass; closed, it reads
    // as a tray, and with the photo drawn above it as a screen.
    g.p.save();
    g.p.translate(g.pt(3, 11.5));
    g.p.rotate(-28);
    g.p.setPen(g.pen(pal::ink, g.lw));
    g.p.setBrush(pal::grey);
    g.p.drawRect(QRectF(0, -2.5 * g.k, 19 * g.k, 2.5 * g.k));
    g.p.restore();
    g.poly({P(4, 12.5), P(20, 12.5), P(20, 9.5), P(4, 9.5)}, pal::greenLight, QColor());
    g.box(2.5, 12.5, 21.5, 19.5, pal::greyLight, pal::ink, 1);
    g.fill(15.5, 15, 19, 16.5, pal::green);
}

void selectNone(const Grid& g) {
    g.poly({P(6.5, 2.5), P(6.5, 19.5), P(10.5, 15.5), P(13.5, 21.5), P(16.5, 20), P(13.5, 14.5),
            P(19, 14.5)},
           pal::paper);
}

void preview(const Grid& g) {
    g.box(3.5, 2.5, 15.5, 19.5, pal::paper);
    textLines(g, 5.5, 13.5, {6, 9});
    const QPainterPath lens = [&] {
        QPainterPath path;
        path.addEllipse(g.pt(14.5, 14), 5 * g.k, 5 * g.k);
        return path;
    }();
    g.knockOut(lens, g.lw);
    g.line(P(18.2, 17.7), P(22, 21.5), pal::ink, g.bold + 1);
    g.p.setPen(g.pen(pal::ink, g.bold, Qt::RoundCap));
    g.p.setBrush(QColor(0xC4, 0xE2, 0xF8, 220));
    g.p.drawEllipse(g.pt(14.5, 14), 4.2 * g.k, 4.2 * g.k);
}

void exitDoor(const Grid& g) {
    g.box(3.5, 2.5, 13.5, 21.5, pal::amber);
    g.disc(11, 12.5, 1.1, pal::ink);
    QPainterPath arrow;
    arrow.addPolygon(snapped(g, {P(23, 12), P(18, 6.5), P(18, 10.5), P(11, 10.5), P(11, 13.5),
                                 P(18, 13.5), P(18, 17.5)}));
    arrow.closeSubpath();
    g.knockOut(arrow, g.lw);
    fillShape(g, arrow, pal::blue);
}

void saveAs(const Grid& g) {
    floppy(g, 2.5, 2.5, 17.5, 17.5);
    const P u = P(1, -1) / std::numbers::sqrt2, n = P(1, 1) / std::numbers::sqrt2;
    const P tip(12.5, 22.5), base = tip + u * 4, end = tip + u * 13, cap = end + u * 2.5;
    auto poly = [&](std::initializer_list<P> pts) {
        QPolygonF out;
        for (const P& d : pts)
            out << g.pt(d.x(), d.y());
        return out;
    };
    const double hw = 2.4;
    QPainterPath whole;
    whole.addPolygon(poly({tip, base + n * hw, cap + n * hw, cap - n * hw, base - n * hw}));
    whole.closeSubpath();
    g.knockOut(whole, g.lw);
    g.p.setPen(g.pen(pal::ink, g.lw, Qt::RoundCap));
    g.p.setBrush(pal::amberLight);
    g.p.drawPolygon(poly({tip, base + n * hw, base - n * hw}));
    g.p.setBrush(pal::amber);
    g.p.drawPolygon(poly({base + n * hw, end + n * hw, end - n * hw, base - n * hw}));
    g.p.setBrush(pal::red);
    g.p.drawPolygon(poly({end + n * hw, cap + n * hw, cap - n * hw, end - n * hw}));
}

void recordSetting(const Grid& g) {
    g.box(2.5, 3.5, 21.5, 20.5, pal::paper);
    g.fill(2.5, 3.5, 21.5, 8.5, pal::blue);
    for (double y : {12.5, 16.5})
        g.hline(2.5, 21.5, y, pal::grey);
    for (double x : {8.5, 14.5})
        g.vline(x, 8.5, 20.5, pal::grey);
    g.box(2.5, 3.5, 21.5, 20.5, QColor());
    gearBadge(g, 18, 18, 5.5);
}

void marginLines(const Grid& g) {
    g.box(3.5, 2.5, 20.5, 21.5, pal::paper);
    g.dashedBox(6.5, 5.5, 17.5, 18.5, QColor(), pal::blue);
}

void selectAll(const Grid& g) {
    g.dashedBox(2.5, 2.5, 21.5, 21.5, QColor(), pal::blue);
    g.box(6, 6, 13, 13, pal::blueLight);
    g.ellipse(10, 10, 18, 18, pal::amberLight);
}

void grid(const Grid& g) {
    g.box(3.5, 3.5, 21.5, 21.5, pal::paper);
    for (double v : {8.25, 12.75, 17.25}) {
        g.hline(3.5, 21.5, v, pal::blueLight);
        g.vline(v, 3.5, 21.5, pal::blueLight);
    }
    g.box(3.5, 3.5, 21.5, 21.5, QColor());
}

void paperSetting(const Grid& g) {
    page(g, 5.5, 1.5, 18.5, 16.5, 4);
    g.box(2.5, 15.5, 21.5, 21.5, pal::amberLight);
    int i = 0;
    for (double x = 5.5; x < 20; x += 3, ++i)
        g.vline(x, 15.5, i % 2 ? 17.5 : 18.5, pal::ink);
}

void settings(const Grid& g) {
    g.p.setPen(g.pen(pal::ink, g.lw));
    g.p.setBrush(pal::greyLight);
    g.p.drawPath(g.scaled(gearPath(P(12, 12), 10.5, 7.6, 3.3, 8)));
}

void reload(const Grid& g) {
    const P centre = g.pt(12, 12);
    const double r = 7.5 * g.k;
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    g.p.setPen(g.pen(pal::blue, g.bold, Qt::FlatCap));
    g.p.setBrush(Qt::NoBrush);
    for (double start : {165.0, -15.0}) {
        QPainterPath arc;
        arc.arcMoveTo(box, start);
        arc.arcTo(box, start, -125);
        g.p.drawPath(arc);
        // The head sits where the arc ends, pointing on round the circle.
        const double a = (start - 125) * std::numbers::pi / 180;
        const P at(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
        const P dir(std::sin(a), std::cos(a));
        fillShape(g, arrowHead(at + dir * (3.5 * g.k), dir, 6.5 * g.k, 4.4 * g.k), pal::blue);
    }
}

void ruler(const Grid& g) {
    g.p.save();
    g.p.translate(g.pt(12, 12));
    g.p.rotate(-45);
    const double hl = 11.5 * g.k, hh = 4 * g.k;
    g.p.setPen(g.pen(pal::ink, g.lw));
    g.p.setBrush(pal::amberLight);
    g.p.drawRect(QRectF(-hl, -hh, 2 * hl, 2 * hh));
    for (int i = -3; i <= 3; ++i) {
        const double x = i * 3 * g.k;
        g.p.drawLine(P(x, hh), P(x, hh - (i % 2 ? 2.5 : 4) * g.k));
    }
    g.p.restore();
}

void printerSetting(const Grid& g) {
    printer(g, -1, -1);
    gearBadge(g, 18, 18, 5.5);
}

void sideBar(const Grid& g) {
    g.box(2.5, 3.5, 21.5, 20.5, pal::paper);
    g.fill(2.5, 3.5, 9.5, 20.5, pal::blue);
    for (double y : {7.5, 11.0, 14.5})
        g.hline(4.5, 7.5, y, pal::paper);
    g.vline(9.5, 3.5, 20.5, pal::ink);
    g.box(2.5, 3.5, 21.5, 20.5, QColor());
}

void addCalendar(const Grid& g) {
    g.box(3.5, 4.5, 20.5, 21.5, pal::paper);
    g.fill(3.5, 4.5, 20.5, 9.5, pal::blue);
    g.box(3.5, 4.5, 20.5, 21.5, QColor());
    dayCells(g, 6, 11.5, 3.7, 3.3, 3, 4, 1, 2);
    g.vline(8.5, 2.5, 6.5, pal::ink, g.bold);
    g.vline(15.5, 2.5, 6.5, pal::ink, g.bold);
}

using Painter = void (*)(const Grid&);
// clang-format off
constexpr std::array<Painter, kIconCount> kPainters = {
    prevFocus,    nextFocus,  addText,     addImage,      addField,       //  0
    addRect,      addEllipse, addLine,     addRoundRect,  addPortal,      //  5
    open,         newPage,    save,        print,         undo,           // 10
    copy,         cut,        paste,       remove,        scan,           // 15
    selectNone,   preview,    exitDoor,    saveAs,        recordSetting,  // 20
    marginLines,  selectAll,  grid,        paperSetting,  settings,       // 25
    reload,       ruler,      printerSetting, sideBar,    addCalendar,    // 30
};
// clang-format on

QImage renderImage(int size, const std::function<void(QPainter&, int)>& draw) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
    }
    return image;
}

QPixmap render(int size, const std::function<void(QPainter&, int)>& draw) {
    return QPixmap::fromImage(renderImage(size, draw));
}

// Small sizes get the snapped icon drawing; the larger ones have room for
// the gradients of the photo.
void appIconSmall(const Grid& g) {
    g.box(3.5, 3.5, 20.5, 21.5, pal::paper);
    g.p.save();
    g.p.setClipRect(g.crect(3.5, 3.5, 20.5, 12.5));
    g.fill(3.5, 3.5, 20.5, 12.5, pal::sky);
    g.poly({P(3.5, 12.5), P(9, 7.5), P(12.5, 10.5), P(15.5, 8.5), P(20.5, 12.5)}, pal::green,
           QColor());
    g.disc(15.5, 6.5, 1.8, pal::amber);
    g.p.restore();
    g.box(3.5, 3.5, 20.5, 21.5, QColor());
    // At 16 px two rows of days run together; one row with the red day reads.
    if (g.px < 20)
        dayCells(g, 5.5, 15.5, 3.6, 0, 1, 4, 0, 2);
    else
        dayCells(g, 5.5, 14, 3.6, 3.6, 2, 4, 1, 2);
    g.vline(8.5, 1.5, 5.5, pal::ink, g.bold);
    g.vline(15.5, 1.5, 5.5, pal::ink, g.bold);
}

std::array<std::optional<QIcon>, kIconCount>* iconCache = nullptr;
std::optional<QIcon>* appIconCache = nullptr;

// The cache lives on the heap and is dropped when the application object
// goes, because pixmaps must not outlive the GUI they were made for.
void dropCaches() {
    delete iconCache;
    iconCache = nullptr;
    delete appIconCache;
    appIconCache = nullptr;
}

void ensureCaches() {
    if (iconCache) return;
    iconCache = new std::array<std::optional<QIcon>, kIconCount>();
    appIconCache = new std::optional<QIcon>();
    qAddPostRoutine(dropCaches);
}

} // namespace

QIcon icon(int index) {
    if (index < 0 || index >= kIconCount) return QIcon();
    ensureCaches();
    std::optional<QIcon>& slot = (*iconCache)[index];
    if (!slot) {
        QIcon made;
        // 32 and 48 serve high-density screens, where 16 and 24 are doubled.
        for (int size : {16, 24, 32, 48})
            made.addPixmap(
                render(size, [index](QPainter& p, int px) { kPainters[index](Grid(p, px)); }));
        slot = made;
    }
    return *slot;
}

QIcon appIcon() {
    ensureCaches();
    if (!*appIconCache) {
        QIcon made;
        for (int size : {16, 24, 32, 48, 64, 128})
            made.addPixmap(QPixmap::fromImage(appIconImage(size)));
        *appIconCache = made;
    }
    return **appIconCache;
}

QImage appIconImage(int size) {
    return renderImage(size, [](QPainter& p, int px) {
        if (px < 32) {
            appIconSmall(Grid(p, px));
            return;
        }
        const double m = px * 0.12;
        paintCalendarPage(p, QRectF(m, m * 1.1, px - 2 * m, px - 2.1 * m));
    });
}

} // namespace art
