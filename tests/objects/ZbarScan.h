#pragma once

// Reads the barcodes in a picture with zbar, the way a scanner would: what
// a test gets back is what a shop's reader would get from the print.

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstring>
#include <vector>
#include <zbar.h>

struct ZbarResult {
    QString type;
    QByteArray data;
};

inline std::vector<ZbarResult> zbarScan(const QImage& picture) {
    using namespace zbar;
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width(), h = gray.height();
    QByteArray raw(qsizetype(w) * h, '\0');
    for (int y = 0; y < h; ++y)
        memcpy(raw.data() + qsizetype(y) * w, gray.constScanLine(y), size_t(w));
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    // Short ITF codes are refused by default, to guard against misreads.
    zbar_image_scanner_set_config(scanner, ZBAR_I25, ZBAR_CFG_MIN_LEN, 2);
    zbar_image_scanner_set_config(scanner, ZBAR_CODABAR, ZBAR_CFG_MIN_LEN, 2);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(w), unsigned(h));
    zbar_image_set_data(image, raw.constData(), unsigned(raw.size()), nullptr);
    zbar_scan_image(scanner, image);
    std::vector<ZbarResult> out;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s))
        out.push_back({QString::fromLatin1(zbar_get_symbol_name(zbar_symbol_get_type(s))),
                       QByteArray(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)))});
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return out;
}
