#include "dlgpack/PositionIcons.h"

#include "art/Paint.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

namespace dlgpack {
namespace {

using namespace art::detail;

// Every picture shows objects as bars against a guide line in the
// horizontal group's terms (x across, y down); the vertical group mirrors
// it over the diagonal, which keeps the pixel snapping intact.
void noChange(const Grid& g) {
    g.box(4.5, 4.5, 13.5, 9.5, pal::greyLight, pal::grey);
    g.box(9.5, 14.5, 20.5, 19.5, pal::greyLight, pal::grey);
}

void nearEdge(const Grid& g) {
    g.box(5.5, 4.5, 19.5, 9.5, pal::blueLight);
    g.box(5.5, 14.5, 14.5, 19.5, pal::blueLight);
    g.vline(3, 2, 22, pal::red, g.bold);
}

void centre(const Grid& g) {
    g.box(4.5, 4.5, 19.5, 9.5, pal::blueLight);
    g.box(7.5, 14.5, 16.5, 19.5, pal::blueLight);
    g.vline(12, 2, 22, pal::red, g.bold);
}

void farEdge(const Grid& g) {
    g.box(4.5, 4.5, 18.5, 9.5, pal::blueLight);
    g.box(9.5, 14.5, 18.5, 19.5, pal::blueLight);
    g.vline(21, 2, 22, pal::red, g.bold);
}

void distribute(const Grid& g) {
    g.vline(2, 4, 20, pal::red, g.lw);
    g.vline(22, 4, 20, pal::red, g.lw);
    g.box(3.5, 7.5, 7.5, 16.5, pal::blueLight);
    g.box(10.5, 7.5, 13.5, 16.5, pal::blueLight);
    g.box(16.5, 7.5, 20.5, 16.5, pal::blueLight);
}

using Painter = void (*)(const Grid&);
constexpr Painter kPainters[] = {noChange, nearEdge, centre, farEdge, distribute};

} // namespace

QPixmap alignIcon(int tag, bool vertical, int pixels) {
    if (tag < 0 || tag > 4 || pixels <= 0) return QPixmap();
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        if (vertical) p.setTransform(QTransform(0, 1, 1, 0, 0, 0));
        kPainters[tag](Grid(p, pixels));
    }
    return QPixmap::fromImage(image);
}

} // namespace dlgpack
