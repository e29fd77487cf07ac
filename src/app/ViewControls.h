#pragma once

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QWidget>

#include "objects/Types.h"

// A scroll area that says when it was scrolled, so the rulers and the
// visible part of the page can follow.
class TPriScrollbox : public QScrollArea {
    Q_OBJECT
public:
    explicit TPriScrollbox(QWidget* parent = nullptr);
    // The widget the children live on; their coordinates are content
    // coordinates, which scroll with the area.
    QWidget* content() const { return widget(); }
    int hScroll() const;
    int vScroll() const;
    void setScroll(int h, int v);
    // Makes the content at least as large as its children reach.
    void fitContent();

signals:
    void horzScrolled();
    void vertScrolled();
    void contentClicked();
    void resized();
    // Ctrl with the wheel: zoom, at a point of the viewport, by the
    // wheel's angle (120 a notch, positive away from the user).
    void zoomWheel(QPoint at, int angle);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};

// A picture control that can also tile its picture, and reports the mouse
// entering, moving over and leaving it.
class TImage_Ex : public QWidget {
    Q_OBJECT
public:
    explicit TImage_Ex(QWidget* parent = nullptr);
    void setPicture(const QPixmap& p);
    const QPixmap& picture() const { return picture_; }
    bool BltLoop() const { return loop_; }
    void SetBltLoop(bool v);
    int Tag = 0;

signals:
    void mouseEntered();
    void mouseLeft();
    void mouseMoved(QPoint pos);
    void mousePressed(QPoint pos);
    void mouseReleased(QPoint pos);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QPixmap picture_;
    bool loop_ = false;
};

// A label that places its text both ways, can spread it evenly and can
// turn it a quarter for vertical writing.
class TLabelSX : public QWidget {
    Q_OBJECT
public:
    explicit TLabelSX(QWidget* parent = nullptr);
    void setText(const QString& t);
    const QString& text() const { return text_; }
    TSidePos SidePos() const { return side_; }
    void SetSidePos(TSidePos v) { side_ = v, update(); }
    TLongPos LongPos() const { return long_; }
    void SetLongPos(TLongPos v) { long_ = v, update(); }
    int BltAngle() const { return angle_; }
    // 90/900, 180/1800 and 270/2700 are taken; anything else is 0.
    void SetBltAngle(int v);
    void setTransparent(bool t) { transparent_ = t, update(); }
    // The background; without one the palette's window colour. The text
    // goes with it: the palette's text colour on the palette's background,
    // black or white, whichever reads, on a colour of its own.
    void setColor(const QColor& c) { color_ = c, update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    TSidePos side_ = psLeft;
    TLongPos long_ = tlTop;
    int angle_ = 0;
    bool transparent_ = false;
    QColor color_;
};
