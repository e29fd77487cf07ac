#include "platform/codecs/Codecs.h"

#include "platform/Limits.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

namespace {


[[noreturn]] void fail(const char* operation, const QString& message) {
    throw ECodecError(QStringLiteral("PNG %1: %2").arg(QLatin1StringView(operation), message));
}

[[noreturn]] void fail(const char* operation, const char* message) {
    fail(operation, QString::fromLatin1(message));
}

// libpng's error callback must not return; it keeps the message for the
// exception and jumps back to the setjmp of the step that is running.
struct PngMessage {
    char text[256] = {};
};

void keepMessage(PngMessage* target, png_const_charp message) {
    std::snprintf(target->text, sizeof target->text, "%s", message ? message : "unknown error");
}

void ignoreWarning(png_structp, png_const_charp) {}

// ---------------------------------------------------------------------------
// Decoding. As with JPEG, each step that can longjmp is a function whose frame
// holds nothing with a destructor; the QImage and the row table live in the
// caller.

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    PngMessage message;

    png_uint_32 width = 0, height = 0;
    bool indexed = false; // palette without transparency: Indexed8
    bool alpha = false;   // RGBA rows that still need composing on white
    png_color palette[256] = {};
    int paletteSize = 0;

    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void readError(png_structp png, png_const_charp message) {
    keepMessage(&static_cast<Reader*>(png_get_error_ptr(png))->message, message);
    png_longjmp(png, 1);
}

void readData(png_structp png, png_bytep out, size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (length > r->size - r->position) png_error(png, "the data ends early");
    std::memcpy(out, r->data + r->position, length);
    r->position += length;
}

bool readHeader(Reader* r) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_structp png = r->png;
    png_infop info = r->info;
    png_set_read_fn(png, r, readData);
    png_read_info(png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &r->width, &r->height, &bitDepth, &colourType, nullptr, nullptr,
                 nullptr);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    if (colourType == PNG_COLOR_TYPE_PALETTE && !transparency) {
        r->indexed = true;
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) != 0 && entries) {
            r->paletteSize = count < 0 ? 0 : (count > 256 ? 256 : count);
            std::memcpy(r->palette, entries, sizeof(png_color) * size_t(r->paletteSize));
        }
        if (bitDepth < 8) png_set_packing(png);
    } else {
        r->alpha = transparency || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // B, G, R, A/X in memory is what QImage's 32-bit formats hold here.
        png_set_bgr(png);
        if (!r->alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
#else
        if (r->alpha)
            png_set_swap_alpha(png);
        else
            png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
#endif
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool readPixels(Reader* r, png_bytepp rows) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_read_image(r->png, rows);
    png_read_end(r->png, nullptr);
    return true;
}

QRgb composeOnWhite(QRgb pixel) {
    const int a = qAlpha(pixel);
    const auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(pixel)), mix(qGreen(pixel)), mix(qBlue(pixel)));
}

// ---------------------------------------------------------------------------
// Encoding.

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* buffer = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    PngMessage message;

    ~Writer() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        std::free(buffer);
    }
};

// What to write, in plain data the longjmp-guarded step can use.
struct WriteJob {
    png_uint_32 width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    png_color palette[256] = {};
    int paletteSize = 0;
    png_bytepp rows = nullptr;
    // zlib level, or -1 for libpng's defaults (level 6, adaptive filters).
    int level = -1;
    png_uint_32 dotsPerMeterX = 0, dotsPerMeterY = 0;
};

void writeError(png_structp png, png_const_charp message) {
    keepMessage(&static_cast<Writer*>(png_get_error_ptr(png))->message, message);
    png_longjmp(png, 1);
}

// A plain malloc'd buffer: libpng calls this from C, where a C++ allocation
// failure could not be thrown through.
void writeData(png_structp png, png_bytep data, size_t length) {
    auto* w = static_cast<Writer*>(png_get_io_ptr(png));
    if (length > w->capacity - w->size) {
        size_t capacity = w->capacity ? w->capacity : 4096;
        while (capacity - w->size < length)
            capacity *= 2;
        auto* grown = static_cast<unsigned char*>(std::realloc(w->buffer, capacity));
        if (!grown) png_error(png, "out of memory");
        w->buffer = grown;
        w->capacity = capacity;
    }
    std::memcpy(w->buffer + w->size, data, length);
    w->size += length;
}

void flushData(png_structp) {}

bool writeImage(Writer* w, const WriteJob* job) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_structp png = w->png;
    png_infop info = w->info;
    png_set_write_fn(png, w, writeData, flushData);
    png_set_IHDR(png, info, job->width, job->height, job->bitDepth, job->colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, job->palette, job->paletteSize);
    if (job->dotsPerMeterX > 0 && job->dotsPerMeterY > 0)
        png_set_pHYs(png, info, job->dotsPerMeterX, job->dotsPerMeterY, PNG_RESOLUTION_METER);
    if (job->level >= 0) {
        // Trying five filters on every row and zlib's deeper searches cost
        // most of the time of writing a page; one fixed filter gives the
        // same pixels in a somewhat larger file.
        png_set_compression_level(png, job->level);
        png_set_filter(png, PNG_FILTER_TYPE_BASE,
                       job->colourType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE
                                                                 : PNG_FILTER_UP);
    }
    png_write_info(png, info);
    if (job->colourType == PNG_COLOR_TYPE_RGB) {
        // The rows are QImage RGB32 memory; libpng drops the fourth byte.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    }
    png_write_image(png, job->rows);
    png_write_end(png, info);
    return true;
}

// Indexed pictures may use indices past their colour table (Qt does not
// check, and neither does a corrupt file), so tables are padded with black to
// cover every index that occurs.
int paletteSizeCovering(const QImage& image) {
    if (image.format() != QImage::Format_Indexed8) return std::max(image.colorCount(), 2);
    int highest = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            highest = std::max<int>(highest, row[x]);
    }
    return std::max(image.colorCount(), highest + 1);
}

// Sets the reader on the data and reads up to the first pixels: the size
// and form, refused when there are none.
void startReading(Reader& r, QByteArrayView data) {
    if (data.isEmpty()) fail("decode", "no data");
    r.data = reinterpret_cast<const unsigned char*>(data.data());
    r.size = size_t(data.size());
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, readError, ignoreWarning);
    if (!r.png) fail("decode", "out of memory");
    r.info = png_create_info_struct(r.png);
    if (!r.info) fail("decode", "out of memory");
    if (!readHeader(&r)) fail("decode", r.message.text);
    if (r.width == 0 || r.height == 0) fail("decode", "the picture has no pixels");
}

} // namespace

namespace codec {

QSize pngSize(QByteArrayView data) {
    Reader r;
    startReading(r, data);
    return QSize(int(std::min<png_uint_32>(r.width, INT_MAX)),
                 int(std::min<png_uint_32>(r.height, INT_MAX)));
}

QImage decodePng(QByteArrayView data) {
    Reader r;
    startReading(r, data);
    limits::checkPicture(r.width, r.height, "PNG decode");
    const size_t expectedRow = r.indexed ? r.width : size_t(r.width) * 4;
    if (png_get_rowbytes(r.png, r.info) != expectedRow) fail("decode", "unexpected row layout");

    QImage image(int(r.width), int(r.height),
                 r.indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull()) fail("decode", "out of memory");
    std::vector<png_bytep> rows(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y)
        rows[y] = image.scanLine(int(y));
    if (!readPixels(&r, rows.data())) fail("decode", r.message.text);

    if (r.indexed) {
        QList<QRgb> table;
        for (int i = 0; i < r.paletteSize; ++i)
            table.append(qRgb(r.palette[i].red, r.palette[i].green, r.palette[i].blue));
        image.setColorTable(table);
        const int needed = paletteSizeCovering(image);
        while (table.size() < needed)
            table.append(qRgb(0, 0, 0));
        image.setColorTable(table);
    } else if (r.alpha) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = composeOnWhite(line[x]);
        }
    }
    return image;
}

QByteArray encodePng(const QImage& image) {
    return encodePngFast(image, -1);
}

QByteArray encodePngFast(const QImage& image, int level) {
    if (image.isNull()) fail("encode", "the picture is empty");

    QImage source = image;
    WriteJob job;
    job.level = std::clamp(level, -1, 9);
    if (level >= 0 && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        job.dotsPerMeterX = png_uint_32(image.dotsPerMeterX());
        job.dotsPerMeterY = png_uint_32(image.dotsPerMeterY());
    }
    switch (image.format()) {
    case QImage::Format_Indexed8:
        job.colourType = PNG_COLOR_TYPE_PALETTE;
        job.bitDepth = 8;
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // PNG packs its 1-bit rows most significant bit first, as Mono does.
        source = image.convertToFormat(QImage::Format_Mono);
        job.colourType = PNG_COLOR_TYPE_PALETTE;
        job.bitDepth = 1;
        break;
    default:
        source = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
    if (source.isNull()) fail("encode", "out of memory");

    job.width = png_uint_32(source.width());
    job.height = png_uint_32(source.height());
    if (job.colourType == PNG_COLOR_TYPE_PALETTE) {
        const QList<QRgb> table = source.colorTable();
        job.paletteSize = std::min(paletteSizeCovering(source), 1 << job.bitDepth);
        for (int i = 0; i < job.paletteSize; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            job.palette[i] = png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))};
        }
    }
    // libpng copies each row before transforming it, so QImage's own memory
    // can be handed over without detaching or copying the picture.
    std::vector<png_bytep> rows(job.height);
    for (png_uint_32 y = 0; y < job.height; ++y)
        rows[y] = const_cast<png_bytep>(source.constScanLine(int(y)));
    job.rows = rows.data();

    Writer w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, writeError, ignoreWarning);
    if (!w.png) fail("encode", "out of memory");
    w.info = png_create_info_struct(w.png);
    if (!w.info) fail("encode", "out of memory");
    if (!writeImage(&w, &job)) fail("encode", w.message.text);
    return QByteArray(reinterpret_cast<const char*>(w.buffer), qsizetype(w.size));
}

} // namespace codec
