/*
 * Keeps one shared set of render counters for the whole process.
 */
#include "objects/RenderStats.h"

RenderStats& RenderStats::counters() {
    // Built on the first call; every later call returns the same object.
    static RenderStats stats;
    return stats;
}
