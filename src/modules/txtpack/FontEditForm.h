#pragma once

#include "modules/common/ColorButton.h"
#include "objects/PriLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace modules {

// The font and the layout settings of a text object, with its text laid out
// by a copy of the object.
class FontEditForm : public QDialog {
public:
    FontEditForm(const TPriLabel& settings, const TFont& font);
    // The settings and the font as edited.
    const TPriLabel& edited() const { return edited_; }

private:
    void apply();
    void paintPreview(QPainter& p, QRect area);

    TPriLabel edited_;
    QHBoxLayout layout_;
    QVBoxLayout right_;
    QFormLayout form_;
    QHBoxLayout fontRow_;
    QHBoxLayout styleRow_;
    QHBoxLayout backRow_;
    QComboBox fontName_;
    QSpinBox fontSize_;
    QCheckBox bold_;
    QCheckBox italic_;
    QLabel colorLabel_;
    ColorButton fontColor_;
    QCheckBox transparent_;
    ColorButton backColor_;
    QComboBox angle_;
    QComboBox side_;
    QComboBox along_;
    QDoubleSpinBox charSpace_;
    QComboBox longSpace_;
    QCheckBox kinsoku_;
    QCheckBox kanji_;
    QLabel previewTitle_;
    PaintBox preview_;
    QDialogButtonBox buttons_;
};

} // namespace modules
