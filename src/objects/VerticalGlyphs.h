#pragma once

#include <QFont>
#include <QRawFont>

// Vertical writing draws full-width characters upright, in the vertical
// forms their font has for them (rotated brackets and long vowel mark,
// punctuation moved to the upper right, small kana shifted), while narrow
// characters (Latin letters, digits, half-width kana) lie on their side.
// The forms come from the font's own 'vert' substitutions, applied with
// HarfBuzz on the same font file.
namespace vertical {

// Whether a character stands upright in a column: the characters that are
// double-byte in the Japanese code page, and the wide characters beyond it.
bool isUpright(char32_t c);

struct Glyph {
    QRawFont font; // at the requested pixel size
    quint32 index = 0;
    // Placement for a column, in pixels, y growing downward: from the top
    // centre of the glyph's cell to its drawing origin, and the cell's
    // length along the column.
    double originX = 0, originY = 0, advance = 0;
    bool valid = false;
};

// The vertical form of c in the first family of `font` that has the
// character (the document face, then the Japanese fallback).
Glyph verticalGlyph(const QFont& font, char32_t c);

// How far an upright character advances down a column, in pixels: the
// font's vertical advance, which for proportional faces differs from the
// horizontal one.
double verticalAdvance(const QFont& font, char32_t c);

} // namespace vertical
