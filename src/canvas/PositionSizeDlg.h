#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QDoubleSpinBox;

// "位置とサイズ": the selection's place and size on paper in millimetres.
// Values go in and out in the document's paper units (0.1 mm).
class PositionSizeDlg : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QRect rect;                 // the object's, or the one around the selection
        QSize page;                 // the page, for the ranges of X and Y
        bool sizeEditable = true;   // one object selected
        bool widthFixed = false;    // a vertical line
        bool heightFixed = false;   // a horizontal line
    };
    explicit PositionSizeDlg(const Options& options, QWidget* parent = nullptr);

    QPoint Position() const;
    QSize Size() const;

private:
    QDoubleSpinBox* makeBox(const char* name, double min, double max, double value);

    QDoubleSpinBox* x_;
    QDoubleSpinBox* y_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
};
