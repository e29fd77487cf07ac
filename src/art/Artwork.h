#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

// Larger pictures of the program, drawn in code.
namespace art {

// The splash window's picture, 450 × 226.
QPixmap splash();
// The calendar wizard's background, filling the given size, drawn in shades
// of the dialog's window colour `base` (white when not given).
QPixmap wizardBackground(QSize size, const QColor& base = QColor());
// The two pictures of the start choice: 0 a new calendar from a template,
// 1 a saved document.
QPixmap startChoice(int which, QSize size);

} // namespace art
