#include "objects/FieldPlusStyle.h"

#include "objects/EnumNames.h"
#include "platform/BinaryStream.h"

#include <algorithm>

namespace {
constexpr int kMaxString = 1024;
// Missing decimals are never filled with more zeros than this.
constexpr int kMaxPadZeros = 9;

QString withDecimals(const QString& s, int count, bool zeroAdd) {
    const int pad = std::clamp(count, 0, kMaxPadZeros);
    // The first "." that has something after it; a "." at the very end
    // says nothing about decimals and goes.
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0) return count > 0 ? s + QLatin1Char('.') + QString(pad, QLatin1Char('0')) : s;
    const int inner = s.left(s.size() - 1).indexOf(QLatin1Char('.'));
    if (inner < 0) return s.left(s.size() - 1);
    // Zero decimals asked for: no lone "." is left behind.
    if (count <= 0) return s.left(inner);
    QString tail = s.mid(inner + 1, count);
    if (zeroAdd && tail.size() < count)
        tail += QString(std::min(count - int(tail.size()), kMaxPadZeros), QLatin1Char('0'));
    return s.left(inner) + QLatin1Char('.') + tail;
}

QString grouped(const QString& s) {
    QString sign, body = s, fraction;
    if (body.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        body.remove(0, 1);
    }
    const int dot = body.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        fraction = body.mid(dot);
        body.truncate(dot);
    }
    if (body.size() > 3) {
        QString out;
        const int lead = int(body.size()) % 3;
        for (int i = 0; i < body.size(); ++i) {
            if (i > 0 && (i - lead) % 3 == 0) out += QLatin1Char(',');
            out += body[i];
        }
        body = out;
    }
    return sign + body + fraction;
}
} // namespace

QString TFieldPlusStyle::Format(const QString& value, int number, int count) const {
    if (PageBltStyle == pbFirst && number != 1 && count != 1) return PageBltStr;
    if (PageBltStyle == pbLast && number != count && count != 1) return PageBltStr;
    QString s = value;
    if (DecimalCheck && !s.isEmpty()) s = withDecimals(s, Decimalcount, DecimalZeroAddCheck);
    if (ThreeDevideCheck) s = grouped(s);
    if (DecimalDeleteCheck && !s.isEmpty()) s.remove(QLatin1Char('.'));
    if (MinusCheck && s.startsWith(QLatin1Char('-'))) s.replace(0, 1, QStringLiteral("▲"));
    if (FirstAddCheck) {
        s = FirstAddStr + s;
        // A currency sign alone is no amount.
        if (s == QStringLiteral("\\") || s == QStringLiteral("￥")) s.clear();
    }
    if (LastAddCheck) s += LastAddStr;
    return s;
}

void TFieldPlusStyle::Assign(const TFieldPlusStyle& s) {
    ThreeDevideCheck = s.ThreeDevideCheck;
    MinusCheck = s.MinusCheck;
    DecimalCheck = s.DecimalCheck;
    Decimalcount = s.Decimalcount;
    FirstAddCheck = s.FirstAddCheck;
    LastAddCheck = s.LastAddCheck;
    if (s.FirstAddStr.size() < kMaxString) FirstAddStr = s.FirstAddStr;
    if (s.LastAddStr.size() < kMaxString) LastAddStr = s.LastAddStr;
    PageBltStyle = s.PageBltStyle;
    if (s.PageBltStr.size() < kMaxString) PageBltStr = s.PageBltStr;
    DecimalDeleteCheck = s.DecimalDeleteCheck;
    DecimalZeroAddCheck = s.DecimalZeroAddCheck;
}

void TFieldPlusStyle::LoadFromStream(BinaryReader& s, int version) {
    ThreeDevideCheck = s.readFlag();
    MinusCheck = s.readFlag();
    DecimalCheck = s.readFlag();
    Decimalcount = s.readI32();
    FirstAddCheck = s.readFlag();
    LastAddCheck = s.readFlag();
    FirstAddStr = s.readString();
    LastAddStr = s.readString();
    PageBltStyle = static_cast<TPageBltStyle>(s.readEnum());
    PageBltStr = s.readString();
    if (version >= 7) {
        DecimalDeleteCheck = s.readFlag();
        DecimalZeroAddCheck = s.readFlag();
    }
}

void TFieldPlusStyle::SaveToStream(BinaryWriter& s, int version) const {
    s.writeFlag(ThreeDevideCheck);
    s.writeFlag(MinusCheck);
    s.writeFlag(DecimalCheck);
    s.writeI32(Decimalcount);
    s.writeFlag(FirstAddCheck);
    s.writeFlag(LastAddCheck);
    s.writeString(FirstAddStr);
    s.writeString(LastAddStr);
    s.writeEnum(PageBltStyle);
    s.writeString(PageBltStr);
    if (version >= 7) {
        s.writeFlag(DecimalDeleteCheck);
        s.writeFlag(DecimalZeroAddCheck);
    }
}

void TFieldPlusStyle::Describe(QJsonObject& o) const {
    o.insert("ThreeDevideCheck", ThreeDevideCheck);
    o.insert("MinusCheck", MinusCheck);
    o.insert("DecimalCheck", DecimalCheck);
    o.insert("Decimalcount", Decimalcount);
    o.insert("FirstAddCheck", FirstAddCheck);
    o.insert("LastAddCheck", LastAddCheck);
    o.insert("FirstAddStr", FirstAddStr);
    o.insert("LastAddStr", LastAddStr);
    o.insert("PageBltStyle", pageBltStyleName(PageBltStyle));
    o.insert("PageBltStr", PageBltStr);
    o.insert("DecimalDeleteCheck", DecimalDeleteCheck);
    o.insert("DecimalZeroAddCheck", DecimalZeroAddCheck);
}
