// Every kind's record reader and writer against its published property
// table: what the table lists must be written, from the version it names,
// and must come back as it was written.
#include "objects/EncodedPicture.h"
#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"
#include "platform/BinaryStream.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

bool kept(const TObjectProperty& p, int version) {
    return p.since > 0 && p.since <= version;
}

int choiceCount(const TObjectProperty& p) {
    int n = 0;
    while (n < 256 && p.choiceName(n) != QString::number(n))
        ++n;
    return n;
}

// A value of the property's type that differs from `current`, and that a
// user could have chosen (a month stays a month).
QVariant otherValue(const TObjectProperty& p, const QVariant& current) {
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
bool sameValue(const TObjectProperty& p, const QVariant& a, const QVariant& b) {
    if (p.type != TPropertyType::Picture) return a == b;
    const auto x = a.value<EncodedPicture>(), y = b.value<EncodedPicture>();
    if (x.isNull() || y.isNull()) return x.isNull() == y.isNull();
    return x.size() == y.size() && x.as(y.type()).bytes() == y.bytes();
}

QString shown(const QVariant& v) {
    return v.toString().isEmpty() && !v.canConvert<QString>() ? QStringLiteral("(value)")
                                                              : v.toString();
}

// An object of the kind with every kept property away from its default;
// `except` stays at its default.
std::unique_ptr<TPriBase> unusual(const TObjectKindInfo& kind,
                                  const TObjectProperty* except = nullptr) {
    auto object = kind.make();
    const auto fresh = kind.make();
    for (const TObjectProperty& p : kind.properties)
        if (&p != except && p.since > 0) p.set(*object, otherValue(p, p.get(*fresh)));
    return object;
}

QByteArray written(TPriBase& object, int version) {
    BinaryWriter w;
    EXPECT_TRUE(object.SaveToStream(w, version));
    return w.buffer();
}

TEST(ObjectKinds, EveryKindPublishesItsRecord) {
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        SCOPED_TRACE(kind.className);
        ASSERT_FALSE(kind.properties.empty());
        const auto object = kind.make();
        EXPECT_EQ(object->ObjectNum(), kind.number);
        for (const TObjectProperty& p : kind.properties) {
            EXPECT_LE(p.since, kNewestRecordVersion) << p.name;
            EXPECT_EQ(kind.property(QString::fromLatin1(p.name)), &p) << p.name << " twice";
            if (p.type == TPropertyType::Choice) {
                EXPECT_NE(p.choiceName, nullptr) << p.name;
            }
        }
    }
}

// Every adding tool belongs to one kind, and the canvas finds the kind
// and its click size through it.
TEST(ObjectKinds, EveryToolAddsOneKind) {
    EXPECT_EQ(FindObjectTool(omNone), nullptr);
    for (int m = omLabel; m <= omCarendar; ++m) {
        const auto mode = static_cast<TObjectMode>(m);
        const TObjectTool* tool = FindObjectTool(mode);
        ASSERT_NE(tool, nullptr) << m;
        EXPECT_EQ(tool->mode, mode);
        const TObjectKindInfo* kind = FindObjectKind(tool->kind);
        ASSERT_NE(kind, nullptr) << m;
        int owners = 0;
        for (const TObjectKindInfo& k : ObjectKinds())
            for (const TObjectTool& t : k.tools)
                if (t.mode == mode) {
                    ++owners;
                    EXPECT_EQ(&t, tool);
                    EXPECT_EQ(&k, kind);
                }
        EXPECT_EQ(owners, 1) << m;
        EXPECT_GT(tool->clickSize.width(), 0) << m;
    }
}

// Each property is set away from its default, written, read into a new
// object of the kind, and must come back; at every record version, the
// properties that version keeps.
TEST(ObjectKinds, ReaderGivesBackWhatTheWriterWrote) {
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        const auto fresh = kind.make();
        const auto object = unusual(kind);
        for (const TObjectProperty& p : kind.properties)
            if (p.since > 0) {
                EXPECT_FALSE(sameValue(p, p.get(*object), p.get(*fresh)))
                    << kind.className << "." << p.name << " did not move from its default";
            }
        for (int version = 1; version <= kNewestRecordVersion; ++version) {
            const QByteArray bytes = written(*object, version);
            auto back = kind.make();
            BinaryReader r(bytes);
            ASSERT_TRUE(back->LoadFromStream(r, version)) << kind.className << " v" << version;
            EXPECT_TRUE(r.atEnd()) << kind.className << " v" << version << ": the reader left "
                                   << r.remaining() << " of " << bytes.size() << " bytes";
            for (const TObjectProperty& p : kind.properties) {
                if (!kept(p, version)) continue;
                EXPECT_TRUE(sameValue(p, p.get(*back), p.get(*object)))
                    << kind.className << "." << p.name << " at version " << version << ": wrote "
                    << shown(p.get(*object)).toStdString() << ", read "
                    << shown(p.get(*back)).toStdString();
            }
        }
    }
}

// One property left at its default must change the written record from the
// version the table names on, and not before: a property the writer forgets,
// or writes from another version than the table says, is caught.
TEST(ObjectKinds, WriterKeepsEveryPropertyFromItsVersion) {
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        const auto object = unusual(kind);
        std::vector<QByteArray> all;
        for (int version = 1; version <= kNewestRecordVersion; ++version)
            all.push_back(written(*object, version));
        for (const TObjectProperty& p : kind.properties) {
            if (p.since == 0) continue;
            const auto without = unusual(kind, &p);
            for (int version = 1; version <= kNewestRecordVersion; ++version)
                EXPECT_EQ(written(*without, version) != all[size_t(version - 1)], kept(p, version))
                    << kind.className << "." << p.name << " at version " << version
                    << (kept(p, version) ? ": the writer leaves it out"
                                         : ": written before the version the table names");
        }
    }
}

} // namespace
