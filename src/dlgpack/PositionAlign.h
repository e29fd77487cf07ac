#pragma once

#include <vector>

class TPriBase;

namespace dlgpack {

// What each group of the alignment dialog asks for: its pressed button's
// tag. Horizontal actions work on left and width, vertical ones on top and
// height; "near" is left or top, "far" right or bottom.
enum AlignAction : int {
    alNothing = 0,
    alNear = 1,
    alCenter = 2,
    alFar = 3,
    alKintou = 4, // distribute with equal gaps
};

// Lines the objects up on screen (pixels), horizontally first, then
// vertically; only left and top change. Aligning needs two objects and
// distributing three with at least one pixel per gap; an action that cannot
// be done leaves its direction alone. True when either action was carried
// out. The caller's list keeps its order.
bool AlignObjects(const std::vector<TPriBase*>& objects, int sideAction, int longAction);

} // namespace dlgpack
