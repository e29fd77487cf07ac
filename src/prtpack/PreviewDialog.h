#pragma once

#include "document/PriPaper.h"
#include "printing/PrintPreview.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

// The print preview: one sheet at a time at its size on screen, with the
// printer's printable area drawn as a dotted frame. Widgets and layouts are
// members, so the library frees every block it made itself.
class TfrmPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintPreviewDialog(QWidget* parent = nullptr);
    ~TfrmPrintPreviewDialog() override;
    void SetPreview(TPrintPreview* store) { preview_ = store; }
    void SetLeftSpace(int v) { leftSpace_ = v; }
    void SetTopSpace(int v) { topSpace_ = v; }
    void SetRectColor(uint32_t v) { rectColor_ = v; }
    void SetOnePaper(bool v) { onePaper_ = v; }
    QStringList& PrintFileList() { return files_; }
    // The card sheet whose cells are outlined (dotted) over the page, so the
    // cut lines show; none on a single-page sheet.
    void SetCardPaper(const TPriPaper& paper) { cards_ = paper; }
    // Sizes the page and resets the navigation for the paper (W, H) and the
    // unprintable margins (left, top, right, bottom), all screen pixels.
    void LayOut(QSize paper, const QRect& margins);
    // What the user should know before printing, a line each (a record's
    // address problems, a record left out), listed over the sheet; hidden
    // when there is nothing.
    void SetNotes(const QStringList& notes);
    const QListWidget& Notes() const { return notes_; }
    // The paper and direction the job goes out on, in the status bar.
    void SetPaperCaption(const QString& caption);
    int PageIndex() const { return index_; }
    int Total() const;

    void SpeedButton_TopClick();
    void SpeedButton_PrevClick();
    void SpeedButton_NextClick();
    void SpeedButton_LastClick();
    // The page as shown, for painting and for tests.
    void PaintPage(QPainter& p, QSize box);

    // Zoom: the whole sheet in the window ("全体表示", where it starts) or a
    // step from 25 % to 800 % of its size on screen. A step keeps the sheet
    // point under `anchor` (a point of the scrolling viewport) in place.
    void FitPage();
    void ZoomStep(int direction, QPoint anchor);
    void ZoomStep(int direction);
    bool Fitting() const { return zoom_ == 0; }
    // The zoom shown, in percent of the sheet's size on screen.
    int ZoomPercent() const;
    QWidget* PageWidget() { return &page_; }
    QScrollArea* ScrollArea() { return &scroll_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateStatus();
    void placePage();
    double scale() const;
    void zoomTo(int percent, QPoint anchor);

    TPrintPreview* preview_ = nullptr;
    int leftSpace_ = 0, topSpace_ = 0;
    uint32_t rectColor_ = 0x0000FF;
    bool onePaper_ = true;
    QStringList files_;
    int index_ = 0;
    QRect margins_;
    QSize paper_;
    // A parked sheet is read into a page of the dialog's own, so the
    // caller's store is only ever read.
    std::optional<TMetafileEx> sheet_;
    std::optional<TPriPaper> cards_;
    int sheetIndex_ = -1;
    // A sheet that could not be read is told once and then left white.
    int failedSheet_ = -1;
    int zoom_ = 0; // percent; 0 fits the sheet in the window
    int wheelZoom_ = 0;
    QVBoxLayout root_;
    QWidget panel_;
    QHBoxLayout bar_;
    QLabel status_;
    QToolButton top_, prev_, next_, last_;
    QToolButton zoomOut_, zoomIn_, fit_;
    QLabel zoomText_;
    QPushButton print_, close_;
    QScrollArea scroll_;
    QWidget holder_;
    QWidget page_;
    QStatusBar statusBar_;
    QLabel notesCaption_;
    QListWidget notes_;
};
