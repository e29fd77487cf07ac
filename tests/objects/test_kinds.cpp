// Every kind's record reader and writer against its published property
// table: what the table lists must be written, from the version it names,
// and must come back as it was written.
#include "KindValues.h"
#include "objects/EncodedPicture.h"
#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"
#include "platform/BinaryStream.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace kindvalues;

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
