/*
 * Builds a document file from a JSON description: every key is checked and applied to a fresh
 * DocumentCore (paper, record settings, and each side's background and objects), and any bad value
 * stops the build with an EDocumentSpec naming its key path. Object keys are handled by tables
 * made once from each kind's published property table, with dotted property names becoming nested
 * objects and picture groups getting their own handler. While applying, each handler returns the
 * value as the document's description will show it. The saved bytes are then loaded into a second
 * DocumentCore, and its description must repeat every one of those values, so anything the file
 * format cannot keep fails at its key.
 */
#include "document/DocumentBuild.h"

#include "objects/EnumNames.h"

#include "document/DocumentCore.h"
#include "platform/FileBytes.h"
#include "document/DocumentInfo.h"
#include "objects/FieldPlusStyle.h"
#include "objects/ObjectKinds.h"
#include "objects/Picture.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/AppFolder.h"
#include "platform/Paths.h"
#include "platform/Limits.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace {

// ------------------------------------------------------------ key paths

QString child(const QString& path, const QString& key) {
    // Key paths are dotted, and an empty path is the top level, so child("", "paper") gives
    // "paper" and child("front.objects[0]", "class") gives "front.objects[0].class".
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

// Gives array members their index, e.g. "front.objects" and 2 become "front.objects[2]".
QString element(const QString& path, qsizetype i) {
    return path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

// All validation errors pass through here. A message reads "path: what", e.g. "paper.XSize: cannot
// be negative (-3)". Top-level faults with an empty path carry only the text. Being noreturn lets
// readEnum end without a return.
[[noreturn]] void fault(const QString& path, const QString& what) {
    throw EDocumentSpec(path.isEmpty() ? what : path + QStringLiteral(": ") + what);
}

// A value as it was written, short enough for a one-line message.
QString shown(const QJsonValue& v) {
    // A missing key reads as undefined, e.g. when requireKept looks up a key the read-back
    // description lacks.
    if (v.isUndefined()) return QStringLiteral("nothing");
    // QJsonDocument serialises only objects and arrays, so the value is wrapped in a one-element
    // array and the two brackets are cut off: 5 gives "[5]" and then "5", and a string keeps its
    // quotes.
    const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    QString s = QString::fromUtf8(text.mid(1, text.size() - 2));
    // Anything longer than 80 characters is cut to 77 plus "...", exactly 80.
    if (s.size() > 80) s = s.left(77) + QStringLiteral("...");
    return s;
}

// Refuses any key not in `known`; keys in `known` are never required. The first unknown key in
// QJsonObject's sorted order is the one reported.
void requireKeys(const QJsonObject& o, const QStringList& known, const QString& path) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!known.contains(it.key()))
            fault(child(path, it.key()), QStringLiteral("unknown key (known here: %1)")
                                             .arg(known.join(QStringLiteral(", "))));
}

// ------------------------------------------------------------ plain values

int readInt(const QJsonValue& v, const QString& path) {
    // JSON numbers are doubles. Fractions such as 1.5 and values outside int32 (2147483648) are
    // refused, so the cast below always receives a whole number in range. Booleans and strings
    // fail the isDouble test.
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        fault(path, QStringLiteral("expected a 32-bit integer, not %1").arg(shown(v)));
    return static_cast<int>(d);
}

bool readBool(const QJsonValue& v, const QString& path) {
    if (!v.isBool()) fault(path, QStringLiteral("expected true or false, not %1").arg(shown(v)));
    return v.toBool();
}

QString readString(const QJsonValue& v, const QString& path) {
    if (!v.isString()) fault(path, QStringLiteral("expected a string, not %1").arg(shown(v)));
    return v.toString();
}

QJsonObject readObject(const QJsonValue& v, const QString& path) {
    if (!v.isObject()) fault(path, QStringLiteral("expected an object, not %1").arg(shown(v)));
    return v.toObject();
}

QJsonArray readArray(const QJsonValue& v, const QString& path) {
    if (!v.isArray()) fault(path, QStringLiteral("expected an array, not %1").arg(shown(v)));
    return v.toArray();
}

// Colours as the files keep them (0x00BBGGRR, the high byte 0x02 marking a
// palette-relative colour), or as "#RRGGBB" for people writing templates.
TColor readColor(const QJsonValue& v, const QString& path) {
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    if (v.isString()) {
        const QRegularExpressionMatch m = hex.match(v.toString());
        if (!m.hasMatch())
            fault(path, QStringLiteral("expected a colour \"#RRGGBB\", not %1").arg(shown(v)));
        // The six hex digits parse as 0xRRGGBB and are turned into 0x00BBGGRR by swapping the
        // outer bytes: "#FF8000" gives 0xFF8000 and then 0x0080FF. This form never sets the high
        // byte.
        const uint32_t rgb = m.captured(1).toUInt(nullptr, 16);
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    // The numeric form is taken as it stands, so any whole number 0 to 0xFFFFFFFF passes,
    // including one with a high-byte flag.
    const double d = v.toDouble();
    if (!v.isDouble() || d != std::floor(d) || d < 0 || d > 0xFFFFFFFFu)
        fault(path, QStringLiteral("expected a colour (an integer 0x00BBGGRR or \"#RRGGBB\"), "
                                   "not %1")
                        .arg(shown(v)));
    return static_cast<TColor>(d);
}

// ------------------------------------------------------------ enumerations

using NameOf = QString (*)(int);

// By name, or by the number a name-less value is reported as; a file keeps
// an enumeration in one byte.
int readEnum(const QJsonValue& v, const QString& path, NameOf nameOf) {
    // A number only has to fit the byte 0..255. It need not have a name, so an unnamed value such
    // as 200 is accepted.
    if (v.isDouble()) {
        const int n = readInt(v, path);
        if (n < 0 || n > 255) fault(path, QStringLiteral("%1 is out of range 0..255").arg(n));
        return n;
    }
    if (!v.isString()) fault(path, QStringLiteral("expected a name, not %1").arg(shown(v)));
    // The scan asks nameOf for 0, 1, 2, ... and stops at the first value whose name is just its
    // own digits. With names for 0 to 2 and nameOf(3) == "3", only the three names can match, and
    // those three are listed in the fault.
    QStringList known;
    for (int n = 0; n < 256; ++n) {
        const QString name = nameOf(n);
        if (name == QString::number(n)) break; // past the named values
        if (name == v.toString()) return n;
        known << name;
    }
    // The name is unknown. The message lists the names collected during the scan.
    fault(path, QStringLiteral("unknown value %1 (one of %2)")
                    .arg(shown(v), known.join(QStringLiteral(", "))));
}

// ------------------------------------------------------------ property tables

// Applies one key's value to an object and returns the value as the
// document's description will show it, for the check after reading back.
using Handler = std::function<QJsonValue(TPriBase&, const QJsonValue&, const QString&)>;
using Handlers = std::map<QString, Handler>;

// Calls each spec key's handler in QJsonObject's key order, which sets properties in alphabetical
// key order. The shown values are collected under the same keys for the later read-back check.
// Keys in `skip` are left to the caller.
QJsonObject applyAll(TPriBase& o, const QJsonObject& spec, const Handlers& handlers,
                     const QString& path, const QSet<QString>& skip = {}) {
    QJsonObject expected;
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        if (skip.contains(it.key())) continue;
        const auto found = handlers.find(it.key());
        if (found == handlers.end()) {
            // Skipped keys count as known in the message, because the caller accepts them itself
            // (kind, class, file).
            QStringList known(skip.begin(), skip.end());
            for (const auto& h : handlers)
                known << h.first;
            known.sort();
            fault(child(path, it.key()), QStringLiteral("unknown key (known here: %1)")
                                             .arg(known.join(QStringLiteral(", "))));
        }
        expected.insert(it.key(), found->second(o, it.value(), child(path, it.key())));
    }
    return expected;
}

// ------------------------------------------------------------ handlers from the kind table

// One key's handler, made from the property the kind's table publishes.
Handler valueHandler(const TObjectProperty& property, qsizetype count) {
    // The setter is copied out of the property so each lambda holds its own callable rather than a
    // reference into the kind table.
    const auto set = property.set;
    switch (property.type) {
    // Each case reads and checks the JSON value, hands it to the property's setter, and returns
    // the form the read-back description should show.
    case TPropertyType::Integer:
        return [set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const int x = readInt(v, p);
            set(o, x);
            return QJsonValue(x);
        };
    case TPropertyType::Flag:
        return [set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const bool x = readBool(v, p);
            set(o, x);
            return QJsonValue(x);
        };
    case TPropertyType::Text:
        return [set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const QString x = readString(v, p);
            set(o, x);
            return QJsonValue(x);
        };
    case TPropertyType::Color:
        return [set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const TColor x = readColor(v, p);
            set(o, static_cast<uint>(x));
            // Returned as qint64 so that a colour above 0x7FFFFFFF stays a positive number in the
            // expected value.
            return QJsonValue(static_cast<qint64>(x));
        };
    case TPropertyType::Choice: {
        const NameOf names = property.choiceName;
        return [set, names](TPriBase& o, const QJsonValue& v, const QString& p) {
            const int x = readEnum(v, p, names);
            set(o, x);
            // A number given for a choice is expected back as its name, e.g. 2 is compared with
            // names(2), since the description reports choices by name.
            return QJsonValue(names(x));
        };
    }
    case TPropertyType::Integers:
        return [set, count](TPriBase& o, const QJsonValue& v, const QString& p) {
            const QJsonArray a = readArray(v, p);
            // The length is fixed per kind: `count` is the length of a freshly made sample's list.
            // Each element is read with its own indexed path, e.g. "p[1]", so an error points at
            // the element.
            if (a.size() != count)
                fault(p, QStringLiteral("expected %1 integers, not %2").arg(count).arg(a.size()));
            QList<int> values;
            for (qsizetype i = 0; i < a.size(); ++i)
                values << readInt(a[i], element(p, i));
            set(o, QVariant::fromValue(values));
            return QJsonValue(a);
        };
    // Picture properties are never given a value handler here; kindHandlers builds them with
    // pictureHandler. The empty Handler returned is not stored by kindHandlers.
    case TPropertyType::Picture:
        break;
    }
    return {};
}

// Stands for a picture that a description gives only by its size, when it
// asks for one.
QImage placeholderPicture(int width, int height) {
    // A solid light-grey picture of the requested size, used only when a description asks for a
    // placeholder.
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(0xC8, 0xC8, 0xC8));
    return img;
}

// Width and height of a picture that has to be made; 0 and 0 for none.
QSize readPictureSize(const QJsonObject& o, const QString& path) {
    // Width and height must come together. Neither present means no picture is to be made, and 0 x
    // 0 is returned.
    const bool hasW = o.contains(QLatin1String("width")),
               hasH = o.contains(QLatin1String("height"));
    if (hasW != hasH) fault(path, QStringLiteral("width and height go together"));
    if (!hasW) return QSize(0, 0);
    const int w = readInt(o.value(QLatin1String("width")), child(path, QStringLiteral("width")));
    const int h = readInt(o.value(QLatin1String("height")), child(path, QStringLiteral("height")));
    constexpr int kMaxSide = 20000;
    // Both 0 means none; otherwise both sides must be 1 to 20000. A single zero side such as 0 x
    // 50 is refused.
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide || (w > 0) != (h > 0))
        fault(path, QStringLiteral("a picture of %1 x %2 pixels cannot be made (both sides 1 to "
                                   "%3, or both 0 for none)")
                        .arg(w)
                        .arg(h)
                        .arg(kMaxSide));
    // The product is taken in 64 bits. Sides that pass the 20000 check can still fail here when
    // their area exceeds kMaxPicturePixels.
    if (int64_t(w) * h > limits::kMaxPicturePixels)
        fault(path, QStringLiteral("a picture of %1 x %2 pixels exceeds the limit of %3 pixels "
                                   "per picture")
                        .arg(w)
                        .arg(h)
                        .arg(limits::kMaxPicturePixels));
    return QSize(w, h);
}

// Whether a picture given by its size alone may be made a grey stand-in:
// only when the description says so. The description `info` prints holds
// every picture's size but none of its bytes, and a document rebuilt from
// it with grey boxes where the photos were is a loss nobody asked for.
bool readPlaceholder(const QJsonObject& o, const QString& path) {
    if (!o.contains(QLatin1String("placeholder"))) return false;
    return readBool(o.value(QLatin1String("placeholder")),
                    child(path, QStringLiteral("placeholder")));
}

// Reached when a nonzero size is given, no picture bytes were loaded and no placeholder was asked
// for.
[[noreturn]] void pictureWithoutBytes(const QString& path, QSize size) {
    fault(path, QStringLiteral("a picture of %1 x %2 pixels is given without its bytes; name its "
                               "\"file\" (info --pictures DIR writes them) or ask for a grey "
                               "stand-in with \"placeholder\": true")
                    .arg(size.width())
                    .arg(size.height()));
}

// A picture is described by its size, next to the other members of its
// group (its encoding). Runs after any picture file was loaded: the
// encoding named wins over the file's, and a size stands in for a missing
// picture only as a placeholder asked for.
Handler pictureHandler(const TObjectProperty& picture, const Handlers& members,
                       const QStringList& memberNames) {
    // buildObject loads any "file" before applyAll runs, so a non-null picture from get(o) here
    // means the file was loaded. The group's members (its encoding) are applied first, then size
    // and placeholder are read. When width is given it is recorded as expected even with a file,
    // so the read-back check compares it with the file's real size.
    const auto get = picture.get;
    const auto set = picture.set;
    return [get, set, members, memberNames](TPriBase& o, const QJsonValue& v, const QString& p) {
        const QJsonObject b = readObject(v, p);
        const QStringList own = {QStringLiteral("width"), QStringLiteral("height"),
                                 QStringLiteral("placeholder")};
        // Only the handler's own keys and the members of the picture's group are allowed here.
        requireKeys(b, own + memberNames, p);
        // width, height and placeholder are skipped by applyAll because this handler reads them
        // itself below.
        QJsonObject expected = applyAll(o, b, members, p, QSet<QString>(own.begin(), own.end()));
        const QSize size = readPictureSize(b, p);
        const bool placeholder = readPlaceholder(b, p);
        // placeholder true is refused with a 0 x 0 size or when a file already supplied the
        // picture.
        if (placeholder && (size.isEmpty() || !get(o).value<EncodedPicture>().isNull()))
            fault(child(p, QStringLiteral("placeholder")),
                  QStringLiteral("true needs a width and height and no \"file\""));
        if (b.contains(QLatin1String("width"))) {
            if (get(o).value<EncodedPicture>().isNull() && !size.isEmpty()) {
                if (!placeholder) pictureWithoutBytes(p, size);
                set(o, QVariant::fromValue(placeholderPicture(size.width(), size.height())));
            }
            expected.insert(QStringLiteral("width"), size.width());
            expected.insert(QStringLiteral("height"), size.height());
        }
        return QJsonValue(expected);
    };
}

// The keys an object of a kind takes, all from its property table; a
// dotted name becomes a key of a nested object.
Handlers kindHandlers(const TObjectKindInfo& kind) {
    // Properties named "group.key" go into a per-group table, and plain names go straight into the
    // result. Picture properties are held back until all groups are known, because a picture's
    // group members come from those groups.
    Handlers handlers;
    std::map<QString, Handlers> groups;
    std::map<QString, QStringList> groupKeys;
    std::map<QString, const TObjectProperty*> pictures;
    // A default object of the kind, used only to learn each Integers list's required length; it is
    // destroyed on return.
    const std::unique_ptr<TPriBase> sample = kind.make();
    for (const TObjectProperty& property : kind.properties) {
        const QString name = QString::fromLatin1(property.name);
        if (property.type == TPropertyType::Picture) {
            pictures[name] = &property;
            continue;
        }
        // E.g. a sample whose default list has four ints makes the handler demand exactly four.
        const qsizetype count = property.type == TPropertyType::Integers
                                    ? property.get(*sample).value<QList<int>>().size()
                                    : 0;
        const Handler handler = valueHandler(property, count);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            handlers[name] = handler;
        } else {
            const QString group = name.left(dot), key = name.mid(dot + 1);
            groups[group][key] = handler;
            groupKeys[group] << key;
        }
    }
    for (const auto& [name, picture] : pictures) {
        // groups[name] creates an empty member table when the picture has no group, and then the
        // picture accepts only width, height and placeholder. The group is erased so it does not
        // also become a plain nested-object handler below.
        handlers[name] = pictureHandler(*picture, groups[name], groupKeys[name]);
        groups.erase(name);
    }
    for (const auto& [name, inner] : groups)
        // Captured by an initialiser: older compilers cannot capture a
        // structured binding itself.
        handlers[name] = [inner = inner](TPriBase& o, const QJsonValue& v, const QString& p) {
            // A nested object applies its members with the group's table. Unknown inner keys fault
            // at the inner path, and the inner expected object is returned as a whole.
            return QJsonValue(applyAll(o, readObject(v, p), inner, p));
        };
    return handlers;
}

// Keyed by kind number; a kind without properties takes only "class" and
// "kind", so anything else given for it is refused by name, not ignored.
const Handlers& propertiesOf(int kind) {
    // Built once on the first call, for every kind ObjectKinds lists; C++ runs a function-local
    // static's initialiser only once, even across threads.
    static const std::map<int, Handlers> tables = [] {
        std::map<int, Handlers> t;
        for (const TObjectKindInfo& k : ObjectKinds())
            t[k.number] = kindHandlers(k);
        return t;
    }();
    // The fallback table for a kind number the tables do not hold; with it, only the keys
    // buildObject skips are accepted.
    static const Handlers none;
    const auto it = tables.find(kind);
    return it == tables.end() ? none : it->second;
}

// ------------------------------------------------------------ pictures

QString picturePath(const QString& name, const QString& baseFolder) {
    // "app:" names are appended after their four-character prefix to the data folder. Absolute
    // paths are used as they are. Relative ones are joined to baseFolder and cleaned, e.g.
    // "../pics/a.png" from "/t/spec" becomes "/t/pics/a.png".
    if (name.startsWith(QLatin1String("app:"))) return paths::dataFolder() + name.mid(4);
    if (QDir::isAbsolutePath(name)) return name;
    return QDir::cleanPath(QDir(baseFolder).filePath(name));
}

QString pictureFile(const QJsonValue& v, const QString& path, const QString& baseFolder) {
    const QString file = picturePath(readString(v, path), baseFolder);
    // Existence and extension are checked before any loader runs. The type found is discarded,
    // since only the test matters.
    if (!QFileInfo::exists(file)) fault(path, QStringLiteral("no such file %1").arg(file));
    TImageType type;
    if (!picture::typeFromExtension(file, type))
        fault(path, QStringLiteral("%1 is not a picture file by its extension (.bmp, .jpg, "
                                   ".jpeg, .gif, .png)")
                        .arg(file));
    return file;
}

// Runs one of the picture loaders, turning its failures into a message at
// the key that named the file.
template <class Load> void loadPicture(Load load, const QString& file, const QString& path) {
    // A loader may return false or throw either the program's Exception or a std::exception.
    // Either way the result is a fault at the naming key, with ": reason" added only when a reason
    // was caught. Other exception types are not caught here.
    bool ok = false;
    QString why;
    try {
        ok = load(file);
    } catch (const Exception& e) {
        why = e.message();
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    }
    if (!ok)
        fault(path, QStringLiteral("cannot read the picture %1%2")
                        .arg(file, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}

// A side's background: an optional file, a size with optional placeholder, and "present", which
// must agree with whether a picture ended up there. Only the front side takes "shown".
QJsonObject fillBackground(TPriBackImage& back, const QJsonValue& v, bool front,
                           const QString& path, const QString& baseFolder) {
    const QJsonObject b = readObject(v, path);
    QStringList known = {QStringLiteral("present"), QStringLiteral("width"),
                         QStringLiteral("height"), QStringLiteral("file"),
                         QStringLiteral("placeholder")};
    if (front) known << QStringLiteral("shown");
    requireKeys(b, known, path);

    // Loading and clearing work on the current side.
    back.SetTopBackCheck(front ? tTop : tBack);
    QJsonObject expected;
    bool hasPicture = false;
    // The file is loaded before the size is read, so a given width and height are recorded and
    // later compared with the loaded picture's size.
    if (b.contains(QLatin1String("file"))) {
        const QString filePath = child(path, QStringLiteral("file"));
        const QString file = pictureFile(b.value(QLatin1String("file")), filePath, baseFolder);
        loadPicture([&back](const QString& f) { return back.LoadBackFile(f); }, file, filePath);
        hasPicture = true;
    }
    const QSize size = readPictureSize(b, path);
    const bool placeholder = readPlaceholder(b, path);
    if (placeholder && (size.isEmpty() || hasPicture))
        fault(child(path, QStringLiteral("placeholder")),
              QStringLiteral("true needs a width and height and no \"file\""));
    if (b.contains(QLatin1String("width"))) {
        if (!hasPicture && !size.isEmpty()) {
            if (!placeholder) pictureWithoutBytes(path, size);
            back.SetBackBmp(placeholderPicture(size.width(), size.height()));
            hasPicture = true;
        }
        expected.insert(QStringLiteral("width"), size.width());
        expected.insert(QStringLiteral("height"), size.height());
    }
    if (b.contains(QLatin1String("present"))) {
        const QString p = child(path, QStringLiteral("present"));
        const bool present = readBool(b.value(QLatin1String("present")), p);
        // present true with neither a file nor a nonzero size, and false alongside a picture, are
        // both refused.
        if (present && !hasPicture)
            fault(p, QStringLiteral("true needs a \"file\" or a width and height"));
        if (!present && hasPicture) fault(p, QStringLiteral("false, but a picture is given"));
        expected.insert(QStringLiteral("present"), present);
    }
    if (b.contains(QLatin1String("shown"))) {
        const bool shownFlag =
            readBool(b.value(QLatin1String("shown")), child(path, QStringLiteral("shown")));
        back.SetBltBackCheck(shownFlag);
        expected.insert(QStringLiteral("shown"), shownFlag);
    }
    // Whichever side was filled, the current side is set back to the front.
    back.SetTopBackCheck(tTop);
    return expected;
}

// ------------------------------------------------------------ objects

int kindOfClass(const QString& name) {
    // -1 stands for an unknown class name.
    const TObjectKindInfo* k = FindObjectKind(name);
    return k ? k->number : -1;
}

QString classNames() {
    QStringList names;
    for (const TObjectKindInfo& k : ObjectKinds())
        names << QString::fromLatin1(k.className);
    return names.join(QStringLiteral(", "));
}

// The kind may be given by number, by class name or by both, but both must agree. The picture file
// is loaded before the properties so the picture handler finds it and a given encoding overrides
// the file's. `expected` receives kind and class before the applied properties are merged in.
std::unique_ptr<TPriBase> buildObject(const QJsonObject& spec, const QString& path,
                                      const QString& baseFolder, QJsonObject& expected) {
    int kind = -1;
    if (spec.contains(QLatin1String("kind"))) {
        const QString p = child(path, QStringLiteral("kind"));
        kind = readInt(spec.value(QLatin1String("kind")), p);
        // Only numbers FindObjectKind knows are accepted.
        if (!FindObjectKind(kind))
            fault(p, QStringLiteral("unknown kind %1 (0 text, 1 image, 2 field, 3 shape, 4 line, "
                                    "5 portal, 6 calendar)")
                         .arg(kind));
    }
    if (spec.contains(QLatin1String("class"))) {
        const QString p = child(path, QStringLiteral("class"));
        const QString name = readString(spec.value(QLatin1String("class")), p);
        const int k = kindOfClass(name);
        if (k < 0)
            fault(p, QStringLiteral("unknown class \"%1\" (one of %2)").arg(name, classNames()));
        if (kind >= 0 && k != kind)
            fault(p,
                  QStringLiteral("%1 is kind %2, but \"kind\" says %3").arg(name).arg(k).arg(kind));
        kind = k;
    }
    if (kind < 0) fault(path, QStringLiteral("an object needs a \"class\" or a \"kind\""));

    std::unique_ptr<TPriBase> o = CreateObject(kind);
    expected.insert(QStringLiteral("kind"), kind);
    expected.insert(QStringLiteral("class"), QString::fromLatin1(o->ClassName()));
    if (spec.contains(QLatin1String("file"))) {
        const QString p = child(path, QStringLiteral("file"));
        auto* image = dynamic_cast<TPriImage*>(o.get());
        if (!image)
            fault(p, QStringLiteral("only image objects and backgrounds load a picture file"));
        const QString file = pictureFile(spec.value(QLatin1String("file")), p, baseFolder);
        loadPicture([image](const QString& f) { return image->LoadPictureFile(f); }, file, p);
    }
    // kind, class and file were handled above, so applyAll skips them instead of refusing them as
    // unknown.
    const QJsonObject applied =
        applyAll(*o, spec, propertiesOf(kind), path,
                 {QStringLiteral("kind"), QStringLiteral("class"), QStringLiteral("file")});
    for (auto it = applied.begin(); it != applied.end(); ++it)
        expected.insert(it.key(), it.value());

    // Documents keep vertical writing only through the angle (their version
    // predates a stored writing direction), so asking for it is enough.
    if (auto* label = dynamic_cast<TPriLabel*>(o.get());
        label && label->FontAngle() == faLong && !spec.contains(QLatin1String("BltAngle")))
        label->SetBltAngle(900);
    return o;
}

// ------------------------------------------------------------ document

struct Form {
    // Without a "version" or "saveForm" key, the newest writable version and save form 0 are used.
    int version = DocumentCore::kWriteVersion;
    int saveForm = 0;
};

// A side's background is filled before its objects, and objects are appended in description order.
QJsonObject fillSide(DocumentCore& doc, const QJsonValue& v, bool front, const QString& path,
                     const QString& baseFolder, int saveForm) {
    const QJsonObject side = readObject(v, path);
    requireKeys(side, {QStringLiteral("background"), QStringLiteral("objects")}, path);
    QJsonObject expected;
    if (side.contains(QLatin1String("background")))
        expected.insert(QStringLiteral("background"),
                        fillBackground(doc.BackObject(), side.value(QLatin1String("background")),
                                       front, child(path, QStringLiteral("background")),
                                       baseFolder));
    if (side.contains(QLatin1String("objects"))) {
        const QString listPath = child(path, QStringLiteral("objects"));
        const QJsonArray list = readArray(side.value(QLatin1String("objects")), listPath);
        QJsonArray expectedList;
        TObjectList& into = front ? doc.TopObjectList() : doc.BackObjectList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString p = element(listPath, i);
            QJsonObject expectedObject;
            std::unique_ptr<TPriBase> o =
                buildObject(readObject(list[i], p), p, baseFolder, expectedObject);
            // An object the chosen save form would not keep is refused at its own path instead of
            // vanishing from the written file.
            if (!DocumentCore::IsSaveFormMember(*o, saveForm))
                fault(p, QStringLiteral("a document of save form %1 does not keep %2 objects")
                             .arg(saveForm)
                             .arg(QLatin1String(o->ClassName())));
            // Each object gets its index in the list and the document's page bitmap before
            // ownership moves into the side's list.
            o->SetListNum(static_cast<int>(into.size()));
            o->SetBackImage(&doc.PageBitmap());
            into.push_back(std::move(o));
            expectedList.append(expectedObject);
        }
        expected.insert(QStringLiteral("objects"), expectedList);
    }
    return expected;
}

Form fillDocument(const QJsonObject& spec, const QString& baseFolder, DocumentCore& doc,
                  QJsonObject& expected) {
    // version and saveForm are always put into `expected`, even when only defaulted, so the
    // read-back check compares them too.
    requireKeys(spec,
                {QStringLiteral("version"), QStringLiteral("saveForm"), QStringLiteral("paper"),
                 QStringLiteral("PrintMode"), QStringLiteral("RecordMainFile"),
                 QStringLiteral("RecordMeisaiFile"), QStringLiteral("RecordHeader"),
                 QStringLiteral("front"), QStringLiteral("back")},
                QString());
    Form form;
    if (spec.contains(QLatin1String("version"))) {
        form.version = readInt(spec.value(QLatin1String("version")), QStringLiteral("version"));
        if (form.version < 1 || form.version > DocumentCore::kWriteVersion)
            fault(QStringLiteral("version"), QStringLiteral("documents are of version 1 to %1")
                                                 .arg(DocumentCore::kWriteVersion));
    }
    if (spec.contains(QLatin1String("saveForm"))) {
        form.saveForm = readInt(spec.value(QLatin1String("saveForm")), QStringLiteral("saveForm"));
        if (form.saveForm < 0 || form.saveForm > 2)
            fault(QStringLiteral("saveForm"), QStringLiteral("save forms are 0, 1 and 2"));
    }
    expected.insert(QStringLiteral("version"), form.version);
    expected.insert(QStringLiteral("saveForm"), form.saveForm);

    if (spec.contains(QLatin1String("paper"))) {
        const QJsonObject paper =
            readObject(spec.value(QLatin1String("paper")), QStringLiteral("paper"));
        QStringList names;
        // Paper keys are the names TPriPaper gives its properties, by index.
        for (int p = 0; p < TPriPaper::kPropertyCount; ++p)
            names << QString::fromLatin1(TPriPaper::PropertyName(p));
        requireKeys(paper, names, QStringLiteral("paper"));
        QJsonObject expectedPaper;
        for (int p = 0; p < TPriPaper::kPropertyCount; ++p) {
            if (!paper.contains(names[p])) continue;
            const QString path = child(QStringLiteral("paper"), names[p]);
            const int v = readInt(paper.value(names[p]), path);
            // pPaperVec and pScreenVec take only 0 or 1. Every index from pXSize onwards is
            // refused when negative, which relies on the order of the property indices.
            if ((p == TPriPaper::pPaperVec || p == TPriPaper::pScreenVec) && v != 0 && v != 1)
                fault(path, QStringLiteral("is 0 or 1, not %1").arg(v));
            if (p >= TPriPaper::pXSize && v < 0)
                fault(path, QStringLiteral("cannot be negative (%1)").arg(v));
            doc.PrintPaper().Set(p, v);
            expectedPaper.insert(names[p], v);
        }
        expected.insert(QStringLiteral("paper"), expectedPaper);
    }
    if (spec.contains(QLatin1String("PrintMode"))) {
        const int v = readInt(spec.value(QLatin1String("PrintMode")), QStringLiteral("PrintMode"));
        doc.SetPrintMode(v);
        expected.insert(QStringLiteral("PrintMode"), v);
    }
    // Both record files share one path, and the key picks the setter.
    for (const QString& key :
         {QStringLiteral("RecordMainFile"), QStringLiteral("RecordMeisaiFile")}) {
        if (!spec.contains(key)) continue;
        const QString v = readString(spec.value(key), key);
        if (key == QLatin1String("RecordMainFile"))
            doc.SetRecordMainFile(v);
        else
            doc.SetRecordMeisaiFile(v);
        expected.insert(key, v);
    }
    if (spec.contains(QLatin1String("RecordHeader"))) {
        const bool v =
            readBool(spec.value(QLatin1String("RecordHeader")), QStringLiteral("RecordHeader"));
        doc.SetRecordHeader(v);
        // info names it only when it is on.
        if (v) expected.insert(QStringLiteral("RecordHeader"), true);
    }
    // Front first, then back, each only when the description gives it.
    for (const bool front : {true, false}) {
        const QString key = front ? QStringLiteral("front") : QStringLiteral("back");
        if (spec.contains(key))
            expected.insert(key,
                            fillSide(doc, spec.value(key), front, key, baseFolder, form.saveForm));
    }
    return form;
}

// Every value the description gave must come back from the file as it was
// given; the first that does not is reported at its key.
void requireKept(const QJsonValue& want, const QJsonValue& got, const QString& path) {
    // Only keys the description gave are checked; extra keys in the read-back are ignored. A key
    // missing there reads as undefined and is reported as "nothing".
    if (want.isObject()) {
        const QJsonObject w = want.toObject(), g = got.toObject();
        for (auto it = w.begin(); it != w.end(); ++it)
            requireKept(it.value(), g.value(it.key()), child(path, it.key()));
        return;
    }
    if (want.isArray()) {
        const QJsonArray w = want.toArray(), g = got.toArray();
        // An array must come back with the same length before its members are compared.
        if (w.size() != g.size())
            fault(path, QStringLiteral("the document file keeps %1 of these, not %2")
                            .arg(g.size())
                            .arg(w.size()));
        for (qsizetype i = 0; i < w.size(); ++i)
            requireKept(w[i], g[i], element(path, i));
        return;
    }
    // Numbers are compared by value, so an expected qint64 colour equals a read-back double of the
    // same value; everything else uses QJsonValue equality.
    const bool same =
        want.isDouble() && got.isDouble() ? want.toDouble() == got.toDouble() : want == got;
    if (!same)
        fault(path, QStringLiteral("a document file does not keep this value; it reads back as %1")
                        .arg(shown(got)));
}

} // namespace

// Every failure, from the description, the save, the reload or the comparison, is thrown as
// EDocumentSpec, and bytes are returned only when the reloaded document repeats every given value.
QByteArray buildDocumentFile(const QJsonObject& spec, const QString& baseFolder) {
    DocumentCore doc;
    QJsonObject expected;
    const Form form = fillDocument(spec, baseFolder, doc, expected);
    QByteArray bytes;
    if (!doc.SaveToBytes(bytes, form.saveForm, form.version))
        throw EDocumentSpec(
            QStringLiteral("the document cannot be written: %1").arg(doc.lastError()));
    // Read back from the very buffer: its pictures refer into it instead of
    // each copying its bytes (a year of photos is hundreds of megabytes).
    DocumentCore check;
    if (!check.LoadFromFileBytes(filebytes::hold(bytes), form.saveForm))
        throw EDocumentSpec(
            QStringLiteral("the built document does not read back: %1").arg(check.lastError()));
    // The description is built for the same version and save form the file was written with, so
    // the two are compared like for like.
    requireKept(expected, documentInfo(check, form.version, form.saveForm), QString());
    return bytes;
}

void buildDocument(const QJsonObject& spec, const QString& baseFolder, DocumentCore& doc) {
    const QByteArray bytes = buildDocumentFile(spec, baseFolder);
    // The save form is the low byte of the third header word.
    const int saveForm = static_cast<uint8_t>(bytes.at(8));
    // The caller's document is loaded from the checked bytes, not from the objects built above, so
    // it holds exactly what a saved file yields.
    if (!doc.LoadFromFileBytes(filebytes::hold(bytes), saveForm))
        throw EDocumentSpec(
            QStringLiteral("the built document does not read back: %1").arg(doc.lastError()));
}
