#pragma once

#include "document/PriPaper.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>
#include <vector>

// The layout wizard: the sheet and its direction, the grid of pages on it
// (counts, page size, gaps, margins) and a confirmation page. Widgets and
// layouts are members, so the library frees every block it made itself.
class TNewTempLateDlg : public QDialog {
public:
    enum TTempMode { tmNew = 0, tmChange = 1 };
    // The longest length a box takes, 0.1 mm (one metre).
    static constexpr int kMaxLength = 10000;

    TNewTempLateDlg();
    ~TNewTempLateDlg() override;

    TPriPaper& TempPaper() { return temp_; }
    TTempMode Mode() const { return mode_; }
    // Change mode opens on the grid page, filled from TempPaper.
    void SetMode(TTempMode m);
    int Page() const { return pages_.currentIndex(); }
    bool Inches() const { return inches_; }

    // Length texts in the current unit, and back to 0.1 mm.
    QString ToText(int tenthMm) const;
    int FromText(const QString& text) const;
    static bool IsCustomPaper(const QString& name);

    void ComboBox1Change();
    void Radio_PaperVecClick();
    void Btn_NextClick();
    void Btn_BeforeClick();
    void Button_InchClick();
    void CountChange();
    // The sheet and its grid as the preview shows them, in the frame given:
    // the whole sheet, and cells that run off it marked in kOffSheetCell.
    void PaintPreview(QPainter& p, QRect frame) const;
    static constexpr QRgb kCell = 0xFFEEF4FF;
    static constexpr QRgb kOffSheetCell = 0xFFFFB4B4;
    // What the grid page's figures need of the sheet, 0.1 mm: from the
    // top-left corner to the far edge of the last cell.
    QSize GridExtent() const;
    // Empty when the grid fits the sheet, else the message saying which
    // way it does not and by how much.
    QString Overflow() const;

private:
    class Preview : public QFrame {
    public:
        explicit Preview(const TNewTempLateDlg& owner) : owner_(owner) {}

    protected:
        void paintEvent(QPaintEvent*) override;

    private:
        const TNewTempLateDlg& owner_;
    };

    void fillPaperList();
    void fillSecondPage(bool landscapeLayout);
    void arrangeButtons();
    bool landscape() const { return landscape_.isChecked(); }
    bool custom() const;
    QSize listSize() const; // the chosen paper, portrait, 0.1 mm
    // Corrects a length box: empty to 0, above the limit to the limit.
    void correct(QLineEdit& box);
    std::array<QLineEdit*, 6> gridBoxes();

    TPriPaper temp_;
    TTempMode mode_ = tmNew;
    bool inches_ = false;
    std::vector<QSize> sizes_;
    QRegularExpressionValidator lengths_;

    QVBoxLayout root_;
    QHBoxLayout body_;
    QStackedWidget pages_;
    QWidget page1_, page2_, page3_;
    QVBoxLayout p1_, p2_, p3_;
    QLabel p1Title_, p2Title_, done1_, done2_, done3_;
    QGroupBox sizeGroup_;
    QGridLayout sizeGrid_;
    QComboBox ComboBox1;
    QLabel longLabel_, sideLabel_;
    QLineEdit Edit1_Long, Edit1_Side;
    QGroupBox vecBox_;
    QHBoxLayout vecRow_;
    QRadioButton portrait_, landscape_;
    QButtonGroup vecGroup_;
    QPushButton Button_Printer;
    QGroupBox countGroup_, objGroup_, spaceGroup_, marginGroup_;
    QGridLayout countGrid_, objGrid_, spaceGrid_, marginGrid_;
    QLabel rowsLabel_, rowsUnit_, colsLabel_, colsUnit_;
    QSpinBox SpinEdit2_LongCount, SpinEdit2_SideCount;
    QLabel objLongLabel_, objSideLabel_, spLongLabel_, spSideLabel_, topLabel_, leftLabel_;
    // The unit labels beside the eight length boxes.
    std::array<QLabel, 8> units_;
    QLineEdit Edit2_ObjLongSize, Edit2_ObjSideSize, Edit2_ObjLongSpace, Edit2_ObjSideSpace,
        Edit2_TopSpace, Edit2_LeftSpace;
    Preview PBox_Main;
    QHBoxLayout buttons_;
    QPushButton Btn_Before, Btn_Next, Btn_Cancel, Button_Inch;
};
