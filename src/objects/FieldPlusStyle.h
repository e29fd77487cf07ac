#pragma once

#include <QJsonObject>
#include <QString>

class BinaryReader;
class BinaryWriter;

enum TPageBltStyle : uint8_t { pbNormal, pbFirst, pbLast };

// How a field formats the value it is given at print time.
class TFieldPlusStyle {
public:
    bool ThreeDevideCheck = false;
    bool MinusCheck = false;
    bool DecimalCheck = false;
    int Decimalcount = 1;
    bool FirstAddCheck = false;
    bool LastAddCheck = false;
    QString FirstAddStr = QStringLiteral("\\");
    QString LastAddStr = QStringLiteral("-");
    TPageBltStyle PageBltStyle = pbNormal;
    QString PageBltStr = QStringLiteral("*****");
    bool DecimalDeleteCheck = false;
    bool DecimalZeroAddCheck = false;

    // Copies every property; the strings only when shorter than 1024
    // characters.
    void Assign(const TFieldPlusStyle& source);
    // The record block; fields that only later versions know are read and
    // written only for them.
    void LoadFromStream(BinaryReader& s, int version);
    void SaveToStream(BinaryWriter& s, int version) const;
    void Describe(QJsonObject& out) const;

    // The value as printed on page `number` of `count` pages of a record:
    // the page rule, the decimals, grouping, the minus sign and the
    // prefix and suffix, in that order.
    QString Format(const QString& value, int number, int count) const;
};
