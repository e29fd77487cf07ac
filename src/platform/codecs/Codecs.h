#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include "platform/Exception.h"

// Picture codecs over the real Linux libraries. Decoders refuse corrupt or
// truncated data with ECodecError and never read outside the given bytes;
// encoders take any QImage format.
class ECodecError : public Exception {
public:
    using Exception::Exception;
};

namespace codec {

// libjpeg-turbo. Decodes grey and colour (YCbCr, RGB, CMYK/YCCK) JPEGs to
// QImage::Format_RGB32 (grey ones to Format_Grayscale8 converted to RGB32).
QImage decodeJpeg(QByteArrayView data);
// Decodes with libjpeg-turbo's DCT scaling to the smallest size of
// 1/8, 2/8 .. 8/8 that still covers `atLeast` in both directions.
QImage decodeJpegScaled(QByteArrayView data, QSize atLeast);
// Width and height from the header alone.
QSize jpegSize(QByteArrayView data);
// Colour baseline JFIF at the given quality.
QByteArray encodeJpeg(const QImage& image, int quality = 90);

// libpng. Pictures with alpha are composed on white; the result is RGB32,
// or Indexed8 for palette pictures without transparency.
QImage decodePng(QByteArrayView data);
// Width and height from the header chunks alone (checked as the decoder
// checks them); throws on a header it would refuse.
QSize pngSize(QByteArrayView data);
QByteArray encodePng(const QImage& image);
// For pictures written out once (rendered pages): the given zlib level
// (0..9) and one fixed row filter instead of libpng's adaptive choice, and
// the picture's resolution. The pixels are the same as encodePng's.
QByteArray encodePngFast(const QImage& image, int level = 1);

// giflib. The first frame; the transparent index shows white.
QImage decodeGif(QByteArrayView data);
// The size decodeGif gives, from the records before the first frame's
// pixels; throws what decodeGif throws for them.
QSize gifSize(QByteArrayView data);
// Pictures with more than 256 colours are reduced by a real quantiser
// (median cut on the colour histogram, nearest-colour mapping).
QByteArray encodeGif(const QImage& image);

} // namespace codec
