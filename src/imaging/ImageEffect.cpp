#include "imaging/ImageEffect.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

using Table = std::array<uchar, 256>;

Table shiftTable(int shift) {
    Table t{};
    for (int v = 0; v < 256; ++v)
        t[size_t(v)] = uchar(std::clamp(v + shift, 0, 255));
    return t;
}

// A shift as a saturating add followed by a saturating subtraction, which
// is clamp(v + shift, 0, 255) for every byte v.
struct Shift {
    explicit Shift(int shift)
        : up(uint32_t(std::clamp(shift, 0, 255))), down(uint32_t(std::clamp(-shift, 0, 255))) {}
    uint32_t up, down;
};

#ifdef __SSE2__
// Four RGB32 pixels at a time, packed into R, G, B bytes with one byte
// shuffle, where the processor has it (checked once, at run time).
__attribute__((target("ssse3"))) int shiftRow32Ssse3(const QRgb* s, int width, __m128i up,
                                                     __m128i down, uchar* d) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4, d += 12) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        v = _mm_shuffle_epi8(_mm_subs_epu8(_mm_adds_epu8(v, up), down), order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), v);
        const uint32_t tail = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
        std::memcpy(d + 8, &tail, 4);
    }
    return x;
}

bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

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

    const Shift sr(red), sg(green), sb(blue);
    const Table r = shiftTable(red), g = shiftTable(green), b = shiftTable(blue);
    const int width = source.width();
#ifdef __SSE2__
    // The shifts in the channels' byte lanes: one word per RGB32 pixel, and
    // for packed RGB three vectors, each starting one channel further on in
    // the R, G, B cycle of 16 pixels.
    const __m128i up32 = _mm_set1_epi32(int((sr.up << 16) | (sg.up << 8) | sb.up));
    const __m128i down32 = _mm_set1_epi32(int((sr.down << 16) | (sg.down << 8) | sb.down));
    uchar lanes[2][48];
    for (int i = 0; i < 48; i += 3) {
        lanes[0][i] = uchar(sr.up), lanes[0][i + 1] = uchar(sg.up), lanes[0][i + 2] = uchar(sb.up);
        lanes[1][i] = uchar(sr.down), lanes[1][i + 1] = uchar(sg.down), lanes[1][i + 2] = uchar(sb.down);
    }
    __m128i up24[3], down24[3];
    for (int k = 0; k < 3; ++k) {
        up24[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes[0] + 16 * k));
        down24[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes[1] + 16 * k));
    }
#endif
    for (int y = 0; y < source.height(); ++y) {
        uchar* d = out.scanLine(y);
        int x = 0;
        if (direct32) {
            // 0xAARRGGBB in native order: blue is the lowest byte.
            const auto* s = reinterpret_cast<const QRgb*>(source.constScanLine(y));
#ifdef __SSE2__
            // Four pixels at a time: saturating adds and subtractions, then
            // packed into three words of R, G, B bytes (bswap puts red
            // first, the shift drops alpha).
            if (hasSsse3()) {
                x = shiftRow32Ssse3(s, width, up32, down32, d);
                d += 3 * x;
            }
            for (; x + 4 <= width; x += 4, d += 12) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
                v = _mm_subs_epu8(_mm_adds_epu8(v, up32), down32);
                uint32_t p[4];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
                const uint32_t q0 = __builtin_bswap32(p[0]) >> 8, q1 = __builtin_bswap32(p[1]) >> 8,
                               q2 = __builtin_bswap32(p[2]) >> 8, q3 = __builtin_bswap32(p[3]) >> 8;
                const uint32_t w[3] = {q0 | (q1 << 24), (q1 >> 8) | (q2 << 16), (q2 >> 16) | (q3 << 8)};
                std::memcpy(d, w, sizeof w);
            }
#endif
            for (; x < width; ++x, d += 3) {
                const QRgb p = s[x];
                d[0] = r[(p >> 16) & 0xFF];
                d[1] = g[(p >> 8) & 0xFF];
                d[2] = b[p & 0xFF];
            }
        } else {
            const uchar* s = source.constScanLine(y);
#ifdef __SSE2__
            // 48 bytes (16 pixels) at a time.
            for (; x + 16 <= width; x += 16, s += 48, d += 48) {
                for (int k = 0; k < 3; ++k) {
                    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
                    v = _mm_subs_epu8(_mm_adds_epu8(v, up24[k]), down24[k]);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), v);
                }
            }
#endif
            for (; x < width; ++x, s += 3, d += 3) {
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
