#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

// The four encodings in which documents keep pictures.
enum TImageType : uint8_t { imBmp, imJpg, imGif, imPng };

QString imageTypeName(int v);

namespace picture {

// Decodes by encoding; throws (ECodecError and the bitmap unit's errors) on
// corrupt data. An empty input gives an empty picture.
QImage decode(TImageType type, QByteArrayView bytes);
// Encodes by encoding; JPEG at quality 90. An empty picture gives no bytes.
QByteArray encode(TImageType type, const QImage& image);

// The encoding a file name's extension stands for, compared upper-cased:
// ".BMP", ".JPG"/".JPEG", ".GIF", ".PNG". False for anything else.
bool typeFromExtension(const QString& fileName, TImageType& type);

// Reads a picture file, choosing the decoder by extension. Returns false for
// an unknown extension or a missing file; throws on a corrupt file. The
// file's bytes are handed back when asked for.
bool loadFile(const QString& fileName, QImage& image, TImageType& type,
              QByteArray* bytes = nullptr);

} // namespace picture

class EncodedPicture;

namespace picture {

// The same, reading only the header: the pixels are decoded when needed.
bool loadFile(const QString& fileName, EncodedPicture& picture, TImageType& type);

} // namespace picture
