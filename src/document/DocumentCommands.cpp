// Commands on the selected objects: drawing order, flags and the image
// toggles. The dialogs that some commands need belong to the canvas; what
// they change is applied here so it can be tested without widgets.

#include "document/DocumentCore.h"
#include "document/commands/DocCommands.h"
#include "objects/PriImage.h"
#include "objects/PriShape.h"
#include "platform/Limits.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// Where an object sits in the drawing order, or -1.
int indexOf(const std::vector<TPriBase*>& order, const TPriBase* o) {
    const auto it = std::find(order.begin(), order.end(), o);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

} // namespace

std::vector<TPriBase*> DocumentCore::UnlockedSelection() const {
    std::vector<TPriBase*> out;
    for (TPriBase* o : select_)
        if (!o->LockCheck()) out.push_back(o);
    return out;
}

void DocumentCore::ChangeOrder(TOrderCommand command) {
    // The moves are worked out on a copy of the order, one selected object
    // after the other as the user picked them; the command replays them.
    std::vector<TPriBase*> order;
    for (const auto& o : ObjectList())
        order.push_back(o.get());
    std::vector<std::pair<int, int>> moves;
    const int last = static_cast<int>(order.size()) - 1;
    for (TPriBase* o : UnlockedSelection()) {
        const int i = indexOf(order, o);
        if (i < 0) continue;
        int to = i;
        switch (command) {
        case ocBringToFront:
            to = last;
            break;
        case ocSendToBack:
            to = 0;
            break;
        case ocBringForward:
            to = std::min(i + 1, last);
            break;
        case ocSendBackward:
            to = std::max(i - 1, 0);
            break;
        }
        if (to == i) continue;
        order.erase(order.begin() + i);
        order.insert(order.begin() + to, o);
        moves.emplace_back(i, to);
    }
    Push(std::make_unique<TChangeOrderCommand>(*this, std::move(moves), undotext::Order()));
}

void DocumentCore::TogglePrint(const TPriBase& clicked) {
    const bool value = !clicked.PrintCheck();
    const std::vector<TPriBase*> objects = UnlockedSelection();
    auto command = std::make_unique<TChangePropertiesCommand>(*this, objects, undotext::Print());
    for (TPriBase* o : objects)
        o->SetPrintCheck(value);
    Push(std::move(command));
}

bool DocumentCore::SetSelectionLock(bool value) {
    // One flag each: property steps, not copies of whole pictures.
    bool changed = false;
    BeginMacro(undotext::Lock());
    for (TPriBase* o : std::vector<TPriBase*>(select_)) {
        const TObjectKindInfo* kind = FindObjectKind(o->ObjectNum());
        const TObjectProperty* lock = kind ? kind->property(QStringLiteral("LockCheck")) : nullptr;
        if (lock)
            changed |= Push(
                std::make_unique<TSetPropertyCommand>(*this, *o, *lock, value, undotext::Lock()));
    }
    EndMacro();
    return changed;
}

template <typename Change> bool DocumentCore::changeImages(const QString& text, Change change) {
    std::vector<TPriImage*> images;
    for (TPriBase* o : UnlockedSelection())
        if (auto* image = dynamic_cast<TPriImage*>(o)) images.push_back(image);
    auto command =
        std::make_unique<TChangePropertiesCommand>(*this, std::vector<TPriBase*>(images.begin(), images.end()), text);
    for (TPriImage* i : images) {
        change(*i);
        i->RebuildLight();
    }
    return Push(std::move(command));
}

bool DocumentCore::ToggleProportional(const TPriBase& clicked) {
    const auto* image = dynamic_cast<const TPriImage*>(&clicked);
    const bool value = !(image && image->Proportional());
    return changeImages(undotext::Settings(), [value](TPriImage& i) { i.SetProportional(value); });
}

bool DocumentCore::ToggleTransparent(const TPriBase& clicked) {
    const bool value = !clicked.TransParent();
    return changeImages(undotext::Settings(), [value](TPriImage& i) { i.SetTransParent(value); });
}

bool DocumentCore::SetTransparentColor(TColor color) {
    return changeImages(undotext::Color(), [color](TPriImage& i) { i.SetColor(color); });
}

QRect DocumentCore::SelectionPaperRect() const {
    const std::vector<TPriBase*> targets = UnlockedSelection();
    if (targets.empty()) return {};
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const TPriBase* o : targets) {
        left = std::min(left, o->MmLeft());
        top = std::min(top, o->MmTop());
        right = std::max(right, o->MmLeft() + std::max(0, o->MmWidth()));
        bottom = std::max(bottom, o->MmTop() + std::max(0, o->MmHeight()));
    }
    return QRect(left, top, right - left, bottom - top);
}

bool DocumentCore::PlaceSelection(QPoint topLeft, std::optional<QSize> size) {
    const std::vector<TPriBase*> targets = UnlockedSelection();
    if (targets.empty()) return false;
    const int pageW = paper_.PageWidth(), pageH = paper_.PageHeight();
    // The range [lo, hi] that keeps an edge from `start` with extent `len`
    // touching the page and inside what a document may hold.
    auto keep = [](int v, int len, int page) {
        int lo = -limits::kMaxObjectPosition, hi = limits::kMaxObjectPosition;
        if (page > 0) lo = std::max(lo, -len), hi = std::min(hi, page);
        return std::clamp(v, lo, std::max(lo, hi));
    };
    auto command = std::make_unique<TChangeGeometryCommand>(*this, targets, undotext::PositionSize());
    if (targets.size() == 1 && size) {
        TPriBase* o = targets.front();
        int w = std::clamp(size->width(), 1, limits::kMaxObjectSide);
        int h = std::clamp(size->height(), 1, limits::kMaxObjectSide);
        if (auto* line = dynamic_cast<TPriLine*>(o)) {
            // Its ends share a coordinate: giving it an extent there would
            // leave the drawn line on one edge of a larger frame.
            if (line->StartPoint().x() == line->EndPoint().x()) w = o->MmWidth();
            if (line->StartPoint().y() == line->EndPoint().y()) h = o->MmHeight();
        }
        o->SetMmLeft(keep(topLeft.x(), std::max(0, w), pageW));
        o->SetMmTop(keep(topLeft.y(), std::max(0, h), pageH));
        o->SetMmWidth(w);
        o->SetMmHeight(h);
    } else {
        const QRect box = SelectionPaperRect();
        int dx = topLeft.x() - box.x(), dy = topLeft.y() - box.y();
        // One shift for all, so the objects keep their places among
        // themselves; it is cut to what keeps every one on the page.
        int loX = INT_MIN, hiX = INT_MAX, loY = INT_MIN, hiY = INT_MAX;
        for (const TPriBase* o : targets) {
            const int l = o->MmLeft(), t = o->MmTop();
            const int w = std::max(0, o->MmWidth()), h = std::max(0, o->MmHeight());
            loX = std::max(loX, keep(INT_MIN / 2, w, pageW) - l);
            hiX = std::min(hiX, keep(INT_MAX / 2, w, pageW) - l);
            loY = std::max(loY, keep(INT_MIN / 2, h, pageH) - t);
            hiY = std::min(hiY, keep(INT_MAX / 2, h, pageH) - t);
        }
        if (loX <= hiX) dx = std::clamp(dx, loX, hiX);
        if (loY <= hiY) dy = std::clamp(dy, loY, hiY);
        for (TPriBase* o : targets) {
            o->SetMmLeft(o->MmLeft() + dx);
            o->SetMmTop(o->MmTop() + dy);
        }
    }
    for (TPriBase* o : targets)
        RefreshObject(*o);
    return Push(std::move(command));
}
