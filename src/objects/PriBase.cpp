#include "objects/PriBase.h"

#include "objects/ObjectKinds.h"

#include "objects/DrawUtils.h"
#include "platform/BinaryStream.h"
#include "platform/Limits.h"
#include "platform/Rounding.h"

#include <QPainter>
#include <algorithm>

int TPriBase::s_screenInch = 96;

TPriBase::TPriBase(int objectNum) : objectNum_(objectNum) {}

TPriBase::~TPriBase() = default;

std::unique_ptr<TPriBase> TPriBase::NewOfKind() const { return CreateObject(objectNum_); }

std::unique_ptr<TPriBase> TPriBase::Clone() const {
    auto copy = NewOfKind();
    copy->AssignFrom(*this, false);
    copy->SetColor(color_);
    return copy;
}

void TPriBase::SetBounds(int l, int t, int w, int h) {
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
}

void TPriBase::SetForcusCheck(bool v) {
    forcusCheck_ = v;
    if (v) UpdateHandles();
}

bool TPriBase::IntersectsRect(const TRect& r) const {
    return !(left_ + width_ < r.Left || r.Right < left_ || top_ + height_ < r.Top ||
             r.Bottom < top_);
}

QSize TPriBase::PageSize() const {
    return backImage_ ? backImage_->size() : QSize();
}

void TPriBase::DrawFocus(QPainter& canvas) {
    if (!forcusCheck_) return;
    canvas.save();
    canvas.setPen(QPen(toQColor(0xF0CAA6), 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(outlineRect(left_, top_, left_ + width_, top_ + height_));
    for (const TRect& h : handleRects_) {
        if (lockCheck_) {
            canvas.setPen(QPen(Qt::black, 1));
            canvas.setBrush(Qt::white);
            canvas.drawRect(outlineRect(h.Left, h.Top, h.Right, h.Bottom));
        } else {
            canvas.fillRect(h.toQRect(), Qt::black);
        }
    }
    canvas.restore();
}

int TPriBase::HandleLeft(int i) const {
    switch (i) {
    case 0: case 3: case 5: return left_ - 3;
    case 1: case 6: return left_ + width_ / 2 - 3;
    default: return left_ + width_ - 3;
    }
}

int TPriBase::HandleTop(int i) const {
    switch (i) {
    case 0: case 1: case 2: return top_ - 3;
    case 3: case 4: return top_ + height_ / 2 - 3;
    default: return top_ + height_ - 3;
    }
}

void TPriBase::UpdateHandles() {
    for (int i = 0; i < 8; ++i) {
        int l = HandleLeft(i), t = HandleTop(i);
        handleRects_[static_cast<size_t>(i)] = TRect{l, t, l + 7, t + 7};
    }
}

void TPriBase::AssignFrom(const TPriBase& s, bool /*geometryOnly*/) {
    left_ = s.left_;
    top_ = s.top_;
    width_ = s.width_;
    height_ = s.height_;
    tag_ = s.tag_;
    printCheck_ = s.printCheck_;
    lockCheck_ = s.lockCheck_;
    transParent_ = s.transParent_;
    listNum_ = s.listNum_;
    backImage_ = s.backImage_;
    mmLeft_ = s.mmLeft_;
    mmTop_ = s.mmTop_;
    mmWidth_ = s.mmWidth_;
    mmHeight_ = s.mmHeight_;
}

bool TPriBase::HitTest(QPoint p) const {
    return left_ <= p.x() && p.x() <= left_ + width_ && top_ <= p.y() && p.y() <= top_ + height_;
}

bool TPriBase::InRect(const TRect& r) const {
    return r.Left <= left_ && left_ + width_ <= r.Right && r.Top <= top_ &&
           top_ + height_ <= r.Bottom;
}

bool TPriBase::HitHandle(QPoint p, int& index) const {
    for (int i = 0; i < 8; ++i) {
        const TRect& h = handleRects_[static_cast<size_t>(i)];
        if (h.Left <= p.x() && p.x() <= h.Right && h.Top <= p.y() && p.y() <= h.Bottom) {
            index = i;
            return true;
        }
    }
    return false;
}

void TPriBase::MmToScreen(QSize cur, QSize base, int dpi) {
    // A base size of zero can only come from an empty paper; treat it as 100 %.
    double fx = base.width() > 0 ? double(cur.width()) / base.width() : 1.0;
    double fy = base.height() > 0 ? double(cur.height()) / base.height() : 1.0;
    left_ = roundHalfEven(fx * (mmLeft_ / 254.0 * dpi));
    top_ = roundHalfEven(fy * (mmTop_ / 254.0 * dpi));
    width_ = roundHalfEven(fx * (mmWidth_ / 254.0 * dpi));
    height_ = roundHalfEven(fy * (mmHeight_ / 254.0 * dpi));
    if (left_ + width_ < 0) left_ = 0;
    if (left_ > cur.width()) left_ = 0;
    if (top_ + height_ < 0) top_ = 0;
    if (top_ > cur.height()) top_ = 0;
    s_screenInch = dpi;
}

void TPriBase::ScreenToMm(QSize cur, QSize base, int dpi) {
    if (cur.width() <= 0 || cur.height() <= 0 || dpi <= 0) return;
    double bw = base.width(), bh = base.height();
    mmLeft_ = roundHalfEven(left_ * bw / cur.width() / dpi * 254.0);
    mmTop_ = roundHalfEven(top_ * bh / cur.height() / dpi * 254.0);
    mmWidth_ = roundHalfEven(width_ * bw / cur.width() / dpi * 254.0);
    mmHeight_ = roundHalfEven(height_ * bh / cur.height() / dpi * 254.0);
    s_screenInch = dpi;
}

QRect TPriBase::GetPrintRect(bool offset, int dx, int dy, double oxMm, double oyMm) {
    if (offset) {
        return QRect(roundHalfEven((mmLeft_ - oxMm * 10) / 254.0 * dx),
                     roundHalfEven((mmTop_ - oyMm * 10) / 254.0 * dy),
                     roundHalfEven(mmWidth_ / 254.0 * dx), roundHalfEven(mmHeight_ / 254.0 * dy));
    }
    // In a cell of a card sheet, relative to the cell. The object keeps its
    // exact size here too: what used to be ten dots of slack made every
    // shape, picture and calendar on a card sheet print larger than designed.
    return QRect(roundHalfEven(mmLeft_ / 254.0 * dx), roundHalfEven(mmTop_ / 254.0 * dy),
                 roundHalfEven(mmWidth_ / 254.0 * dx), roundHalfEven(mmHeight_ / 254.0 * dy));
}

QRect TPriBase::MapToImageRect(int tw, int th, const TMargins& m) {
    QSize page = PageSize();
    double pw = page.width() - m.Left - m.Right;
    double ph = page.height() - m.Top - m.Bottom;
    double sx = pw > 0 ? tw / pw : 0.0;
    double sy = ph > 0 ? th / ph : 0.0;
    return QRect(roundHalfEven(sx * (left_ - m.Left)), roundHalfEven(sy * (top_ - m.Top)),
                 roundHalfEven(sx * width_), roundHalfEven(sy * height_));
}

void TPriBase::PrintTo(QPainter&, const QRect&, const QRect&, const TMargins&, QPoint, bool) {}

void TPriBase::DrawOnPage(TBltMode, QPainter&) {}

void TPriBase::PaintTo(QPainter&, const QRect&, QSize, QSize) {}

void TPriBase::MoveBy(int dx, int dy) {
    if (lockCheck_) return;
    int l = left_ + dx, t = top_ + dy;
    QSize page = PageSize();
    if (backImage_ && (l > page.width() || t > page.height())) return;
    if (l + width_ < 0 || t + height_ < 0) return;
    left_ = l;
    top_ = t;
}

void TPriBase::SizeBy(int dx, int dy) {
    if (lockCheck_) return;
    if (width_ > 0) {
        width_ += dx;
        if (width_ <= 0) width_ = 1;
    }
    if (height_ > 0) {
        height_ += dy;
        if (height_ <= 0) height_ = 1;
    }
}

bool TPriBase::LoadFromStream(BinaryReader& s, int /*version*/) {
    mmLeft_ = s.readI32();
    mmTop_ = s.readI32();
    mmWidth_ = s.readI32();
    mmHeight_ = s.readI32();
    // Checked where the numbers enter, so no drawing or printing arithmetic
    // ever meets a position near the ends of int.
    limits::checkRange(mmLeft_, -limits::kMaxObjectPosition, limits::kMaxObjectPosition,
                       "An object's left edge (0.1 mm)");
    limits::checkRange(mmTop_, -limits::kMaxObjectPosition, limits::kMaxObjectPosition,
                       "An object's top edge (0.1 mm)");
    limits::checkRange(mmWidth_, -limits::kMaxObjectSide, limits::kMaxObjectSide,
                       "An object's width (0.1 mm)");
    limits::checkRange(mmHeight_, -limits::kMaxObjectSide, limits::kMaxObjectSide,
                       "An object's height (0.1 mm)");
    printCheck_ = s.readFlag();
    lockCheck_ = s.readFlag();
    transParent_ = s.readFlag();
    return true;
}

bool TPriBase::SaveToStream(BinaryWriter& s, int /*version*/) {
    s.writeI32(mmLeft_);
    s.writeI32(mmTop_);
    s.writeI32(mmWidth_);
    s.writeI32(mmHeight_);
    s.writeFlag(printCheck_);
    s.writeFlag(lockCheck_);
    s.writeFlag(transParent_);
    return true;
}

void TPriBase::BeginDrag() {
    dragRect_ = TRect{left_, top_, left_ + width_, top_ + height_};
    drawnDragRect_ = TRect{};
}

void TPriBase::DragMoveBy(int dx, int dy) {
    if (!forcusCheck_ || lockCheck_) return;
    dragRect_.Left += dx;
    dragRect_.Right += dx;
    dragRect_.Top += dy;
    dragRect_.Bottom += dy;
}

void TPriBase::DragSizeBy(int dx, int dy, int handle) {
    if (!forcusCheck_ || lockCheck_) return;
    DragSizeFrom(TRect{left_, top_, left_ + width_, top_ + height_}, dx, dy, handle);
}

void TPriBase::DragSizeFrom(const TRect& from, int dx, int dy, int handle) {
    // Edge by edge: the handle's edges follow the mouse, the others stay; an
    // edge dragged past its opposite swaps with it.
    auto span = [](int moving, int fixed, int& lo, int& hi) {
        if (moving < fixed) lo = moving, hi = fixed;
        else lo = fixed, hi = moving;
    };
    switch (handle) {
    case 0: case 3: case 5: span(from.Left + dx, from.Right, dragRect_.Left, dragRect_.Right); break;
    case 2: case 4: case 7: span(from.Right + dx, from.Left, dragRect_.Left, dragRect_.Right); break;
    default: break;
    }
    switch (handle) {
    case 0: case 1: case 2: span(from.Top + dy, from.Bottom, dragRect_.Top, dragRect_.Bottom); break;
    case 5: case 6: case 7: span(from.Bottom + dy, from.Top, dragRect_.Top, dragRect_.Bottom); break;
    default: break;
    }
}

void TPriBase::EndDrag() {
    if (!forcusCheck_ || lockCheck_) return;
    drawnDragRect_ = TRect{};
    dragRect_ = TRect{};
}

void TPriBase::ApplyDrag() {
    QSize page = PageSize();
    if (backImage_ && (dragRect_.Left > page.width() || dragRect_.Top > page.height())) return;
    if (dragRect_.Right < 0 || dragRect_.Bottom < 0) return;
    SetBounds(dragRect_.Left, dragRect_.Top, dragRect_.Width(), dragRect_.Height());
}

void TPriBase::DrawDragFrame() {
    if (!forcusCheck_ || lockCheck_) return;
    drawnDragRect_ = dragRect_;
}

void TPriBase::DescribeProperties(QJsonObject& o) const {
    DescribeKindProperties(*this, o);
}
