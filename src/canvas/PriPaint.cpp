#include "canvas/PriPaint.h"

#include "canvas/CanvasAccessible.h"

#include <QDir>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "objects/DrawUtils.h"

TPriPaint::TPriPaint(QWidget* parent, TPaintHost* host) : QWidget(parent), host_(host) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The keyboard user reaches the page with Tab like any other control.
    setFocusPolicy(Qt::StrongFocus);
    // Screen readers see the page's objects as the canvas's children.
    installCanvasAccessible();
    core_.setMessageHandler(
        [this](const QString& text) { QMessageBox::information(window(), QStringLiteral("Velmora"), text); });
    core_.setErrorHandler([this](const QString& text) {
        const QString head =
            fileAction_.isEmpty() ? QStringLiteral("ファイルの処理に失敗しました。") : fileAction_;
        QMessageBox::critical(window(), QStringLiteral("Velmora"), head + QStringLiteral("\n\n詳細: ") + text);
    });
    // A step on the paper or the record settings, or its undo: the page
    // follows the paper, and a record shown from other files is stale.
    core_.setSettingsHandler([this](const TDocumentSettings& before) {
        const TDocumentSettings now = core_.Settings();
        if (!(now.Paper == before.Paper) && !(host_ && host_->PaperChanged())) {
            UpdatePrinterPaper();
            RenderPage(nullptr, true, true);
        }
        const bool otherRecords = now.RecordMainFile != before.RecordMainFile ||
                                  now.RecordMeisaiFile != before.RecordMeisaiFile ||
                                  now.RecordHeader != before.RecordHeader ||
                                  now.PrintMode != before.PrintMode;
        if (otherRecords && BrowsedRecord() >= 0) BrowseRecord(-1);
    });
}

TPriPaint::~TPriPaint() = default;

bool TPriPaint::LoadTempLateFile(const QString& fileName, int saveForm) {
    fileAction_ = QStringLiteral("ファイル %1 を開けませんでした。").arg(QDir::toNativeSeparators(fileName));
    const bool ok = core_.LoadTempLateFile(fileName, saveForm);
    fileAction_.clear();
    return ok;
}

bool TPriPaint::SaveTempLateFile(const QString& fileName, int saveForm) {
    fileAction_ = QStringLiteral("ファイル %1 に保存できませんでした。").arg(QDir::toNativeSeparators(fileName));
    const bool saved = core_.SaveTempLateFile(fileName, saveForm);
    fileAction_.clear();
    if (!saved) return false;
    ClearSelection();
    RenderPage(nullptr, true, false);
    return true;
}

void TPriPaint::FitToView(int ox, int oy, int aw, int ah) {
    const QRect g = core_.FitToView(ox, oy, aw, ah);
    setGeometry(g);
}

void TPriPaint::SetVisibleRect(int left, int top, int width, int height) {
    core_.SetVisibleRect(left, top, width, height);
}

void TPriPaint::RenderPage(TPriBase* extra, bool repaintNow, bool whole) {
    core_.RenderPage(extra, whole);
    if (repaintNow) repaint();
    ShowSelectionStatus();
}

void TPriPaint::ShowSelectionStatus() {
    if (host_) host_->SetStatusText(core_.SelectionStatusText());
}

void TPriPaint::ClearSelection() {
    for (auto it = core_.SelectList().rbegin(); it != core_.SelectList().rend(); ++it)
        (*it)->EndDrag();
    core_.ClearSelection();
    if (host_) {
        host_->UpdateFontBar(nullptr);
        host_->UpdateEditButtons();
    }
}

void TPriPaint::paintEvent(QPaintEvent*) {
    // Painting only copies the visible part of the page bitmap; what follows
    // the mouse (band, drag frames, rubber line) is drawn over it.
    if (core_.VisibleRect().isEmpty()) core_.SetVisibleRect(0, 0, width(), height());
    QPainter p(this);
    const QRect vis = core_.VisibleRect();
    p.drawImage(vis.topLeft(), core_.PageBitmap(), vis);

    if (FocusFrameShown()) {
        // Dots of the highlight colour on the colour of text drawn over it:
        // the frame reads on a light page, a dark photo and a dark theme.
        const QRect f = FocusFrameRect().adjusted(0, 0, -1, -1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::HighlightedText), 1));
        p.drawRect(f);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(f);
    }

    QPen frame(Qt::black, 1, Qt::DotLine);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    const TMouseNum state = core_.SelectCheck;
    if ((state == mnSearch || (state == mnAdd && core_.ObjectMode != omLine)) && !band_.IsEmpty())
        p.drawRect(outlineRect(band_.Left, band_.Top, band_.Right, band_.Bottom));
    if (state == mnMove || state == mnSize)
        for (TPriBase* o : core_.SelectList()) {
            const TRect& d = o->DrawnDragRect();
            if (!d.IsEmpty()) p.drawRect(outlineRect(d.Left, d.Top, d.Right, d.Bottom));
        }
    if (state == mnAdd && core_.ObjectMode == omLine) p.drawLine(down_, last_);
    if (state == mnSize && core_.ObjectMode == omLine)
        if (auto* line = dynamic_cast<TPriLine*>(current_)) {
            QPoint grabbed, fixed;
            LineEnds(*line, hitHandle_, grabbed, fixed);
            p.setPen(QPen(Qt::white, std::max(1, line->Pen().Width)));
            p.drawLine(fixed, lineSnap_ ? last_ : grabbed + (last_ - down_));
        }
}
