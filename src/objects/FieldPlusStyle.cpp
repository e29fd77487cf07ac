#include "objects/FieldPlusStyle.h"

#include "objects/EnumNames.h"
#include "platform/BinaryStream.h"

namespace {
constexpr int kMaxString = 1024;
} // namespace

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
