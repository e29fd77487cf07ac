// Every kind's published properties through a whole document file: what the
// records of the written version have no room for travels in the blocks
// after the end marker, and must come back all the same.
#include "KindValues.h"
#include "document/DocumentCore.h"
#include "document/commands/DocCommands.h"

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

// Undo takes back a change of any published property of any kind, both the
// way the canvas records a settings dialog (copies before and after) and by
// the property step that makes the change itself; the file is then byte for
// byte what it was, and the document is not modified.
TEST(KindDocuments, UndoTakesBackEveryPropertyOfEveryKind) {
    enum Path { Copies, PropertyStep };
    for (const Path path : {Copies, PropertyStep})
        for (const TObjectKindInfo& kind : ObjectKinds()) {
            for (const TObjectProperty& p : kind.properties) {
                if (p.since == 0) continue;
                SCOPED_TRACE(std::string(kind.className) + "." + p.name +
                             (path == Copies ? " (copies)" : " (property step)"));
                DocumentCore doc;
                TPriBase* object = doc.AppendObject(unusual(kind, &p));
                doc.MarkSaved();
                QByteArray before;
                ASSERT_TRUE(doc.SaveToBytes(before, 0)) << doc.lastError().toStdString();
                const QVariant old = p.get(*object);
                const QVariant value = otherValue(p, old);
                if (path == Copies) {
                    auto step = std::make_unique<TChangePropertiesCommand>(
                        doc, std::vector<TPriBase*>{object}, undotext::Settings());
                    p.set(*object, value);
                    ASSERT_TRUE(doc.Push(std::move(step)));
                } else {
                    ASSERT_TRUE(doc.Push(std::make_unique<TSetPropertyCommand>(
                        doc, *object, p, value, undotext::Settings())));
                }
                const QVariant changed = p.get(*object);
                ASSERT_FALSE(sameValue(p, changed, old)) << shown(old).toStdString();
                EXPECT_TRUE(doc.IsModified());
                ASSERT_TRUE(doc.Undo());
                EXPECT_TRUE(sameValue(p, p.get(*object), old))
                    << "was " << shown(old).toStdString() << ", now "
                    << shown(p.get(*object)).toStdString();
                EXPECT_FALSE(doc.IsModified());
                QByteArray after;
                ASSERT_TRUE(doc.SaveToBytes(after, 0));
                EXPECT_TRUE(after == before);
                ASSERT_TRUE(doc.Redo());
                EXPECT_TRUE(sameValue(p, p.get(*object), changed));
            }
        }
}

// A property step that would change nothing is no step.
TEST(KindDocuments, APropertyStepToTheSameValueIsNoStep) {
    const TObjectKindInfo& kind = ObjectKinds().front();
    DocumentCore doc;
    TPriBase* object = doc.AppendObject(kind.make());
    for (const TObjectProperty& p : kind.properties) {
        if (p.since == 0 || p.type == TPropertyType::Picture) continue;
        EXPECT_FALSE(doc.Push(std::make_unique<TSetPropertyCommand>(doc, *object, p, p.get(*object),
                                                                    undotext::Settings())))
            << p.name;
    }
    EXPECT_FALSE(doc.CanUndo());
}
