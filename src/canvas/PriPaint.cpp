#include "canvas/PriPaint.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

TPriPaint::TPriPaint(QWidget* parent, TPaintHost* host) : QWidget(parent), host_(host) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    core_.setMessageHandler([this](const QString& text) {
        QMessageBox::information(window(), QString(), text);
    });
    core_.setErrorHandler([this](const QString& text) {
        QMessageBox::critical(window(), QString(), text);
    });
}

TPriPaint::~TPriPaint() = default;

bool TPriPaint::LoadTempLateFile(const QString& fileName, int saveForm) {
    return core_.LoadTempLateFile(fileName, saveForm);
}

bool TPriPaint::SaveTempLateFile(const QString& fileName, int saveForm) {
    if (!core_.SaveTempLateFile(fileName, saveForm)) return false;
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

void TPriPaint::UpdatePrinterPaper() {
    // Without a printer of its own the page prints to a file with no
    // unprintable border; the printer layer reports real margins.
    const TPriPaper& p = core_.PrintPaper();
    TPrinterFigures f;
    f.PageWidth = p.PageWidth();
    f.PageHeight = p.PageHeight();
    f.PrintableWidth = f.PageWidth;
    f.PrintableHeight = f.PageHeight;
    core_.SetPrinterFigures(f);
}

void TPriPaint::ClearSelection() {
    core_.ClearSelection();
    if (host_) {
        host_->UpdateFontBar(nullptr);
        host_->UpdateEditButtons();
    }
}

void TPriPaint::paintEvent(QPaintEvent*) {
    // Painting only copies the visible part of the page bitmap.
    if (core_.VisibleRect().isEmpty()) core_.SetVisibleRect(0, 0, width(), height());
    QPainter p(this);
    const QRect vis = core_.VisibleRect();
    p.drawImage(vis.topLeft(), core_.PageBitmap(), vis);
}

void TPriPaint::mouseMoveEvent(QMouseEvent* e) {
    if (host_) host_->ShowRulerCursor(e->position().toPoint());
}
