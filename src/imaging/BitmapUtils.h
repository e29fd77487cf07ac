#pragma once

#include <QImage>
#include <QPoint>

#include "imaging/BigBitmap.h"
#include "imaging/ImagingErrors.h"

// Turns a destination pixel (x, y) into the source pixel it shows; context is
// passed through unchanged. A point outside the source gets the fill colour.
using TMappingFunc = QPoint (*)(int x, int y, void* context);

// Pixel remapping into a new picture of the source's format and colour table.
// Pixels are copied exactly (1 bit, or whole bytes for every other QImage
// format). Outside the source the fill colour is written: its low bits for
// 1-, 8- and 16-bit formats, the colour itself for the 24- and 32-bit RGB
// formats. A size of 0 or less gives a null image.
QImage TransformBitmap(const QImage& bitmap, int newWidth, int newHeight, void* context,
                       TColor fillColour, TMappingFunc mapping);
// The same for a big bitmap (1, 4, 8 or 24 bits, with a copy of the palette).
TBigBitmap TransformBigBitmap(const TBigBitmap& bitmap, int newWidth, int newHeight, void* context,
                              TColor fillColour, TMappingFunc mapping);

// Destination (x, y) takes source (width - 1 - x, y).
QImage FlipHorizontal(const QImage& bitmap);
// Destination (x, y) takes source (x, height - 1 - y).
QImage FlipVertical(const QImage& bitmap);
// turn 0: a quarter turn clockwise, source (y, height - 1 - x);
// turn 1: half a turn, source (width - 1 - x, height - 1 - y);
// turn 2: a quarter turn counter-clockwise, source (width - 1 - y, x).
QImage RotateBitmap(const QImage& bitmap, int turn);

// Destination (x, y) takes source (x * old width div new width,
// y * old height div new height).
TBigBitmap ResizeBigBitmap(const TBigBitmap& bitmap, int newWidth, int newHeight);
