#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

namespace {

template <typename T> std::unique_ptr<TPriBase> make() {
    return std::make_unique<T>();
}

} // namespace

const std::vector<TObjectKindInfo>& ObjectKinds() {
    static const std::vector<TObjectKindInfo> kinds = {
        {okText, "TPriLabel", "文字列", make<TPriLabel>},
        {okImage, "TPriImage", "画像", make<TPriImage>},
        {okField, "TPriField", "フィールド", make<TPriField>},
        {okShape, "TPriShape", "図形", make<TPriShape>},
        {okLine, "TPriLine", "線", make<TPriLine>},
        {okPortal, "TPriPortal", "ポータル", make<TPriPortal>},
        {okCalendar, "TPriCarendar", "カレンダー", make<TPriCarendar>},
    };
    return kinds;
}

const TObjectKindInfo* FindObjectKind(int number) {
    for (const TObjectKindInfo& k : ObjectKinds())
        if (k.number == number) return &k;
    return nullptr;
}

const TObjectKindInfo* FindObjectKind(const QString& className) {
    for (const TObjectKindInfo& k : ObjectKinds())
        if (className == QLatin1String(k.className)) return &k;
    return nullptr;
}

std::unique_ptr<TPriBase> CreateObject(int kind) {
    const TObjectKindInfo* k = FindObjectKind(kind);
    return k ? k->make() : nullptr;
}
