#include "objects/PriShape.h"

#include "objects/DrawUtils.h"
#include "objects/EnumNames.h"
#include "platform/BinaryStream.h"
#include "platform/Limits.h"
#include "platform/Rounding.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {
const char* const kShape[] = {"nothing", "RectAngle", "RoundRect", "Ellipse", "Eraser"};

// Styles are stored as their index and the writer keeps only the low seven
// bits; the reader does the same, so a style read and written again stays.
TPenStyle readPenStyle(BinaryReader& s) {
    return static_cast<TPenStyle>(s.readEnum() & 0x7F);
}
TBrushStyle readBrushStyle(BinaryReader& s) {
    return static_cast<TBrushStyle>(s.readEnum() & 0x7F);
}

// Checked where the numbers enter, so corner and pen arithmetic never meets
// the ends of int.
int readStroke(BinaryReader& s, const char* what) {
    const int v = s.readI32();
    limits::checkRange(v, -limits::kMaxStrokePixels, limits::kMaxStrokePixels, what);
    return v;
}

void readPen(BinaryReader& s, TPen& pen) {
    pen.Color = s.readColor();
    pen.Style = readPenStyle(s);
}

void writePen(BinaryWriter& s, const TPen& pen) {
    s.writeColor(pen.Color);
    s.writeEnum(pen.Style & 0x7F);
}

// How our pixels meet the painter's geometry.
//
// Objects name pixels by integer coordinates; the painter (without
// antialiasing) colours a pixel when its centre lies inside what is drawn.
// We keep the old device conventions in these terms:
// - A filled or outlined rectangle or ellipse at (l, t, w, h) covers exactly
//   the pixels l .. l + w - 1 and t .. t + h - 1, the pixels the handles frame.
//   A pen of width pw lies wholly inside: its outer edge is the bounds' edge
//   and it covers the outermost pw pixels (the outline path is inset by
//   pw / 2). A wide outline therefore never spills onto its neighbours.
// - A line through a point is centred on that pixel: a pen of odd width
//   covers (pw - 1) / 2 pixels on either side, an even width pw / 2 before
//   and pw / 2 - 1 after, always exactly pw pixels across, and the round ends
//   include both end pixels.
// Drawing is never antialiased, so what is printed and what is tested is
// exactly these pixels.

double strokeCoord(int v, int penWidth) {
    return penWidth % 2 ? v + 0.5 : double(v);
}

QPointF strokePoint(QPoint p, int penWidth) {
    return QPointF(strokeCoord(p.x(), penWidth), strokeCoord(p.y(), penWidth));
}

// The pen a drawing really gets: a width below one still draws one pixel.
int effectiveWidth(const QPen& pen) {
    return pen.style() == Qt::NoPen ? 0 : std::max(1, static_cast<int>(pen.widthF()));
}

QRectF outlinePath(const QRect& r, int penWidth) {
    const double inX = std::min(penWidth / 2.0, r.width() / 2.0);
    const double inY = std::min(penWidth / 2.0, r.height() / 2.0);
    return QRectF(r).adjusted(inX, inY, -inX, -inY);
}

void drawHandles(QPainter& canvas, const std::array<TRect, 8>& handles, bool locked) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    for (const TRect& h : handles) {
        if (locked) {
            canvas.fillRect(h.toQRect(), Qt::black);
            canvas.fillRect(h.toQRect().adjusted(1, 1, -1, -1), Qt::white);
        } else {
            canvas.fillRect(h.toQRect(), Qt::black);
        }
    }
    canvas.restore();
}

// The zoomed pen width of a design width for a page shown at `current`
// against its size at 100 %. Only the height ratio counts.
int zoomedPenWidth(QSize current, QSize base, int designWidth) {
    const double f = base.height() > 0 ? double(current.height()) / base.height() : 1.0;
    return zoomedSize(f * designWidth);
}

double heightRatio(QSize current, QSize base) {
    return base.height() > 0 ? double(current.height()) / base.height() : 1.0;
}

// Device pixels per screen pixel for an image the page is mapped onto: the
// image's horizontal scale against the page bitmap, times the zoom of that
// bitmap, so the result is per screen pixel at 100 % as for a printer.
double imageScale(const QImage* page, int targetW, const TMargins& m, double zoom) {
    if (!page) return 0.0;
    const double pw = page->width() - m.Left - m.Right;
    return pw > 0 ? targetW / pw * zoom : 0.0;
}

double deviceScale(int dpiX) {
    const int screen = TPriBase::iScreenInch();
    return screen > 0 ? double(dpiX) / screen : 0.0;
}
} // namespace

QString bltShapeName(int v) {
    return enumName(kShape, v);
}

// ---------------------------------------------------------------- shape

TPriShape::TPriShape() : TPriBase(okShape) {}

void TPriShape::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriShape*>(&source);
    if (!s || geometryOnly) return;
    shape_ = s->shape_;
    pen_ = s->pen_;
    brush_ = s->brush_;
    roundNum_ = s->roundNum_;
    samePSize_ = s->samePSize_;
}

void TPriShape::FitPenWidth(QSize current, QSize base) {
    pen_.Width = zoomedPenWidth(current, base, samePSize_);
}

void TPriShape::MmToScreen(QSize current, QSize base, int dpi) {
    TPriBase::MmToScreen(current, base, dpi);
    zoom_ = heightRatio(current, base);
    FitPenWidth(current, base);
}

void TPriShape::SetDeviceSizes(double pixelsPerScreenPixel) {
    printScale_ = pixelsPerScreenPixel;
    printPenSize_ = roundHalfEven(pixelsPerScreenPixel * samePSize_);
    printRoundSize_ = roundHalfEven(pixelsPerScreenPixel * roundNum_);
}

QRect TPriShape::GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) {
    const QRect r = TPriBase::GetPrintRect(offset, dpiX, dpiY, offXmm, offYmm);
    SetDeviceSizes(deviceScale(dpiX));
    return r;
}

QRect TPriShape::MapToImageRect(int targetW, int targetH, const TMargins& m) {
    const QRect r = TPriBase::MapToImageRect(targetW, targetH, m);
    SetDeviceSizes(imageScale(BackImage(), targetW, m, zoom_));
    return r;
}

void TPriShape::DrawShape(QPainter& canvas, const QRect& rect, TBltMode mode, int penWidth,
                          const QRect& clip) {
    if (shape_ == nothing) return;
    const bool print = isPrintMode(mode);
    ClipScope clipScope(canvas, clip, print);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (shape_ == Eraser) {
        canvas.fillRect(rect, Qt::white);
        canvas.restore();
        return;
    }
    const QPen pen = geometricPen(pen_, penWidth);
    const int pw = effectiveWidth(pen);
    const QRectF path = outlinePath(rect, pw);
    // The corner size is the width and height of the corner ellipse; its
    // outer edge stays on the bounds like the rest of the outline.
    const int corner = print ? printRoundSize_ : roundNum_;
    const double radius = std::max(0.0, (corner - pw) / 2.0);
    if (isHatch(brush_.Style)) {
        QPainterPath area;
        if (shape_ == RoundRect)
            area.addRoundedRect(path, radius, radius);
        else if (shape_ == Ellipse)
            area.addEllipse(path);
        else
            area.addRect(path);
        fillHatch(canvas, area, brush_, print ? printScale_ : zoom_);
        canvas.setBrush(Qt::NoBrush);
    } else {
        canvas.setBrush(documentBrush(brush_));
    }
    canvas.setPen(pen);
    switch (shape_) {
    case RectAngle:
        canvas.drawRect(path);
        break;
    case RoundRect:
        canvas.drawRoundedRect(path, radius, radius);
        break;
    case Ellipse:
        canvas.drawEllipse(path);
        break;
    default:
        break;
    }
    canvas.restore();
}

void TPriShape::DrawFocus(QPainter& canvas) {
    if (ForcusCheck()) drawHandles(canvas, handleRects_, LockCheck());
}

void TPriShape::DrawOnPage(TBltMode mode, QPainter& canvas) {
    DrawShape(canvas, BoundsRect(), mode, pen_.Width, QRect(QPoint(0, 0), PageSize()));
    DrawFocus(canvas);
}

void TPriShape::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                        const TMargins&, QPoint, bool) {
    DrawShape(canvas, objRect, bmPrint, printPenSize_, cellRect);
}

void TPriShape::PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) {
    const int kept = pen_.Width;
    const double keptZoom = zoom_;
    FitPenWidth(targetSize, current);
    zoom_ = heightRatio(targetSize, current);
    DrawShape(canvas, target, bmLayout, pen_.Width, QRect());
    pen_.Width = kept;
    zoom_ = keptZoom;
}

bool TPriShape::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    shape_ = static_cast<TBltShape>(s.readEnum());
    readPen(s, pen_);
    samePSize_ = readStroke(s, "A shape's pen width (pixels)");
    brush_.Color = s.readColor();
    brush_.Style = readBrushStyle(s);
    if (version >= 5) roundNum_ = readStroke(s, "A shape's corner size (pixels)");
    return true;
}

bool TPriShape::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeEnum(shape_);
    writePen(s, pen_);
    s.writeI32(samePSize_);
    s.writeColor(brush_.Color);
    s.writeEnum(brush_.Style & 0x7F);
    if (version >= 5) s.writeI32(roundNum_);
    return true;
}

// ---------------------------------------------------------------- line

TPriLine::TPriLine() : TPriBase(okLine) {}

void TPriLine::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriLine*>(&source);
    if (!s) return;
    // A line has no geometry-only copy: its end points are its geometry.
    start_ = s->start_;
    end_ = s->end_;
    pen_ = s->pen_;
    samePSize_ = s->samePSize_;
}

void TPriLine::FitPenWidth(QSize current, QSize base) {
    pen_.Width = zoomedPenWidth(current, base, samePSize_);
}

std::pair<QPoint, QPoint> TPriLine::PointsOnCorners(const QRect& r) const {
    // Each point takes the edge on its own side of the other; points that
    // share a coordinate share the edge too.
    const int x0 = r.x(), x1 = r.x() + r.width();
    const int y0 = r.y(), y1 = r.y() + r.height();
    QPoint s, e;
    if (start_.x() == end_.x())
        s.setX(x0), e.setX(x0);
    else if (start_.x() < end_.x())
        s.setX(x0), e.setX(x1);
    else
        s.setX(x1), e.setX(x0);
    if (start_.y() == end_.y())
        s.setY(y0), e.setY(y0);
    else if (start_.y() < end_.y())
        s.setY(y0), e.setY(y1);
    else
        s.setY(y1), e.setY(y0);
    return {s, e};
}

void TPriLine::MmToScreen(QSize current, QSize base, int dpi) {
    const double fx = base.width() > 0 ? double(current.width()) / base.width() : 1.0;
    const double fy = heightRatio(current, base);
    // A horizontal or vertical line keeps no extent across; a stored extent
    // below zero can only be damage and is treated the same.
    int l = roundHalfEven(fx * (MmLeft() / 254.0 * dpi));
    int t = roundHalfEven(fy * (MmTop() / 254.0 * dpi));
    const int w = MmWidth() > 0 ? roundHalfEven(fx * (MmWidth() / 254.0 * dpi)) : 0;
    const int h = MmHeight() > 0 ? roundHalfEven(fy * (MmHeight() / 254.0 * dpi)) : 0;
    if (l + w < 0 || l > current.width()) l = 0;
    if (t + h < 0 || t > current.height()) t = 0;
    SetBounds(l, t, w, h);
    SetScreenInch(dpi);
    std::tie(start_, end_) = PointsOnCorners(BoundsRect());
    zoom_ = fy;
    FitPenWidth(current, base);
}

QRect TPriLine::GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) {
    const QRect r = TPriBase::GetPrintRect(offset, dpiX, dpiY, offXmm, offYmm);
    printPenSize_ = roundHalfEven(deviceScale(dpiX) * samePSize_);
    return r;
}

QRect TPriLine::MapToImageRect(int targetW, int targetH, const TMargins& m) {
    const QRect r = TPriBase::MapToImageRect(targetW, targetH, m);
    printPenSize_ = roundHalfEven(imageScale(BackImage(), targetW, m, zoom_) * samePSize_);
    return r;
}

bool TPriLine::HitTest(QPoint p) const {
    const long long x0 = start_.x(), y0 = start_.y(), x1 = end_.x(), y1 = end_.y();
    const long long px = p.x(), py = p.y();
    if (px < std::min(x0, x1) || px > std::max(x0, x1)) return false;
    if (py < std::min(y0, y1) || py > std::max(y0, y1)) return false;
    const long long dx = x1 - x0, dy = y1 - y0;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    // The cross product measures the distance from the line scaled by its
    // length; the bound widens with the length so a steep or flat line is
    // as easy to catch as a diagonal one.
    return std::llabs(dy * (px - x0) - (py - y0) * dx) <
           2 * std::max(adx, ady) + std::min(adx, ady);
}

void TPriLine::MoveBy(int dx, int dy) {
    if (LockCheck()) return;
    const QSize page = PageSize();
    if (BackImage() && (Left() + dx > page.width() || Top() + dy > page.height())) return;
    if (Left() + Width() + dx < 0 || Top() + Height() + dy < 0) return;
    SetLeft(Left() + dx);
    SetTop(Top() + dy);
    start_ += QPoint(dx, dy);
    end_ += QPoint(dx, dy);
}

void TPriLine::SizeBy(int dx, int dy) {
    if (LockCheck()) return;
    // A line with no extent across keeps it: only the end point moves.
    if (Width() > 1) SetWidth(Width() + dx);
    if (Height() > 1) SetHeight(Height() + dy);
    end_ += QPoint(dx, dy);
}

void TPriLine::MoveHandleBy(int handle, int dx, int dy) {
    if (LockCheck()) return;
    const bool onStart = handle % 2 == 0;
    const QPoint fixed = onStart ? end_ : start_;
    const QPoint moved = (onStart ? start_ : end_) + QPoint(dx, dy);
    start_ = fixed;
    end_ = moved;
    SetBounds(std::min(fixed.x(), moved.x()), std::min(fixed.y(), moved.y()),
              std::abs(moved.x() - fixed.x()), std::abs(moved.y() - fixed.y()));
}

void TPriLine::UpdateHandles() {
    for (size_t i = 0; i < handleRects_.size(); ++i) {
        const QPoint p = i % 2 == 0 ? start_ : end_;
        handleRects_[i] = TRect{p.x() - 3, p.y() - 3, p.x() + 4, p.y() + 4};
    }
}

// The canvas draws a rubber line instead of a frame while a line is sized.
void TPriLine::DragSizeBy(int, int, int) {}

void TPriLine::DrawDragFrame() {}

void TPriLine::EndDrag() {
    dragRect_ = TRect{};
    drawnDragRect_ = TRect{};
}

void TPriLine::DrawLine(QPainter& canvas, QPoint from, QPoint to, TBltMode mode, int penWidth,
                        const QRect& clip) {
    ClipScope clipScope(canvas, clip, isPrintMode(mode));
    const QPen pen = geometricPen(pen_, penWidth);
    if (pen.style() == Qt::NoPen) return;
    const int pw = effectiveWidth(pen);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(pen);
    canvas.drawLine(strokePoint(from, pw), strokePoint(to, pw));
    canvas.restore();
}

void TPriLine::DrawFocus(QPainter& canvas) {
    if (ForcusCheck()) drawHandles(canvas, handleRects_, LockCheck());
}

void TPriLine::DrawOnPage(TBltMode mode, QPainter& canvas) {
    DrawLine(canvas, start_, end_, mode, pen_.Width, QRect(QPoint(0, 0), PageSize()));
    DrawFocus(canvas);
}

void TPriLine::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                       const TMargins&, QPoint, bool) {
    const auto [from, to] = PointsOnCorners(objRect);
    DrawLine(canvas, from, to, bmPrint, printPenSize_, cellRect);
}

void TPriLine::PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) {
    const int kept = pen_.Width;
    FitPenWidth(targetSize, current);
    const auto [from, to] = PointsOnCorners(target);
    DrawLine(canvas, from, to, bmImageOut, pen_.Width, QRect());
    pen_.Width = kept;
}

bool TPriLine::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    start_.setX(s.readI32());
    start_.setY(s.readI32());
    end_.setX(s.readI32());
    end_.setY(s.readI32());
    readPen(s, pen_);
    samePSize_ = readStroke(s, "A line's pen width (pixels)");
    return true;
}

bool TPriLine::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeI32(start_.x());
    s.writeI32(start_.y());
    s.writeI32(end_.x());
    s.writeI32(end_.y());
    writePen(s, pen_);
    s.writeI32(samePSize_);
    return true;
}

// ---------------------------------------------------------------- portal

TPriPortal::TPriPortal() : TPriBase(okPortal) {}

void TPriPortal::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriPortal*>(&source);
    if (!s) return;
    objHeight_ = s->objHeight_;
    if (geometryOnly) return;
    pen_ = s->pen_;
    brush_ = s->brush_;
    rows_ = s->rows_;
    dataname_ = s->dataname_;
    samePSize_ = s->samePSize_;
}

void TPriPortal::FitPenWidth(QSize current, QSize base) {
    pen_.Width = zoomedPenWidth(current, base, samePSize_);
}

QRect TPriPortal::GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) {
    printScale_ = deviceScale(dpiX);
    return TPriBase::GetPrintRect(offset, dpiX, dpiY, offXmm, offYmm);
}

QRect TPriPortal::MapToImageRect(int targetW, int targetH, const TMargins& m) {
    printScale_ = imageScale(BackImage(), targetW, m, zoom_);
    return TPriBase::MapToImageRect(targetW, targetH, m);
}

void TPriPortal::MmToScreen(QSize current, QSize base, int dpi) {
    TPriBase::MmToScreen(current, base, dpi);
    zoom_ = heightRatio(current, base);
    // A damaged record may hold no rows; the row height then stays.
    if (rows_ > 0) objHeight_ = Height() / rows_;
    FitPenWidth(current, base);
}

void TPriPortal::DrawTable(QPainter& canvas, const QRect& rect, TBltMode mode, int penWidth,
                           const QRect& clip, int rowHeight) {
    ClipScope clipScope(canvas, clip, isPrintMode(mode));
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const int l = rect.x(), t = rect.y(), r = l + rect.width(), b = t + rect.height();
    if (mode == bmLayout && rows_ > 1) {
        // Only the first row is designed; the hatch marks the rows it repeats into.
        canvas.fillRect(QRect(l, t + rowHeight, rect.width(), b - (t + rowHeight)),
                        QBrush(QColor(0xC0, 0xC0, 0xC0), Qt::DiagCrossPattern));
    }
    const QPen pen = geometricPen(pen_, penWidth);
    const int pw = effectiveWidth(pen);
    if (isHatch(brush_.Style)) {
        QPainterPath area;
        area.addRect(outlinePath(rect, pw));
        fillHatch(canvas, area, brush_, isPrintMode(mode) ? printScale_ : zoom_);
        canvas.setBrush(Qt::NoBrush);
    } else {
        canvas.setBrush(documentBrush(brush_));
    }
    canvas.setPen(pen);
    canvas.drawRect(outlinePath(rect, pw));
    if (pw > 0) {
        // A row line reaches across the whole frame: its round ends stop on
        // the outer edges of the outline, as the frame's own corners do.
        canvas.setBrush(Qt::NoBrush);
        const double x0 = l + pw / 2.0, x1 = r - pw / 2.0;
        for (int k = 1; k < rows_; ++k) {
            const double y = strokeCoord(t + k * rowHeight, pw);
            canvas.drawLine(QPointF(x0, y), QPointF(x1, y));
        }
    }
    canvas.restore();
}

void TPriPortal::DrawFocus(QPainter& canvas) {
    if (ForcusCheck()) drawHandles(canvas, handleRects_, LockCheck());
}

int TPriPortal::HandleLeft(int index) const {
    return TPriBase::HandleLeft(index);
}

int TPriPortal::HandleTop(int index) const {
    switch (index) {
    case 0:
    case 1:
    case 2:
        return Top() - 3;
    case 3:
    case 4:
        return Top() + objHeight_ / 2 - 3;
    default:
        return Top() + objHeight_ - 3;
    }
}

void TPriPortal::DrawOnPage(TBltMode mode, QPainter& canvas) {
    DrawTable(canvas, BoundsRect(), mode, pen_.Width, QRect(QPoint(0, 0), PageSize()), objHeight_);
    DrawFocus(canvas);
}

void TPriPortal::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                         const TMargins&, QPoint, bool) {
    const int rowHeight = rows_ > 0 ? (objRect.height() + 1) / rows_ : objRect.height();
    DrawTable(canvas, objRect, bmPrint, 4 * samePSize_, cellRect, rowHeight);
}

void TPriPortal::PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) {
    const int kept = pen_.Width;
    FitPenWidth(targetSize, current);
    const int rowHeight = rows_ > 0 ? (target.height() + 1) / rows_ : target.height();
    const double keptScale = printScale_;
    printScale_ = heightRatio(targetSize, current);
    DrawTable(canvas, target, bmPrint, pen_.Width, target, rowHeight);
    pen_.Width = kept;
    printScale_ = keptScale;
}

void TPriPortal::SizeBy(int dx, int dy) {
    if (LockCheck()) return;
    if (Width() > 1) SetWidth(Width() + dx);
    if (objHeight_ > 0) {
        // The user sizes the first row; the others follow it.
        objHeight_ = std::max(1, objHeight_ + dy);
        SetHeight(std::max(Height() + dy * rows_, objHeight_ * rows_));
    }
}

void TPriPortal::BeginDrag() {
    dragRect_ = TRect{Left(), Top(), Left() + Width(), Top() + objHeight_};
    drawnDragRect_ = TRect{};
}

void TPriPortal::DragSizeBy(int dx, int dy, int handle) {
    if (!ForcusCheck() || LockCheck()) return;
    // A portal is sized by its first row.
    DragSizeFrom(TRect{Left(), Top(), Left() + Width(), Top() + objHeight_}, dx, dy, handle);
}

void TPriPortal::ApplyDrag() {
    const QSize page = PageSize();
    if (BackImage() && (dragRect_.Left > page.width() || dragRect_.Top > page.height())) return;
    if (dragRect_.Right < 0 || dragRect_.Bottom < 0) return;
    objHeight_ = dragRect_.Height();
    SetBounds(dragRect_.Left, dragRect_.Top, dragRect_.Width(), objHeight_ * rows_);
}

bool TPriPortal::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    objHeight_ = s.readI32();
    limits::checkRange(objHeight_, -limits::kMaxStrokePixels, limits::kMaxStrokePixels,
                       "A portal's row height (pixels)");
    rows_ = s.readI32();
    limits::checkRange(rows_, -limits::kMaxPortalRows, limits::kMaxPortalRows, "A portal's rows");
    dataname_ = s.readString();
    readPen(s, pen_);
    samePSize_ = readStroke(s, "A portal's pen width (pixels)");
    brush_.Color = s.readColor();
    brush_.Style = readBrushStyle(s);
    return true;
}

bool TPriPortal::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeI32(objHeight_);
    s.writeI32(rows_);
    s.writeString(dataname_);
    writePen(s, pen_);
    s.writeI32(samePSize_);
    s.writeColor(brush_.Color);
    s.writeEnum(brush_.Style & 0x7F);
    return true;
}

