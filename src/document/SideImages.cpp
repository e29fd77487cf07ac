#include "document/SideImages.h"

#include "platform/BinaryStream.h"
#include "platform/Limits.h"
#include "platform/codecs/Codecs.h"

QList<QImage> readSideImages(QByteArrayView data) {
    limits::PixelBudget pixels;
    BinaryReader r(data);
    const int32_t n = r.readI32();
    if (n < 0 || n > 1000) throw EStreamError(QStringLiteral("bad picture count"));
    QList<QImage> images;
    for (int i = 0; i < n; ++i) {
        const int64_t length = r.readI64();
        images << codec::decodeJpeg(r.readView(length));
    }
    return images;
}
