// Commands on the selected objects: drawing order, flags and the image
// toggles. The dialogs that some commands need belong to the canvas; what
// they change is applied here so it can be tested without widgets.

#include "document/DocumentCore.h"
#include "objects/PriImage.h"

#include <algorithm>

namespace {

// Where an object sits in the drawing order, or -1.
int indexOf(const TObjectList& list, const TPriBase* o) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == o) return static_cast<int>(i);
    return -1;
}

} // namespace

std::vector<TPriBase*> DocumentCore::UnlockedSelection() const {
    std::vector<TPriBase*> out;
    for (TPriBase* o : select_)
        if (!o->LockCheck()) out.push_back(o);
    return out;
}

void DocumentCore::RecordSettings(const std::vector<TPriBase*>& objects) {
    CommitUndo();
    for (TPriBase* o : objects)
        SaveUndo(uaSettings, *o);
    if (!objects.empty()) UndoAction = uaSettings;
}

void DocumentCore::ChangeOrder(TOrderCommand command) {
    CommitUndo();
    TObjectList& list = ObjectList();
    for (TPriBase* o : UnlockedSelection()) {
        const int i = indexOf(list, o);
        if (i < 0) continue;
        // Earlier moves of this command shifted it: the record must hold
        // where it is now, or undo puts it back to the wrong place.
        o->SetListNum(i);
        PrepareOrderChange(o, command == ocBringToFront);
        const int last = static_cast<int>(list.size()) - 1;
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
        auto owned = std::move(list[static_cast<size_t>(i)]);
        list.erase(list.begin() + i);
        list.insert(list.begin() + to, std::move(owned));
    }
    RenumberObjects();
    UndoAction = uaOrder;
}

void DocumentCore::TogglePrint(const TPriBase& clicked) {
    const bool value = !clicked.PrintCheck();
    const std::vector<TPriBase*> objects = UnlockedSelection();
    RecordSettings(objects);
    for (TPriBase* o : objects)
        o->SetPrintCheck(value);
}

bool DocumentCore::SetSelectionLock(bool value) {
    std::vector<TPriBase*> changing;
    for (TPriBase* o : select_)
        if (o->LockCheck() != value) changing.push_back(o);
    RecordSettings(changing);
    for (TPriBase* o : changing)
        o->SetLockCheck(value);
    return !changing.empty();
}

namespace {

// Records the selected unlocked images as one change of settings, changes
// each and prepares its screen copy again; true when there was one.
template <typename Change> bool changeImages(DocumentCore& doc, Change change) {
    std::vector<TPriImage*> images;
    for (TPriBase* o : doc.UnlockedSelection())
        if (auto* image = dynamic_cast<TPriImage*>(o)) images.push_back(image);
    doc.RecordSettings({images.begin(), images.end()});
    for (TPriImage* i : images) {
        change(*i);
        i->RebuildLight();
    }
    return !images.empty();
}

} // namespace

bool DocumentCore::ToggleProportional(const TPriBase& clicked) {
    const auto* image = dynamic_cast<const TPriImage*>(&clicked);
    const bool value = !(image && image->Proportional());
    return changeImages(*this, [value](TPriImage& i) { i.SetProportional(value); });
}

bool DocumentCore::ToggleTransparent(const TPriBase& clicked) {
    const bool value = !clicked.TransParent();
    return changeImages(*this, [value](TPriImage& i) { i.SetTransParent(value); });
}

bool DocumentCore::SetTransparentColor(TColor color) {
    return changeImages(*this, [color](TPriImage& i) { i.SetColor(color); });
}
