#include "objects/Picture.h"

#include "imaging/BmpCodec.h"
#include "objects/EncodedPicture.h"
#include "objects/EnumNames.h"
#include "objects/RenderStats.h"
#include "platform/Limits.h"
#include "platform/codecs/Codecs.h"

#include <QFile>
#include <QFileInfo>

namespace {
const char* const kImageType[] = {"imBmp", "imJpg", "imGif", "imPng"};
} // namespace

QString imageTypeName(int v) { return enumName(kImageType, v); }

namespace picture {

QImage decode(TImageType type, QByteArrayView bytes) {
    if (bytes.isEmpty()) return {};
    ++RenderStats::counters().pictureDecodes;
    switch (type) {
    case imBmp: return decodeBmp(bytes);
    case imJpg: return codec::decodeJpeg(bytes);
    case imGif: return codec::decodeGif(bytes);
    case imPng: return codec::decodePng(bytes);
    }
    return {};
}

QByteArray encode(TImageType type, const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
    // What the decoders would refuse is not written either.
    limits::checkPicture(image.width(), image.height(), "picture encode");
    switch (type) {
    case imBmp: return encodeBmp(image);
    case imJpg: return codec::encodeJpeg(image, 90);
    case imGif: return codec::encodeGif(image);
    case imPng: return codec::encodePng(image);
    }
    return {};
}

bool typeFromExtension(const QString& fileName, TImageType& type) {
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("BMP")) type = imBmp;
    else if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG")) type = imJpg;
    else if (ext == QLatin1String("GIF")) type = imGif;
    else if (ext == QLatin1String("PNG")) type = imPng;
    else return false;
    return true;
}

namespace {

bool readPictureFile(const QString& fileName, QByteArray& bytes, TImageType& t) {
    if (!typeFromExtension(fileName, t)) return false;
    if (!QFileInfo::exists(fileName)) return false;
    QString why;
    if (!limits::readWholeFile(fileName, limits::kMaxPictureFileBytes, bytes, &why)) {
        // An unreadable file is as good as a missing one; one over the limit
        // is refused with the limit named.
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) return false;
        throw limits::ELimitError(why);
    }
    return true;
}

} // namespace

bool loadFile(const QString& fileName, EncodedPicture& picture, TImageType& type) {
    TImageType t;
    QByteArray bytes;
    if (!readPictureFile(fileName, bytes, t)) return false;
    picture = EncodedPicture::fromBytes(t, bytes);
    type = t;
    return true;
}

bool loadFile(const QString& fileName, QImage& image, TImageType& type, QByteArray* bytesOut) {
    TImageType t;
    QByteArray bytes;
    if (!readPictureFile(fileName, bytes, t)) return false;
    image = decode(t, bytes);
    type = t;
    if (bytesOut) *bytesOut = bytes;
    return true;
}

} // namespace picture
