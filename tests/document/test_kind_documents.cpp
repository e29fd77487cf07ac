// Every kind's published properties through a whole document file: what the
// records of the written version have no room for travels in the blocks
// after the end marker, and must come back all the same.
#include "KindValues.h"
#include "document/DocumentCore.h"

#include <gtest/gtest.h>

using namespace kindvalues;

TEST(KindDocuments, EveryPublishedPropertyOfEveryKindSurvivesSavingAndOpening) {
    for (const TObjectKindInfo& kind : ObjectKinds()) {
        SCOPED_TRACE(kind.className);
        DocumentCore doc;
        TPriBase* object = doc.AppendObject(unusual(kind));
        QByteArray bytes;
        ASSERT_TRUE(doc.SaveToBytes(bytes, 0)) << doc.lastError().toStdString();
        DocumentCore back;
        ASSERT_TRUE(back.LoadFromBytes(bytes, 0)) << back.lastError().toStdString();
        ASSERT_EQ(back.ObjectList().size(), 1u);
        const TPriBase& read = *back.ObjectList()[0];
        ASSERT_EQ(read.ObjectNum(), kind.number);
        for (const TObjectProperty& p : kind.properties) {
            if (p.since == 0) continue;
            EXPECT_TRUE(sameValue(p, p.get(read), p.get(*object)))
                << p.name << ": wrote " << shown(p.get(*object)).toStdString() << ", read "
                << shown(p.get(read)).toStdString();
        }
    }
}
