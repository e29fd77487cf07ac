#pragma once

#include "modules/common/ColorButton.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace modules {

// What PenBrushSetDlg edits; styles are the document's indices.
struct PenBrush {
    int penStyle = 0;
    int penWidth = 1;
    TColor penColor = 0;
    int brushStyle = 0;
    TColor brushColor = 0xFFFFFF;
    int roundNum = -1; // -1: the shape has no rounded corners
};

// Pen and brush of a shape with a live preview. part 0 shows both, 1 the
// pen only, 2 the brush only.
class PenBrushForm : public QDialog {
public:
    PenBrushForm(int part, const PenBrush& initial);
    PenBrush value() const;

private:
    void paintPreview(QPainter& p, QRect area) const;

    QHBoxLayout layout_;
    QFormLayout form_;
    QVBoxLayout side_;
    QComboBox penStyle_;
    QSpinBox penWidth_;
    ColorButton penColor_;
    QComboBox brushStyle_;
    ColorButton brushColor_;
    QSpinBox round_;
    QLabel previewTitle_;
    PaintBox preview_;
    QDialogButtonBox buttons_;
    bool rounded_;
};

} // namespace modules
