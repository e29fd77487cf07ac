#pragma once

#include <QIcon>
#include <QPixmap>

// The program's image list: one icon per index, as the menus and tool bars
// number them (0 previous focus, 1 next focus, 2 add text ... 34 calendar).
namespace art {

constexpr int kIconCount = 35;
QIcon icon(int index);
// The program's own window icon.
QIcon appIcon();

} // namespace art
