#pragma once

#include "objects/PriBase.h"

enum TBltShape : uint8_t { nothing, RectAngle, RoundRect, Ellipse, Eraser };

QString bltShapeName(int v);

// A rectangle, rounded rectangle or ellipse filling its bounds, or a white
// eraser over them.
class TPriShape : public TPriBase {
public:
    TPriShape();
    const char* ClassName() const override { return "TPriShape"; }

    TBltShape Shape() const { return shape_; }
    void SetShape(TBltShape v) { shape_ = v; }
    const TPen& Pen() const { return pen_; }
    TPen& Pen() { return pen_; }
    const TBrush& Brush() const { return brush_; }
    TBrush& Brush() { return brush_; }
    int SamePSize() const { return samePSize_; }
    void SetSamePSize(int v) { samePSize_ = v; }
    int RoundNum() const { return roundNum_; }
    void SetRoundNum(int v) { roundNum_ = v; }
    int PrintPenSize() const { return printPenSize_; }

    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;
    void DescribeProperties(QJsonObject& out) const override;

protected:
    int printPenSize_ = 1;
    int printRoundSize_ = 10;

private:
    TBltShape shape_ = nothing;
    TPen pen_;
    TBrush brush_;
    int samePSize_ = 1;
    int roundNum_ = 10;
};

// A straight line between two opposite corners of its bounds.
class TPriLine : public TPriBase {
public:
    TPriLine();
    const char* ClassName() const override { return "TPriLine"; }

    const TPen& Pen() const { return pen_; }
    TPen& Pen() { return pen_; }
    int SamePSize() const { return samePSize_; }
    void SetSamePSize(int v) { samePSize_ = v; }
    // End points in screen pixels.
    QPoint StartPoint() const { return start_; }
    QPoint EndPoint() const { return end_; }
    void SetPoints(QPoint start, QPoint end) { start_ = start, end_ = end; }

    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;
    void DescribeProperties(QJsonObject& out) const override;

protected:
    QPoint start_;
    QPoint end_;
    int printPenSize_ = 1;

private:
    TPen pen_;
    int samePSize_ = 1;
};

// A table frame of equal rows that print fills with detail lines.
class TPriPortal : public TPriBase {
public:
    TPriPortal();
    const char* ClassName() const override { return "TPriPortal"; }

    int Rows() const { return rows_; }
    void SetRows(int v) { rows_ = v; }
    int ObjHeight() const { return objHeight_; }
    void SetObjHeight(int v) { objHeight_ = v; }
    const QString& Dataname() const { return dataname_; }
    void SetDataname(const QString& v) { dataname_ = v; }
    const TPen& Pen() const { return pen_; }
    TPen& Pen() { return pen_; }
    const TBrush& Brush() const { return brush_; }
    TBrush& Brush() { return brush_; }
    int SamePSize() const { return samePSize_; }
    void SetSamePSize(int v) { samePSize_ = v; }

    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;
    void DescribeProperties(QJsonObject& out) const override;

private:
    int rows_ = 10;
    int objHeight_ = 0;
    QString dataname_;
    TPen pen_;
    TBrush brush_{0xFFFFFF, bsClear};
    int samePSize_ = 1;
};
