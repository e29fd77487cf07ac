#include "app/ViewControls.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

// ------------------------------------------------------------ scroll box

TPriScrollbox::TPriScrollbox(QWidget* parent) : QScrollArea(parent) {
    setWidget(new QWidget);
    setWidgetResizable(false);
    // The work area's colour shows around the page, also where the content
    // does not reach.
    viewport()->setAutoFillBackground(true);
    widget()->setAutoFillBackground(true);
    widget()->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TPriScrollbox::horzScrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TPriScrollbox::vertScrolled);
}

int TPriScrollbox::hScroll() const { return horizontalScrollBar()->value(); }
int TPriScrollbox::vScroll() const { return verticalScrollBar()->value(); }

void TPriScrollbox::setScroll(int h, int v) {
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void TPriScrollbox::fitContent() {
    QRect r;
    for (QObject* o : widget()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) r |= w->geometry();
    widget()->resize(std::max(r.right() + 1, viewport()->width()),
                     std::max(r.bottom() + 1, viewport()->height()));
}

void TPriScrollbox::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    emit resized();
}

void TPriScrollbox::wheelEvent(QWheelEvent* e) {
    if (e->modifiers() & Qt::ControlModifier) {
        emit zoomWheel(e->position().toPoint(), e->angleDelta().y());
        e->accept();
        return;
    }
    QScrollArea::wheelEvent(e);
}

bool TPriScrollbox::eventFilter(QObject* o, QEvent* e) {
    if (o == widget() && e->type() == QEvent::MouseButtonPress) emit contentClicked();
    return QScrollArea::eventFilter(o, e);
}

// ------------------------------------------------------------ picture

TImage_Ex::TImage_Ex(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    resize(105, 105);
}

void TImage_Ex::setPicture(const QPixmap& p) {
    picture_ = p;
    update();
}

void TImage_Ex::SetBltLoop(bool v) {
    loop_ = v;
    update();
}

void TImage_Ex::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    if (!loop_) {
        p.drawPixmap(0, 0, picture_);
        return;
    }
    const int w = picture_.width(), h = picture_.height();
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < height(); y += h)
        for (int x = 0; x < width(); x += w) p.drawPixmap(x, y, picture_);
}

void TImage_Ex::enterEvent(QEnterEvent*) { emit mouseEntered(); }
void TImage_Ex::leaveEvent(QEvent*) { emit mouseLeft(); }
void TImage_Ex::mouseMoveEvent(QMouseEvent* e) { emit mouseMoved(e->position().toPoint()); }
void TImage_Ex::mousePressEvent(QMouseEvent* e) { emit mousePressed(e->position().toPoint()); }
void TImage_Ex::mouseReleaseEvent(QMouseEvent* e) { emit mouseReleased(e->position().toPoint()); }

// ------------------------------------------------------------ label

TLabelSX::TLabelSX(QWidget* parent) : QWidget(parent) {}

void TLabelSX::setText(const QString& t) {
    text_ = t;
    update();
}

void TLabelSX::SetBltAngle(int v) {
    switch (v) {
    case 90: case 900: angle_ = 900; break;
    case 180: case 1800: angle_ = 1800; break;
    case 270: case 2700: angle_ = 2700; break;
    default: angle_ = 0; break;
    }
    update();
}

void TLabelSX::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back = color_.isValid() ? color_ : palette().color(backgroundRole());
    if (!transparent_) p.fillRect(rect(), back);
    if (color_.isValid() && !transparent_)
        p.setPen(qGray(back.rgb()) < 128 ? Qt::white : Qt::black);
    else
        p.setPen(palette().color(foregroundRole()));
    const QFontMetrics fm(font());
    const bool turned = angle_ == 900 || angle_ == 2700;
    const int length = turned ? height() : width();
    // Lines end at CR LF or before the character that would overflow.
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') {
            lines << line;
            line.clear();
            ++i;
            continue;
        }
        if (!line.isEmpty() && fm.horizontalAdvance(line + text_[i]) > length) {
            lines << line;
            line.clear();
        }
        line += text_[i];
    }
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    const int n = static_cast<int>(lines.size());
    const int h = fm.height();
    // Spread characters of one line over `room`, as the layout does.
    auto drawLine = [&](const QString& l, int along, int across, int room, bool spread) {
        const int w = fm.horizontalAdvance(l);
        if (!spread || l.size() <= 1) {
            if (spread) along += room / 2 - w / 2;
            if (turned) {
                p.save();
                p.translate(across, along);
                p.rotate(90);
                p.drawText(0, fm.ascent(), l);
                p.restore();
            } else {
                p.drawText(along, across + fm.ascent(), l);
            }
            return;
        }
        const int gaps = static_cast<int>(l.size()) - 1;
        const int free = room - w, gap = free / gaps, extra = free % gaps;
        int pos = along;
        for (int i = 0; i < l.size(); ++i) {
            const QString c = l.mid(i, 1);
            if (turned) {
                p.save();
                p.translate(across, pos);
                p.rotate(90);
                p.drawText(0, fm.ascent(), c);
                p.restore();
            } else {
                p.drawText(pos, across + fm.ascent(), c);
            }
            pos += fm.horizontalAdvance(c) + gap + (i < extra ? 1 : 0);
        }
    };
    if (!turned) {
        const int free = height() - n * h;
        int y = long_ == tlBottom ? free : long_ == tlCenter ? free / 2 : 0;
        int gap = 0, gapExtra = 0;
        if (long_ == tlKintou) {
            if (free < 0) y = free;
            else if (n == 1) y = height() / 2 - (n * h) / 2;
            else {
                y = 0;
                gap = free / (n - 1);
                gapExtra = free % (n - 1);
            }
        }
        for (int i = 0; i < n && y <= height(); ++i) {
            const int w = fm.horizontalAdvance(lines[i]);
            const int x = side_ == psRight ? width() - w : side_ == psCenter ? width() / 2 - w / 2 : 0;
            drawLine(lines[i], side_ == psKintou ? 0 : x, y, width(), side_ == psKintou);
            y += h + gap + (i < gapExtra ? 1 : 0);
        }
    } else {
        const int free = width() - n * h;
        int x = side_ == psLeft ? n * h : side_ == psCenter ? (n * h) / 2 + width() / 2 : width();
        int gap = 0, gapExtra = 0;
        if (side_ == psKintou) {
            if (free < 0) x = n * h;
            else if (n == 1) x = width() / 2 + (n * h) / 2;
            else {
                x = width();
                gap = free / (n - 1);
                gapExtra = free % (n - 1);
            }
        }
        for (int i = 0; i < n && x + h >= 0; ++i) {
            const int w = fm.horizontalAdvance(lines[i]);
            const int y = long_ == tlBottom ? height() - w : long_ == tlCenter ? height() / 2 - w / 2 : 0;
            drawLine(lines[i], long_ == tlKintou ? 0 : y, x, height(), long_ == tlKintou);
            x -= h + gap + (i < gapExtra ? 1 : 0);
        }
    }
}
