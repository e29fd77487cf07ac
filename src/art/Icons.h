#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's image list: one icon per index, as the menus and tool bars
// number them (0 previous focus, 1 next focus, 2 add text ... 34 calendar).
namespace art {

constexpr int kIconCount = 35;
QIcon icon(int index);
// The program's own window icon.
QIcon appIcon();
// The same picture drawn at any size, for the icon theme of an
// installation (velmora-icons writes them at build time).
QImage appIconImage(int size);

} // namespace art
