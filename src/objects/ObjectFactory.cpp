#include "objects/EncodedPicture.h"
#include "objects/EnumNames.h"
#include "objects/ObjectKinds.h"
#include "objects/PriBase.h"
#include "objects/PriCarendar.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"

#include <QJsonArray>
#include <type_traits>

namespace {

using P = TPropertyType;
using Properties = std::vector<TObjectProperty>;

template <typename T> std::unique_ptr<TPriBase> make() {
    return std::make_unique<T>();
}

// ------------------------------------------------------------ values

template <class V> QVariant toVariant(const V& v) {
    if constexpr (std::is_enum_v<V>)
        return QVariant(static_cast<int>(v));
    else if constexpr (std::is_same_v<V, TColor>)
        return QVariant(static_cast<uint>(v));
    else
        return QVariant(v);
}

template <class V> V fromVariant(const QVariant& v) {
    if constexpr (std::is_enum_v<V>)
        return static_cast<V>(v.toInt());
    else if constexpr (std::is_same_v<V, bool>)
        return v.toBool();
    else if constexpr (std::is_same_v<V, TColor>)
        return static_cast<TColor>(v.toUInt());
    else if constexpr (std::is_same_v<V, int>)
        return v.toInt();
    else
        return v.value<V>();
}

// A property of class T reached through its getter and setter.
template <class T, class R, class A>
TObjectProperty member(const char* name, P type, int since, R (T::*get)() const, void (T::*set)(A),
                       QString (*names)(int) = nullptr) {
    using V = std::remove_cvref_t<A>;
    return {name,
            type,
            since,
            [get](const TPriBase& o) { return toVariant((static_cast<const T&>(o).*get)()); },
            [set](TPriBase& o, const QVariant& v) { (static_cast<T&>(o).*set)(fromVariant<V>(v)); },
            names};
}

// A property of class T kept in a part of it (its font, pen, style ...):
// `part` leads from the object to the part, `field` names the value in it.
template <class T, class Part, class V>
TObjectProperty part(const char* name, P type, int since, Part& (*partOf)(T&), V Part::*field,
                     QString (*names)(int) = nullptr) {
    return {name,
            type,
            since,
            [partOf, field](const TPriBase& o) {
                // The parts are reached through the non-const accessor only.
                return toVariant(partOf(const_cast<T&>(static_cast<const T&>(o))).*field);
            },
            [partOf, field](TPriBase& o, const QVariant& v) {
                partOf(static_cast<T&>(o)).*field = fromVariant<V>(v);
            },
            names};
}

template <class T> TFont& fontOf(T& o) {
    return o.Font();
}
template <class T> TPen& penOf(T& o) {
    return o.Pen();
}
template <class T> TBrush& brushOf(T& o) {
    return o.Brush();
}
TFieldPlusStyle& styleOf(TPriField& o) {
    return o.FieldPStyle();
}

void append(Properties& to, Properties more) {
    for (TObjectProperty& p : more)
        to.push_back(std::move(p));
}

// ------------------------------------------------------------ tables

Properties baseProperties() {
    using B = TPriBase;
    return {
        member("MmLeft", P::Integer, 1, &B::MmLeft, &B::SetMmLeft),
        member("MmTop", P::Integer, 1, &B::MmTop, &B::SetMmTop),
        member("MmWidth", P::Integer, 1, &B::MmWidth, &B::SetMmWidth),
        member("MmHeight", P::Integer, 1, &B::MmHeight, &B::SetMmHeight),
        member("PrintCheck", P::Flag, 1, &B::PrintCheck, &B::SetPrintCheck),
        member("LockCheck", P::Flag, 1, &B::LockCheck, &B::SetLockCheck),
        member("TransParent", P::Flag, 1, &B::TransParent, &B::SetTransParent),
    };
}

// The text body a label and a field share. A field keeps its direct string
// where a label keeps its text; the text a field shows is its column name.
template <class T> Properties textProperties(bool fieldText) {
    using L = TPriLabel;
    Properties p = baseProperties();
    append(p, {
                  member("CharSpace", P::Integer, 1, &L::CharSpace, &L::SetCharSpace),
                  member("BltAngle", P::Integer, 1, &L::BltAngle, &L::SetBltAngle),
                  member("LongPos", P::Choice, 1, &L::LongPos, &L::SetLongPos, longPosName),
                  member("SidePos", P::Choice, 1, &L::SidePos, &L::SetSidePos, sidePosName),
                  part("Font.Name", P::Text, 1, fontOf<T>, &TFont::Name),
                  part("Font.Bold", P::Flag, 1, fontOf<T>, &TFont::Bold),
                  part("Font.Italic", P::Flag, 1, fontOf<T>, &TFont::Italic),
                  member("SameFSize", P::Integer, 1, &L::SameFSize, &L::SetSameFSize),
                  part("Font.Color", P::Color, 1, fontOf<T>, &TFont::Color),
                  member("Color", P::Color, 1, &L::Color, &L::SetColor),
              });
    if (fieldText) {
        p.push_back(member("DirectString", P::Text, 1, &TPriField::DirectString,
                           &TPriField::SetDirectString));
        p.push_back(member("DataString", P::Text, 0, &L::DataString, &L::SetDataString));
    } else {
        p.push_back(member("DataString", P::Text, 1, &L::DataString, &L::SetDataString));
    }
    append(p, {
                  member("SmallCheck", P::Flag, 1, &L::SmallCheck, &L::SetSmallCheck),
                  member("FontAngle", P::Choice, 8, &L::FontAngle, &L::SetFontAngle, fontAngleName),
                  member("LongSpace", P::Choice, 9, &L::LongSpace, &L::SetLongSpace, longSpaceName),
                  member("KinsokuCheck", P::Flag, 9, &L::KinsokuCheck, &L::SetKinsokuCheck),
                  member("LongKanaCheck", P::Flag, 10, &L::LongKanaCheck, &L::SetLongKanaCheck),
              });
    return p;
}

Properties labelProperties() {
    return textProperties<TPriLabel>(false);
}

Properties fieldProperties() {
    using F = TPriField;
    using S = TFieldPlusStyle;
    Properties p = textProperties<F>(true);
    append(
        p,
        {
            member("CategoryNum", P::Integer, 1, &F::CategoryNum, &F::SetCategoryNum),
            member("CategoryName", P::Text, 1, &F::CategoryName, &F::SetCategoryName),
            member("FileName", P::Text, 1, &F::FileName, &F::SetFileName),
            part("FieldPStyle.ThreeDevideCheck", P::Flag, 1, styleOf, &S::ThreeDevideCheck),
            part("FieldPStyle.MinusCheck", P::Flag, 1, styleOf, &S::MinusCheck),
            part("FieldPStyle.DecimalCheck", P::Flag, 1, styleOf, &S::DecimalCheck),
            part("FieldPStyle.Decimalcount", P::Integer, 1, styleOf, &S::Decimalcount),
            part("FieldPStyle.FirstAddCheck", P::Flag, 1, styleOf, &S::FirstAddCheck),
            part("FieldPStyle.LastAddCheck", P::Flag, 1, styleOf, &S::LastAddCheck),
            part("FieldPStyle.FirstAddStr", P::Text, 1, styleOf, &S::FirstAddStr),
            part("FieldPStyle.LastAddStr", P::Text, 1, styleOf, &S::LastAddStr),
            part("FieldPStyle.PageBltStyle", P::Choice, 1, styleOf, &S::PageBltStyle,
                 pageBltStyleName),
            part("FieldPStyle.PageBltStr", P::Text, 1, styleOf, &S::PageBltStr),
            part("FieldPStyle.DecimalDeleteCheck", P::Flag, 7, styleOf, &S::DecimalDeleteCheck),
            part("FieldPStyle.DecimalZeroAddCheck", P::Flag, 7, styleOf, &S::DecimalZeroAddCheck),
            member("FieldState", P::Choice, 1, &F::FieldState, &F::SetFieldState, fieldStateName),
            member("FieldMode", P::Choice, 3, &F::FieldMode, &F::SetFieldMode, fieldModeName),
            // Kept in the block after the end marker, not in the record.
            member("BarcodeModuleUm", P::Integer, 0, &F::BarcodeModuleUm, &F::SetBarcodeModuleUm),
            member("BarcodeMagnification", P::Integer, 0, &F::BarcodeMagnification,
                   &F::SetBarcodeMagnification),
            member("BarcodeKind", P::Choice, 0, &F::BarcodeKind, &F::SetBarcodeKind,
                   barcodeKindName),
            member("BarcodeCheck", P::Flag, 0, &F::BarcodeCheck, &F::SetBarcodeCheck),
            member("BarcodeText", P::Flag, 0, &F::BarcodeText, &F::SetBarcodeText),
            member("ColumnNameShown", P::Flag, 0, &F::ColumnNameShown, &F::SetColumnNameShown),
            member("AddressRole", P::Choice, 0, &F::AddressRole, &F::SetAddressRole,
                   addressRoleName),
            member("AddressDigits", P::Choice, 0, &F::AddressDigits, &F::SetAddressDigits,
                   addressDigitsName),
            member("AddressHyphen", P::Choice, 0, &F::AddressHyphen, &F::SetAddressHyphen,
                   addressHyphenName),
            member("AddressPrintBoxes", P::Flag, 0, &F::AddressPrintBoxes,
                   &F::SetAddressPrintBoxes),
            member("AddressHonorific", P::Text, 0, &F::AddressHonorific, &F::SetAddressHonorific),
        });
    return p;
}

Properties imageProperties() {
    using I = TPriImage;
    Properties p = baseProperties();
    append(p, {
                  member("center", P::Flag, 1, &I::center, &I::Setcenter),
                  member("Proportional", P::Flag, 1, &I::Proportional, &I::SetProportional),
                  member("Stretch", P::Flag, 1, &I::Stretch, &I::SetStretch),
                  member("BaseBmp.ImageType", P::Choice, 6, &I::ImageType, &I::SetImageType,
                         imageTypeName),
                  {"BaseBmp", P::Picture, 1,
                   [](const TPriBase& o) {
                       return QVariant::fromValue(static_cast<const I&>(o).BasePicture());
                   },
                   [](TPriBase& o, const QVariant& v) {
                       auto& image = static_cast<I&>(o);
                       if (v.metaType() == QMetaType::fromType<EncodedPicture>()) {
                           const auto pic = v.value<EncodedPicture>();
                           image.SetBasePicture(pic);
                           image.SetBltPicture(pic);
                       } else {
                           image.SetPicture(v.value<QImage>());
                       }
                   }},
                  member("Color", P::Color, 4, &I::Color, &I::SetColor),
                  member("TurnNum", P::Integer, 5, &I::TurnNum, &I::SetTurnNum),
                  member("RedNum", P::Integer, 5, &I::RedNum, &I::SetRedNum),
                  member("GreenNum", P::Integer, 5, &I::GreenNum, &I::SetGreenNum),
                  member("BlueNum", P::Integer, 5, &I::BlueNum, &I::SetBlueNum),
                  member("SideReverse", P::Flag, 5, &I::SideReverse, &I::SetSideReverse),
                  member("LongReverse", P::Flag, 5, &I::LongReverse, &I::SetLongReverse),
                  {"FurtherValues", P::Integers, 5,
                   [](const TPriBase& o) {
                       QList<int> values;
                       for (int v : static_cast<const I&>(o).FurtherValues())
                           values << v;
                       return QVariant::fromValue(values);
                   },
                   [](TPriBase& o, const QVariant& v) {
                       const auto given = v.value<QList<int>>();
                       std::array<int, 4> values{};
                       for (size_t i = 0; i < values.size() && i < size_t(given.size()); ++i)
                           values[i] = given[qsizetype(i)];
                       static_cast<I&>(o).SetFurtherValues(values);
                   }},
              });
    return p;
}

template <class T> Properties penProperties() {
    return {
        part("Pen.Color", P::Color, 1, penOf<T>, &TPen::Color),
        part("Pen.Style", P::Choice, 1, penOf<T>, &TPen::Style, penStyleName),
        member("SamePSize", P::Integer, 1, &T::SamePSize, &T::SetSamePSize),
    };
}

template <class T> Properties brushProperties() {
    return {
        part("Brush.Color", P::Color, 1, brushOf<T>, &TBrush::Color),
        part("Brush.Style", P::Choice, 1, brushOf<T>, &TBrush::Style, brushStyleName),
    };
}

Properties shapeProperties() {
    using S = TPriShape;
    Properties p = baseProperties();
    p.push_back(member("Shape", P::Choice, 1, &S::Shape, &S::SetShape, bltShapeName));
    append(p, penProperties<S>());
    append(p, brushProperties<S>());
    p.push_back(member("RoundNum", P::Integer, 5, &S::RoundNum, &S::SetRoundNum));
    return p;
}

// One coordinate of a line's end point.
TObjectProperty linePoint(const char* name, bool end, bool y) {
    return {name, P::Integer, 1,
            [end, y](const TPriBase& o) {
                const auto& l = static_cast<const TPriLine&>(o);
                const QPoint p = end ? l.EndPoint() : l.StartPoint();
                return QVariant(y ? p.y() : p.x());
            },
            [end, y](TPriBase& o, const QVariant& v) {
                auto& l = static_cast<TPriLine&>(o);
                QPoint p = end ? l.EndPoint() : l.StartPoint();
                (y ? p.ry() : p.rx()) = v.toInt();
                l.SetPoints(end ? l.StartPoint() : p, end ? p : l.EndPoint());
            }};
}

Properties lineProperties() {
    Properties p = baseProperties();
    append(p, {
                  linePoint("StartPoint.x", false, false),
                  linePoint("StartPoint.y", false, true),
                  linePoint("EndPoint.x", true, false),
                  linePoint("EndPoint.y", true, true),
              });
    append(p, penProperties<TPriLine>());
    return p;
}

Properties portalProperties() {
    using O = TPriPortal;
    Properties p = baseProperties();
    append(p, {
                  member("ObjHeight", P::Integer, 1, &O::ObjHeight, &O::SetObjHeight),
                  member("Rows", P::Integer, 1, &O::Rows, &O::SetRows),
                  member("Dataname", P::Text, 1, &O::Dataname, &O::SetDataname),
              });
    append(p, penProperties<O>());
    append(p, brushProperties<O>());
    return p;
}

// One of a calendar's background colours: a day kind of one of two sets.
TObjectProperty calendarBack(const char* name, int set, TColor (TPriCarendar::*get)(int) const,
                             void (TPriCarendar::*put)(int, TColor)) {
    return {name, P::Color, 1,
            [set, get](const TPriBase& o) {
                return toVariant((static_cast<const TPriCarendar&>(o).*get)(set));
            },
            [set, put](TPriBase& o, const QVariant& v) {
                (static_cast<TPriCarendar&>(o).*put)(set, fromVariant<TColor>(v));
            }};
}

Properties calendarProperties() {
    using C = TPriCarendar;
    Properties p = baseProperties();
    append(
        p,
        {
            member("Year", P::Integer, 1, &C::Year, &C::SetYear),
            member("Month", P::Integer, 1, &C::Month, &C::SetMonth),
            member("DayColor", P::Color, 1, &C::DayColor, &C::SetDayColor),
            member("SunColor", P::Color, 1, &C::SunColor, &C::SetSunColor),
            member("SatColor", P::Color, 1, &C::SatColor, &C::SetSatColor),
            member("HoliColor", P::Color, 1, &C::HoliColor, &C::SetHoliColor),
            member("FontName", P::Text, 1, &C::FontName, &C::SetFontName),
            member("SameFSize", P::Integer, 1, &C::SameFSize, &C::SetSameFSize),
            member("BeDayBltCheck", P::Flag, 1, &C::BeDayBltCheck, &C::SetBeDayBltCheck),
            member("CarenType", P::Choice, 1, &C::CarenType, &C::SetCarenType, carenTypeName),
            member("CarenMonth", P::Choice, 1, &C::CarenMonth, &C::SetCarenMonth, carenMonthName),
            member("StartYoubi", P::Choice, 1, &C::StartYoubi, &C::SetStartYoubi, startYoubiName),
            member("StepCount", P::Choice, 1, &C::StepCount, &C::SetStepCount, stepCountName),
            member("SidePos", P::Choice, 1, &C::SidePos, &C::SetSidePos, sidePosName),
            member("LongPos", P::Choice, 1, &C::LongPos, &C::SetLongPos, longPosName),
            member("GridCheck", P::Flag, 1, &C::GridCheck, &C::SetGridCheck),
        });
    const char* names[2][4] = {
        {"DaybackColor1", "SunbackColor1", "SatbackColor1", "HolibackColor1"},
        {"DaybackColor2", "SunbackColor2", "SatbackColor2", "HolibackColor2"}};
    for (int set = 0; set < 2; ++set) {
        const auto& n = names[set];
        append(p, {
                      calendarBack(n[0], set, &C::DaybackColor, &C::SetDaybackColor),
                      calendarBack(n[1], set, &C::SunbackColor, &C::SetSunbackColor),
                      calendarBack(n[2], set, &C::SatbackColor, &C::SetSatbackColor),
                      calendarBack(n[3], set, &C::HolibackColor, &C::SetHolibackColor),
                  });
    }
    return p;
}

} // namespace

const TObjectProperty* TObjectKindInfo::property(const QString& name) const {
    for (const TObjectProperty& p : properties)
        if (name == QLatin1String(p.name)) return &p;
    return nullptr;
}

const std::vector<TObjectKindInfo>& ObjectKinds() {
    static const std::vector<TObjectKindInfo> kinds = [] {
        const QSize shapeSize(300, 200);
        std::vector<TObjectKindInfo> k;
        k.push_back({okText,
                     "TPriLabel",
                     "文字列",
                     make<TPriLabel>,
                     labelProperties(),
                     {{omLabel, 0, QSize(400, 100)}},
                     1});
        k.push_back({okImage,
                     "TPriImage",
                     "画像",
                     make<TPriImage>,
                     imageProperties(),
                     {{omImage, 0, QSize(400, 300)}},
                     2});
        k.push_back({okField,
                     "TPriField",
                     "フィールド",
                     make<TPriField>,
                     fieldProperties(),
                     {{omField, 0, QSize(400, 100)}},
                     1});
        k.push_back({okShape,
                     "TPriShape",
                     "図形",
                     make<TPriShape>,
                     shapeProperties(),
                     {{omSquare, RectAngle, shapeSize},
                      {omRoundRect, RoundRect, shapeSize},
                      {omEllipse, Ellipse, shapeSize}},
                     2});
        k.push_back({okLine,
                     "TPriLine",
                     "線",
                     make<TPriLine>,
                     lineProperties(),
                     {{omLine, 0, QSize(300, 0)}},
                     2});
        k.push_back({okPortal,
                     "TPriPortal",
                     "ポータル",
                     make<TPriPortal>,
                     portalProperties(),
                     {{omPortal, 0, QSize(600, 400)}},
                     2});
        k.push_back({okCalendar,
                     "TPriCarendar",
                     "カレンダー",
                     make<TPriCarendar>,
                     calendarProperties(),
                     {{omCarendar, 0, QSize(800, 600)}},
                     0});
        for (TObjectKindInfo& kind : k)
            for (TObjectTool& tool : kind.tools)
                tool.kind = kind.number;
        return k;
    }();
    return kinds;
}

const TObjectTool* FindObjectTool(TObjectMode mode) {
    for (const TObjectKindInfo& k : ObjectKinds())
        for (const TObjectTool& tool : k.tools)
            if (tool.mode == mode) return &tool;
    return nullptr;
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

QJsonValue DescribeValue(const TObjectProperty& property, const QVariant& value) {
    switch (property.type) {
    case P::Integer:
        return value.toInt();
    case P::Flag:
        return value.toBool();
    case P::Text:
        return value.toString();
    case P::Color:
        return static_cast<qint64>(value.toUInt());
    case P::Choice:
        return property.choiceName(value.toInt());
    case P::Integers: {
        QJsonArray a;
        for (int v : value.value<QList<int>>())
            a.append(v);
        return a;
    }
    case P::Picture: {
        // Only the header's size: describing a page of photos decodes none.
        const auto pic = value.value<EncodedPicture>();
        QJsonObject o;
        o.insert(QStringLiteral("width"), pic.width());
        o.insert(QStringLiteral("height"), pic.height());
        return o;
    }
    }
    return {};
}

void DescribeKindProperties(const TPriBase& object, QJsonObject& out) {
    const TObjectKindInfo* kind = FindObjectKind(object.ObjectNum());
    if (!kind) return;
    for (const TObjectProperty& p : kind->properties) {
        const QString name = QString::fromLatin1(p.name);
        const QJsonValue value = DescribeValue(p, p.get(object));
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // A picture and the members of its group share one object.
        const QString key = dot < 0 ? name : name.left(dot);
        if (dot < 0 && !value.isObject()) {
            out.insert(key, value);
            continue;
        }
        QJsonObject group = out.value(key).toObject();
        if (dot < 0) {
            const QJsonObject members = value.toObject();
            for (auto it = members.begin(); it != members.end(); ++it)
                group.insert(it.key(), it.value());
        } else {
            group.insert(name.mid(dot + 1), value);
        }
        out.insert(key, group);
    }
}

std::unique_ptr<TPriBase> CreateObject(int kind) {
    const TObjectKindInfo* k = FindObjectKind(kind);
    return k ? k->make() : nullptr;
}
