// The canvas's mouse and keyboard: selecting, moving, resizing, adding.

#include "canvas/PriPaint.h"

#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

TRect normalised(QPoint a, QPoint b) {
    return TRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                 std::max(a.y(), b.y())};
}

} // namespace

QSize TPriPaint::DefaultSize(TObjectMode mode) const {
    // Tenths of a millimetre on paper, shown at the canvas's zoom.
    const TObjectTool* tool = FindObjectTool(mode);
    const QSize mm = tool ? tool->clickSize : QSize(300, 200);
    const QSize page = core_.PagePixelSize();
    const double zoom = page.height() > 0 ? double(height()) / page.height() : 1.0;
    const double perMm = zoom * screenDpi() / 254.0;
    return QSize(static_cast<int>(std::lround(mm.width() * perMm)),
                 static_cast<int>(std::lround(mm.height() * perMm)));
}

bool TPriPaint::OnCanvas(QPoint p) const {
    return p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
}

void TPriPaint::SelectObject(TPriBase* o) {
    // The core keeps each object in the selection at most once, so a move
    // moves it once; the frame starts where the object is.
    core_.SelectObject(o);
    o->BeginDrag();
}

TPriBase* TPriPaint::FindObjectAt(QPoint p, bool skipLocked) const {
    const auto& list = core_.ObjectList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TPriBase* o = it->get();
        if (skipLocked && o->LockCheck()) continue;
        if (o->HitTest(p)) return o;
    }
    return nullptr;
}

QCursor TPriPaint::HandleCursor(int handle) {
    switch (handle) {
    case 0:
    case 7:
        return QCursor(Qt::SizeFDiagCursor);
    case 1:
    case 6:
        return QCursor(Qt::SizeVerCursor);
    case 2:
    case 5:
        return QCursor(Qt::SizeBDiagCursor);
    case 3:
    case 4:
        return QCursor(Qt::SizeHorCursor);
    default:
        return QCursor(Qt::ForbiddenCursor);
    }
}

QPoint TPriPaint::ConstrainedPoint(QPoint fixed, QPoint p) const {
    const int c = p.x() - fixed.x(), d = p.y() - fixed.y();
    return std::abs(d) <= std::abs(c) ? QPoint(p.x(), fixed.y()) : QPoint(fixed.x(), p.y());
}

void TPriPaint::LineEnds(const TPriLine& line, int handle, QPoint& grabbed, QPoint& fixed) {
    // Even handles sit on the start point, odd ones on the end point.
    const bool start = handle % 2 == 0;
    grabbed = start ? line.StartPoint() : line.EndPoint();
    fixed = start ? line.EndPoint() : line.StartPoint();
}

// ------------------------------------------------------------------ keys

bool TPriPaint::event(QEvent* e) {
    // Tab steps through the page's objects while the canvas has the focus;
    // Ctrl+Tab leaves the canvas for the window's other controls.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            if (k->modifiers() & Qt::ControlModifier)
                focusNextPrevChild(!back);
            else
                HandleKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back, false);
            k->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

void TPriPaint::keyPressEvent(QKeyEvent* e) {
    if (HandleKey(e->key(), e->modifiers() & Qt::ShiftModifier,
                  e->modifiers() & Qt::ControlModifier)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ------------------------------------------------------------------ mouse

void TPriPaint::mousePressEvent(QMouseEvent* e) {
    PageMouseDown(e->button(), e->modifiers(), false, e->position().toPoint());
}

void TPriPaint::mouseDoubleClickEvent(QMouseEvent* e) {
    PageMouseDown(e->button(), e->modifiers(), true, e->position().toPoint());
}

void TPriPaint::mouseMoveEvent(QMouseEvent* e) {
    PageMouseMove(e->modifiers(), e->position().toPoint());
}

void TPriPaint::mouseReleaseEvent(QMouseEvent* e) {
    PageMouseUp(e->modifiers(), e->position().toPoint());
}

void TPriPaint::PageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick,
                              QPoint p) {
    // The mouse takes over from the keyboard: its frame goes until Tab
    // brings it back.
    focusShown_ = false;
    const QPoint global = mapToGlobal(p);
    const bool left = button == Qt::LeftButton;
    const bool shiftHeld = shift & Qt::ShiftModifier;
    auto& sel = core_.SelectList();
    switch (core_.SelectCheck) {
    case mnNone: {
        down_ = p;
        if (left) {
            if (!shiftHeld || sel.size() > 1) ClearSelection();
            if (core_.ObjectMode != omNone) {
                last_ = down_;
                core_.SelectCheck = mnAdd;
                RenderVisible();
                return;
            }
            if (TPriBase* o = FindObjectAt(p, true)) {
                SelectObject(o);
                SetFocusObject(o, false);
                RenderVisible();
                current_ = o;
                last_ = down_;
                core_.SelectCheck = mnMove;
            } else {
                core_.SelectCheck = mnSearch;
                RenderVisible();
            }
        } else {
            if (!shiftHeld || sel.size() > 1) {
                const bool had = !sel.empty();
                ClearSelection();
                if (had) RenderVisible();
            }
            if (TPriBase* o = FindObjectAt(p, false)) {
                SelectObject(o);
                SetFocusObject(o, false);
                current_ = o;
                RenderVisible();
                ShowPopupMenu(o, global);
            } else {
                ShowPopupMenu(nullptr, global);
            }
        }
        return;
    }
    case mnSearchOn: {
        down_ = p;
        hitHandle_ = -100;
        current_ = nullptr;
        const auto& list = core_.ObjectList();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            TPriBase* o = it->get();
            if (left && o->LockCheck()) continue;
            int h = -100;
            if (o->HitHandle(p, h) || o->HitTest(p)) {
                hitHandle_ = h;
                current_ = o;
                break;
            }
        }
        if (current_) SetFocusObject(current_, false);
        if (current_ && current_->ForcusCheck()) {
            if (!left) {
                ShowPopupMenu(current_, global);
                return;
            }
            if (current_->LockCheck()) return;
            for (TPriBase* o : sel)
                o->BeginDrag();
            if (doubleClick) {
                EditByKind();
                return;
            }
            if (hitHandle_ == -100) {
                last_ = down_;
                core_.SelectCheck = mnMove;
            } else {
                if (auto* line = dynamic_cast<TPriLine*>(current_)) {
                    QPoint grabbed, fixed;
                    LineEnds(*line, hitHandle_, grabbed, fixed);
                    down_ = grabbed;
                    core_.ObjectMode = omLine;
                }
                last_ = down_;
                core_.SelectCheck = mnSize;
            }
            return;
        }
        // A right click on an object outside the selection selects it alone,
        // so the menu's command cannot reach what was selected before.
        if ((left && !shiftHeld) || (!left && current_)) {
            const bool had = !sel.empty();
            ClearSelection();
            if (had) RenderVisible();
        }
        if (current_) {
            SelectObject(current_);
            RenderVisible();
            if (!left) {
                ShowPopupMenu(current_, global);
                return;
            }
            last_ = down_;
            core_.SelectCheck = mnMove;
        } else {
            if (!left) {
                ShowPopupMenu(nullptr, global);
                return;
            }
            core_.SelectCheck = mnSearch;
        }
        return;
    }
    default:
        // A press while dragging is ignored.
        return;
    }
}

void TPriPaint::PageMouseMove(Qt::KeyboardModifiers shift, QPoint p) {
    const bool shiftHeld = shift & Qt::ShiftModifier;
    auto& sel = core_.SelectList();
    switch (core_.SelectCheck) {
    case mnNone:
        setCursor(core_.ObjectMode != omNone ? Qt::CrossCursor : Qt::ArrowCursor);
        break;
    case mnSearchOn: {
        QCursor cursor(Qt::ArrowCursor);
        hitHandle_ = -1;
        for (TPriBase* o : sel) {
            if (o->LockCheck() || dynamic_cast<TPriLine*>(o)) continue;
            int h = -1;
            if (o->HitHandle(p, h)) {
                hitHandle_ = h;
                cursor = HandleCursor(h);
                break;
            }
        }
        setCursor(cursor);
        break;
    }
    case mnMove: {
        QPoint step(0, 0);
        if (OnCanvas(p)) {
            setCursor(Qt::SizeAllCursor);
            step = p - last_;
        } else {
            setCursor(Qt::ForbiddenCursor);
        }
        for (TPriBase* o : sel)
            o->DragMoveBy(step.x(), step.y());
        for (TPriBase* o : sel)
            o->DrawDragFrame();
        last_ = p;
        update();
        ShowSelectionStatus();
        break;
    }
    case mnSize: {
        QPoint delta;
        auto* line = dynamic_cast<TPriLine*>(current_);
        if (OnCanvas(p)) {
            if (cursor().shape() == Qt::ForbiddenCursor) setCursor(savedCursor_);
            if (shiftHeld && line) {
                QPoint grabbed, fixed;
                LineEnds(*line, hitHandle_, grabbed, fixed);
                last_ = ConstrainedPoint(fixed, p);
                lineSnap_ = true;
            } else {
                lineSnap_ = false;
                last_ = p;
            }
            delta = last_ - down_;
        } else {
            if (cursor().shape() != Qt::ForbiddenCursor) savedCursor_ = cursor();
            setCursor(Qt::ForbiddenCursor);
            delta = last_ - down_;
        }
        if (line) {
            RenderVisible();
        } else {
            for (TPriBase* o : sel)
                if (!dynamic_cast<TPriLine*>(o)) o->DragSizeBy(delta.x(), delta.y(), hitHandle_);
            for (TPriBase* o : sel)
                o->DrawDragFrame();
            update();
        }
        ShowSelectionStatus();
        break;
    }
    case mnAdd:
        setCursor(OnCanvas(p) ? Qt::CrossCursor : Qt::ForbiddenCursor);
        if (core_.ObjectMode == omLine) {
            if (shiftHeld) {
                last_ = ConstrainedPoint(down_, p);
                lineSnap_ = true;
            } else {
                last_ = p;
                lineSnap_ = false;
            }
            RenderVisible();
            break;
        }
        [[fallthrough]];
    case mnSearch:
        band_ = normalised(down_, p);
        update();
        break;
    }
    if (host_) host_->ShowRulerCursor(p);
}

void TPriPaint::PageMouseUp(Qt::KeyboardModifiers shift, QPoint p) {
    const bool shiftHeld = shift & Qt::ShiftModifier;
    auto& sel = core_.SelectList();
    switch (core_.SelectCheck) {
    case mnMove: {
        const QPoint d = p - down_;
        const std::vector<TPriBase*> moving = core_.UnlockedSelection();
        auto command = std::make_unique<TChangeGeometryCommand>(core_, moving, undotext::Move());
        for (TPriBase* o : moving) {
            moveOnPaper(*o, d.x(), d.y());
            o->EndDrag();
            o->UpdateHandles();
        }
        core_.Push(std::move(command));
        last_ = QPoint();
        RenderVisible();
        setCursor(Qt::ArrowCursor);
        core_.SelectCheck = mnSearchOn;
        ShowSelectionStatus();
        break;
    }
    case mnSearch: {
        bool added = false;
        for (auto& o : core_.ObjectList()) {
            if (o->LockCheck() || !o->InRect(band_)) continue;
            if (std::find(sel.begin(), sel.end(), o.get()) != sel.end()) continue;
            SelectObject(o.get());
            added = true;
        }
        core_.SelectCheck = added ? mnSearchOn : mnNone;
        band_ = TRect{};
        RenderVisible();
        break;
    }
    case mnSize: {
        // Lines resize with lines, everything else with everything else.
        auto* grabbedLine = dynamic_cast<TPriLine*>(current_);
        std::vector<TPriBase*> sizing;
        for (TPriBase* o : core_.UnlockedSelection())
            if ((dynamic_cast<TPriLine*>(o) != nullptr) == (grabbedLine != nullptr))
                sizing.push_back(o);
        auto command = std::make_unique<TChangeGeometryCommand>(core_, sizing, undotext::Resize());
        if (grabbedLine) {
            QPoint grabbed, fixed;
            LineEnds(*grabbedLine, hitHandle_, grabbed, fixed);
            (void)fixed;
            const QPoint d = p - grabbed;
            for (TPriBase* o : sizing) {
                auto* line = static_cast<TPriLine*>(o);
                QPoint g, f;
                LineEnds(*line, hitHandle_, g, f);
                QPoint target = g + d;
                if (shiftHeld) target = ConstrainedPoint(f, p);
                line->MoveHandleBy(hitHandle_, target.x() - g.x(), target.y() - g.y());
                line->ScreenToMm(size(), core_.PagePixelSize(), screenDpi());
                line->EndDrag();
                line->UpdateHandles();
            }
        } else {
            for (TPriBase* o : sizing) {
                o->ApplyDrag();
                o->ScreenToMm(size(), core_.PagePixelSize(), screenDpi());
                o->EndDrag();
                o->UpdateHandles();
            }
        }
        core_.Push(std::move(command));
        core_.ObjectMode = omNone;
        last_ = QPoint();
        hitHandle_ = -100;
        RenderVisible();
        core_.SelectCheck = mnSearchOn;
        ShowSelectionStatus();
        break;
    }
    case mnAdd: {
        QPoint start = down_, end = last_;
        if (core_.ObjectMode == omLine) {
            if (std::abs(end.x() - start.x()) < kClickSlop &&
                std::abs(end.y() - start.y()) < kClickSlop)
                end = start + QPoint(DefaultSize(omLine).width(), 0);
        } else if (band_.Width() < kClickSlop && band_.Height() < kClickSlop) {
            // A click, or a drag too small to mean a size: the object gets a
            // size of its own at the click point.
            const QSize s = DefaultSize(core_.ObjectMode);
            const int left = std::clamp(down_.x(), 0, std::max(0, width() - s.width()));
            const int top = std::clamp(down_.y(), 0, std::max(0, height() - s.height()));
            band_ = TRect{left, top, left + s.width(), top + s.height()};
        }
        if (core_.ObjectMode == omLine) {
            // A line drawn towards the upper left starts at its upper left end.
            if (end.x() <= start.x() && end.y() < start.y()) std::swap(start, end);
            band_ = normalised(start, end);
        }
        if (const TObjectTool* tool = FindObjectTool(core_.ObjectMode))
            if (const CanvasKind* k = FindCanvasKind(tool->kind); k && k->add)
                k->add(*this, *tool, start, end);
        band_ = TRect{};
        setCursor(Qt::ArrowCursor);
        core_.ObjectMode = omNone;
        core_.SelectCheck = mnSearchOn;
        RenderVisible();
        if (host_) host_->ResetObjectButtons();
        break;
    }
    default:
        break;
    }
    if (host_) host_->UpdateEditButtons();
    NotifySelectionFont();
}
