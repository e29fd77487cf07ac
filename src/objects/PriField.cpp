#include "objects/PriField.h"

#include "objects/DrawUtils.h"
#include "objects/EnumNames.h"
#include "platform/BinaryStream.h"

TPriField::TPriField() : TPriLabel(okField) { SetSmallCheck(false); }

void TPriField::SetCategoryName(const QString& v) {
    categoryName_ = v;
    StoreText(v);
}

void TPriField::FillBack(QPainter& canvas, const TRect& rect, TBltMode mode) {
    // The fill comes first so an opaque field still shows its frame.
    TPriLabel::FillBack(canvas, rect, mode);
    if (mode == bmLayout && fieldMode_ != fmJetPrint) {
        canvas.save();
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(outlineRect(rect.Left, rect.Top, rect.Right, rect.Bottom));
        canvas.restore();
    }
}

void TPriField::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriLabel::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriField*>(&source);
    if (!s || geometryOnly) return;
    categoryNum_ = s->categoryNum_;
    if (s->categoryName_.size() < kMaxName) categoryName_ = s->categoryName_;
    if (s->fileName_.size() < kMaxName) fileName_ = s->fileName_;
    style_.Assign(s->style_);
    fieldState_ = s->fieldState_;
    fieldMode_ = s->fieldMode_;
    if (s->directString_.size() < kMaxDataString) directString_ = s->directString_;
    bltmode_ = s->bltmode_;
}

bool TPriField::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    LoadTextBody(s, version, directString_);
    categoryNum_ = s.readI32();
    categoryName_ = s.readString();
    fileName_ = s.readString();
    style_.LoadFromStream(s, version);
    fieldState_ = static_cast<TFieldState>(s.readEnum());
    fieldMode_ = version >= 3 ? static_cast<TFieldMode>(s.readEnum()) : fmSubMode;
    // On the page a field shows the name of the column it stands for.
    SetDataString(categoryName_);
    return true;
}

bool TPriField::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    SaveTextBody(s, version, directString_);
    s.writeI32(categoryNum_);
    s.writeString(categoryName_);
    s.writeString(fileName_);
    style_.SaveToStream(s, version);
    s.writeEnum(fieldState_);
    if (version >= 3) s.writeEnum(fieldMode_);
    return true;
}

void TPriField::DescribeProperties(QJsonObject& o) const {
    TPriLabel::DescribeProperties(o);
    o.insert("CategoryNum", categoryNum_);
    o.insert("CategoryName", categoryName_);
    o.insert("FileName", fileName_);
    QJsonObject style;
    style_.Describe(style);
    o.insert("FieldPStyle", style);
    o.insert("FieldState", fieldStateName(fieldState_));
    o.insert("FieldMode", fieldModeName(fieldMode_));
    o.insert("DirectString", directString_);
}
