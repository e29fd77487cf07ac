// The named barcode kinds, encoded by libzint. Its vector output gives the
// symbol as rectangles on the module grid; they are turned into whole
// modules so that printing can snap every module to device dots like the
// built-in symbologies.

#include "objects/Barcode.h"

#include <zint.h>

#include <QStringList>
#include <algorithm>
#include <climits>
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

// Code 128 and GS1-128 as the other linear codes: 0.33 mm unless asked
// otherwise; GS1-128 never under 0.25 mm, Code 128 never under 0.19 mm.
constexpr double kLinearDefaultMm = 0.33;
// Japan Post's customer barcode at 10 pt: bars 0.6 mm wide 1.2 mm apart,
// long bars 3.6 mm, semi-long 2.4 mm, timing bars 1.2 mm (6, 4 and 2
// modules), all of it scaling with the point size from 8 to 11.5 pt, and
// at least 2 mm clear around it.
constexpr double kPostModuleMmPerPoint = 0.06;
constexpr double kPostMinPoint = 8, kPostMaxPoint = 11.5, kPostDefaultPoint = 10;
constexpr double kPostQuietMm = 2;

// Libzint draws Japan Post bars 8 modules tall with ascenders and
// descenders of 5: the bars are laid out again on Japan Post's 6:4:2, by
// which part of libzint's three rows each bar covers.
void japanPostBars(TBarcodeSymbol& s) {
    double top = 1e30, bottom = -1e30;
    for (const TBarcodeSymbol::Bar& b : s.Bars) {
        top = std::min(top, b.Y);
        bottom = std::max(bottom, b.Y + b.H);
    }
    const double span = bottom - top;
    if (span <= 0) return;
    const int quiet = int(std::ceil(kPostQuietMm / (s.ModuleMm * 0.9)));
    int first = INT_MAX;
    for (const TBarcodeSymbol::Bar& b : s.Bars) first = std::min(first, b.X);
    for (TBarcodeSymbol::Bar& b : s.Bars) {
        const bool up = b.Y - top < span * 0.1;                  // reaches the top row
        const bool down = bottom - (b.Y + b.H) < span * 0.1;     // reaches the bottom row
        b.Y = quiet + (up ? 0 : 2);
        b.H = (up ? 2 : 0) + 2 + (down ? 2 : 0);
        b.X -= first;
    }
    int last = 0;
    for (const TBarcodeSymbol::Bar& b : s.Bars) last = std::max(last, b.X + b.W);
    s.BarsLeft = quiet;
    s.Width = quiet + last + quiet;
    s.Height = quiet + 6 + quiet;
    s.Labels.clear();
}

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
    const double asked = request.Size.ModuleMm;
    switch (symbology) {
    case BARCODE_QRCODE:
    case BARCODE_DATAMATRIX:
        // Without a size of its own a matrix symbol fills its field.
        s.Matrix = true;
        s.FillsField = asked <= 0;
        s.ModuleMm = asked > 0 ? asked : 0;
        s.MinModuleMm = 0;
        break;
    case BARCODE_JAPANPOST: {
        const double point = asked > 0 ? std::clamp(asked / kPostModuleMmPerPoint, kPostMinPoint,
                                                    kPostMaxPoint)
                                       : kPostDefaultPoint;
        s.ModuleMm = point * kPostModuleMmPerPoint;
        s.MinModuleMm = kPostMinPoint * kPostModuleMmPerPoint;
        japanPostBars(s);
        break;
    }
    default: {
        const double least = symbology == BARCODE_GS1_128 ? 0.25 : 0.19;
        s.ModuleMm = asked > 0 ? std::max(asked, least) : kLinearDefaultMm;
        s.MinModuleMm = least;
        break;
    }
    }
    return s;
}
