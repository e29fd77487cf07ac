#pragma once

// Probes the calendar preview of the calendar dialog: a 320 x 260 picture
// whose calendar fills (8, 8, 304, 244) with the month table's 7 columns and
// 6 rows. A palette of its own tells the kinds of day apart by the cells'
// background colours.

#include "objects/PriCarendar.h"

#include <QColor>
#include <QImage>

namespace preview_probe {

inline constexpr TColor kDayBack[2] = {0x00E0E0E0, 0x00D0D0D0};
inline constexpr TColor kHoliBack = 0x0000C000; // green, in both row sets

inline void applyPalette(TPriCarendar& c) {
    c.SetTransParent(false);
    c.SetStartYoubi(syMon);
    c.SetStepCount(sc6);
    for (int set = 0; set < 2; ++set) {
        c.SetDaybackColor(set, kDayBack[set]);
        c.SetSunbackColor(set, 0x00FFE0E0);
        c.SetSatbackColor(set, 0x00E0E0FF);
        c.SetHolibackColor(set, kHoliBack);
    }
}

inline QRgb rgb(TColor c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The colour near the lower right corner inside a cell, clear of its number
// and of the grid lines.
inline QRgb cell(const QImage& preview, int row, int column) {
    return preview.pixel(8 + (column + 1) * 304 / 7 - 4, 8 + (row + 1) * 244 / 6 - 4);
}

} // namespace preview_probe
