#include "document/commands/DocCommands.h"

#include "document/DocumentCore.h"
#include "objects/EncodedPicture.h"

#include <algorithm>

namespace {

std::unique_ptr<TPriBase> detachedCopy(const TPriBase& o, bool geometryOnly) {
    auto copy = CreateObject(o.ObjectNum());
    copy->AssignFrom(o, geometryOnly);
    // The base copy leaves the colour to the kinds that have one of their
    // own; a full copy must carry it for every kind.
    if (!geometryOnly) copy->SetColor(o.Color());
    return copy;
}

int indexIn(const TObjectList& list, const TPriBase* o) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == o) return static_cast<int>(i);
    return -1;
}

// The same rectangles and flags the copy functions carry; what tells a step
// that changed nothing from one that did.
bool sameGeometry(const TPriBase& a, const TPriBase& b) {
    return a.BoundsRect() == b.BoundsRect() && a.GetMmPos() == b.GetMmPos() &&
           a.GetMmSize() == b.GetMmSize() && a.LockCheck() == b.LockCheck() &&
           a.PrintCheck() == b.PrintCheck() && a.TransParent() == b.TransParent();
}

} // namespace

TDocCommand::TDocCommand(DocumentCore& doc, const QString& text) : doc_(doc) { setText(text); }

// ------------------------------------------------------------------ macro

TMacroCommand::TMacroCommand(DocumentCore& doc, const QString& text) : TDocCommand(doc, text) {}

void TMacroCommand::undo() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        (*it)->undo();
}

void TMacroCommand::redo() {
    if (ran_) {
        ran_ = false;
        return;
    }
    for (auto& c : children_)
        c->redo();
}

// ------------------------------------------------------------------ add

TAddObjectsCommand::TAddObjectsCommand(DocumentCore& doc,
                                       std::vector<std::unique_ptr<TPriBase>> objects,
                                       const QString& text)
    : TDocCommand(doc, text), owned_(std::move(objects)) {
    for (const auto& o : owned_)
        pointers_.push_back(o.get());
}

bool TAddObjectsCommand::Prepare() {
    if (owned_.empty()) return false;
    if (std::any_of(owned_.begin(), owned_.end(), [](const auto& o) { return !o; })) return false;
    const int first = static_cast<int>(doc_.ObjectList().size());
    for (size_t i = 0; i < owned_.size(); ++i)
        places_.push_back(first + static_cast<int>(i));
    return true;
}

void TAddObjectsCommand::redo() {
    TObjectList& list = doc_.ObjectList();
    for (size_t i = 0; i < owned_.size(); ++i) {
        const int at = std::clamp(places_[i], 0, static_cast<int>(list.size()));
        owned_[i]->SetBackImage(&doc_.PageBitmap());
        list.insert(list.begin() + at, std::move(owned_[i]));
    }
    owned_.clear();
    doc_.RenumberObjects();
    for (TPriBase* o : pointers_)
        doc_.SelectObject(o);
}

void TAddObjectsCommand::undo() {
    TObjectList& list = doc_.ObjectList();
    owned_.resize(pointers_.size());
    for (size_t k = pointers_.size(); k-- > 0;) {
        const int i = indexIn(list, pointers_[k]);
        if (i < 0) continue;
        doc_.Forget(pointers_[k]);
        owned_[k] = std::move(list[static_cast<size_t>(i)]);
        list.erase(list.begin() + i);
    }
    doc_.RenumberObjects();
}

// ------------------------------------------------------------------ remove

TRemoveObjectsCommand::TRemoveObjectsCommand(DocumentCore& doc, std::vector<TPriBase*> objects,
                                             const QString& text)
    : TDocCommand(doc, text), pointers_(std::move(objects)) {}

bool TRemoveObjectsCommand::Prepare() {
    if (pointers_.empty()) return false;
    const TObjectList& list = doc_.ObjectList();
    std::vector<TPriBase*> unique;
    for (TPriBase* o : pointers_) {
        if (indexIn(list, o) < 0) return false;
        if (std::find(unique.begin(), unique.end(), o) == unique.end()) unique.push_back(o);
    }
    pointers_ = std::move(unique);
    return true;
}

void TRemoveObjectsCommand::redo() {
    TObjectList& list = doc_.ObjectList();
    removed_.clear();
    std::vector<int> places;
    for (TPriBase* o : pointers_) {
        const int i = indexIn(list, o);
        if (i >= 0) places.push_back(i);
    }
    std::sort(places.begin(), places.end());
    // Taken from the back, so the places still to take stay where they were.
    std::vector<std::pair<int, std::unique_ptr<TPriBase>>> taken;
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        doc_.Forget(list[static_cast<size_t>(*it)].get());
        taken.emplace_back(*it, std::move(list[static_cast<size_t>(*it)]));
        list.erase(list.begin() + *it);
    }
    std::reverse(taken.begin(), taken.end());
    removed_ = std::move(taken);
    doc_.RenumberObjects();
}

void TRemoveObjectsCommand::undo() {
    TObjectList& list = doc_.ObjectList();
    // Ascending places: each goes back in front of what followed it.
    for (auto& [place, object] : removed_) {
        TPriBase* o = object.get();
        const int at = std::clamp(place, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + at, std::move(object));
        doc_.RefreshObject(*o);
        doc_.SelectObject(o);
    }
    removed_.clear();
    doc_.RenumberObjects();
}

// ------------------------------------------------------------------ geometry and settings

TChangeObjectsCommand::TChangeObjectsCommand(DocumentCore& doc,
                                             const std::vector<TPriBase*>& objects,
                                             bool geometryOnly, const QString& text)
    : TDocCommand(doc, text), geometryOnly_(geometryOnly) {
    for (TPriBase* o : objects) {
        if (!o) continue;
        if (std::any_of(entries_.begin(), entries_.end(),
                        [o](const Entry& e) { return e.object == o; }))
            continue;
        entries_.push_back({o, detachedCopy(*o, geometryOnly), nullptr});
    }
}

bool TChangeObjectsCommand::Prepare() {
    if (entries_.empty()) return false;
    const TObjectList& list = doc_.ObjectList();
    bool changed = false;
    for (Entry& e : entries_) {
        if (indexIn(list, e.object) < 0) return false;
        e.after = detachedCopy(*e.object, geometryOnly_);
        // Settings are not compared: telling a real change from none would
        // mean writing both copies out, pictures included.
        if (!geometryOnly_ || !sameGeometry(*e.before, *e.after)) changed = true;
    }
    return changed;
}

void TChangeObjectsCommand::apply(bool after) {
    for (Entry& e : entries_) {
        const int listNum = e.object->ListNum();
        e.object->AssignFrom(after ? *e.after : *e.before, geometryOnly_);
        if (!geometryOnly_) e.object->SetColor((after ? e.after : e.before)->Color());
        e.object->SetListNum(listNum);
        e.object->SetBackImage(&doc_.PageBitmap());
        if (!geometryOnly_) doc_.RefreshSettings(*e.object);
        doc_.RefreshObject(*e.object);
        doc_.SelectObject(e.object);
    }
}

void TChangeObjectsCommand::undo() {
    apply(false);
}

void TChangeObjectsCommand::redo() {
    // The caller made the change before pushing: the first run finds the
    // objects as the "after" copies are.
    if (!entries_.empty() && entries_.front().after && !ranOnce_) {
        ranOnce_ = true;
        return;
    }
    apply(true);
}

// ------------------------------------------------------------------ drawing order

TChangeOrderCommand::TChangeOrderCommand(DocumentCore& doc, std::vector<std::pair<int, int>> moves,
                                         const QString& text)
    : TDocCommand(doc, text), moves_(std::move(moves)) {}

bool TChangeOrderCommand::Prepare() {
    const int n = static_cast<int>(doc_.ObjectList().size());
    std::erase_if(moves_, [](const auto& m) { return m.first == m.second; });
    if (moves_.empty()) return false;
    return std::all_of(moves_.begin(), moves_.end(), [n](const auto& m) {
        return m.first >= 0 && m.first < n && m.second >= 0 && m.second < n;
    });
}

void TChangeOrderCommand::moveOne(int from, int to) {
    TObjectList& list = doc_.ObjectList();
    auto moving = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    TPriBase* o = moving.get();
    list.insert(list.begin() + to, std::move(moving));
    doc_.SelectObject(o);
}

void TChangeOrderCommand::redo() {
    for (const auto& [from, to] : moves_)
        moveOne(from, to);
    doc_.RenumberObjects();
}

void TChangeOrderCommand::undo() {
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it)
        moveOne(it->second, it->first);
    doc_.RenumberObjects();
}

// ------------------------------------------------------------------ background

TChangeBackgroundCommand::TChangeBackgroundCommand(DocumentCore& doc, const QString& text)
    : TDocCommand(doc, text) {
    before_.Assign(doc.BackObject());
}

bool TChangeBackgroundCommand::Prepare() {
    after_.Assign(doc_.BackObject());
    const TPriBackImage& b = before_;
    const TPriBackImage& a = after_;
    return b.BackTopBmp().cacheKey() != a.BackTopBmp().cacheKey() ||
           b.BackBackBmp().cacheKey() != a.BackBackBmp().cacheKey() ||
           b.BltBackCheck() != a.BltBackCheck() || b.TopBackCheck() != a.TopBackCheck();
}

void TChangeBackgroundCommand::undo() {
    doc_.BackObject().Assign(before_);
    doc_.UpdateBackClip();
}

void TChangeBackgroundCommand::redo() {
    doc_.BackObject().Assign(after_);
    doc_.UpdateBackClip();
}

// ------------------------------------------------------------------ settings

TChangeSettingsCommand::TChangeSettingsCommand(DocumentCore& doc, TDocumentSettings after,
                                               const QString& text)
    : TDocCommand(doc, text), before_(doc.Settings()), after_(std::move(after)) {}

void TChangeSettingsCommand::undo() {
    doc_.ApplySettings(before_);
}

void TChangeSettingsCommand::redo() {
    doc_.ApplySettings(after_);
}

// ------------------------------------------------------------------ one property

TSetPropertyCommand::TSetPropertyCommand(DocumentCore& doc, TPriBase& object,
                                         const TObjectProperty& property, QVariant value,
                                         const QString& text)
    : TDocCommand(doc, text), object_(object), kind_(FindObjectKind(object.ObjectNum())),
      property_(property), value_(std::move(value)), before_(values()) {}

namespace {
// Pictures compare by the bytes they share, not by decoding them.
bool sameProperty(const TObjectProperty& p, const QVariant& a, const QVariant& b) {
    // A picture is set from an image and read back encoded: another type
    // is another picture.
    if (a.metaType() != b.metaType()) return false;
    if (p.type == TPropertyType::Picture && a.canConvert<EncodedPicture>())
        return a.value<EncodedPicture>().key() == b.value<EncodedPicture>().key();
    return a == b;
}
} // namespace

std::vector<QVariant> TSetPropertyCommand::values() const {
    std::vector<QVariant> out;
    if (kind_)
        for (const TObjectProperty& p : kind_->properties)
            out.push_back(p.get(object_));
    return out;
}

bool TSetPropertyCommand::Prepare() {
    return kind_ && indexIn(doc_.ObjectList(), &object_) >= 0 &&
           !sameProperty(property_, property_.get(object_), value_);
}

void TSetPropertyCommand::redo() {
    if (after_.empty()) {
        // The first run makes the change and learns what it moved.
        property_.set(object_, value_);
        after_ = values();
        doc_.RefreshSettings(object_);
        doc_.RefreshObject(object_);
        return;
    }
    apply(after_);
}

void TSetPropertyCommand::apply(const std::vector<QVariant>& values) {
    if (!kind_) return;
    // Two rounds: a linked setter may move a property set earlier.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < kind_->properties.size() && i < values.size(); ++i) {
            const TObjectProperty& p = kind_->properties[i];
            if (!sameProperty(p, p.get(object_), values[i])) p.set(object_, values[i]);
        }
    doc_.RefreshSettings(object_);
    doc_.RefreshObject(object_);
}
