#pragma once

#include "modules/common/ColorButton.h"
#include "objects/PriCarendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>

namespace modules {

// Every setting of a calendar object, with the month drawn by a copy of it.
class CalendarForm : public QDialog {
public:
    explicit CalendarForm(const TPriCarendar& calendar);
    // The calendar with the edited settings and the original's geometry.
    const TPriCarendar& edited() const { return edited_; }

private:
    void apply();
    void paintPreview(QPainter& p, QRect area);

    TPriCarendar edited_;
    QHBoxLayout layout_;
    QVBoxLayout left_;
    QVBoxLayout right_;
    QFormLayout form_;
    QHBoxLayout position_;
    QHBoxLayout font_;
    QGroupBox colorsBox_;
    QGridLayout colors_;
    QComboBox type_;
    QComboBox start_;
    QComboBox steps_;
    QComboBox side_;
    QComboBox along_;
    QComboBox fontName_;
    QSpinBox fontSize_;
    std::array<QLabel, 4> kindLabels_;
    std::array<QLabel, 3> rowLabels_;
    std::array<ColorButton, 4> text_;
    std::array<ColorButton, 4> back1_;
    std::array<ColorButton, 4> back2_;
    QCheckBox grid_;
    QCheckBox transparent_;
    QLabel previewTitle_;
    PaintBox preview_;
    QDialogButtonBox buttons_;
};

} // namespace modules
