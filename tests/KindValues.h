#pragma once

// Objects of every kind with every published property away from its
// default, for the tests that check a kind's stored form against its
// property table.
#include "objects/EncodedPicture.h"
#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace kindvalues {

inline bool kept(const TObjectProperty& p, int version) {
    return p.since > 0 && p.since <= version;
}

inline int choiceCount(const TObjectProperty& p) {
    int n = 0;
    while (n < 256 && p.choiceName(n) != QString::number(n))
        ++n;
    return n;
}

// A value of the property's type that differs from `current`, and that a
// user could have chosen (a month stays a month).
inline QVariant otherValue(const TObjectProperty& p, const QVariant& current) {
    switch (p.type) {
    case TPropertyType::Integer:
        return current.toInt() != 2 ? 2 : 3;
    case TPropertyType::Flag:
        return !current.toBool();
    case TPropertyType::Text:
        return current.toString() + QStringLiteral("写真A");
    case TPropertyType::Color:
        return static_cast<uint>(current.toUInt() ^ 0x00305070u);
    case TPropertyType::Choice: {
        const int n = choiceCount(p);
        EXPECT_GE(n, 2) << p.name << " has no second value to choose";
        return (current.toInt() + 1) % std::max(n, 1);
    }
    case TPropertyType::Integers: {
        auto values = current.value<QList<int>>();
        for (qsizetype i = 0; i < values.size(); ++i)
            values[i] += static_cast<int>(i) + 1;
        return QVariant::fromValue(values);
    }
    case TPropertyType::Picture: {
        QImage picture(5, 3, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 160));
        picture.setPixel(4, 2, qRgb(250, 250, 250));
        return QVariant::fromValue(picture);
    }
    }
    return {};
}

// A picture comes back as the bytes it was written as: its own encoding,
// or what the record version turns it into.
inline bool sameValue(const TObjectProperty& p, const QVariant& a, const QVariant& b) {
    if (p.type != TPropertyType::Picture) return a == b;
    const auto x = a.value<EncodedPicture>(), y = b.value<EncodedPicture>();
    if (x.isNull() || y.isNull()) return x.isNull() == y.isNull();
    return x.size() == y.size() && x.as(y.type()).bytes() == y.bytes();
}

inline QString shown(const QVariant& v) {
    return v.toString().isEmpty() && !v.canConvert<QString>() ? QStringLiteral("(value)")
                                                              : v.toString();
}

// An object of the kind with every kept property away from its default;
// `except` stays at its default.
inline std::unique_ptr<TPriBase> unusual(const TObjectKindInfo& kind,
                                         const TObjectProperty* except = nullptr) {
    auto object = kind.make();
    const auto fresh = kind.make();
    for (const TObjectProperty& p : kind.properties)
        if (&p != except && p.since > 0) p.set(*object, otherValue(p, p.get(*fresh)));
    return object;
}

} // namespace kindvalues
