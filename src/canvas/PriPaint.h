#pragma once

#include <QWidget>

#include "document/DocumentCore.h"

// What the canvas asks of the window that holds it.
class TPaintHost {
public:
    virtual ~TPaintHost() = default;
    virtual void UpdateEditButtons() = 0;
    virtual void UpdateFontBar(TPriBase* object) = 0;
    virtual void ResetObjectButtons() = 0;
    virtual void ShowRulerCursor(QPoint point) = 0;
    virtual void SetStatusText(const QString& text) = 0;
};

// The document and the control that shows and edits it. The document
// itself is the GUI-free core it owns; this widget shows the core's page
// bitmap and turns the user's input into calls on the core.
class TPriPaint : public QWidget {
    Q_OBJECT
public:
    explicit TPriPaint(QWidget* parent, TPaintHost* host = nullptr);
    ~TPriPaint() override;

    DocumentCore& Core() { return core_; }
    const DocumentCore& Core() const { return core_; }
    void SetHost(TPaintHost* host) { host_ = host; }

    // --- the document ---
    bool LoadTempLateFile(const QString& fileName, int saveForm = 0);
    bool SaveTempLateFile(const QString& fileName, int saveForm = 0);
    const QString& TempLatePath() const { return core_.TempLatePath(); }
    void SetTempLatePath(const QString& p) { core_.SetTempLatePath(p); }
    void SetCalendarDate(int year, int month) { core_.SetCalendarDate(year, month); }
    bool IsSinglePage() const { return core_.IsSinglePage(); }
    void SetOutMess(TOutMessage* m) { core_.SetOutMess(m); }

    // --- display ---
    // Sizes and places the canvas inside its parent for the current zoom.
    void FitToView(int originX, int originY, int availableWidth, int availableHeight);
    void SetVisibleRect(int left, int top, int width, int height);
    QRect VisibleRect() const { return core_.VisibleRect(); }
    // Redraws the page bitmap (whole or visible part) and, when asked,
    // repaints the control at once.
    void RenderPage(TPriBase* extra, bool repaint, bool whole);
    void ShowSelectionStatus();
    // Puts the printer on the document's paper and takes its margins.
    void UpdatePrinterPaper();

    // --- selection ---
    void ClearSelection();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    DocumentCore core_;
    TPaintHost* host_;
};
