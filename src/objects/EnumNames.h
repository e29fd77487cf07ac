#pragma once

#include <QString>
#include <iterator>

// The name of an enumeration value, or the number itself for a value that a
// file carried but the program has no name for.
template <size_t N> QString enumName(const char* const (&names)[N], int v) {
    if (v >= 0 && static_cast<size_t>(v) < N) return QString::fromLatin1(names[v]);
    return QString::number(v);
}

// The names of the stored enumerations, as reports print them and
// descriptions are read back.
QString fontAngleName(int v);
QString longSpaceName(int v);
QString fieldStateName(int v);
QString fieldModeName(int v);
QString barcodeKindName(int v);
QString addressRoleName(int v);
QString addressDigitsName(int v);
QString addressHyphenName(int v);
QString pageBltStyleName(int v);
QString carenTypeName(int v);
QString carenMonthName(int v);
QString startYoubiName(int v);
QString stepCountName(int v);
