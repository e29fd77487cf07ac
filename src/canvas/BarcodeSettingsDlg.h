#pragma once

#include "objects/PriField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>

// "バーコード設定": the symbology of a barcode field, its check character,
// its readable text and its size. With a kind chosen the whole value of a
// record's cell is the code; the first choice keeps the older rule, where
// the value itself names the kind in four parts.
class BarcodeSettingsDlg : public QDialog {
    Q_OBJECT
public:
    BarcodeSettingsDlg(const TBarcodeSettings& settings, int moduleUm, int magnification,
                       QWidget* parent = nullptr);

    TBarcodeSettings Settings() const;
    // 0: the symbology's standard size.
    int ModuleUm() const;
    int Magnification() const;

    // What the user calls each kind, for the list and for messages.
    static QString KindLabel(TBarcodeKind kind);

private:
    void kindChanged();

    QComboBox* kind_;
    QCheckBox* check_;
    QCheckBox* text_;
    QSpinBox* module_;
    QSpinBox* magnification_;
    QLabel* example_;
};
