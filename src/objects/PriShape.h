#pragma once

#include "objects/PriBase.h"
#include "platform/Limits.h"

#include <QRect>
#include <algorithm>
#include <utility>

enum TBltShape : uint8_t { nothing, RectAngle, RoundRect, Ellipse, Eraser };

// A pen width, corner size or row height kept within what a document may
// store, so a save always reads back.
inline int strokeInLimits(int v) {
    return std::clamp(v, -limits::kMaxStrokePixels, limits::kMaxStrokePixels);
}

QString bltShapeName(int v);

// A rectangle, rounded rectangle or ellipse filling its bounds, or a white
// eraser over them.
class TPriShape : public TPriBase {
public:
    TPriShape();
    const char* ClassName() const override { return "TPriShape"; }

    TBltShape Shape() const { return shape_; }
    void SetShape(TBltShape v) { shape_ = v; }
    const TPen& Pen() const { return pen_; }
    TPen& Pen() { return pen_; }
    const TBrush& Brush() const { return brush_; }
    TBrush& Brush() { return brush_; }
    int SamePSize() const { return samePSize_; }
    void SetSamePSize(int v) { samePSize_ = strokeInLimits(v); }
    int RoundNum() const { return roundNum_; }
    void SetRoundNum(int v) { roundNum_ = strokeInLimits(v); }
    int PrintPenSize() const { return printPenSize_; }
    // Corner size of a rounded rectangle on the current output device.
    int PrintRoundSize() const { return printRoundSize_; }

    // Draws the shape into `rect`; the print modes clip to `clip` and use
    // the device corner size.
    virtual void DrawShape(QPainter& canvas, const QRect& rect, TBltMode mode, int penWidth,
                           const QRect& clip);
    // The drawn pen width for a page shown at `current` against `base`.
    virtual void FitPenWidth(QSize current, QSize base);

    void DrawFocus(QPainter& canvas) override;
    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    void MmToScreen(QSize current, QSize base, int dpi) override;
    QRect GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) override;
    QRect MapToImageRect(int targetW, int targetH, const TMargins& pageMargins) override;
    void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                 const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage) override;
    void DrawOnPage(TBltMode mode, QPainter& canvas) override;
    void PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;

protected:
    void SetDeviceSizes(double pixelsPerScreenPixel);

    int printPenSize_ = 1;
    int printRoundSize_ = 10;
    // Device pixels per screen pixel at 100 % on the last output device.
    double printScale_ = 1.0;
    // Page bitmap height over the page at 100 % at the last conversion.
    double zoom_ = 1.0;

private:
    TBltShape shape_ = nothing;
    TPen pen_;
    TBrush brush_;
    int samePSize_ = 1;
    int roundNum_ = 10;
};

// A straight line between two opposite corners of its bounds.
class TPriLine : public TPriBase {
public:
    TPriLine();
    const char* ClassName() const override { return "TPriLine"; }

    const TPen& Pen() const { return pen_; }
    TPen& Pen() { return pen_; }
    int SamePSize() const { return samePSize_; }
    void SetSamePSize(int v) { samePSize_ = strokeInLimits(v); }
    // End points in screen pixels.
    QPoint StartPoint() const { return start_; }
    QPoint EndPoint() const { return end_; }
    void SetPoints(QPoint start, QPoint end) { start_ = start, end_ = end; }
    int PrintPenSize() const { return printPenSize_; }

    // Moves the point under `handle` (0, 2, 4, 6 the start point; 1, 3, 5, 7
    // the end point) by (dx, dy): the other point becomes the start point,
    // the moved one the end point, and the bounds span the two.
    void MoveHandleBy(int handle, int dx, int dy);

    virtual void DrawLine(QPainter& canvas, QPoint from, QPoint to, TBltMode mode, int penWidth,
                          const QRect& clip);
    virtual void FitPenWidth(QSize current, QSize base);

    void DrawFocus(QPainter& canvas) override;
    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    bool HitTest(QPoint p) const override;
    void MmToScreen(QSize current, QSize base, int dpi) override;
    QRect GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) override;
    QRect MapToImageRect(int targetW, int targetH, const TMargins& pageMargins) override;
    void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                 const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage) override;
    void DrawOnPage(TBltMode mode, QPainter& canvas) override;
    void MoveBy(int dx, int dy) override;
    void SizeBy(int dx, int dy) override;
    void DragSizeBy(int dx, int dy, int handle) override;
    void EndDrag() override;
    void UpdateHandles() override;
    void DrawDragFrame() override;
    void PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;

protected:
    // The end points put on the corners of `r` in the direction they have now.
    std::pair<QPoint, QPoint> PointsOnCorners(const QRect& r) const;

    QPoint start_;
    QPoint end_;
    int printPenSize_ = 1;
    double zoom_ = 1.0;

private:
    TPen pen_;
    int samePSize_ = 1;
};

// A table frame of equal rows that print fills with detail lines.
class TPriPortal : public TPriBase {
public:
    TPriPortal();
    const char* ClassName() const override { return "TPriPortal"; }

    int Rows() const { return rows_; }
    void SetRows(int v) { rows_ = std::clamp(v, -limits::kMaxPortalRows, limits::kMaxPortalRows); }
    int ObjHeight() const { return objHeight_; }
    void SetObjHeight(int v) { objHeight_ = strokeInLimits(v); }
    const QString& Dataname() const { return dataname_; }
    void SetDataname(const QString& v) { dataname_ = v; }
    const TPen& Pen() const { return pen_; }
    TPen& Pen() { return pen_; }
    const TBrush& Brush() const { return brush_; }
    TBrush& Brush() { return brush_; }
    int SamePSize() const { return samePSize_; }
    void SetSamePSize(int v) { samePSize_ = strokeInLimits(v); }

    // Draws the frame and its row lines `rowHeight` apart into `rect`; the
    // layout mode hatches the rows after the first.
    virtual void DrawTable(QPainter& canvas, const QRect& rect, TBltMode mode, int penWidth,
                           const QRect& clip, int rowHeight);
    virtual void FitPenWidth(QSize current, QSize base);

    void DrawFocus(QPainter& canvas) override;
    int HandleTop(int index) const override;
    int HandleLeft(int index) const override;
    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    void MmToScreen(QSize current, QSize base, int dpi) override;
    QRect GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) override;
    QRect MapToImageRect(int targetW, int targetH, const TMargins& pageMargins) override;
    void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                 const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage) override;
    void DrawOnPage(TBltMode mode, QPainter& canvas) override;
    void SizeBy(int dx, int dy) override;
    void BeginDrag() override;
    void DragSizeBy(int dx, int dy, int handle) override;
    void ApplyDrag() override;
    void PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;

private:
    int rows_ = 10;
    int objHeight_ = 0;
    QString dataname_;
    TPen pen_;
    TBrush brush_{0xFFFFFF, bsClear};
    // Device pixels per screen pixel at 100 % on the last output device, and
    // the page bitmap's zoom at the last conversion: the hatch's scales.
    double printScale_ = 1.0;
    double zoom_ = 1.0;
    int samePSize_ = 1;
};
