#include "document/DocumentBuild.h"

#include "objects/EnumNames.h"

#include "document/DocumentCore.h"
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
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString element(const QString& path, qsizetype i) {
    return path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

[[noreturn]] void fault(const QString& path, const QString& what) {
    throw EDocumentSpec(path.isEmpty() ? what : path + QStringLiteral(": ") + what);
}

// A value as it was written, short enough for a one-line message.
QString shown(const QJsonValue& v) {
    if (v.isUndefined()) return QStringLiteral("nothing");
    const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    QString s = QString::fromUtf8(text.mid(1, text.size() - 2));
    if (s.size() > 80) s = s.left(77) + QStringLiteral("...");
    return s;
}

void requireKeys(const QJsonObject& o, const QStringList& known, const QString& path) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!known.contains(it.key()))
            fault(child(path, it.key()), QStringLiteral("unknown key (known here: %1)")
                                             .arg(known.join(QStringLiteral(", "))));
}

// ------------------------------------------------------------ plain values

int readInt(const QJsonValue& v, const QString& path) {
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
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    if (v.isString()) {
        const QRegularExpressionMatch m = hex.match(v.toString());
        if (!m.hasMatch())
            fault(path, QStringLiteral("expected a colour \"#RRGGBB\", not %1").arg(shown(v)));
        const uint32_t rgb = m.captured(1).toUInt(nullptr, 16);
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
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
    if (v.isDouble()) {
        const int n = readInt(v, path);
        if (n < 0 || n > 255) fault(path, QStringLiteral("%1 is out of range 0..255").arg(n));
        return n;
    }
    if (!v.isString()) fault(path, QStringLiteral("expected a name, not %1").arg(shown(v)));
    QStringList known;
    for (int n = 0; n < 256; ++n) {
        const QString name = nameOf(n);
        if (name == QString::number(n)) break; // past the named values
        if (name == v.toString()) return n;
        known << name;
    }
    fault(path, QStringLiteral("unknown value %1 (one of %2)")
                    .arg(shown(v), known.join(QStringLiteral(", "))));
}

// ------------------------------------------------------------ property tables

// Applies one key's value to an object and returns the value as the
// document's description will show it, for the check after reading back.
using Handler = std::function<QJsonValue(TPriBase&, const QJsonValue&, const QString&)>;
using Handlers = std::map<QString, Handler>;

QJsonObject applyAll(TPriBase& o, const QJsonObject& spec, const Handlers& handlers,
                     const QString& path, const QSet<QString>& skip = {}) {
    QJsonObject expected;
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        if (skip.contains(it.key())) continue;
        const auto found = handlers.find(it.key());
        if (found == handlers.end()) {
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

// Setters of one part of an object (the object itself, its font, pen ...),
// reached from the object through `target`.
template <class T> class Setters {
public:
    using Target = T& (*)(TPriBase&);
    Setters(Handlers& handlers, Target target) : h_(handlers), target_(target) {}

    void integer(const char* key, void (*set)(T&, int)) {
        const Target target = target_;
        h_[QLatin1String(key)] = [target, set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const int x = readInt(v, p);
            set(target(o), x);
            return QJsonValue(x);
        };
    }
    void flag(const char* key, void (*set)(T&, bool)) {
        const Target target = target_;
        h_[QLatin1String(key)] = [target, set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const bool x = readBool(v, p);
            set(target(o), x);
            return QJsonValue(x);
        };
    }
    void text(const char* key, void (*set)(T&, const QString&)) {
        const Target target = target_;
        h_[QLatin1String(key)] = [target, set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const QString x = readString(v, p);
            set(target(o), x);
            return QJsonValue(x);
        };
    }
    void color(const char* key, void (*set)(T&, TColor)) {
        const Target target = target_;
        h_[QLatin1String(key)] = [target, set](TPriBase& o, const QJsonValue& v, const QString& p) {
            const TColor x = readColor(v, p);
            set(target(o), x);
            return QJsonValue(static_cast<qint64>(x));
        };
    }
    void choice(const char* key, NameOf names, void (*set)(T&, int)) {
        const Target target = target_;
        h_[QLatin1String(key)] = [target, names, set](TPriBase& o, const QJsonValue& v,
                                                      const QString& p) {
            const int x = readEnum(v, p, names);
            set(target(o), x);
            return QJsonValue(names(x));
        };
    }
    // A nested object whose own keys `fill` provides.
    void group(const char* key, void (*fill)(Handlers&)) {
        Handlers inner;
        fill(inner);
        h_[QLatin1String(key)] = [inner](TPriBase& o, const QJsonValue& v, const QString& p) {
            return QJsonValue(applyAll(o, readObject(v, p), inner, p));
        };
    }

private:
    Handlers& h_;
    Target target_;
};

template <class T> T& self(TPriBase& o) {
    return static_cast<T&>(o);
}
TFont& labelFont(TPriBase& o) {
    return static_cast<TPriLabel&>(o).Font();
}
TFieldPlusStyle& fieldStyle(TPriBase& o) {
    return static_cast<TPriField&>(o).FieldPStyle();
}
template <class T> TPen& penOf(TPriBase& o) {
    return static_cast<T&>(o).Pen();
}
template <class T> TBrush& brushOf(TPriBase& o) {
    return static_cast<T&>(o).Brush();
}

void baseProperties(Handlers& h) {
    Setters<TPriBase> s(h, self<TPriBase>);
    s.integer("MmLeft", [](TPriBase& o, int v) { o.SetMmLeft(v); });
    s.integer("MmTop", [](TPriBase& o, int v) { o.SetMmTop(v); });
    s.integer("MmWidth", [](TPriBase& o, int v) { o.SetMmWidth(v); });
    s.integer("MmHeight", [](TPriBase& o, int v) { o.SetMmHeight(v); });
    s.flag("PrintCheck", [](TPriBase& o, bool v) { o.SetPrintCheck(v); });
    s.flag("LockCheck", [](TPriBase& o, bool v) { o.SetLockCheck(v); });
    s.flag("TransParent", [](TPriBase& o, bool v) { o.SetTransParent(v); });
}

void labelProperties(Handlers& h) {
    baseProperties(h);
    Setters<TPriLabel> s(h, self<TPriLabel>);
    s.integer("CharSpace", [](TPriLabel& o, int v) { o.SetCharSpace(v); });
    s.integer("BltAngle", [](TPriLabel& o, int v) { o.SetBltAngle(v); });
    s.choice("LongPos", longPosName,
             [](TPriLabel& o, int v) { o.SetLongPos(static_cast<TLongPos>(v)); });
    s.choice("SidePos", sidePosName,
             [](TPriLabel& o, int v) { o.SetSidePos(static_cast<TSidePos>(v)); });
    s.group("Font", [](Handlers& f) {
        Setters<TFont> s(f, labelFont);
        s.text("Name", [](TFont& t, const QString& v) { t.Name = v; });
        s.flag("Bold", [](TFont& t, bool v) { t.Bold = v; });
        s.flag("Italic", [](TFont& t, bool v) { t.Italic = v; });
        s.color("Color", [](TFont& t, TColor v) { t.Color = v; });
    });
    s.integer("SameFSize", [](TPriLabel& o, int v) { o.SetSameFSize(v); });
    s.color("Color", [](TPriLabel& o, TColor v) { o.SetColor(v); });
    s.text("DataString", [](TPriLabel& o, const QString& v) { o.SetDataString(v); });
    s.flag("SmallCheck", [](TPriLabel& o, bool v) { o.SetSmallCheck(v); });
    s.choice("FontAngle", fontAngleName,
             [](TPriLabel& o, int v) { o.SetFontAngle(static_cast<TFontAngle>(v)); });
    s.choice("LongSpace", longSpaceName,
             [](TPriLabel& o, int v) { o.SetLongSpace(static_cast<TLongSpace>(v)); });
    s.flag("KinsokuCheck", [](TPriLabel& o, bool v) { o.SetKinsokuCheck(v); });
    s.flag("LongKanaCheck", [](TPriLabel& o, bool v) { o.SetLongKanaCheck(v); });
}

void fieldProperties(Handlers& h) {
    labelProperties(h);
    Setters<TPriField> s(h, self<TPriField>);
    s.integer("CategoryNum", [](TPriField& o, int v) { o.SetCategoryNum(v); });
    s.text("CategoryName", [](TPriField& o, const QString& v) { o.SetCategoryName(v); });
    s.text("FileName", [](TPriField& o, const QString& v) { o.SetFileName(v); });
    s.group("FieldPStyle", [](Handlers& f) {
        Setters<TFieldPlusStyle> s(f, fieldStyle);
        s.flag("ThreeDevideCheck", [](TFieldPlusStyle& t, bool v) { t.ThreeDevideCheck = v; });
        s.flag("MinusCheck", [](TFieldPlusStyle& t, bool v) { t.MinusCheck = v; });
        s.flag("DecimalCheck", [](TFieldPlusStyle& t, bool v) { t.DecimalCheck = v; });
        s.integer("Decimalcount", [](TFieldPlusStyle& t, int v) { t.Decimalcount = v; });
        s.flag("FirstAddCheck", [](TFieldPlusStyle& t, bool v) { t.FirstAddCheck = v; });
        s.flag("LastAddCheck", [](TFieldPlusStyle& t, bool v) { t.LastAddCheck = v; });
        s.text("FirstAddStr", [](TFieldPlusStyle& t, const QString& v) { t.FirstAddStr = v; });
        s.text("LastAddStr", [](TFieldPlusStyle& t, const QString& v) { t.LastAddStr = v; });
        s.choice("PageBltStyle", pageBltStyleName,
                 [](TFieldPlusStyle& t, int v) { t.PageBltStyle = static_cast<TPageBltStyle>(v); });
        s.text("PageBltStr", [](TFieldPlusStyle& t, const QString& v) { t.PageBltStr = v; });
        s.flag("DecimalDeleteCheck", [](TFieldPlusStyle& t, bool v) { t.DecimalDeleteCheck = v; });
        s.flag("DecimalZeroAddCheck",
               [](TFieldPlusStyle& t, bool v) { t.DecimalZeroAddCheck = v; });
    });
    s.choice("FieldState", fieldStateName,
             [](TPriField& o, int v) { o.SetFieldState(static_cast<TFieldState>(v)); });
    s.choice("FieldMode", fieldModeName,
             [](TPriField& o, int v) { o.SetFieldMode(static_cast<TFieldMode>(v)); });
    s.text("DirectString", [](TPriField& o, const QString& v) { o.SetDirectString(v); });
}

// Stands for a picture that a description gives only by its size.
QImage placeholderPicture(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(0xC8, 0xC8, 0xC8));
    return img;
}

// Width and height of a picture that has to be made; 0 and 0 for none.
QSize readPictureSize(const QJsonObject& o, const QString& path) {
    const bool hasW = o.contains(QLatin1String("width")),
               hasH = o.contains(QLatin1String("height"));
    if (hasW != hasH) fault(path, QStringLiteral("width and height go together"));
    if (!hasW) return QSize(0, 0);
    const int w = readInt(o.value(QLatin1String("width")), child(path, QStringLiteral("width")));
    const int h = readInt(o.value(QLatin1String("height")), child(path, QStringLiteral("height")));
    constexpr int kMaxSide = 20000;
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide || (w > 0) != (h > 0))
        fault(path, QStringLiteral("a picture of %1 x %2 pixels cannot be made (both sides 1 to "
                                   "%3, or both 0 for none)")
                        .arg(w)
                        .arg(h)
                        .arg(kMaxSide));
    if (int64_t(w) * h > limits::kMaxPicturePixels)
        fault(path, QStringLiteral("a picture of %1 x %2 pixels exceeds the limit of %3 pixels "
                                   "per picture")
                        .arg(w)
                        .arg(h)
                        .arg(limits::kMaxPicturePixels));
    return QSize(w, h);
}

void imageProperties(Handlers& h) {
    baseProperties(h);
    Setters<TPriImage> s(h, self<TPriImage>);
    s.flag("center", [](TPriImage& o, bool v) { o.Setcenter(v); });
    s.flag("Proportional", [](TPriImage& o, bool v) { o.SetProportional(v); });
    s.flag("Stretch", [](TPriImage& o, bool v) { o.SetStretch(v); });
    s.color("Color", [](TPriImage& o, TColor v) { o.SetColor(v); });
    s.integer("TurnNum", [](TPriImage& o, int v) { o.SetTurnNum(v); });
    s.integer("RedNum", [](TPriImage& o, int v) { o.SetRedNum(v); });
    s.integer("GreenNum", [](TPriImage& o, int v) { o.SetGreenNum(v); });
    s.integer("BlueNum", [](TPriImage& o, int v) { o.SetBlueNum(v); });
    s.flag("SideReverse", [](TPriImage& o, bool v) { o.SetSideReverse(v); });
    s.flag("LongReverse", [](TPriImage& o, bool v) { o.SetLongReverse(v); });
    h[QStringLiteral("FurtherValues")] = [](TPriBase& o, const QJsonValue& v, const QString& p) {
        const QJsonArray a = readArray(v, p);
        std::array<int, 4> values{};
        if (a.size() != static_cast<qsizetype>(values.size()))
            fault(p, QStringLiteral("expected 4 integers, not %1").arg(a.size()));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] =
                readInt(a[static_cast<qsizetype>(i)], element(p, static_cast<qsizetype>(i)));
        static_cast<TPriImage&>(o).SetFurtherValues(values);
        return QJsonValue(a);
    };
    // Runs after any picture file was loaded: the encoding it names wins
    // over the file's, and a size only stands in for a missing picture.
    h[QStringLiteral("BaseBmp")] = [](TPriBase& o, const QJsonValue& v, const QString& p) {
        auto& image = static_cast<TPriImage&>(o);
        const QJsonObject b = readObject(v, p);
        requireKeys(
            b, {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("ImageType")}, p);
        QJsonObject expected;
        if (b.contains(QLatin1String("ImageType"))) {
            const int t = readEnum(b.value(QLatin1String("ImageType")),
                                   child(p, QStringLiteral("ImageType")), imageTypeName);
            image.SetImageType(static_cast<TImageType>(t));
            expected.insert(QStringLiteral("ImageType"), imageTypeName(t));
        }
        const QSize size = readPictureSize(b, p);
        if (b.contains(QLatin1String("width"))) {
            if (image.BasePicture().isNull() && !size.isEmpty())
                image.SetPicture(placeholderPicture(size.width(), size.height()));
            expected.insert(QStringLiteral("width"), size.width());
            expected.insert(QStringLiteral("height"), size.height());
        }
        return QJsonValue(expected);
    };
}

template <class T> void penProperties(Handlers& h) {
    Setters<T> s(h, self<T>);
    s.group("Pen", [](Handlers& f) {
        Setters<TPen> s(f, penOf<T>);
        s.color("Color", [](TPen& p, TColor v) { p.Color = v; });
        s.choice("Style", penStyleName,
                 [](TPen& p, int v) { p.Style = static_cast<TPenStyle>(v); });
    });
    s.integer("SamePSize", [](T& o, int v) { o.SetSamePSize(v); });
}

template <class T> void brushProperties(Handlers& h) {
    Setters<T> s(h, self<T>);
    s.group("Brush", [](Handlers& f) {
        Setters<TBrush> s(f, brushOf<T>);
        s.color("Color", [](TBrush& b, TColor v) { b.Color = v; });
        s.choice("Style", brushStyleName,
                 [](TBrush& b, int v) { b.Style = static_cast<TBrushStyle>(v); });
    });
}

void shapeProperties(Handlers& h) {
    baseProperties(h);
    penProperties<TPriShape>(h);
    brushProperties<TPriShape>(h);
    Setters<TPriShape> s(h, self<TPriShape>);
    s.choice("Shape", bltShapeName,
             [](TPriShape& o, int v) { o.SetShape(static_cast<TBltShape>(v)); });
    s.integer("RoundNum", [](TPriShape& o, int v) { o.SetRoundNum(v); });
}

void lineProperties(Handlers& h) {
    baseProperties(h);
    penProperties<TPriLine>(h);
    Setters<TPriLine> s(h, self<TPriLine>);
    s.group("StartPoint", [](Handlers& f) {
        Setters<TPriLine> s(f, self<TPriLine>);
        s.integer("x", [](TPriLine& l, int v) {
            l.SetPoints(QPoint(v, l.StartPoint().y()), l.EndPoint());
        });
        s.integer("y", [](TPriLine& l, int v) {
            l.SetPoints(QPoint(l.StartPoint().x(), v), l.EndPoint());
        });
    });
    s.group("EndPoint", [](Handlers& f) {
        Setters<TPriLine> s(f, self<TPriLine>);
        s.integer("x", [](TPriLine& l, int v) {
            l.SetPoints(l.StartPoint(), QPoint(v, l.EndPoint().y()));
        });
        s.integer("y", [](TPriLine& l, int v) {
            l.SetPoints(l.StartPoint(), QPoint(l.EndPoint().x(), v));
        });
    });
}

void portalProperties(Handlers& h) {
    baseProperties(h);
    penProperties<TPriPortal>(h);
    brushProperties<TPriPortal>(h);
    Setters<TPriPortal> s(h, self<TPriPortal>);
    s.integer("ObjHeight", [](TPriPortal& o, int v) { o.SetObjHeight(v); });
    s.integer("Rows", [](TPriPortal& o, int v) { o.SetRows(v); });
    s.text("Dataname", [](TPriPortal& o, const QString& v) { o.SetDataname(v); });
}

void calendarProperties(Handlers& h) {
    baseProperties(h);
    Setters<TPriCarendar> s(h, self<TPriCarendar>);
    s.integer("Year", [](TPriCarendar& o, int v) { o.SetYear(v); });
    s.integer("Month", [](TPriCarendar& o, int v) { o.SetMonth(v); });
    s.color("DayColor", [](TPriCarendar& o, TColor v) { o.SetDayColor(v); });
    s.color("SunColor", [](TPriCarendar& o, TColor v) { o.SetSunColor(v); });
    s.color("SatColor", [](TPriCarendar& o, TColor v) { o.SetSatColor(v); });
    s.color("HoliColor", [](TPriCarendar& o, TColor v) { o.SetHoliColor(v); });
    s.text("FontName", [](TPriCarendar& o, const QString& v) { o.SetFontName(v); });
    s.integer("SameFSize", [](TPriCarendar& o, int v) { o.SetSameFSize(v); });
    s.flag("BeDayBltCheck", [](TPriCarendar& o, bool v) { o.SetBeDayBltCheck(v); });
    s.choice("CarenType", carenTypeName,
             [](TPriCarendar& o, int v) { o.SetCarenType(static_cast<TCarenType>(v)); });
    s.choice("CarenMonth", carenMonthName,
             [](TPriCarendar& o, int v) { o.SetCarenMonth(static_cast<TCarenMonth>(v)); });
    s.choice("StartYoubi", startYoubiName,
             [](TPriCarendar& o, int v) { o.SetStartYoubi(static_cast<TStartYoubi>(v)); });
    s.choice("StepCount", stepCountName,
             [](TPriCarendar& o, int v) { o.SetStepCount(static_cast<TStepCount>(v)); });
    s.choice("SidePos", sidePosName,
             [](TPriCarendar& o, int v) { o.SetSidePos(static_cast<TSidePos>(v)); });
    s.choice("LongPos", longPosName,
             [](TPriCarendar& o, int v) { o.SetLongPos(static_cast<TLongPos>(v)); });
    s.flag("GridCheck", [](TPriCarendar& o, bool v) { o.SetGridCheck(v); });
    s.color("DaybackColor1", [](TPriCarendar& o, TColor v) { o.SetDaybackColor(0, v); });
    s.color("SunbackColor1", [](TPriCarendar& o, TColor v) { o.SetSunbackColor(0, v); });
    s.color("SatbackColor1", [](TPriCarendar& o, TColor v) { o.SetSatbackColor(0, v); });
    s.color("HolibackColor1", [](TPriCarendar& o, TColor v) { o.SetHolibackColor(0, v); });
    s.color("DaybackColor2", [](TPriCarendar& o, TColor v) { o.SetDaybackColor(1, v); });
    s.color("SunbackColor2", [](TPriCarendar& o, TColor v) { o.SetSunbackColor(1, v); });
    s.color("SatbackColor2", [](TPriCarendar& o, TColor v) { o.SetSatbackColor(1, v); });
    s.color("HolibackColor2", [](TPriCarendar& o, TColor v) { o.SetHolibackColor(1, v); });
}

// Keyed by kind number; a kind listed without an entry here takes only
// "class" and "kind", so its properties are refused by name, not ignored.
const Handlers& propertiesOf(int kind) {
    static const std::map<int, Handlers> tables = [] {
        std::map<int, Handlers> t;
        labelProperties(t[okText]);
        imageProperties(t[okImage]);
        fieldProperties(t[okField]);
        shapeProperties(t[okShape]);
        lineProperties(t[okLine]);
        portalProperties(t[okPortal]);
        calendarProperties(t[okCalendar]);
        return t;
    }();
    static const Handlers none;
    const auto it = tables.find(kind);
    return it == tables.end() ? none : it->second;
}

// ------------------------------------------------------------ pictures

QString picturePath(const QString& name, const QString& baseFolder) {
    if (name.startsWith(QLatin1String("app:"))) return paths::dataFolder() + name.mid(4);
    if (QDir::isAbsolutePath(name)) return name;
    return QDir::cleanPath(QDir(baseFolder).filePath(name));
}

QString pictureFile(const QJsonValue& v, const QString& path, const QString& baseFolder) {
    const QString file = picturePath(readString(v, path), baseFolder);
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

QJsonObject fillBackground(TPriBackImage& back, const QJsonValue& v, bool front,
                           const QString& path, const QString& baseFolder) {
    const QJsonObject b = readObject(v, path);
    QStringList known = {QStringLiteral("present"), QStringLiteral("width"),
                         QStringLiteral("height"), QStringLiteral("file")};
    if (front) known << QStringLiteral("shown");
    requireKeys(b, known, path);

    // Loading and clearing work on the current side.
    back.SetTopBackCheck(front ? tTop : tBack);
    QJsonObject expected;
    bool hasPicture = false;
    if (b.contains(QLatin1String("file"))) {
        const QString filePath = child(path, QStringLiteral("file"));
        const QString file = pictureFile(b.value(QLatin1String("file")), filePath, baseFolder);
        loadPicture([&back](const QString& f) { return back.LoadBackFile(f); }, file, filePath);
        hasPicture = true;
    }
    const QSize size = readPictureSize(b, path);
    if (b.contains(QLatin1String("width"))) {
        if (!hasPicture && !size.isEmpty()) {
            back.SetBackBmp(placeholderPicture(size.width(), size.height()));
            hasPicture = true;
        }
        expected.insert(QStringLiteral("width"), size.width());
        expected.insert(QStringLiteral("height"), size.height());
    }
    if (b.contains(QLatin1String("present"))) {
        const QString p = child(path, QStringLiteral("present"));
        const bool present = readBool(b.value(QLatin1String("present")), p);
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
    back.SetTopBackCheck(tTop);
    return expected;
}

// ------------------------------------------------------------ objects

int kindOfClass(const QString& name) {
    const TObjectKindInfo* k = FindObjectKind(name);
    return k ? k->number : -1;
}

QString classNames() {
    QStringList names;
    for (const TObjectKindInfo& k : ObjectKinds())
        names << QString::fromLatin1(k.className);
    return names.join(QStringLiteral(", "));
}

std::unique_ptr<TPriBase> buildObject(const QJsonObject& spec, const QString& path,
                                      const QString& baseFolder, QJsonObject& expected) {
    int kind = -1;
    if (spec.contains(QLatin1String("kind"))) {
        const QString p = child(path, QStringLiteral("kind"));
        kind = readInt(spec.value(QLatin1String("kind")), p);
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
    int version = DocumentCore::kWriteVersion;
    int saveForm = 0;
};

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
            if (!DocumentCore::IsSaveFormMember(*o, saveForm))
                fault(p, QStringLiteral("a document of save form %1 does not keep %2 objects")
                             .arg(saveForm)
                             .arg(QLatin1String(o->ClassName())));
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
    requireKeys(spec,
                {QStringLiteral("version"), QStringLiteral("saveForm"), QStringLiteral("paper"),
                 QStringLiteral("PrintMode"), QStringLiteral("RecordMainFile"),
                 QStringLiteral("RecordMeisaiFile"), QStringLiteral("front"),
                 QStringLiteral("back")},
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
        for (int p = 0; p < TPriPaper::kPropertyCount; ++p)
            names << QString::fromLatin1(TPriPaper::PropertyName(p));
        requireKeys(paper, names, QStringLiteral("paper"));
        QJsonObject expectedPaper;
        for (int p = 0; p < TPriPaper::kPropertyCount; ++p) {
            if (!paper.contains(names[p])) continue;
            const QString path = child(QStringLiteral("paper"), names[p]);
            const int v = readInt(paper.value(names[p]), path);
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
    if (want.isObject()) {
        const QJsonObject w = want.toObject(), g = got.toObject();
        for (auto it = w.begin(); it != w.end(); ++it)
            requireKept(it.value(), g.value(it.key()), child(path, it.key()));
        return;
    }
    if (want.isArray()) {
        const QJsonArray w = want.toArray(), g = got.toArray();
        if (w.size() != g.size())
            fault(path, QStringLiteral("the document file keeps %1 of these, not %2")
                            .arg(g.size())
                            .arg(w.size()));
        for (qsizetype i = 0; i < w.size(); ++i)
            requireKept(w[i], g[i], element(path, i));
        return;
    }
    const bool same =
        want.isDouble() && got.isDouble() ? want.toDouble() == got.toDouble() : want == got;
    if (!same)
        fault(path, QStringLiteral("a document file does not keep this value; it reads back as %1")
                        .arg(shown(got)));
}

} // namespace

QByteArray buildDocumentFile(const QJsonObject& spec, const QString& baseFolder) {
    DocumentCore doc;
    QJsonObject expected;
    const Form form = fillDocument(spec, baseFolder, doc, expected);
    QByteArray bytes;
    if (!doc.SaveToBytes(bytes, form.saveForm, form.version))
        throw EDocumentSpec(
            QStringLiteral("the document cannot be written: %1").arg(doc.lastError()));
    DocumentCore check;
    if (!check.LoadFromBytes(bytes, form.saveForm))
        throw EDocumentSpec(
            QStringLiteral("the built document does not read back: %1").arg(check.lastError()));
    requireKept(expected, documentInfo(check, form.version, form.saveForm), QString());
    return bytes;
}

void buildDocument(const QJsonObject& spec, const QString& baseFolder, DocumentCore& doc) {
    const QByteArray bytes = buildDocumentFile(spec, baseFolder);
    // The save form is the low byte of the third header word.
    const int saveForm = static_cast<uint8_t>(bytes.at(8));
    if (!doc.LoadFromBytes(bytes, saveForm))
        throw EDocumentSpec(
            QStringLiteral("the built document does not read back: %1").arg(doc.lastError()));
}
