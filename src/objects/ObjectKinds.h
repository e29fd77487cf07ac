#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TPriBase;

// The newest record version any kind reads and writes. Documents are
// written at an older version; the settings that records of that version
// have no room for travel in a block of their own after the end marker.
inline constexpr int kNewestRecordVersion = 10;

// The tools that add objects, as the window's buttons choose them; several
// tools may add objects of one kind (the three shape tools).
enum TObjectMode : uint8_t {
    omNone,
    omLabel,
    omImage,
    omField,
    omSquare,
    omRoundRect,
    omEllipse,
    omLine,
    omPortal,
    omCarendar
};

struct TObjectTool {
    TObjectMode mode;
    // What the tool makes of the kind: a shape tool's shape (TBltShape); 0
    // for kinds with one tool.
    int variant;
    // The size an object gets from a click without a drag (0.1 mm).
    QSize clickSize;
    // The kind number; filled in from the kind the tool belongs to.
    int kind = -1;
};

// How a property's value travels through `TObjectProperty::get` and `set`:
//   Integer  int            Flag    bool           Text  QString
//   Color    uint (TColor)  Choice  int, named by `choiceName`
//   Integers QList<int> of a fixed length
//   Picture  EncodedPicture; `set` also takes a QImage, which the object
//            encodes in its own picture type
enum class TPropertyType { Integer, Flag, Text, Color, Choice, Integers, Picture };

// One published property of a kind, as its record, `velmora-tool info` and
// `velmora-tool build` know it.
struct TObjectProperty {
    // A dot leads into a group of the description: "Font.Name".
    const char* name;
    TPropertyType type;
    // The first record version that carries the property. 0: shown and
    // settable, but not kept in the record; the reader recomputes it, or
    // the block after the document's end marker keeps it.
    int since;
    std::function<QVariant(const TPriBase&)> get;
    std::function<void(TPriBase&, const QVariant&)> set;
    // For a Choice: the value's name, or its number when it has none.
    QString (*choiceName)(int) = nullptr;
};

// One entry per object kind: the number that tags its records in documents
// and on the clipboard, its class name, what the user calls it, how to make
// an empty one, and its published properties in the order its record keeps
// them, and the tools that add one. The factory, copying, the document builder and the description
// go by this list, so a new kind is added here rather than in switches.
struct TObjectKindInfo {
    int number;
    const char* className;
    const char* caption;
    std::unique_ptr<TPriBase> (*make)();
    std::vector<TObjectProperty> properties;
    std::vector<TObjectTool> tools;
    // The save form (1 the text part, 2 the graphic part) whose documents
    // keep the kind besides whole documents (form 0); 0 for none.
    int savePart;

    const TObjectProperty* property(const QString& name) const;
};

const std::vector<TObjectKindInfo>& ObjectKinds();
// Null for an unknown number or name.
const TObjectKindInfo* FindObjectKind(int number);
const TObjectKindInfo* FindObjectKind(const QString& className);
// The tool of a mode, with its kind; null for omNone.
const TObjectTool* FindObjectTool(TObjectMode mode);

// A value as `velmora-tool info` shows it: choices by name, colours as
// numbers, a picture as its width and height.
QJsonValue DescribeValue(const TObjectProperty& property, const QVariant& value);
// Every published property of the object's kind, groups as nested objects.
void DescribeKindProperties(const TPriBase& object, QJsonObject& out);
