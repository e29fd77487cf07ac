#include "modules/common/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace modules {

ColorButton::ColorButton(const QString& dialogTitle) : title_(dialogTitle) {
    setIconSize(QSize(36, 14));
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { pick(); });
    setColor(0);
}

void ColorButton::setColor(TColor c) {
    // The palette-relative flag only says how the low 24 bits were chosen.
    color_ = c & 0xFFFFFF;
    QPixmap swatch(iconSize());
    swatch.fill(toQColor(color_));
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(swatch));
    setToolTip(toQColor(color_).name(QColor::HexRgb));
}

void ColorButton::pick() {
    const QColor chosen = QColorDialog::getColor(toQColor(color_), window(), title_);
    if (!chosen.isValid()) return;
    setColor(fromQColor(chosen));
    if (onChanged) onChanged();
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (paint) paint(p, rect());
}

} // namespace modules
