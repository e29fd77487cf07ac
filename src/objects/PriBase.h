#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <memory>

#include "objects/Types.h"

class BinaryReader;
class BinaryWriter;
class QPainter;

// Kind numbers; they tag object records in documents and on the clipboard.
enum TObjectKind : int {
    okText = 0,
    okImage = 1,
    okField = 2,
    okShape = 3,
    okLine = 4,
    okPortal = 5,
    okCalendar = 6,
};

// Base of every layout object. An object is a geometry holder: a rectangle
// on paper in tenths of a millimetre (the truth that survives zooming), the
// same rectangle on screen in canvas pixels at the current zoom, the flags
// the canvas and the printer consult, the resize handles and the frame
// dragged while the user moves or sizes it.
class TPriBase {
public:
    explicit TPriBase(int objectNum);
    virtual ~TPriBase();
    TPriBase(const TPriBase&) = delete;
    TPriBase& operator=(const TPriBase&) = delete;

    // A new object of the same kind holding a full copy of this one.
    std::unique_ptr<TPriBase> Clone() const;

    // --- published properties ---
    bool LockCheck() const { return lockCheck_; }
    void SetLockCheck(bool v) { lockCheck_ = v; }
    bool ForcusCheck() const { return forcusCheck_; }
    virtual void SetForcusCheck(bool v);
    bool PrintCheck() const { return printCheck_; }
    void SetPrintCheck(bool v) { printCheck_ = v; }
    bool TransParent() const { return transParent_; }
    void SetTransParent(bool v) { transParent_ = v; }
    int ListNum() const { return listNum_; }
    void SetListNum(int v) { listNum_ = v; }
    int ObjectNum() const { return objectNum_; }
    QImage* BackImage() const { return backImage_; }
    void SetBackImage(QImage* v) { backImage_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

    // Screen rectangle (canvas pixels at the current zoom).
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { left_ = v; }
    void SetTop(int v) { top_ = v; }
    void SetWidth(int v) { width_ = v; }
    void SetHeight(int v) { height_ = v; }
    void SetBounds(int l, int t, int w, int h);
    QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }

    // Paper rectangle (0.1 mm).
    int MmLeft() const { return mmLeft_; }
    int MmTop() const { return mmTop_; }
    int MmWidth() const { return mmWidth_; }
    int MmHeight() const { return mmHeight_; }
    void SetMmLeft(int v) { mmLeft_ = v; }
    void SetMmTop(int v) { mmTop_ = v; }
    void SetMmWidth(int v) { mmWidth_ = v; }
    void SetMmHeight(int v) { mmHeight_ = v; }
    QPoint GetMmPos() const { return QPoint(mmLeft_, mmTop_); }
    void SetMmPos(QPoint p) { mmLeft_ = p.x(), mmTop_ = p.y(); }
    QSize GetMmSize() const { return QSize(mmWidth_, mmHeight_); }

    // Pixels per inch last used by any object's conversion.
    static int iScreenInch() { return s_screenInch; }

    const TRect& DragRect() const { return dragRect_; }
    const TRect& DrawnDragRect() const { return drawnDragRect_; }
    const std::array<TRect, 8>& HandleRects() const { return handleRects_; }
    QPoint GetDragPos() const { return QPoint(dragRect_.Left, dragRect_.Top); }
    QSize GetDragSize() const { return QSize(dragRect_.Width(), dragRect_.Height()); }
    bool IntersectsRect(const TRect& r) const;

    // --- virtual operations ---
    virtual void DrawFocus(QPainter& canvas);
    virtual int HandleTop(int index) const;
    virtual int HandleLeft(int index) const;
    virtual void AssignFrom(const TPriBase& source, bool geometryOnly);
    virtual bool HitTest(QPoint p) const;
    virtual bool InRect(const TRect& r) const;
    virtual bool HitHandle(QPoint p, int& index) const;
    virtual void MmToScreen(QSize current, QSize base, int dpi);
    virtual void ScreenToMm(QSize current, QSize base, int dpi);
    // Device rectangle for printing as (x, y, width, height).
    virtual QRect GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm);
    virtual QRect MapToImageRect(int targetW, int targetH, const TMargins& pageMargins);
    virtual void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                         const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage);
    virtual void DrawOnPage(TBltMode mode, QPainter& canvas);
    // Lets go of what was made only for printing, once a composition is done.
    virtual void DropPrintCache() {}
    virtual void MoveBy(int dx, int dy);
    virtual void SizeBy(int dx, int dy);
    virtual bool LoadFromStream(BinaryReader& stream, int version);
    virtual bool SaveToStream(BinaryWriter& stream, int version);
    virtual void BeginDrag();
    virtual void DragMoveBy(int dx, int dy);
    virtual void DragSizeBy(int dx, int dy, int handle);
    virtual void EndDrag();
    virtual void UpdateHandles();
    virtual void ApplyDrag();
    // Records the frame now shown so the canvas can erase it next time.
    virtual void DrawDragFrame();
    virtual void PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize);

    // Every published property of the kind by its name, for reports; a kind
    // adds what lives outside its record.
    virtual void DescribeProperties(QJsonObject& out) const;
    // The class name as the design knows it ("TPriLabel", ...).
    virtual const char* ClassName() const = 0;

protected:
    // The empty object Clone() copies into: one of the registered kind.
    virtual std::unique_ptr<TPriBase> NewOfKind() const;
    // The page size, taken from the page bitmap; without one nothing limits.
    QSize PageSize() const;
    static void SetScreenInch(int dpi) { s_screenInch = dpi; }
    // Sets DragRect from a rectangle and one handle's total movement.
    void DragSizeFrom(const TRect& from, int dx, int dy, int handle);

    TRect dragRect_;
    TRect drawnDragRect_;
    std::array<TRect, 8> handleRects_{};

private:
    bool lockCheck_ = false;
    bool forcusCheck_ = false;
    bool printCheck_ = true;
    bool transParent_ = true;
    int listNum_ = 0;
    int objectNum_;
    QImage* backImage_ = nullptr;
    TColor color_ = 0xFFFFFF;
    int tag_ = 0;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int mmLeft_ = 0, mmTop_ = 0, mmWidth_ = 0, mmHeight_ = 0;
    static int s_screenInch;
};

// Makes an empty object of the given kind; null for an unknown kind.
std::unique_ptr<TPriBase> CreateObject(int kind);
