#pragma once

#include <QString>
#include <iterator>

// The name of an enumeration value, or the number itself for a value that a
// file carried but the program has no name for.
template <size_t N> QString enumName(const char* const (&names)[N], int v) {
    if (v >= 0 && static_cast<size_t>(v) < N) return QString::fromLatin1(names[v]);
    return QString::number(v);
}
