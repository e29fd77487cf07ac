#pragma once

#include "printing/PrintComposer.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QComboBox;

// The print dialog: the current printer, its setup, copies, quality, page
// range, a shift of the output and, for record jobs, the first cell. OK
// writes copies and quality into the printer's settings.
class TPrintDlgSX : public QDialog {
    Q_OBJECT
public:
    // The smaller variant of the print utility library has no start
    // position and shows its quality choice.
    explicit TPrintDlgSX(bool libraryVariant = false, QWidget* parent = nullptr);

    void SetOffsets(int right, int down);
    void SetSeatRange(int columns, int rows);

    bool PageAllCheck() const { return pageAll_; }
    int FirstPage() const { return firstPage_; }
    int LastPage() const { return lastPage_; }
    int RightOffset() const { return rightOffset_; }
    int DownOffset() const { return downOffset_; }
    int StartSeatPosX() const { return seatX_; }
    int StartSeatPosY() const { return seatY_; }

    void FillPrinterInfo();

private:
    void OKBtnClick();
    void Btn_PrintSettingClick();
    void updatePageEdits();

    bool library_;
    QLabel* printerName_;
    QLabel* printerPaper_;
    QLabel* printerPort_;
    QSpinBox* marginRight_;
    QSpinBox* marginBottom_;
    QGroupBox* seatGroup_;
    QSpinBox* seatY_Box;
    QSpinBox* seatX_Box;
    QRadioButton* all_;
    QRadioButton* range_;
    QSpinBox* pageFirst_;
    QSpinBox* pageLast_;
    QSpinBox* copies_;
    QButtonGroup* quality_;
    bool pageAll_ = true;
    int firstPage_ = 1, lastPage_ = 1;
    int rightOffset_ = 0, downOffset_ = 0;
    int seatX_ = 1, seatY_ = 1;
};

// Shown while pages are composed; its cancel button sets a flag that the
// composer reads after each cell.
class TPrintProgressDlg : public QDialog, public TComposeProgress {
    Q_OBJECT
public:
    explicit TPrintProgressDlg(QWidget* parent = nullptr);
    bool CancelFlg() const { return cancel_; }
    void start(int maximum) override;
    bool step() override;
    void finish() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* label_;
    QProgressBar* bar_;
    bool cancel_ = false;
};

// Printer setup: which printer, its paper and direction, its resolution.
// On OK the choice becomes the printer's and the kit reads it afresh.
class TQzPrinterSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TQzPrinterSetupDialog(QWidget* parent = nullptr);
    bool Execute();

private:
    void printerChanged(int index);
    QComboBox* printer_;
    QComboBox* paper_;
    QComboBox* orientation_;
    QComboBox* dpi_;
    QLabel* note_;
};

// Asks where a PDF goes; empty when the user declined.
QString askPdfFileName(QWidget* parent);
