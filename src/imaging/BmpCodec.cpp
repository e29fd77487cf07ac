#include "imaging/BmpCodec.h"

#include "imaging/BigBitmap.h"

QImage decodeBmp(QByteArrayView bytes) {
    TBigBitmap bitmap;
    bitmap.LoadFromBytes(bytes);
    return bitmap.ToImage();
}

QByteArray encodeBmp(const QImage& image) {
    if (image.isNull()) return QByteArray();
    TBigBitmap bitmap;
    bitmap.Assign(image);
    return bitmap.SaveToBytes();
}
