#pragma once

#include "objects/Types.h"

#include <QPushButton>
#include <QWidget>
#include <functional>

namespace modules {

// A button that shows a colour and opens the colour dialog when pressed.
class ColorButton : public QPushButton {
public:
    explicit ColorButton(const QString& dialogTitle = QString());

    TColor color() const { return color_; }
    void setColor(TColor c);
    // Told after the user picked a new colour.
    std::function<void()> onChanged;

private:
    void pick();
    QString title_;
    TColor color_ = 0;
};

// A widget painted by a function; previews draw through it.
class PaintBox : public QWidget {
public:
    std::function<void(QPainter&, QRect)> paint;

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace modules
