#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include "imaging/ImagingErrors.h"

// The program's BMP codec, over the big bitmap's reader and writer.

// Reads a BMP file image (any variant TBigBitmap reads): 1 bit becomes
// Format_Mono with its two-colour table, 4 and 8 bits Format_Indexed8 with
// the colour table, 16, 24 and 32 bits Format_RGB32. A picture of width or
// height 0 gives a null image. Bad data throws EDIBUtilsError,
// EBigBitmapError or EStreamError.
QImage decodeBmp(QByteArrayView bytes);

// Width and height from the headers alone, checked against the picture
// limits as the decoder checks them (the rows are not looked at).
QSize bmpSize(QByteArrayView bytes);

// Writes a BMP file image: Mono as 1 bit, Indexed8 as 8 bits with its table,
// anything else as 24 bits. A null image gives an empty array; a picture
// too wide for a BMP row we write throws EBigBitmapError.
QByteArray encodeBmp(const QImage& image);
