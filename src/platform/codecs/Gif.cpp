#include "platform/codecs/Codecs.h"

#include "platform/Limits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace {

[[noreturn]] void fail(const char* operation, const QString& message) {
    throw ECodecError(QStringLiteral("GIF %1: %2").arg(QLatin1StringView(operation), message));
}

[[noreturn]] void fail(const char* operation, const char* message) {
    fail(operation, QString::fromLatin1(message));
}

[[noreturn]] void failGiflib(const char* operation, int error) {
    const char* text = GifErrorString(error);
    fail(operation, text ? text : "unknown error");
}

// ---------------------------------------------------------------------------
// Decoding.

struct Input {
    const GifByteType* data;
    size_t size;
    size_t position;
};

int readInput(GifFileType* gif, GifByteType* out, int length) {
    auto* in = static_cast<Input*>(gif->UserData);
    const size_t wanted = length < 0 ? 0 : size_t(length);
    const size_t n = std::min(wanted, in->size - in->position);
    std::memcpy(out, in->data + in->position, n);
    in->position += n;
    return int(n); // giflib treats a short read as the error it is
}

struct DecoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using DecoderHandle = std::unique_ptr<GifFileType, DecoderCloser>;

// Rows of an interlaced frame arrive as every 8th from 0, every 8th from 4,
// every 4th from 2, then every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<GifPixelType> pixels;
    const ColorMapObject* colours = nullptr;
    int transparent = NO_TRANSPARENT_COLOR;
};

// Reads records up to the first image, keeping the graphics control
// extension that belongs to it; later frames are never touched. Without
// `pixels` it stops after the image's descriptor.
Frame readFirstFrame(GifFileType* gif, bool pixels = true) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) failGiflib("decode", gif->Error);
        if (type == TERMINATE_RECORD_TYPE) fail("decode", "the file holds no picture");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) failGiflib("decode", gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && block) {
                GraphicsControlBlock gcb;
                // A malformed control block is ignored, as other viewers do.
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    failGiflib("decode", gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) fail("decode", "unexpected record");
        if (DGifGetImageDesc(gif) == GIF_ERROR) failGiflib("decode", gif->Error);
        break;
    }

    Frame frame;
    const GifImageDesc& desc = gif->Image;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    frame.transparent = transparent;
    if (!frame.colours) fail("decode", "the picture has no colour table");
    if (frame.width < 0 || frame.height < 0) fail("decode", "bad frame size");
    limits::checkPictureSize(frame.width, frame.height, "GIF decode");
    if (!pixels || frame.width == 0 || frame.height == 0) return frame;

    frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
    for (int y : rowOrder(frame.height, desc.Interlace)) {
        if (DGifGetLine(gif, frame.pixels.data() + size_t(y) * size_t(frame.width), frame.width) ==
            GIF_ERROR)
            failGiflib("decode", gif->Error);
    }
    return frame;
}

QRgb mapColour(const ColorMapObject* map, int index) {
    if (index < 0 || index >= map->ColorCount)
        return qRgb(0, 0, 0); // corrupt data: an index past the table
    const GifColorType& c = map->Colors[index];
    return qRgb(c.Red, c.Green, c.Blue);
}

// ---------------------------------------------------------------------------
// Colour reduction for encoding.

// A small open-addressing set of up to 256 colours with their indices; it
// answers both "more than 256 colours?" and, when not, the exact mapping.
class ExactPalette {
public:
    ExactPalette() { keys_.fill(kEmpty); }

    // Returns the colour's index, adding it if new; -1 once a 257th colour
    // turns up.
    int indexOf(quint32 rgb) {
        size_t slot = (rgb * 2654435761u) >> (32 - kBits);
        for (;;) {
            if (keys_[slot] == rgb) return values_[slot];
            if (keys_[slot] == kEmpty) {
                if (colours_.size() == 256) return -1;
                keys_[slot] = rgb;
                values_[slot] = quint8(colours_.size());
                colours_.push_back(rgb);
                return values_[slot];
            }
            slot = (slot + 1) & (kSlots - 1);
        }
    }
    const std::vector<quint32>& colours() const { return colours_; }

private:
    static constexpr int kBits = 10; // 1024 slots: at most a quarter full
    static constexpr size_t kSlots = size_t(1) << kBits;
    static constexpr quint32 kEmpty = 0xffffffffu; // no 24-bit colour looks like this
    std::array<quint32, kSlots> keys_;
    std::array<quint8, kSlots> values_{};
    std::vector<quint32> colours_;
};

struct Indexed {
    std::vector<QRgb> palette;
    std::vector<GifPixelType> pixels; // width * height, row after row
};

// Exact palette when the picture has at most 256 colours; false otherwise.
bool indexExactly(const QImage& rgb, Indexed& out) {
    ExactPalette set;
    out.pixels.resize(size_t(rgb.width()) * size_t(rgb.height()));
    GifPixelType* p = out.pixels.data();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        quint32 last = 0xffffffffu;
        int lastIndex = 0;
        for (int x = 0; x < rgb.width(); ++x) {
            const quint32 c = line[x] & 0xffffffu;
            if (c != last) {
                lastIndex = set.indexOf(c);
                if (lastIndex < 0) return false;
                last = c;
            }
            *p++ = GifPixelType(lastIndex);
        }
    }
    for (quint32 c : set.colours())
        out.palette.push_back(0xff000000u | c);
    return true;
}

// Median cut over a histogram of 6 bits per channel. Every cell keeps the
// sum of its real colours, so the palette entries are true means rather
// than cell centres.
class MedianCut {
public:
    static constexpr int kCellBits = 6;
    static constexpr int kCells = 1 << (3 * kCellBits);

    static int cellOf(QRgb c) {
        constexpr int shift = 8 - kCellBits;
        return ((qRed(c) >> shift) << (2 * kCellBits)) | ((qGreen(c) >> shift) << kCellBits) |
               (qBlue(c) >> shift);
    }

    explicit MedianCut(const QImage& rgb) : count_(kCells, 0), sum_(size_t(kCells) * 3, 0) {
        for (int y = 0; y < rgb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                const int cell = cellOf(line[x]);
                ++count_[size_t(cell)];
                quint64* s = &sum_[size_t(cell) * 3];
                s[0] += quint64(qRed(line[x]));
                s[1] += quint64(qGreen(line[x]));
                s[2] += quint64(qBlue(line[x]));
            }
        }
        for (int cell = 0; cell < kCells; ++cell) {
            if (count_[size_t(cell)] != 0)
                entries_.push_back(Entry{meanOf(cell), count_[size_t(cell)]});
        }
    }

    std::vector<QRgb> palette(int maxColours) {
        std::vector<Box> boxes{measure(0, int(entries_.size()))};
        while (int(boxes.size()) < maxColours) {
            // Split where the most squared error is: big, busy, spread boxes
            // first, so neither large areas nor rare colours are starved.
            auto worst = std::max_element(boxes.begin(), boxes.end(),
                                          [](const Box& a, const Box& b) { return a.sse < b.sse; });
            if (worst->sse <= 0 || worst->end - worst->begin < 2) break;
            const Box box = *worst;
            const int split = splitPoint(box);
            *worst = measure(box.begin, split);
            boxes.push_back(measure(split, box.end));
        }
        std::vector<QRgb> colours;
        for (const Box& b : boxes)
            colours.push_back(b.mean);
        return colours;
    }

    // The cell's own mean colour, which the nearest-colour search uses for
    // every pixel of the cell.
    QRgb meanOf(int cell) const {
        const quint64 n = count_[size_t(cell)];
        const quint64* s = &sum_[size_t(cell) * 3];
        return qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n));
    }
    bool occupied(int cell) const { return count_[size_t(cell)] != 0; }

private:
    struct Entry {
        QRgb colour;
        quint32 count;
    };
    struct Box {
        int begin = 0, end = 0;
        int axis = 0;
        double sse = 0;
        QRgb mean = 0;
    };

    static int channel(QRgb c, int axis) {
        return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
    }

    Box measure(int begin, int end) const {
        double n = 0, sum[3] = {}, squares[3] = {};
        for (int i = begin; i < end; ++i) {
            const Entry& e = entries_[size_t(i)];
            n += e.count;
            for (int a = 0; a < 3; ++a) {
                const double v = channel(e.colour, a);
                sum[a] += v * e.count;
                squares[a] += v * v * e.count;
            }
        }
        Box box;
        box.begin = begin;
        box.end = end;
        double widest = -1;
        int mean[3] = {};
        for (int a = 0; a < 3; ++a) {
            const double spread = n > 0 ? squares[a] - sum[a] * sum[a] / n : 0;
            box.sse += spread;
            if (spread > widest) {
                widest = spread;
                box.axis = a;
            }
            mean[a] = n > 0 ? std::clamp(int(sum[a] / n + 0.5), 0, 255) : 0;
        }
        box.mean = qRgb(mean[0], mean[1], mean[2]);
        return box;
    }

    // Sorts the box along its widest channel and cuts it where the two
    // halves together keep the least squared error. On smooth pictures that
    // is close to the population median; a few far-off pixels, which a plain
    // median would bury in a big box, get a box of their own.
    int splitPoint(const Box& box) {
        const int axis = box.axis;
        std::sort(entries_.begin() + box.begin, entries_.begin() + box.end,
                  [axis](const Entry& a, const Entry& b) {
                      return channel(a.colour, axis) < channel(b.colour, axis);
                  });
        double total[4] = {}; // count, then the sums of the three channels
        for (int i = box.begin; i < box.end; ++i)
            accumulate(total, entries_[size_t(i)]);
        double left[4] = {};
        double best = -1;
        int split = box.begin + 1;
        for (int i = box.begin; i < box.end - 1; ++i) {
            accumulate(left, entries_[size_t(i)]);
            // Only cut between different values of the channel.
            if (channel(entries_[size_t(i)].colour, axis) ==
                channel(entries_[size_t(i) + 1].colour, axis))
                continue;
            // The total squared error of both halves falls by the most where
            // n1*|m1|^2 + n2*|m2|^2 is largest (sum of squares is fixed).
            double gain = 0;
            const double n1 = left[0], n2 = total[0] - left[0];
            for (int a = 1; a <= 3; ++a) {
                const double s1 = left[a], s2 = total[a] - left[a];
                gain += s1 * s1 / n1 + s2 * s2 / n2;
            }
            if (gain > best) {
                best = gain;
                split = i + 1;
            }
        }
        return split;
    }

    static void accumulate(double* sums, const Entry& e) {
        sums[0] += e.count;
        for (int a = 0; a < 3; ++a)
            sums[a + 1] += double(channel(e.colour, a)) * e.count;
    }

    std::vector<quint32> count_;
    std::vector<quint64> sum_;
    std::vector<Entry> entries_;
};

int nearest(const std::vector<QRgb>& palette, QRgb c) {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(c);
        const int dg = qGreen(palette[i]) - qGreen(c);
        const int db = qBlue(palette[i]) - qBlue(c);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

Indexed quantise(const QImage& rgb) {
    Indexed out;
    if (indexExactly(rgb, out)) return out;

    MedianCut cut(rgb);
    out.palette = cut.palette(256);
    // One nearest-colour search per histogram cell, not per pixel: a photo
    // has millions of pixels but only tens of thousands of occupied cells.
    std::vector<qint16> cache(MedianCut::kCells, -1);
    out.pixels.resize(size_t(rgb.width()) * size_t(rgb.height()));
    GifPixelType* p = out.pixels.data();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int cell = MedianCut::cellOf(line[x]);
            qint16& index = cache[size_t(cell)];
            if (index < 0) index = qint16(nearest(out.palette, cut.meanOf(cell)));
            *p++ = GifPixelType(index);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Encoding.

int writeOutput(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<QByteArray*>(gif->UserData);
    // giflib is C: nothing may be thrown through it.
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        return 0;
    }
    return length;
}

struct EncoderCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using EncoderHandle = std::unique_ptr<GifFileType, EncoderCloser>;

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// GIF colour tables hold a power of two of entries, 2 at the least.
std::unique_ptr<ColorMapObject, MapDeleter> makeColourMap(const std::vector<QRgb>& palette) {
    int size = 2;
    while (size < int(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                                  GifByteType(qBlue(palette[i]))};
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(size, colours.data()));
    if (!map) fail("encode", "out of memory");
    return map;
}

Indexed indexedFromTable(const QImage& indexed8) {
    Indexed out;
    const QList<QRgb> table = indexed8.colorTable();
    out.palette.assign(table.begin(), table.end());
    out.pixels.resize(size_t(indexed8.width()) * size_t(indexed8.height()));
    int highest = -1;
    for (int y = 0; y < indexed8.height(); ++y) {
        const uchar* line = indexed8.constScanLine(y);
        std::memcpy(out.pixels.data() + size_t(y) * size_t(indexed8.width()), line,
                    size_t(indexed8.width()));
        for (int x = 0; x < indexed8.width(); ++x)
            highest = std::max<int>(highest, line[x]);
    }
    // Indices past the table (Qt does not forbid them) get black entries so
    // the file stays valid.
    if (int(out.palette.size()) < highest + 1)
        out.palette.resize(size_t(highest + 1), qRgb(0, 0, 0));
    return out;
}

// A frame sticking out of its logical screen (or a screen of 0 x 0, which
// some writers leave) widens the screen rather than losing pixels.
QSize screenOf(const GifFileType* gif, const Frame& frame) {
    const qint64 width = std::max<qint64>(gif->SWidth, qint64(frame.left) + frame.width);
    const qint64 height = std::max<qint64>(gif->SHeight, qint64(frame.top) + frame.height);
    if (width <= 0 || height <= 0) fail("decode", "the picture has no pixels");
    limits::checkPicture(width, height, "GIF decode");
    return QSize(int(width), int(height));
}

} // namespace

namespace codec {

QSize gifSize(QByteArrayView data) {
    if (data.isEmpty()) fail("decode", "no data");
    Input input{reinterpret_cast<const GifByteType*>(data.data()), size_t(data.size()), 0};
    int error = 0;
    DecoderHandle gif(DGifOpen(&input, readInput, &error));
    if (!gif) failGiflib("decode", error);
    return screenOf(gif.get(), readFirstFrame(gif.get(), false));
}

QImage decodeGif(QByteArrayView data) {
    if (data.isEmpty()) fail("decode", "no data");
    Input input{reinterpret_cast<const GifByteType*>(data.data()), size_t(data.size()), 0};
    int error = 0;
    DecoderHandle gif(DGifOpen(&input, readInput, &error));
    if (!gif) failGiflib("decode", error);

    const Frame frame = readFirstFrame(gif.get());
    const QSize screen = screenOf(gif.get(), frame);
    const qint64 screenWidth = screen.width(), screenHeight = screen.height();

    const bool covers = frame.left == 0 && frame.top == 0 && frame.width == screenWidth &&
                        frame.height == screenHeight;
    const bool transparency = frame.transparent != NO_TRANSPARENT_COLOR;
    QRgb background = qRgb(255, 255, 255);
    const ColorMapObject* global = gif->SColorMap;
    if (!covers && global && gif->SBackGroundColor < global->ColorCount &&
        !(transparency && frame.colours == global && gif->SBackGroundColor == frame.transparent))
        background = mapColour(global, gif->SBackGroundColor);

    const int width = int(screenWidth), height = int(screenHeight);
    if (!transparency) {
        // Indexed8 needs one table for frame and background: the frame's
        // own, with the background colour added when it is missing.
        QList<QRgb> table;
        for (int i = 0; i < frame.colours->ColorCount; ++i)
            table.append(mapColour(frame.colours, i));
        int highest = -1;
        for (GifPixelType p : frame.pixels)
            highest = std::max<int>(highest, p);
        while (table.size() < highest + 1)
            table.append(qRgb(0, 0, 0));
        int backgroundIndex = -1;
        if (!covers) {
            backgroundIndex = int(table.indexOf(background));
            if (backgroundIndex < 0 && table.size() < 256) {
                backgroundIndex = int(table.size());
                table.append(background);
            }
        }
        if (covers || backgroundIndex >= 0) {
            QImage image(width, height, QImage::Format_Indexed8);
            if (image.isNull()) fail("decode", "out of memory");
            image.setColorTable(table);
            if (!covers) image.fill(uint(backgroundIndex));
            // A frame of no width has no pixel buffer to copy from.
            for (int y = 0; frame.width > 0 && y < frame.height; ++y)
                std::memcpy(image.scanLine(frame.top + y) + frame.left,
                            frame.pixels.data() + size_t(y) * size_t(frame.width),
                            size_t(frame.width));
            return image;
        }
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) fail("decode", "out of memory");
    image.fill(background);
    for (int y = 0; y < frame.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(frame.top + y)) + frame.left;
        const GifPixelType* in = frame.pixels.data() + size_t(y) * size_t(frame.width);
        for (int x = 0; x < frame.width; ++x)
            line[x] =
                in[x] == frame.transparent ? qRgb(255, 255, 255) : mapColour(frame.colours, in[x]);
    }
    return image;
}

QByteArray encodeGif(const QImage& image) {
    if (image.isNull()) fail("encode", "the picture is empty");
    if (image.width() > 0xffff || image.height() > 0xffff)
        fail("encode", QStringLiteral("a picture of %1 x %2 pixels is too large for GIF")
                           .arg(image.width())
                           .arg(image.height()));

    Indexed indexed;
    switch (image.format()) {
    case QImage::Format_Indexed8:
        indexed = indexedFromTable(image);
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        indexed = indexedFromTable(image.convertToFormat(QImage::Format_Indexed8));
        break;
    default: {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        if (rgb.isNull()) fail("encode", "out of memory");
        indexed = quantise(rgb);
        break;
    }
    }
    const auto map = makeColourMap(indexed.palette);

    QByteArray out;
    int error = 0;
    EncoderHandle gif(EGifOpen(&out, writeOutput, &error));
    if (!gif) failGiflib("encode", error);
    const int width = image.width(), height = image.height();
    if (EGifPutScreenDesc(gif.get(), width, height, map->BitsPerPixel, 0, map.get()) == GIF_ERROR ||
        EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR)
        failGiflib("encode", gif->Error);
    // giflib masks each line in place; the index buffer is our own, never the
    // caller's picture, so that is harmless.
    for (int y = 0; y < height; ++y) {
        if (EGifPutLine(gif.get(), indexed.pixels.data() + size_t(y) * size_t(width), width) ==
            GIF_ERROR)
            failGiflib("encode", gif->Error);
    }
    GifFileType* raw = gif.release();
    if (EGifCloseFile(raw, &error) == GIF_ERROR) failGiflib("encode", error);
    return out;
}

} // namespace codec
