#pragma once

#include "printing/CardPaperList.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The card paper choice: a maker, one of its ready-cut sheets, and the
// sheet drawn with its cells. The papers come from the card paper list and,
// when it is installed, gLabels' catalogue. Widgets and layouts are members,
// so the library frees every block it made itself.
class TPrintPaperSetDlg : public QDialog {
public:
    TPrintPaperSetDlg();
    ~TPrintPaperSetDlg() override;

    // Nonzero for a portrait document: papers are then taken turned.
    void SetVec(int v) { vec_ = v; }
    // Reads the list file and the catalogue folders. False when there is no
    // paper to offer at all; Problems() then says why. What could not be read
    // while other papers could is shown in the dialog.
    // The user's own layouts (userFile, may be missing) follow the list's
    // papers under their own maker.
    bool LoadFile(const QString& fileName, const QStringList& catalogueFolders,
                  const QString& userFile = QString());
    const QStringList& Problems() const { return problems_; }
    // Chooses the maker and paper at these positions, the first of each
    // where a position lies beyond the list.
    void SelectPositions(int maker, int paper);
    // Chooses the paper laid out like `paper` (a document's), when the list
    // has one; false, and nothing changed, when it has not.
    bool SelectLayout(const TPriPaper& paper);
    int MakerIndex() const { return ComboBox_Maker.currentIndex(); }
    int PaperIndex() const { return PaperBox.currentRow(); }
    // The chosen paper as the document takes it.
    const TPriPaper& PaperObj() const { return paperObj_; }
    // How many makers come from the card paper list (the catalogue's follow).
    int OwnMakerCount() const { return ownMakers_; }

    void ComboBox_MakerClick();
    void PaperBoxClick();
    // The sheet with its cells, scaled into the frame of the given size.
    void PaintSheet(QPainter& p, QRect frame) const;

private:
    class SheetView : public QFrame {
    public:
        explicit SheetView(const TPrintPaperSetDlg& owner) : owner_(owner) {}

    protected:
        void paintEvent(QPaintEvent*) override;

    private:
        const TPrintPaperSetDlg& owner_;
    };

    int vec_ = 1;
    std::vector<TPaperUnit> units_;
    int ownMakers_ = 0;
    QStringList problems_;
    TPriPaper paperObj_;

    QVBoxLayout root_;
    QHBoxLayout body_;
    QGroupBox group_;
    QVBoxLayout column_;
    QLabel makerLabel_;
    QComboBox ComboBox_Maker;
    QLabel paperLabel_;
    QListWidget PaperBox;
    SheetView PBox_Main;
    QLabel note_;
    QHBoxLayout buttons_;
    QPushButton ok_, cancel_;
};
