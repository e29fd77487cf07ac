#pragma once

#include <climits>
#include <cmath>

// The two conversions from real numbers to integers that the layout uses.
// Every formula names which of them it takes; nothing else converts.

// Toward zero. Out-of-range values (only possible with corrupt input) are
// clamped instead of being undefined behaviour.
inline int truncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Nearest integer, halves to the even neighbour (banker's rounding).
inline int roundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    double fl = std::floor(v);
    double diff = v - fl;
    long long r = static_cast<long long>(fl);
    if (diff > 0.5 || (diff == 0.5 && (r % 2 != 0))) ++r;
    return static_cast<int>(r);
}

// The zoomed size rule shared by fonts and pens: a size at 100 % shown at
// factor f becomes g = f * size, rounded up only when its fraction passes 0.7.
// A fraction of seven tenths itself stays down: 2.7 - 2 comes out a hair
// above the double 0.7 and 12.7 - 12 a hair below, so the edge gets a
// tolerance far below any real size difference.
inline int zoomedSize(double g) {
    int t = truncToInt(g);
    return (g - t > 0.7 + 1e-9) ? t + 1 : t;
}
