// The canvas and its objects as QAccessible sees them.

#include "canvas/CanvasAccessible.h"

#include "canvas/PriPaint.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <map>

namespace {

// The object's place in the page's drawing order; -1 once it has gone.
int indexOnPage(const TPriPaint& canvas, const TPriBase* object) {
    const auto& list = canvas.Core().ObjectList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object) return static_cast<int>(i);
    return -1;
}

// One object of the page. It holds no copy of the object: everything is
// read when asked, so it never speaks of a state that has passed, and it
// turns invalid when the object leaves the page or the canvas goes.
class CanvasObjectAccessible : public QAccessibleInterface {
public:
    CanvasObjectAccessible(TPriPaint* canvas, const TPriBase* object)
        : canvas_(canvas), object_(object) {}

    const TPriBase* Object() const { return object_; }

    bool isValid() const override { return canvas_ && indexOnPage(*canvas_, object_) >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return canvas_ ? canvas_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return canvas_ ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name) return {};
        return accessibleObjectName(*object_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = object_->BoundsRect().normalized();
        return QRect(canvas_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        return dynamic_cast<const TPriLabel*>(object_) ? QAccessible::StaticText
                                                       : QAccessible::Graphic;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        const auto& sel = canvas_->Core().SelectList();
        s.selected = std::find(sel.begin(), sel.end(), object_) != sel.end();
        s.focused = canvas_->FocusObject() == object_;
        return s;
    }

private:
    QPointer<TPriPaint> canvas_;
    const TPriBase* object_;
};

class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(TPriPaint* canvas) : QAccessibleWidget(canvas, QAccessible::Canvas) {}
    ~CanvasAccessible() override {
        for (const auto& [object, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        return static_cast<int>(canvas()->Core().ObjectList().size());
    }
    QAccessibleInterface* child(int index) const override {
        const auto& list = canvas()->Core().ObjectList();
        if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
        return interfaceOf(list[static_cast<size_t>(index)].get());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* o = dynamic_cast<const CanvasObjectAccessible*>(child);
        return o ? indexOnPage(*canvas(), o->Object()) : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The topmost object under the point, as a click finds it.
        const QPoint p = canvas()->mapFromGlobal(QPoint(x, y));
        const auto& list = canvas()->Core().ObjectList();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if ((*it)->HitTest(p)) return interfaceOf(it->get());
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const TPriBase* o = canvas()->FocusObject();
        return o ? interfaceOf(o) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && canvas()->accessibleName().isEmpty())
            return QStringLiteral("ページ");
        return QAccessibleWidget::text(t);
    }

    // One interface per object for as long as the canvas lives, so a
    // screen reader sees the same child each time it asks.
    QAccessibleInterface* interfaceOf(const TPriBase* object) const {
        auto it = ids_.find(object);
        if (it == ids_.end())
            it = ids_.emplace(object, QAccessible::registerAccessibleInterface(
                                          new CanvasObjectAccessible(canvas(), object)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }

private:
    TPriPaint* canvas() const { return static_cast<TPriPaint*>(widget()); }
    mutable std::map<const TPriBase*, QAccessible::Id> ids_;
};

QAccessibleInterface* canvasFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TPriPaint"))
        if (auto* canvas = qobject_cast<TPriPaint*>(object)) return new CanvasAccessible(canvas);
    return nullptr;
}

QString shapeName(TBltShape shape) {
    switch (shape) {
    case RoundRect:
        return QStringLiteral("角丸矩形");
    case Ellipse:
        return QStringLiteral("楕円");
    default:
        return QStringLiteral("矩形");
    }
}

} // namespace

QString accessibleObjectName(const TPriBase& o) {
    // A field before a text: a field is a text that prints a column.
    if (auto* f = dynamic_cast<const TPriField*>(&o))
        return QStringLiteral("フィールド: ") + f->CategoryName();
    if (auto* l = dynamic_cast<const TPriLabel*>(&o))
        return QStringLiteral("テキスト: ") + l->DataString().simplified();
    if (auto* i = dynamic_cast<const TPriImage*>(&o)) {
        const QString file = QFileInfo(i->ImagePath()).fileName();
        return file.isEmpty() ? QStringLiteral("写真") : QStringLiteral("写真: ") + file;
    }
    if (auto* c = dynamic_cast<const TPriCarendar*>(&o))
        return QStringLiteral("カレンダー: %1年%2月").arg(c->Year()).arg(c->Month());
    if (auto* p = dynamic_cast<const TPriPortal*>(&o))
        return QStringLiteral("ポータル: %1段").arg(p->Rows());
    if (dynamic_cast<const TPriLine*>(&o)) return QStringLiteral("線");
    if (auto* s = dynamic_cast<const TPriShape*>(&o))
        return QStringLiteral("図形: ") + shapeName(s->Shape());
    return QString::fromLatin1(o.ClassName());
}

void installCanvasAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(canvasFactory);
        return true;
    }();
    (void)installed;
}

void announceCanvasFocus(TPriPaint& canvas, const TPriBase& object) {
    // Sent whether or not a reader is known to listen: the platform's
    // bridge drops it when none does, and an interface per object is made
    // only once.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(&canvas);
    const int index = indexOnPage(canvas, &object);
    if (!page || index < 0) return;
    if (QAccessibleInterface* child = page->child(index)) {
        QAccessibleEvent event(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}
