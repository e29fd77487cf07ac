#pragma once

#include <QColor>
#include <QDialog>

#include "app/SenderSettings.h"
#include "objects/Types.h"

class QComboBox;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QSpinBox;

// The settings dialog: colours of the work area, rulers, grid and margin
// lines, the ruler numbers, and the default font of new text; on a page of
// its own the sender (差出人) that the address side of cards prints.
class TMainSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMainSettingDlg(QWidget* parent = nullptr);

    QColor MainColor() const { return colors_[kMain]; }
    void SetMainColor(const QColor& c) { setColor(kMain, c); }
    QColor RulerBackColor() const { return colors_[kRulerBack]; }
    void SetRulerBackColor(const QColor& c) { setColor(kRulerBack, c); }
    QColor RulerTextColor() const { return colors_[kRulerText]; }
    void SetRulerTextColor(const QColor& c) { setColor(kRulerText, c); }
    QColor GridColor() const { return colors_[kGrid]; }
    void SetGridColor(const QColor& c) { setColor(kGrid, c); }
    QColor MarginColor() const { return colors_[kMargin]; }
    void SetMarginColor(const QColor& c) { setColor(kMargin, c); }
    bool RulerTextCheck() const;
    void SetRulerTextCheck(bool v);
    const TFont& Font() const { return font_; }
    // Shows the font: the name and size items equal to it are selected.
    void SetFont(const TFont& f);

    // How many steps the Edit menu can take back (1: only the last one).
    int UndoLimit() const;
    void SetUndoLimit(int steps);
    static constexpr int kMaxUndoLimit = 1000;

    // The sender as typed, each value without leading or trailing blanks.
    TSenderSettings Sender() const;
    void SetSender(const TSenderSettings& s);

    // Installed scalable faces, sorted, without vertical "@" variants.
    static QStringList InstalledFontNames();

    void accept() override;

private:
    enum Swatch { kGrid, kMargin, kMain, kRulerBack, kRulerText, kFontColor, kSwatchCount };
    void setColor(int which, const QColor& c);
    void pickColor(int which);

    QColor colors_[kSwatchCount];
    QPushButton* buttons_[kSwatchCount] = {};
    QCheckBox* rulerText_ = nullptr;
    QComboBox* fontName_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    QSpinBox* undoLimit_ = nullptr;
    QLineEdit* senderPostal_ = nullptr;
    QLineEdit* senderAddress1_ = nullptr;
    QLineEdit* senderAddress2_ = nullptr;
    QLineEdit* senderName_ = nullptr;
    QLineEdit* senderJointName_ = nullptr;
    QLineEdit* senderPhone_ = nullptr;
    TFont font_;
};
