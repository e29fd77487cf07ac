#pragma once

#include <QString>
#include <QVariant>
#include <QUndoCommand>
#include <memory>
#include <utility>
#include <vector>

#include "document/DocumentCore.h"
#include "document/PriBackImage.h"
#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"

class DocumentCore;

// The names the Edit menu shows for each kind of step.
namespace undotext {
inline QString Move() { return QStringLiteral("移動"); }
inline QString Resize() { return QStringLiteral("サイズ変更"); }
inline QString Delete() { return QStringLiteral("削除"); }
inline QString Cut() { return QStringLiteral("切り取り"); }
inline QString Paste() { return QStringLiteral("貼り付け"); }
inline QString Add() { return QStringLiteral("追加"); }
inline QString Order() { return QStringLiteral("順序変更"); }
inline QString Settings() { return QStringLiteral("設定変更"); }
inline QString Font() { return QStringLiteral("フォント変更"); }
inline QString Text() { return QStringLiteral("文字列変更"); }
inline QString Color() { return QStringLiteral("色変更"); }
inline QString Picture() { return QStringLiteral("画像変更"); }
inline QString Print() { return QStringLiteral("印刷設定変更"); }
inline QString Lock() { return QStringLiteral("ロック"); }
inline QString Align() { return QStringLiteral("位置揃え"); }
inline QString Background() { return QStringLiteral("背景変更"); }
inline QString BackgroundErase() { return QStringLiteral("背景消去"); }
inline QString BackgroundShown() { return QStringLiteral("背景表示切替"); }
inline QString PenBrush() { return QStringLiteral("線と塗りの変更"); }
inline QString PositionSize() { return QStringLiteral("位置とサイズ"); }
inline QString Paper() { return QStringLiteral("用紙変更"); }
} // namespace undotext

// One undoable change of a document. The stack calls redo() when the
// command is pushed; a command that describes a change the caller has
// already made (geometry, settings) finds the document in its "after"
// state then, and applying it again changes nothing.
class TDocCommand : public QUndoCommand {
public:
    TDocCommand(DocumentCore& doc, const QString& text);
    // Looked at before the command goes on the stack. False means the
    // command cannot run or would change nothing; it is then dropped and
    // neither the document nor the stack changes.
    virtual bool Prepare() { return true; }

protected:
    DocumentCore& doc_;
};

// Several commands as one step of the Edit menu. The children have already
// run when the macro is pushed.
class TMacroCommand : public TDocCommand {
public:
    TMacroCommand(DocumentCore& doc, const QString& text);
    void Append(std::unique_ptr<TDocCommand> child) { children_.push_back(std::move(child)); }
    bool Empty() const { return children_.empty(); }
    bool Prepare() override { return !children_.empty(); }
    void undo() override;
    void redo() override;

private:
    std::vector<std::unique_ptr<TDocCommand>> children_;
    bool ran_ = true;
};

// New objects at the end of the current page (or, once undone and redone,
// back at the places they had). While undone the command owns them.
class TAddObjectsCommand : public TDocCommand {
public:
    TAddObjectsCommand(DocumentCore& doc, std::vector<std::unique_ptr<TPriBase>> objects,
                       const QString& text);
    bool Prepare() override;
    void undo() override;
    void redo() override;
    const std::vector<TPriBase*>& Objects() const { return pointers_; }

private:
    std::vector<std::unique_ptr<TPriBase>> owned_;
    std::vector<TPriBase*> pointers_;
    std::vector<int> places_;
};

// Objects taken off the page; the command owns them while they are gone,
// and puts them back at their places in the drawing order.
class TRemoveObjectsCommand : public TDocCommand {
public:
    TRemoveObjectsCommand(DocumentCore& doc, std::vector<TPriBase*> objects, const QString& text);
    bool Prepare() override;
    void undo() override;
    void redo() override;

private:
    std::vector<TPriBase*> pointers_;
    std::vector<std::pair<int, std::unique_ptr<TPriBase>>> removed_; // by place, ascending
};

// Before and after copies of objects whose geometry or settings changed.
// Built before the change (the "before" copies are taken then); the "after"
// copies are taken when it is pushed.
class TChangeObjectsCommand : public TDocCommand {
public:
    TChangeObjectsCommand(DocumentCore& doc, const std::vector<TPriBase*>& objects,
                          bool geometryOnly, const QString& text);
    bool Prepare() override;
    void undo() override;
    void redo() override;
    // The copies held, for tests of what a step keeps in memory.
    const TPriBase* Before(size_t i) const { return entries_[i].before.get(); }
    const TPriBase* After(size_t i) const { return entries_[i].after.get(); }

private:
    struct Entry {
        TPriBase* object;
        std::unique_ptr<TPriBase> before, after;
    };
    void apply(bool after);
    std::vector<Entry> entries_;
    bool geometryOnly_;
    bool ranOnce_ = false;
};

// A move, a resize, a nudge: the paper and screen rectangles (and a line's
// ends) before and after.
class TChangeGeometryCommand : public TChangeObjectsCommand {
public:
    TChangeGeometryCommand(DocumentCore& doc, const std::vector<TPriBase*>& objects,
                           const QString& text)
        : TChangeObjectsCommand(doc, objects, true, text) {}
};

// Any change of the kinds' own settings: full copies before and after.
// Pictures in the copies share their pixels with the object.
class TChangePropertiesCommand : public TChangeObjectsCommand {
public:
    TChangePropertiesCommand(DocumentCore& doc, const std::vector<TPriBase*>& objects,
                             const QString& text)
        : TChangeObjectsCommand(doc, objects, false, text) {}
};

// Moves in the drawing order, each from one index of the page's list to
// another, made one after the other; undo takes them back in reverse.
class TChangeOrderCommand : public TDocCommand {
public:
    TChangeOrderCommand(DocumentCore& doc, std::vector<std::pair<int, int>> moves,
                        const QString& text);
    bool Prepare() override;
    void undo() override;
    void redo() override;

private:
    void moveOne(int from, int to);
    std::vector<std::pair<int, int>> moves_;
};

// The background pictures and their display switch, before and after.
class TChangeBackgroundCommand : public TDocCommand {
public:
    // Takes the "before" state now.
    TChangeBackgroundCommand(DocumentCore& doc, const QString& text);
    bool Prepare() override;
    void undo() override;
    void redo() override;

private:
    TPriBackImage before_, after_;
};

// The paper and record settings of the document, before and after.
class TChangeSettingsCommand : public TDocCommand {
public:
    TChangeSettingsCommand(DocumentCore& doc, TDocumentSettings after, const QString& text);
    bool Prepare() override { return !(before_ == after_); }
    void undo() override;
    void redo() override;

private:
    TDocumentSettings before_, after_;
};

// One published property of one object, set by the command itself through
// its kind's property table, so nothing has to be copied whole. Some setters
// move a linked property too (a text's angle follows its writing
// direction): the step reads every property of the kind before and after,
// and undo and redo put back each one that differs.
class TSetPropertyCommand : public TDocCommand {
public:
    TSetPropertyCommand(DocumentCore& doc, TPriBase& object, const TObjectProperty& property,
                        QVariant value, const QString& text);
    // False when the object is not on the page or already has the value.
    bool Prepare() override;
    void undo() override { apply(before_); }
    void redo() override;

private:
    std::vector<QVariant> values() const;
    void apply(const std::vector<QVariant>& values);
    TPriBase& object_;
    const TObjectKindInfo* kind_;
    const TObjectProperty& property_;
    QVariant value_;
    std::vector<QVariant> before_, after_;
};
