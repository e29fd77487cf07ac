#include "platform/codecs/Codecs.h"

#include "platform/Limits.h"
#include "platform/PixelBuffer.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
// jpeglib.h must come first: jerror.h relies on its types.
#include <jerror.h>

namespace {

// Larger pictures are refused before anything is allocated: no calendar
// picture comes near this, and a corrupt header must not make us try.

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_XRGB;
#endif

// libjpeg reports through these callbacks. The jpeg_error_mgr must stay the
// first member: libjpeg hands us back a pointer to it.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// These warnings mean data is missing or wrong and libjpeg filled the rest of
// the picture with grey or noise; the others (extraneous bytes, unknown JFIF
// revisions, odd progression) leave a picture that is fine to show.
bool warningSpoilsPicture(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void emitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace output
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    ++err->mgr.num_warnings;
    if (warningSpoilsPicture(err->mgr.msg_code)) {
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
}

void outputMessage(j_common_ptr) {}

void installErrorManager(JpegError& err) {
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = errorExit;
    err.mgr.emit_message = emitMessage;
    err.mgr.output_message = outputMessage;
    err.message[0] = '\0';
}

[[noreturn]] void fail(const char* operation, const QString& message) {
    throw ECodecError(QStringLiteral("JPEG %1: %2").arg(QLatin1StringView(operation), message));
}

[[noreturn]] void fail(const char* operation, const char* message) {
    fail(operation, QString::fromLatin1(message));
}

// ---------------------------------------------------------------------------
// Decoding. Each step that calls into libjpeg is a function of its own whose
// frame holds nothing with a destructor, so libjpeg's longjmp back to its
// setjmp skips only C frames. The C++ objects (the QImage) live in the caller.

struct Decoder {
    jpeg_decompress_struct cinfo;
    JpegError err;
    bool created = false;

    Decoder() {
        std::memset(&cinfo, 0, sizeof cinfo);
        installErrorManager(err);
        cinfo.err = &err.mgr;
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

bool readHeader(Decoder* d, const unsigned char* data, unsigned long size) {
    if (setjmp(d->err.jump)) return false;
    d->created = true;
    jpeg_create_decompress(&d->cinfo);
    jpeg_mem_src(&d->cinfo, data, size);
    jpeg_read_header(&d->cinfo, TRUE);
    return true;
}

// Smallest N/8 whose output still covers the wanted size; libjpeg-turbo's own
// rounding decides the output size, so ask it rather than guess.
bool chooseScale(Decoder* d, int wantWidth, int wantHeight) {
    if (setjmp(d->err.jump)) return false;
    for (unsigned n = 1; n <= 8; ++n) {
        d->cinfo.scale_num = n;
        d->cinfo.scale_denom = 8;
        jpeg_calc_output_dimensions(&d->cinfo);
        if (int(d->cinfo.output_width) >= wantWidth && int(d->cinfo.output_height) >= wantHeight)
            break;
    }
    return true;
}

bool startDecompress(Decoder* d) {
    if (setjmp(d->err.jump)) return false;
    jpeg_start_decompress(&d->cinfo);
    return true;
}

bool readScanlines(Decoder* d, unsigned char* bits, qsizetype bytesPerLine) {
    if (setjmp(d->err.jump)) return false;
    jpeg_decompress_struct* cinfo = &d->cinfo;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[8];
        const JDIMENSION first = cinfo->output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(8, cinfo->output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = bits + qsizetype(first + i) * bytesPerLine;
        // The memory source never suspends, so no progress means the
        // decoder gave up.
        if (jpeg_read_scanlines(cinfo, rows, count) == 0) break;
    }
    return true;
}

// Reads on to the EOI marker, so a file cut after its last scanline is
// noticed as well.
bool finishDecompress(Decoder* d) {
    if (setjmp(d->err.jump)) return false;
    jpeg_finish_decompress(&d->cinfo);
    return true;
}

[[noreturn]] void failDecode(const Decoder& d) {
    fail("decode", d.err.message);
}

void openHeader(Decoder& d, QByteArrayView data) {
    if (data.isEmpty()) fail("decode", "no data");
    if (!readHeader(&d, reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<unsigned long>(data.size())))
        failDecode(d);
}

// Only decoding allocates; the header alone may report any size.
void refuseAbsurdSize(const Decoder& d) {
    const JDIMENSION width = d.cinfo.image_width, height = d.cinfo.image_height;
    if (width == 0 || height == 0) fail("decode", "the picture has no pixels");
    limits::checkPicture(width, height, "JPEG decode");
}

// Our own pass for what libjpeg-turbo cannot write as RGB32 directly.
void expandGrey(uchar* bits, qsizetype bytesPerLine, int width, int height) {
    for (int y = 0; y < height; ++y) {
        uchar* row = bits + y * bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(row);
        // Backwards, so each grey byte is read before its 4-byte pixel
        // overwrites it.
        for (int x = width - 1; x >= 0; --x)
            out[x] = qRgb(row[x], row[x], row[x]);
    }
}

// Photoshop writes CMYK (and YCCK) JPEGs with inverted values and marks them
// with an Adobe segment; without one the values are plain ink amounts.
void convertCmyk(uchar* bits, qsizetype bytesPerLine, int width, int height, bool inverted) {
    for (int y = 0; y < height; ++y) {
        uchar* row = bits + y * bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(row);
        for (int x = 0; x < width; ++x) {
            int c = row[4 * x], m = row[4 * x + 1], ye = row[4 * x + 2], k = row[4 * x + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (ye * k + 127) / 255);
        }
    }
}

QImage decode(QByteArrayView data, QSize atLeast) {
    Decoder d;
    openHeader(d, data);
    refuseAbsurdSize(d);

    jpeg_decompress_struct& cinfo = d.cinfo;
    bool grey = false, cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        grey = true;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = kRgb32Space;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        fail("decode", "unsupported colour space");
    }

    if (atLeast.isValid() && !chooseScale(&d, atLeast.width(), atLeast.height())) failDecode(d);
    if (!startDecompress(&d)) failDecode(d);

    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    // Grey output is one byte a pixel and CMYK four, so both fit inside the
    // RGB32 rows and are widened in place afterwards.
    const int components = cinfo.output_components;
    if ((grey && components != 1) || (!grey && components != 4))
        fail("decode", "unexpected number of colour components");

    QImage image = pixelbuffer::make(width, height, QImage::Format_RGB32);
    if (image.isNull()) fail("decode", "out of memory");
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();

    if (!readScanlines(&d, bits, bytesPerLine)) failDecode(d);
    if (cinfo.output_scanline < cinfo.output_height) fail("decode", "the picture data ends early");
    if (!finishDecompress(&d)) failDecode(d);

    if (grey)
        expandGrey(bits, bytesPerLine, width, height);
    else if (cmyk)
        convertCmyk(bits, bytesPerLine, width, height, cinfo.saw_Adobe_marker);
    return image;
}

// ---------------------------------------------------------------------------
// Encoding.

struct Encoder {
    jpeg_compress_struct cinfo;
    JpegError err;
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    Encoder() {
        std::memset(&cinfo, 0, sizeof cinfo);
        installErrorManager(err);
        cinfo.err = &err.mgr;
    }
    ~Encoder() {
        if (created) jpeg_destroy_compress(&cinfo);
        // jpeg_mem_dest's buffer belongs to us, also after an error.
        std::free(buffer);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

bool compress(Encoder* e, const uchar* bits, qsizetype bytesPerLine, int width, int height,
              int quality) {
    if (setjmp(e->err.jump)) return false;
    jpeg_compress_struct* cinfo = &e->cinfo;
    e->created = true;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &e->buffer, &e->size);
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = 4;
    cinfo->in_color_space = kRgb32Space;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW rows[8];
        const JDIMENSION first = cinfo->next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(8, cinfo->image_height - first);
        // libjpeg only reads the rows; the const_cast spares a copy.
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<uchar*>(bits + qsizetype(first + i) * bytesPerLine);
        jpeg_write_scanlines(cinfo, rows, count);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

namespace codec {

QImage decodeJpeg(QByteArrayView data) {
    return decode(data, QSize());
}

QImage decodeJpegScaled(QByteArrayView data, QSize atLeast) {
    // An empty wish is met by the smallest scale.
    return decode(data, atLeast.expandedTo(QSize(0, 0)));
}

QSize jpegSize(QByteArrayView data) {
    Decoder d;
    openHeader(d, data);
    return QSize(int(d.cinfo.image_width), int(d.cinfo.image_height));
}

QByteArray encodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) fail("encode", "the picture is empty");
    QImage source = image;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
        source = source.convertToFormat(QImage::Format_RGB32);
    if (source.isNull()) fail("encode", "out of memory");

    Encoder e;
    if (!compress(&e, source.constBits(), source.bytesPerLine(), source.width(), source.height(),
                  std::clamp(quality, 1, 100)))
        fail("encode", e.err.message);
    return QByteArray(reinterpret_cast<const char*>(e.buffer), qsizetype(e.size));
}

} // namespace codec
