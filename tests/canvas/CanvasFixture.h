#pragma once

#include "canvas/PriPaint.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

// A canvas at 100 % on an A4 page with a few rectangles of 100 × 50 pixels.
struct Canvas {
    QWidget parent;
    TPriPaint paint{&parent};

    Canvas() {
        DocumentCore& core = paint.Core();
        TPriPaper& p = core.PrintPaper();
        p.SetPaperVec(1);
        p.SetXCount(1);
        p.SetYCount(1);
        p.SetXObjSize(2100);
        p.SetYObjSize(2970);
        core.SetPagePixelSize(p.PagePixelSize(screenDpi()));
        paint.FitToView(0, 0, 1000, 700);
        paint.SetVisibleRect(0, 0, paint.width(), paint.height());
    }

    // Any kind of object placed at a canvas rectangle.
    template <typename T> T* add(std::unique_ptr<T> o, QRect r, bool locked = false) {
        o->SetBounds(r.x(), r.y(), r.width(), r.height());
        o->SetBackImage(&paint.Core().PageBitmap());
        o->ScreenToMm(paint.size(), paint.Core().PagePixelSize(), screenDpi());
        o->SetLockCheck(locked);
        T* placed = static_cast<T*>(paint.Core().AppendObject(std::move(o)));
        placed->MmToScreen(paint.size(), paint.Core().PagePixelSize(), screenDpi());
        placed->UpdateHandles();
        return placed;
    }

    TPriShape* addRect(QRect r, bool locked = false) {
        auto s = std::make_unique<TPriShape>();
        s->SetShape(RectAngle);
        s->SetBounds(r.x(), r.y(), r.width(), r.height());
        s->SetBackImage(&paint.Core().PageBitmap());
        s->ScreenToMm(paint.size(), paint.Core().PagePixelSize(), screenDpi());
        s->SetLockCheck(locked);
        return static_cast<TPriShape*>(paint.Core().AppendObject(std::move(s)));
    }

    void click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier) {
        paint.PageMouseDown(Qt::LeftButton, m, false, p);
        paint.PageMouseUp(m, p);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier) {
        paint.PageMouseDown(Qt::LeftButton, m, false, from);
        paint.PageMouseMove(m, (from + to) / 2);
        paint.PageMouseMove(m, to);
        paint.PageMouseUp(m, to);
    }
    const std::vector<TPriBase*>& selection() { return paint.Core().SelectList(); }

    TPriLabel* addText(QRect r, const QString& text) {
        auto l = std::make_unique<TPriLabel>();
        l->SetBackImage(&paint.Core().PageBitmap());
        l->SetBounds(r.x(), r.y(), r.width(), r.height());
        l->ScreenToMm(paint.size(), paint.Core().PagePixelSize(), screenDpi());
        l->SetSameFSize(10);
        l->SetDataString(text);
        auto* p = static_cast<TPriLabel*>(paint.Core().AppendObject(std::move(l)));
        p->MmToScreen(paint.size(), paint.Core().PagePixelSize(), screenDpi());
        return p;
    }
    TPriLine* addLine(QPoint a, QPoint b) {
        paint.Core().ObjectMode = omLine;
        drag(a, b);
        return dynamic_cast<TPriLine*>(paint.Core().ObjectList().back().get());
    }
};

// Whether the widget shows something other than the page on any of the
// four pixels from p along step (dotted overlays leave gaps).
inline bool overlaid(QWidget& w, const QImage& page, QPoint p, QPoint step) {
    const QImage screen = w.grab().toImage();
    for (int i = 0; i < 4; ++i, p += step)
        if (screen.pixel(p) != page.pixel(p)) return true;
    return false;
}
