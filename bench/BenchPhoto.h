#pragma once

#include "platform/codecs/Codecs.h"

#include <QImage>
#include <QRandomGenerator>

namespace bench {

// A camera-size photograph stand-in (6000 x 4000): smooth light with fine
// grain, which JPEG packs about as a real photo (some 5-8 MB at quality 90).
inline QByteArray photoJpeg(quint32 seed) {
    QImage img(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(40)) - 20;
            row[x] = qRgb(qBound(0, 90 + x / 40 + n, 255), qBound(0, 60 + y / 25 + n, 255),
                          qBound(0, 160 - (x + y) / 80 + n, 255));
        }
    }
    return codec::encodeJpeg(img, 90);
}

} // namespace bench
