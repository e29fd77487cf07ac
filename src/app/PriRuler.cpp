#include "app/PriRuler.h"

#include "objects/Fonts.h"
#include "platform/AppFolder.h"
#include "platform/Rounding.h"

#include <QPainter>

TPriRuler::TPriRuler(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void TPriRuler::SetBltVec(TBltVec v) { vec_ = v, update(); }
void TPriRuler::SetBltStart(int v) { start_ = v, update(); }
void TPriRuler::SetBackSize(int v) { backSize_ = v, update(); }
void TPriRuler::SetBltSameSize(int v) { sameSize_ = v, update(); }
void TPriRuler::SetBltmmSize(int v) { mmSize_ = v, update(); }
void TPriRuler::SetBltStrCheck(bool v) { strCheck_ = v, update(); }
void TPriRuler::SetBltUnit(TBltUnit v) { unit_ = v, update(); }
void TPriRuler::SetTextColor(const QColor& c) { textColor_ = c, update(); }
void TPriRuler::SetColor(const QColor& c) { color_ = c, update(); }
void TPriRuler::SetCursorPoint(QPoint p) { cursor_ = p, update(); }

int TPriRuler::UnitStep(TBltUnit unit) {
    switch (unit) {
    case bu10mm: return 10;
    case bu20mm: return 20;
    case bu25mm: return 25;
    case bu50mm: return 50;
    case bu100mm: return 100;
    }
    return 25;
}

int TPriRuler::TickCount() const {
    if (sameSize_ <= 0 || mmSize_ <= 0 || backSize_ <= 0) return 0;
    return mmSize_ / UnitStep(unit_) + 1;
}

int TPriRuler::TickPosition(int k) const {
    const int s = UnitStep(unit_);
    return truncToInt(double(backSize_) / sameSize_ * (k * s / 254.0 * screenDpi())) + start_;
}

void TPriRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, color_);
    // A one-pixel raised frame.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    const int count = TickCount();
    const bool horz = vec_ == bvHorz;
    const int thick = horz ? height() : width();
    const int q = thick / 4;
    p.setPen(textColor_);
    QFont font = documentFont(QStringLiteral("ＭＳ Ｐゴシック"), pointsToPixels(9, screenDpi()));
    p.setFont(font);
    const QFontMetrics fm(font);
    for (int k = 0; k < count; ++k) {
        const int pos = TickPosition(k);
        int depth = 3 * q;
        int number = -1;
        switch (unit_) {
        case bu10mm:
            depth = k % 10 == 0 ? q : k % 5 == 0 ? 2 * q : 3 * q;
            if (k % 10 == 0) number = k / 10;
            break;
        case bu20mm:
            depth = k % 5 == 0 ? q : 3 * q;
            if (k % 5 == 0) number = k / 5;
            break;
        case bu25mm:
            depth = k % 4 == 0 ? q : k % 4 == 2 ? 2 * q : 3 * q;
            if (k % 4 == 0) number = k / 4;
            break;
        case bu50mm:
            depth = k % 2 == 0 ? q : 2 * q;
            if (k % 2 == 0) number = k / 2;
            break;
        case bu100mm:
            depth = q;
            number = k;
            break;
        }
        if (horz)
            p.drawLine(pos, depth, pos, thick);
        else
            p.drawLine(depth, pos, thick, pos);
        if (strCheck_ && number >= 0) {
            const QString text = QString::number(number);
            if (horz) {
                p.drawText(QPoint(pos + 5, q + fm.ascent() - fm.descent()), text);
            } else {
                // Numbers of the vertical ruler lie on their side, as the
                // digits of a vertical face do.
                p.save();
                p.translate(q, pos + 5);
                p.rotate(90);
                p.drawText(QPoint(0, 0), text);
                p.restore();
            }
        }
    }
    if (horz && cursor_.x() >= 0) p.drawLine(cursor_.x() + start_, 0, cursor_.x() + start_, thick);
    if (!horz && cursor_.y() >= 0) p.drawLine(0, cursor_.y() + start_, thick, cursor_.y() + start_);
}
