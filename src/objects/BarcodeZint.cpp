// The named barcode kinds, encoded by libzint. Its vector output gives the
// symbol as rectangles on the module grid; they are turned into whole
// modules so that printing can snap every module to device dots like the
// built-in symbologies.

#include "objects/Barcode.h"

#include <zint.h>

#include <QStringList>
#include <cmath>
#include <memory>

namespace {

struct Kind {
    const char* name;
    int symbology;
};
const Kind kKinds[] = {
    {"qr", BARCODE_QRCODE},           {"code128", BARCODE_CODE128},
    {"gs1-128", BARCODE_GS1_128},     {"datamatrix", BARCODE_DATAMATRIX},
    {"jppost", BARCODE_JAPANPOST},
};

// Codes longer than this are not symbols a field can hold.
constexpr int kMaxCode = 4096;

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

QStringList BarcodeKindNames() {
    QStringList names;
    for (const Kind& k : kKinds) names << QString::fromLatin1(k.name);
    return names;
}

int ZintSymbology(const QString& name) {
    for (const Kind& k : kKinds)
        if (name == QLatin1String(k.name)) return k.symbology;
    return 0;
}

std::optional<TBarcodeSymbol> ZintSymbol(int symbology, const TBarcodeRequest& request) {
    const QByteArray data = request.Code.toUtf8();
    if (data.isEmpty() || data.size() > kMaxCode) return std::nullopt;
    std::unique_ptr<zint_symbol, ZintDeleter> z(ZBarcode_Create());
    if (!z) return std::nullopt;
    z->symbology = symbology;
    z->input_mode = UNICODE_MODE;
    z->show_hrt = request.Text ? 1 : 0;
    z->output_options |= BARCODE_QUIET_ZONES;
    z->scale = 1.0f;
    if (ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        int(data.size())) >= ZINT_ERROR)
        return std::nullopt;
    if (ZBarcode_Buffer_Vector(z.get(), 0) >= ZINT_ERROR || !z->vector || z->width <= 0)
        return std::nullopt;

    // The size of one module in vector units, from the outermost dark
    // rectangles (every one of these symbologies has a dark first and last
    // column).
    double minX = 1e30, maxX = -1e30;
    for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next) {
        minX = std::min(minX, double(r->x));
        maxX = std::max(maxX, double(r->x + r->width));
    }
    if (maxX <= minX) return std::nullopt;
    const double unit = (maxX - minX) / z->width;

    TBarcodeSymbol s;
    s.Width = z->vector->width / unit;
    s.Height = z->vector->height / unit;
    s.BarsLeft = 0;
    for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) continue;  // white: the ground is already white
        const int x = int(std::lround(r->x / unit));
        const int w = std::max(1, int(std::lround(r->width / unit)));
        s.Bars.push_back({x, w, r->y / unit, r->height / unit});
    }
    for (const zint_vector_string* t = z->vector->strings; t; t = t->next) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
        s.Labels.push_back({t->x / unit, t->y / unit, t->fsize / unit, text, true});
    }
    return s;
}
