#pragma once

#include <QStringList>

class QComboBox;

namespace modules {

// The faces a user may choose: installed fonts (only scalable ones when
// asked) without the vertical "@" faces, plus the document faces the program
// maps to installed fonts; sorted, each once.
QStringList fontFaces(bool scalableOnly);

// Fills a font box with the scalable faces, each shown as the font lists show
// it (a face drawn by another family names that family) and carrying the
// face itself; `current` is chosen, and added when missing.
void fillFaceBox(QComboBox& box, const QString& current);
// The face chosen in a box fillFaceBox filled.
QString chosenFace(const QComboBox& box);

} // namespace modules
