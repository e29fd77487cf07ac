#include "objects/PriLabel.h"

#include "platform/BinaryStream.h"
#include "platform/Limits.h"

TPriLabel::TPriLabel() : TPriLabel(okText) {}

TPriLabel::TPriLabel(int objectNum) : TPriBase(objectNum), glyphs_(1) {
    SetTransParent(true);
}

TPriLabel::~TPriLabel() = default;

void TPriLabel::SetDataString(const QString& v) {
    dataString_ = v;
    RebuildLines();
}

void TPriLabel::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriLabel*>(&source);
    if (!s) return;
    if (!geometryOnly) {
        smallCheck_ = s->smallCheck_;
        charSpace_ = s->charSpace_;
        bltAngle_ = s->bltAngle_;
        longPos_ = s->longPos_;
        sidePos_ = s->sidePos_;
        SetColor(s->Color());
        longSpace_ = s->longSpace_;
        kinsokuCheck_ = s->kinsokuCheck_;
        longKanaCheck_ = s->longKanaCheck_;
        if (s->dataString_.size() < kMaxDataString) SetDataString(s->dataString_);
        font_.Color = s->font_.Color;
        font_.Size = s->font_.Size;
        if (s->font_.Name.size() < kMaxName) font_.Name = s->font_.Name;
        font_.Bold = s->font_.Bold;
        font_.Italic = s->font_.Italic;
        font_.Underline = s->font_.Underline;
        font_.StrikeOut = s->font_.StrikeOut;
        sameFSize_ = s->sameFSize_;
        fontAngle_ = s->fontAngle_;
    }
    glyphs_ = s->glyphs_;
}

bool TPriLabel::LoadTextBody(BinaryReader& s, int version, QString& text) {
    charSpace_ = s.readI32();
    limits::checkRange(charSpace_, -limits::kMaxCharSpaceMm, limits::kMaxCharSpaceMm,
                       "A text's character spacing (mm)");
    bltAngle_ = s.readI32();
    longPos_ = static_cast<TLongPos>(s.readEnum());
    sidePos_ = static_cast<TSidePos>(s.readEnum());
    font_.Name = s.readString();
    int style = s.readI32();
    if (style >= 0 && style <= 3) {
        font_.Bold = style & 1;
        font_.Italic = style & 2;
        font_.Underline = false;
        font_.StrikeOut = false;
    }
    sameFSize_ = s.readI32();
    font_.Color = s.readColor();
    SetColor(s.readColor());
    text = s.readString();
    smallCheck_ = s.readFlag();
    if (version >= 8) {
        fontAngle_ = static_cast<TFontAngle>(s.readEnum());
    } else {
        fontAngle_ = (bltAngle_ != 0 && bltAngle_ != 1800) ? faLong : faSide;
    }
    if (version >= 9) {
        longSpace_ = static_cast<TLongSpace>(s.readEnum());
        kinsokuCheck_ = s.readFlag();
    }
    if (version >= 10) longKanaCheck_ = s.readFlag();
    return true;
}

void TPriLabel::SaveTextBody(BinaryWriter& s, int version, const QString& text) {
    s.writeI32(charSpace_);
    s.writeI32(bltAngle_);
    s.writeEnum(longPos_);
    s.writeEnum(sidePos_);
    s.writeString(font_.Name);
    int style = (font_.Bold ? 1 : 0) | (font_.Italic ? 2 : 0);
    if (font_.Underline || font_.StrikeOut) style = 3;
    s.writeI32(style);
    s.writeI32(sameFSize_);
    s.writeColor(font_.Color);
    s.writeColor(Color());
    s.writeString(text);
    s.writeFlag(smallCheck_);
    if (version >= 8) s.writeEnum(fontAngle_);
    if (version >= 9) {
        s.writeEnum(longSpace_);
        s.writeFlag(kinsokuCheck_);
    }
    if (version >= 10) s.writeFlag(longKanaCheck_);
}

bool TPriLabel::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    QString text;
    LoadTextBody(s, version, text);
    SetDataString(text);
    return true;
}

bool TPriLabel::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    SaveTextBody(s, version, dataString_);
    return true;
}

