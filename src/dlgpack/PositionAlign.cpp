#include "dlgpack/PositionAlign.h"

#include "objects/PriBase.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace dlgpack {
namespace {

// One direction of the page: where an object starts and how far it reaches.
// Only the inline accessors of the object base are used, so the module
// needs none of the object code itself.
struct Axis {
    int (TPriBase::*pos)() const;
    int (TPriBase::*size)() const;
    void (TPriBase::*setPos)(int);
};

constexpr Axis kSide{&TPriBase::Left, &TPriBase::Width, &TPriBase::SetLeft};
constexpr Axis kLong{&TPriBase::Top, &TPriBase::Height, &TPriBase::SetTop};

bool alignAxis(std::vector<TPriBase*> objects, int action, const Axis& a) {
    const auto pos = [&](const TPriBase* o) { return (o->*a.pos)(); };
    const auto size = [&](const TPriBase* o) { return (o->*a.size)(); };
    const auto set = [&](TPriBase* o, int64_t v) { (o->*a.setPos)(int(v)); };
    const auto n = static_cast<int64_t>(objects.size());
    const int64_t needed = action == alKintou ? 3 : 2;
    if (action < alNear || action > alKintou || n < needed) return false;

    int64_t m = pos(objects.front()), r = int64_t(pos(objects.front())) + size(objects.front());
    int64_t sum = 0;
    for (const TPriBase* o : objects) {
        m = std::min<int64_t>(m, pos(o));
        r = std::max<int64_t>(r, int64_t(pos(o)) + size(o));
        sum += size(o);
    }
    switch (action) {
    case alNear:
        for (TPriBase* o : objects)
            set(o, m);
        return true;
    case alFar:
        for (TPriBase* o : objects)
            set(o, r - size(o));
        return true;
    case alCenter:
        for (TPriBase* o : objects)
            set(o, (m + r) / 2 - size(o) / 2);
        return true;
    default:
        break;
    }

    // Distribute: the outermost two stay, the others go between them with
    // equal gaps, in the order they stand now.
    const int64_t free = r - m - sum;
    if (free < n - 1) return false;
    const int64_t gap = free / (n - 1);
    // An exchange sort, not a stable one: objects that start at the same
    // place may trade their order, and so which of them stays put.
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j)
            if (pos(objects[j]) < pos(objects[i])) std::swap(objects[i], objects[j]);
    int64_t x = m + size(objects.front()) + gap;
    for (size_t i = 1; i + 1 < objects.size(); ++i) {
        set(objects[i], x);
        x += size(objects[i]) + gap;
    }
    return true;
}

} // namespace

bool AlignObjects(const std::vector<TPriBase*>& objects, int sideAction, int longAction) {
    std::vector<TPriBase*> present;
    present.reserve(objects.size());
    for (TPriBase* o : objects)
        if (o) present.push_back(o);
    const bool side = alignAxis(present, sideAction, kSide);
    const bool vertical = alignAxis(present, longAction, kLong);
    return side || vertical;
}

} // namespace dlgpack
