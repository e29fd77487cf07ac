// Any bytes handed to each picture decoder; the first byte picks which.
#include "objects/Picture.h"
#include "platform/Exception.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto type = static_cast<TImageType>(data[0] % 4);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    try {
        const QImage img = picture::decode(type, bytes);
        if (!img.isNull()) (void)picture::encode(type, img);
    } catch (const Exception&) {
    }
    return 0;
}
