#include "art/Artwork.h"

#include "art/Paint.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

using namespace detail;

QImage canvas(QSize size, const QColor& fill = Qt::transparent) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QFont font(const QStringList& families, int pixels, bool bold) {
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QPainterPath star(QPointF centre, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = i % 2 ? inner : outer;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void softDisc(QPainter& p, QPointF centre, double radius, QColor color) {
    QRadialGradient grad(centre, radius);
    grad.setColorAt(0, color);
    color.setAlpha(0);
    grad.setColorAt(1, color);
    p.setPen(Qt::NoPen);
    p.setBrush(grad);
    p.drawEllipse(centre, radius, radius);
}

} // namespace

QPixmap splash() {
    const QSize size(450, 226);
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0, QColor(0xFD, 0xF8, 0xF0));
    bg.setColorAt(0.55, QColor(0xF1, 0xF5, 0xFA));
    bg.setColorAt(1, QColor(0xDC, 0xEB, 0xF9));
    p.fillRect(image.rect(), bg);
    softDisc(p, QPointF(345, 40), 120, QColor(0xFF, 0xE2, 0xA6, 150));
    softDisc(p, QPointF(60, 215), 90, QColor(0xB8, 0xD9, 0xF5, 120));
    softDisc(p, QPointF(440, 210), 70, QColor(0xF6, 0xC0, 0xB8, 90));

    // The page leans a little, as one pinned to a wall does.
    p.save();
    p.translate(345, 113);
    p.rotate(4);
    paintCalendarPage(p, QRectF(-68, -86, 136, 176));
    p.restore();

    p.setPen(pal::ink);
    p.setFont(font({"DejaVu Sans", "IPAPGothic"}, 46, true));
    p.drawText(QPointF(30, 100), QStringLiteral("Velmora"));

    p.setPen(Qt::NoPen);
    p.setBrush(pal::red);
    p.drawRoundedRect(QRectF(33, 114, 34, 5), 2.5, 2.5);
    p.setBrush(pal::amber);
    p.drawRoundedRect(QRectF(71, 114, 16, 5), 2.5, 2.5);
    p.setBrush(pal::blue);
    p.drawRoundedRect(QRectF(91, 114, 8, 5), 2.5, 2.5);

    p.setPen(pal::blue);
    p.setFont(font({"IPAPGothic"}, 20, false));
    p.drawText(QPointF(32, 150), QStringLiteral("フォトカレンダー作成"));

    p.setPen(pal::grey);
    p.setFont(font({"DejaVu Sans", "IPAPGothic"}, 11, false));
    p.drawText(QPointF(32, 206), QStringLiteral("Version 1.0"));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap wizardBackground(QSize size, const QColor& base) {
    if (size.isEmpty()) return QPixmap();
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    const QColor plain = base.isValid() ? base.toRgb() : QColor(Qt::white);
    const QColor blue(0x2B, 0x7B, 0xD6);
    // A touch of blue in the dialog's own colour, light or dark.
    auto tinted = [&](double share) {
        return QColor::fromRgbF(float(plain.redF() + (blue.redF() - plain.redF()) * share),
                                float(plain.greenF() + (blue.greenF() - plain.greenF()) * share),
                                float(plain.blueF() + (blue.blueF() - plain.blueF()) * share));
    };

    // Kept within a few percent of the dialog's window colour so that
    // labels, edits and lists placed on it read as they would on a plain
    // dialog, under a light palette or a dark one.
    QLinearGradient bg(0, 0, w * 0.3, h);
    bg.setColorAt(0, plain);
    bg.setColorAt(1, tinted(0.09));
    p.fillRect(image.rect(), bg);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(blue.red(), blue.green(), blue.blue(), 16));
    const double step = 18;
    for (double y = step / 2; y < h; y += step)
        for (double x = step / 2; x < w; x += step)
            p.drawEllipse(QPointF(x, y), 1.1, 1.1);

    // Two gentle waves along the bottom edge, where dialogs keep their buttons
    // on a plain strip anyway.
    for (int i = 0; i < 2; ++i) {
        QPainterPath wave;
        const double edge = h * (0.86 + 0.05 * i);
        wave.moveTo(0, edge);
        wave.cubicTo(w * 0.3, edge - h * 0.07, w * 0.6, edge + h * 0.06, w, edge - h * 0.03);
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        QColor veil = plain;
        veil.setAlpha(120);
        p.setBrush(i == 0 ? QColor(blue.red(), blue.green(), blue.blue(), 14) : veil);
        p.drawPath(wave);
    }
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap startChoice(int which, QSize size) {
    if (size.isEmpty()) return QPixmap();
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit square, centred in whatever shape was asked for.
    const double side = std::min(size.width(), size.height());
    p.translate((size.width() - side) / 2, (size.height() - side) / 2);
    p.scale(side / 64, side / 64);

    if (which == 0) {
        paintCalendarPage(p, QRectF(8, 8, 40, 50));
        const QPainterPath s = star(QPointF(47, 45), 14, 6.2);
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(s);
        p.restore();
        p.setPen(QPen(pal::ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(pal::amber);
        p.drawPath(s);
    } else {
        const QRectF folder(4, 14, 54, 44);
        paintFolderBack(p, folder);
        p.save();
        p.translate(31, 25);
        p.rotate(-6);
        paintCalendarPage(p, QRectF(-17, -21, 34, 42));
        p.restore();
        paintFolderFront(p, folder);
    }
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace art
