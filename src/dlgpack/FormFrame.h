#pragma once

#include <QDialog>
#include <QSize>

namespace dlgpack {

// Gives a form a fixed size: the client size it was designed with, or more
// where the fonts in use need it, so no text is ever cut off.
void fixFormSize(QDialog& form, QSize designed);

} // namespace dlgpack
