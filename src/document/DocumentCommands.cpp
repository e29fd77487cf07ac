// Commands on the selected objects: drawing order, flags and the image
// toggles. The dialogs that some commands need belong to the canvas; what
// they change is applied here so it can be tested without widgets.

#include "document/DocumentCore.h"
#include "document/commands/DocCommands.h"
#include "objects/PriImage.h"

#include <algorithm>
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
    std::vector<TPriBase*> changing;
    for (TPriBase* o : select_)
        if (o->LockCheck() != value) changing.push_back(o);
    auto command = std::make_unique<TChangePropertiesCommand>(*this, changing, undotext::Lock());
    for (TPriBase* o : changing)
        o->SetLockCheck(value);
    return Push(std::move(command));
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
