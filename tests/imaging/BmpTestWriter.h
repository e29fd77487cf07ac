#pragma once

// Hand-made BMP file images for the imaging tests: every header variant,
// bit count and compression the reader accepts, written byte by byte here so
// the tests depend on no sample files.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace bmptest {

enum class HeaderKind { Core, Info, V4, V5 };

inline void put8(QByteArray& b, uint32_t v) {
    b.append(char(v & 0xFF));
}
inline void put16(QByteArray& b, uint32_t v) {
    put8(b, v);
    put8(b, v >> 8);
}
inline void put32(QByteArray& b, uint32_t v) {
    put16(b, v);
    put16(b, v >> 16);
}

struct BmpLayout {
    HeaderKind kind = HeaderKind::Info;
    int32_t width = 0;
    int32_t height = 0; // negative: top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    QList<QRgb> table;
    std::optional<uint32_t> clrUsed; // default: the table's size
    // Bit-field masks (red, green, blue): after a 40-byte header, inside V4/V5.
    std::optional<std::array<uint32_t, 3>> masks;
    QByteArray pixels;
    int gap = 0;                      // junk between colour table and pixels
    std::optional<uint32_t> fileSize; // default: the real size
};

inline int headerSize(HeaderKind k) {
    switch (k) {
    case HeaderKind::Core:
        return 12;
    case HeaderKind::Info:
        return 40;
    case HeaderKind::V4:
        return 108;
    default:
        return 124;
    }
}

inline QByteArray writeBmp(const BmpLayout& s) {
    QByteArray info;
    put32(info, uint32_t(headerSize(s.kind)));
    if (s.kind == HeaderKind::Core) {
        put16(info, uint32_t(s.width));
        put16(info, uint32_t(s.height));
        put16(info, 1);
        put16(info, s.bitCount);
    } else {
        put32(info, uint32_t(s.width));
        put32(info, uint32_t(s.height));
        put16(info, 1);
        put16(info, s.bitCount);
        put32(info, s.compression);
        put32(info, uint32_t(s.pixels.size()));
        put32(info, 2835);
        put32(info, 2835);
        put32(info, s.clrUsed.value_or(uint32_t(s.table.size())));
        put32(info, 0);
        if (s.kind != HeaderKind::Info) {
            const auto m = s.masks.value_or(std::array<uint32_t, 3>{0x00FF0000, 0xFF00, 0xFF});
            for (uint32_t v : m)
                put32(info, v);
            put32(info, 0);          // alpha mask
            put32(info, 0x73524742); // colour space "sRGB"
            info.append(36 + 12, '\0');
            if (s.kind == HeaderKind::V5) info.append(16, '\0');
        } else if (s.masks) {
            for (uint32_t v : *s.masks)
                put32(info, v);
        }
    }
    for (QRgb c : s.table) {
        put8(info, uint32_t(qBlue(c)));
        put8(info, uint32_t(qGreen(c)));
        put8(info, uint32_t(qRed(c)));
        if (s.kind != HeaderKind::Core) put8(info, 0);
    }
    const uint32_t offset = uint32_t(14 + info.size() + s.gap);
    QByteArray out;
    out.append("BM");
    put32(out, s.fileSize.value_or(uint32_t(offset + s.pixels.size())));
    put16(out, 0);
    put16(out, 0);
    put32(out, offset);
    out += info;
    out.append(s.gap, char(0xEE));
    out += s.pixels;
    return out;
}

inline int rowBytes(int width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

// Uncompressed rows in file order from values given top row first: palette
// indices for 1, 4 and 8 bits, QRgb for 24 bits, raw pixel values for 16 and
// 32 bits. Padding gets junk, which the reader must not show.
inline QByteArray packRows(int width, int height, int bits, bool topDown,
                           const std::function<uint32_t(int, int)>& value) {
    QByteArray out;
    const int rb = rowBytes(width, bits);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const int y = topDown ? fileRow : height - 1 - fileRow;
        QByteArray row(rb, char(0xA5));
        auto* p = reinterpret_cast<uint8_t*>(row.data());
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            switch (bits) {
            case 1: {
                const uint8_t bit = uint8_t(0x80 >> (x & 7));
                p[x / 8] = (v & 1) ? uint8_t(p[x / 8] | bit) : uint8_t(p[x / 8] & ~bit);
                break;
            }
            case 4:
                p[x / 2] = (x & 1) ? uint8_t((p[x / 2] & 0xF0) | (v & 0x0F))
                                   : uint8_t((p[x / 2] & 0x0F) | ((v & 0x0F) << 4));
                break;
            case 8:
                p[x] = uint8_t(v);
                break;
            case 16:
                qToLittleEndian<uint16_t>(uint16_t(v), p + 2 * x);
                break;
            case 24:
                p[3 * x] = uint8_t(qBlue(v));
                p[3 * x + 1] = uint8_t(qGreen(v));
                p[3 * x + 2] = uint8_t(qRed(v));
                break;
            case 32:
                qToLittleEndian<uint32_t>(v, p + 4 * x);
                break;
            }
        }
        out += row;
    }
    return out;
}

// What a bit-field channel shows at 8 bits: the top 8 bits of a wide
// channel, a narrow one scaled so that its largest value is 255.
inline int expandChannel(uint32_t raw, uint32_t mask) {
    const uint32_t v = (raw & mask) >> std::countr_zero(mask);
    const int w = std::popcount(mask);
    if (w >= 8) return int(v >> (w - 8));
    return int(std::lround(v * 255.0 / ((1u << w) - 1)));
}

inline QRgb expandPixel(uint32_t raw, const std::array<uint32_t, 3>& m) {
    return qRgb(expandChannel(raw, m[0]), expandChannel(raw, m[1]), expandChannel(raw, m[2]));
}

// A palette of n distinct colours.
inline QList<QRgb> makeTable(int n) {
    QList<QRgb> t;
    for (int i = 0; i < n; ++i)
        t.append(qRgb((i * 37) & 0xFF, (i * 91 + 13) & 0xFF, 255 - i));
    return t;
}

} // namespace bmptest
