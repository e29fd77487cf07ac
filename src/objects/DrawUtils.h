#pragma once

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QRect>

#include "objects/Types.h"

// A pen as the objects draw with it: solid-brush geometric pen of the given
// width whose dashes scale with the width, with round ends and joins, so a
// wide line keeps its style on every device. psClear draws nothing.
QPen geometricPen(TColor color, TPenStyle style, int width);
inline QPen geometricPen(const TPen& pen, int width) {
    return geometricPen(pen.Color, pen.Style, width);
}

// A brush by the document's style index; hatches are 8 × 8 device pixels.
// Objects fill hatches with fillHatch instead, which keeps their size on paper.
QBrush documentBrush(const TBrush& brush);

// Whether the style is one of the line patterns.
inline bool isHatch(TBrushStyle s) { return s >= bsHorizontal && s <= bsDiagCross; }
// The distance of a hatch's lines in screen pixels at 100 %.
inline constexpr int kHatchStep = 8;
// Fills `area` with the brush's hatch: lines kHatchStep screen pixels apart
// and one screen pixel wide, drawn with `scale` device pixels per screen
// pixel at 100 %, so a hatch is as large on paper as on the screen.
void fillHatch(QPainter& canvas, const QPainterPath& area, const TBrush& brush, double scale);

// The rectangle to hand QPainter::drawRect so a one-pixel outline covers
// the pixels left..right-1 and top..bottom-1, as the document's rectangles
// (right and bottom exclusive) mean.
inline QRect outlineRect(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

// A paint engine that keeps text as text (a page being recorded for
// printing) can take a character straight from the objects: the painter
// would otherwise shape it only for the engine to throw the shaping away,
// and merged prints draw hundreds of thousands of characters.
class TTextKeeper {
public:
    virtual ~TTextKeeper() = default;
    // Keeps the text as the painter's drawText(baseline, text) would hand
    // it over; false when it must go through the painter after all.
    virtual bool keepText(QPainter& painter, const QPointF& baseline, const QString& text) = 0;
};

// A paint engine that records a page for the preview and the printer can
// mark drawing that the preview shows but the printer never gets (the
// postal code boxes a postcard has printed on it already).
class TPreviewOnlyKeeper {
public:
    virtual ~TPreviewOnlyKeeper() = default;
    virtual void setPreviewOnly(bool on) = 0;
};

// Whether the painter draws for the preview and the printer alike (a page
// being recorded), and so can keep drawing from the printer; a painter
// straight on a printer, PDF or picture cannot.
bool canKeepFromPrinter(const QPainter& canvas);

// Marks what the painter draws during its life as preview-only on a page
// being recorded; on another painter it marks nothing.
class PreviewOnlyScope {
public:
    explicit PreviewOnlyScope(QPainter& canvas);
    ~PreviewOnlyScope();
    PreviewOnlyScope(const PreviewOnlyScope&) = delete;
    PreviewOnlyScope& operator=(const PreviewOnlyScope&) = delete;

private:
    TPreviewOnlyKeeper* keeper_;
};

// Draws text at a baseline point, as QPainter::drawText does.
void drawPlainText(QPainter& canvas, const QPointF& baseline, const QString& text);

// Whether a drawing mode is one of the two print modes, which clip to the
// cell they print into.
inline bool isPrintMode(TBltMode m) { return m == bmPrint || m == bmPreview; }

// The device's resolution, for sizes given in points or in 0.1 mm.
int deviceDpiX(const QPainter& p);
int deviceDpiY(const QPainter& p);

// Replaces the painter's clip with a rectangle for its lifetime, as the
// objects' own clip regions do, and puts everything back afterwards.
class ClipScope {
public:
    ClipScope(QPainter& p, const QRect& clip, bool active = true);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    QPainter& p_;
    bool active_;
};
