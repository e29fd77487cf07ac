#include "imaging/ImageEffect.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

using Table = std::array<uchar, 256>;

Table shiftTable(int shift) {
    Table t{};
    for (int v = 0; v < 256; ++v)
        t[size_t(v)] = uchar(std::clamp(v + shift, 0, 255));
    return t;
}

} // namespace

QImage shiftChannels(const QImage& picture, int red, int green, int blue) {
    QImage out;
    shiftChannelsInto(picture, red, green, blue, out);
    return out;
}

void shiftChannelsInto(const QImage& picture, int red, int green, int blue, QImage& out) {
    if (picture.isNull()) {
        out = QImage();
        return;
    }
    // RGB32 is what the codecs hand us; it is read in place. Anything else
    // goes through one conversion to the result's own layout first.
    const bool direct32 = picture.format() == QImage::Format_RGB32;
    const QImage source = direct32 || picture.format() == QImage::Format_RGB888
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB888);
    if (source.isNull()) throw std::bad_alloc();

    if (out.size() != source.size() || out.format() != QImage::Format_RGB888 ||
        !out.isDetached()) {
        out = QImage(source.size(), QImage::Format_RGB888);
        if (out.isNull()) throw std::bad_alloc();
    }
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());

    const Table r = shiftTable(red), g = shiftTable(green), b = shiftTable(blue);
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        uchar* d = out.scanLine(y);
        if (direct32) {
            // 0xAARRGGBB in native order: blue is the lowest byte.
            const auto* s = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < width; ++x, d += 3) {
                const QRgb p = s[x];
                d[0] = r[(p >> 16) & 0xFF];
                d[1] = g[(p >> 8) & 0xFF];
                d[2] = b[p & 0xFF];
            }
        } else {
            const uchar* s = source.constScanLine(y);
            for (int x = 0; x < width; ++x, s += 3, d += 3) {
                d[0] = r[s[0]];
                d[1] = g[s[1]];
                d[2] = b[s[2]];
            }
        }
    }
}

QSize fitPreviewSize(QSize box, QSize picture) {
    const int pw = box.width(), ph = box.height();
    const int w = picture.width(), h = picture.height();
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return QSize();
    const double ratio = double(w) / double(h);
    int fw = 0, fh = 0;
    if (w > h) {
        fw = pw;
        fh = truncToInt(pw / ratio);
        if (fh > ph) {
            fw = truncToInt(double(ph) * w / h);
            fh = ph;
        }
    } else {
        fw = truncToInt(double(ph) * w / h);
        fh = ph;
        if (fw > pw) {
            fh = truncToInt(pw / ratio);
            fw = pw;
        }
    }
    return QSize(fw, fh);
}

QRect fitPreviewRect(QSize box, QSize picture) {
    const QSize fitted = fitPreviewSize(box, picture);
    if (fitted.isEmpty()) return QRect();
    const int x = (box.width() - fitted.width()) / 2;
    const int y = (box.height() - fitted.height()) / 2;
    return QRect(x, y, box.width() - 2 * x, box.height() - 2 * y);
}

QRect cropRectFromPreview(QSize picture, QSize preview, int left, int top, int right, int bottom) {
    const int64_t qw = preview.width(), qh = preview.height();
    if (qw <= 0 || qh <= 0) return QRect();
    const int64_t w = picture.width(), h = picture.height();
    // Exact integer division truncates toward zero, as the real quotient's
    // truncation would.
    return QRect(int(w * left / qw), int(h * top / qh), int(w * (right - left) / qw),
                 int(h * (bottom - top) / qh));
}
