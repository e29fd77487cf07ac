#pragma once

#include "printing/PrintComposer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <functional>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

// The forms below are built into the program and into the print utility
// library. Their widgets and layouts are members, so the library frees every
// block it made itself and its allocation counter sees them all go.

// The OK and Cancel row the print forms end with: OK is the default button,
// Cancel rejects the form. The caller connects OK.
void addOkCancelRow(QDialog& form, QHBoxLayout& row, QPushButton& ok, QPushButton& cancel);

// A number box that lets the user type freely and puts the number right on
// key release: an empty text becomes 0, a number below the minimum becomes
// 0 (then the box's own minimum), one above the maximum the maximum. Only
// digits are accepted, and a leading minus where negative numbers are
// allowed; a lone minus waits for its digits.
class TSpinEditSX : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEditSX(int min = 0, int max = 99, int value = 0);
    // The correction of a key release, also used when the box loses focus.
    void correct();

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// The print dialog: the current printer, its setup, copies, quality, page
// range, a shift of the output and, for record jobs, the first cell. OK
// writes copies and quality into the printer's settings.
class TPrintDlgSX : public QDialog {
    Q_OBJECT
public:
    // The smaller variant of the print utility library has no start
    // position.
    explicit TPrintDlgSX(bool libraryVariant = false, QWidget* parent = nullptr);

    void SetOffsets(int right, int down);
    void SetSeatRange(int columns, int rows);
    // A line over the buttons saying which record file prints and how many
    // records it holds; hidden while empty.
    void SetRecordNote(const QString& text);
    QString RecordNote() const { return recordNote_.text(); }
    // 郵便番号のないレコード: 印刷しない (skip) or 印刷して知らせる, for a
    // document with an address side; hidden until set.
    void SetNoPostalChoice(bool skip);
    bool SkipNoPostal() const { return noPostal_.currentIndex() == 0; }
    QComboBox& NoPostalBox() { return noPostal_; }
    // Offers the calibration sheet: the command prints it with the shift
    // now in the boxes (right, down, whole mm). Hidden while none is set.
    void SetCalibration(std::function<void(int right, int down)> print);

    bool PageAllCheck() const { return pageAll_; }
    int FirstPage() const { return firstPage_; }
    int LastPage() const { return lastPage_; }
    int RightOffset() const { return rightOffset_; }
    int DownOffset() const { return downOffset_; }
    int StartSeatPosX() const { return seatX_; }
    int StartSeatPosY() const { return seatY_; }
    // "連続する月を印刷": 0 prints the page as it is; 1 to 24 prints that
    // many pages from the document's first month.
    void SetMonths(int months);
    int Months() const { return months_; }

    void FillPrinterInfo();

private:
    void OKBtnClick();
    void Btn_PrintSettingClick();
    void updatePageEdits();

    bool library_;
    QVBoxLayout root_;
    QGroupBox info_;
    QGridLayout infoGrid_;
    QLabel nameCaption_, paperCaption_, portCaption_;
    QLabel printerName_, printerPaper_, printerPort_;
    QPushButton setup_;
    QHBoxLayout middle_;
    QGroupBox shift_;
    QGridLayout shiftGrid_;
    QLabel rightCaption_, rightUnit_, downCaption_, downUnit_;
    TSpinEditSX marginRight_, marginBottom_;
    QPushButton calibrate_;
    std::function<void(int, int)> calibration_;
    QHBoxLayout monthsRow_;
    QCheckBox monthsCheck_;
    QSpinBox monthsBox_;
    int months_ = 0;
    QGroupBox copiesBox_;
    QHBoxLayout copiesRow_;
    QLabel copiesCaption_;
    TSpinEditSX copies_;
    QLabel copiesPicture_;
    QGroupBox seatGroup_;
    QHBoxLayout seatRow_;
    TSpinEditSX seatY_Box, seatX_Box;
    QLabel rowCaption_, columnCaption_;
    QHBoxLayout lower_;
    QGroupBox rangeBox_;
    QGridLayout rangeGrid_;
    QRadioButton all_, range_;
    TSpinEditSX pageFirst_, pageLast_;
    QLabel fromCaption_, toCaption_;
    QGroupBox qualityBox_;
    QVBoxLayout qualityColumn_;
    QRadioButton fine_, normal_;
    QButtonGroup quality_;
    QLabel recordNote_;
    QHBoxLayout noPostalRow_;
    QLabel noPostalCaption_;
    QComboBox noPostal_;
    QHBoxLayout buttons_;
    QPushButton ok_, cancel_;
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
    void cancelClick();
    QVBoxLayout root_;
    QLabel label_;
    QProgressBar bar_;
    QPushButton cancelButton_;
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
    QVBoxLayout root_;
    QFormLayout form_;
    QLabel printerCaption_, paperCaption_, orientationCaption_, dpiCaption_;
    QComboBox printer_;
    QLabel port_;
    QComboBox paper_;
    QComboBox orientation_;
    QComboBox dpi_;
    QLabel note_;
    QHBoxLayout buttons_;
    QPushButton ok_, cancel_;
};

// Asks where a PDF goes; empty when the user declined. The name proposed is
// the document's (without folder or extension), or "calendar".
QString askPdfFileName(QWidget* parent, const QString& documentName = QString());
// The folder the last PDF file was saved in, where the next save dialog
// opens (kept in the settings by the window; empty: the documents folder).
QString lastPdfFolder();
void setLastPdfFolder(const QString& folder);
