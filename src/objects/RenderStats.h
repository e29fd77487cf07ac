#pragma once

#include <cstdint>

// Counts of the expensive steps of drawing, so a benchmark can show that a
// repeated render of an unchanged page does none of them.
struct RenderStats {
    uint64_t textLayouts = 0;     // LayoutText runs
    uint64_t pictureDecodes = 0;  // pictures decoded from encoded bytes
    uint64_t pictureRescales = 0; // screen copies of pictures rebuilt

    static RenderStats& counters();
    static void reset() { counters() = RenderStats{}; }
};
