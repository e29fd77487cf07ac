#pragma once

#include <QPixmap>

namespace dlgpack {

// The pictures of the alignment dialog's buttons, drawn in code. tag is the
// button's action (0 no change, 1 near edge, 2 centre, 3 far edge,
// 4 distribute); vertical gives the top/bottom group's picture, the
// horizontal one turned over the diagonal.
QPixmap alignIcon(int tag, bool vertical, int pixels);

} // namespace dlgpack
