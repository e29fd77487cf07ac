#pragma once

#include <QStringList>

namespace modules {

// The faces a user may choose: installed fonts (only scalable ones when
// asked) without the vertical "@" faces, plus the document faces the program
// maps to installed fonts; sorted, each once.
QStringList fontFaces(bool scalableOnly);

} // namespace modules
