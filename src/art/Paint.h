#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

// Shared by the icons and the larger pictures, so that both speak with one
// palette and the same motifs (calendar page, photo, folder, gear).
namespace art::detail {

namespace pal {
inline const QColor ink{0x34, 0x45, 0x5A};
inline const QColor paper{0xFF, 0xFF, 0xFF};
inline const QColor paperShade{0xDD, 0xE5, 0xEE};
inline const QColor blue{0x2B, 0x7B, 0xD6};
inline const QColor blueLight{0xA6, 0xCB, 0xF2};
inline const QColor sky{0xC4, 0xE2, 0xF8};
inline const QColor green{0x3C, 0x9D, 0x4E};
inline const QColor greenLight{0x86, 0xC9, 0x7F};
inline const QColor red{0xE0, 0x45, 0x3A};
inline const QColor amber{0xF0, 0xA9, 0x2C};
inline const QColor amberLight{0xF9, 0xD5, 0x80};
inline const QColor grey{0x7D, 0x8B, 0x9C};
inline const QColor greyLight{0xC8, 0xD1, 0xDB};
} // namespace pal

// Drawing in a square design grid (24 units for the icons) on a pixmap of any
// size. Straight lines are placed so that their whole width falls on whole
// pixels: at 16 px an antialiased edge half a pixel off turns a 1 px outline
// into a grey 2 px smear, which is what makes small icons look blurred.
class Grid {
public:
    Grid(QPainter& painter, int pixels, double units = 24.0);

    QPainter& p;
    int px;
    double k;
    int lw;   // the outline weight of the whole set
    int bold; // strokes that are the subject of an icon: arrows, crosses

    double at(double v) const { return v * k; }
    QPointF pt(double x, double y) const { return {at(x), at(y)}; }
    // Centre of a line of width w drawn at design position v.
    double c(double v, int w) const;
    double c(double v) const { return c(v, lw); }
    QPointF cp(double x, double y) const { return {c(x), c(y)}; }
    QRectF crect(double x0, double y0, double x1, double y1) const;
    QPainterPath scaled(const QPainterPath& design) const;

    QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::SquareCap) const;
    void box(double x0, double y0, double x1, double y1, const QColor& fill,
             const QColor& line = pal::ink, double radius = 0) const;
    void dashedBox(double x0, double y0, double x1, double y1, const QColor& fill,
                   const QColor& line) const;
    void fill(double x0, double y0, double x1, double y1, const QColor& color) const;
    void hline(double x0, double x1, double y, const QColor& color, int width = 0) const;
    void vline(double x, double y0, double y1, const QColor& color, int width = 0) const;
    void line(QPointF a, QPointF b, const QColor& color, double width,
              Qt::PenCapStyle cap = Qt::RoundCap) const;
    void poly(std::initializer_list<QPointF> design, const QColor& fill,
              const QColor& line = pal::ink) const;
    void ellipse(double x0, double y0, double x1, double y1, const QColor& fill,
                 const QColor& line = pal::ink) const;
    void disc(double cx, double cy, double r, const QColor& fill) const;
    // Clears the pixels under and around a badge so that it stands apart from
    // the picture behind it without a second outline colour.
    void knockOut(const QPainterPath& devicePath, double halo) const;
};

// Shapes in the caller's own units: design units, scaled later, or pixels.
QPainterPath gearPath(QPointF centre, double outer, double inner, double hole, int teeth);
QPainterPath arrowHead(QPointF tip, QPointF direction, double length, double halfWidth);

// A landscape photo (sky, sun, hills) filling a rectangle, for the larger
// pictures where there is room for gradients.
void paintPhoto(QPainter& p, const QRectF& r);
// A wall calendar page: rings, a photo on the upper part and a month grid
// with a red day below; the grid's first column is Sunday, also red.
void paintCalendarPage(QPainter& p, const QRectF& r, bool withPhoto = true);
// A folder with its front flap open, behind and in front of whatever the
// caller draws between the two calls.
void paintFolderBack(QPainter& p, const QRectF& r);
void paintFolderFront(QPainter& p, const QRectF& r);

} // namespace art::detail
