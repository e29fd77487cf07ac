#include "objects/PriShape.h"

#include "objects/EnumNames.h"
#include "platform/BinaryStream.h"

namespace {
const char* const kShape[] = {"nothing", "RectAngle", "RoundRect", "Ellipse", "Eraser"};

// Styles are stored as their index and the writer keeps only the low seven
// bits; the reader does the same, so a style read and written again stays.
TPenStyle readPenStyle(BinaryReader& s) { return static_cast<TPenStyle>(s.readEnum() & 0x7F); }
TBrushStyle readBrushStyle(BinaryReader& s) {
    return static_cast<TBrushStyle>(s.readEnum() & 0x7F);
}

void readPen(BinaryReader& s, TPen& pen) {
    pen.Color = s.readColor();
    pen.Style = readPenStyle(s);
}

void writePen(BinaryWriter& s, const TPen& pen) {
    s.writeColor(pen.Color);
    s.writeEnum(pen.Style & 0x7F);
}

void describePen(QJsonObject& o, const TPen& pen) {
    QJsonObject p;
    p.insert("Color", static_cast<qint64>(pen.Color));
    p.insert("Style", penStyleName(pen.Style));
    o.insert("Pen", p);
}

void describeBrush(QJsonObject& o, const TBrush& brush) {
    QJsonObject b;
    b.insert("Color", static_cast<qint64>(brush.Color));
    b.insert("Style", brushStyleName(brush.Style));
    o.insert("Brush", b);
}
} // namespace

QString bltShapeName(int v) { return enumName(kShape, v); }

// ---------------------------------------------------------------- shape

TPriShape::TPriShape() : TPriBase(okShape) {}

void TPriShape::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriShape*>(&source);
    if (!s || geometryOnly) return;
    shape_ = s->shape_;
    pen_ = s->pen_;
    brush_ = s->brush_;
    roundNum_ = s->roundNum_;
    samePSize_ = s->samePSize_;
}

bool TPriShape::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    shape_ = static_cast<TBltShape>(s.readEnum());
    readPen(s, pen_);
    samePSize_ = s.readI32();
    brush_.Color = s.readColor();
    brush_.Style = readBrushStyle(s);
    if (version >= 5) roundNum_ = s.readI32();
    return true;
}

bool TPriShape::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeEnum(shape_);
    writePen(s, pen_);
    s.writeI32(samePSize_);
    s.writeColor(brush_.Color);
    s.writeEnum(brush_.Style & 0x7F);
    if (version >= 5) s.writeI32(roundNum_);
    return true;
}

void TPriShape::DescribeProperties(QJsonObject& o) const {
    TPriBase::DescribeProperties(o);
    o.insert("Shape", bltShapeName(shape_));
    describePen(o, pen_);
    o.insert("SamePSize", samePSize_);
    describeBrush(o, brush_);
    o.insert("RoundNum", roundNum_);
}

// ---------------------------------------------------------------- line

TPriLine::TPriLine() : TPriBase(okLine) {}

void TPriLine::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriLine*>(&source);
    if (!s) return;
    // A line has no geometry-only copy: its end points are its geometry.
    start_ = s->start_;
    end_ = s->end_;
    pen_ = s->pen_;
    samePSize_ = s->samePSize_;
}

bool TPriLine::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    start_.setX(s.readI32());
    start_.setY(s.readI32());
    end_.setX(s.readI32());
    end_.setY(s.readI32());
    readPen(s, pen_);
    samePSize_ = s.readI32();
    return true;
}

bool TPriLine::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeI32(start_.x());
    s.writeI32(start_.y());
    s.writeI32(end_.x());
    s.writeI32(end_.y());
    writePen(s, pen_);
    s.writeI32(samePSize_);
    return true;
}

void TPriLine::DescribeProperties(QJsonObject& o) const {
    TPriBase::DescribeProperties(o);
    QJsonObject a, b;
    a.insert("x", start_.x());
    a.insert("y", start_.y());
    b.insert("x", end_.x());
    b.insert("y", end_.y());
    o.insert("StartPoint", a);
    o.insert("EndPoint", b);
    describePen(o, pen_);
    o.insert("SamePSize", samePSize_);
}

// ---------------------------------------------------------------- portal

TPriPortal::TPriPortal() : TPriBase(okPortal) {}

void TPriPortal::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriPortal*>(&source);
    if (!s) return;
    objHeight_ = s->objHeight_;
    if (geometryOnly) return;
    pen_ = s->pen_;
    brush_ = s->brush_;
    rows_ = s->rows_;
    dataname_ = s->dataname_;
    samePSize_ = s->samePSize_;
}

bool TPriPortal::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    objHeight_ = s.readI32();
    rows_ = s.readI32();
    dataname_ = s.readString();
    readPen(s, pen_);
    samePSize_ = s.readI32();
    brush_.Color = s.readColor();
    brush_.Style = readBrushStyle(s);
    return true;
}

bool TPriPortal::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeI32(objHeight_);
    s.writeI32(rows_);
    s.writeString(dataname_);
    writePen(s, pen_);
    s.writeI32(samePSize_);
    s.writeColor(brush_.Color);
    s.writeEnum(brush_.Style & 0x7F);
    return true;
}

void TPriPortal::DescribeProperties(QJsonObject& o) const {
    TPriBase::DescribeProperties(o);
    o.insert("ObjHeight", objHeight_);
    o.insert("Rows", rows_);
    o.insert("Dataname", dataname_);
    describePen(o, pen_);
    o.insert("SamePSize", samePSize_);
    describeBrush(o, brush_);
}
