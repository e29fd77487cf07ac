#include "objects/Barcode.h"

#include "objects/DrawUtils.h"
#include "objects/Fonts.h"
#include "platform/Rounding.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <map>

namespace {

const char* const kEanA[10] = {"3001101", "3011001", "3010011", "3111101", "3100011",
                               "3110001", "3101111", "3111011", "3110111", "3001011"};
const char* const kEanB[10] = {"3100111", "3110011", "3011011", "3100001", "3011101",
                               "3111001", "3000101", "3010001", "3001001", "3010111"};
const char* const kEanC[10] = {"4110010", "4100110", "4101100", "4000010", "4011100",
                               "4001110", "4010000", "4000100", "4001000", "4110100"};
const char* const kEan13Parity[10] = {"111111", "110100", "110010", "110001", "101100",
                                      "100110", "100011", "101010", "101001", "100101"};
const char* const kItfWidths[10] = {"11331", "31113", "13113", "33111", "11313",
                                    "31311", "13311", "11133", "31131", "13131"};
const char kCodabarAlphabet[] = "0123456789-$:/.+ABCD";
const char* const kCodabarModules[20] = {
    "10101000111000", "10101110001000", "10100010111000", "11100010101000", "10111010001000",
    "11101010001000", "10001010111000", "10001011101000", "10001110101000", "11101000101000",
    "10100011101000", "10111000101000", "11101011101110", "11101110101110", "11101110111010",
    "10111011101110", "10111000100010", "10001000101110", "10100010001110", "10100011100010"};

// The face of the readable characters, and its size in points as a bitmap
// canvas measures them (at 96 pixels per inch).
const QString& barcodeFace() {
    static const QString face = QStringLiteral("ＭＳ ゴシック");
    return face;
}
// EAN at 100 %: a module of 0.33 mm, 80 % to 200 % allowed; bars and the
// whole symbol with its digits as tall as GS1 gives them; guard bars 5
// modules longer; digits of about 2.2 mm.
constexpr double kEanNominalMm = 0.33;
constexpr int kEanMinPercent = 80, kEanMaxPercent = 200;
constexpr double kEan13BarsMm = 22.85, kEan13HeightMm = 25.93;
constexpr double kEan8BarsMm = 18.23, kEan8HeightMm = 21.64;
constexpr double kEanGuardDescent = 5;
constexpr double kEanDigitSize = 9;
// ITF-14: a module of 0.495 mm at least (1.016 mm at most), bearer bars 4
// modules thick. The other linear codes: 0.33 mm unless asked otherwise,
// never under 0.19 mm, readable text about 8 modules high.
constexpr double kItf14MinMm = 0.495, kItf14MaxMm = 1.016, kItf14DefaultMm = 0.508;
constexpr int kItf14Bearer = 4;
constexpr double kLinearDefaultMm = 0.33, kLinearMinMm = 0.19;
constexpr double kLinearTextSize = 8;

int codabarValue(QChar c) {
    if (c.unicode() > 0x7F) return -1;
    const char* p = std::strchr(kCodabarAlphabet, c.toLatin1());
    return p && c.unicode() != 0 ? int(p - kCodabarAlphabet) : -1;
}

bool allDigits(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

} // namespace

// ------------------------------------------------------------------ symbol

namespace {

// The module in whole dots nearest to `mm`, and the fewest dots that still
// make `minMm`.
int nearestDots(double mm, double dotsPerMm) {
    return std::max(1, roundHalfEven(mm * dotsPerMm));
}
int leastDots(double minMm, double dotsPerMm) {
    return std::max(1, int(std::ceil(minMm * dotsPerMm - 1e-6)));
}

TBarcodePlace centred(const QRectF& target, double ux, double uy, double w, double h) {
    TBarcodePlace p;
    p.ModuleX = ux;
    p.ModuleY = uy;
    const double pw = w * ux, ph = h * uy;
    p.Rect = QRectF(target.left() + (target.width() - pw) / 2,
                    target.top() + (target.height() - ph) / 2, pw, ph);
    // A hair of tolerance: a symbol that fits exactly must not count as too big.
    p.Overflows = pw > target.width() + 1e-6 || ph > target.height() + 1e-6;
    return p;
}

} // namespace

double TBarcodeSymbol::ChosenModuleMm(double fieldWidthMm, double fieldHeightMm) const {
    const double fit = std::min(fieldWidthMm / Width, fieldHeightMm / Height);
    if (FillsField) return std::max(MinModuleMm, fit);
    // Smaller than asked only to stay inside the field, never under the
    // standard's smallest.
    return std::max(MinModuleMm, std::min(std::max(ModuleMm, MinModuleMm), fit));
}

TBarcodePlace TBarcodeSymbol::Place(const QRect& target, double dpmmX, double dpmmY) const {
    if (Width <= 0 || Height <= 0 || dpmmX <= 0 || dpmmY <= 0) return {};
    const double mm = ChosenModuleMm(target.width() / dpmmX, target.height() / dpmmY);
    const int least = MinModuleMm > 0 ? leastDots(MinModuleMm, dpmmX) : 1;
    // Device units a module takes downwards: a matrix symbol's modules are
    // square, a linear symbol's heights are lengths of their own.
    const auto down = [&](int ux) {
        return Matrix ? double(nearestDots(ux / dpmmX, dpmmY)) : mm * dpmmY;
    };
    const auto fits = [&](int u) {
        return Width * u <= target.width() + 1e-6 && Height * down(u) <= target.height() + 1e-6;
    };
    // The nearest whole number of dots; the one below when the nearest
    // would leave the field (both are within a dot of the size chosen).
    int ux = nearestDots(mm, dpmmX);
    if (!fits(ux)) ux = std::max(1, int(std::floor(mm * dpmmX + 1e-9)));
    ux = std::max(ux, least);
    const double uy = down(ux);
    // Whole dots from the field's corner: the bars stay on the device grid.
    const int w = int(std::lround(Width * ux)), h = int(std::lround(Height * uy));
    TBarcodePlace p;
    p.ModuleX = ux;
    p.ModuleY = uy;
    p.Rect = QRectF(target.left() + (target.width() - w) / 2,
                    target.top() + (target.height() - h) / 2, w, h);
    p.Overflows = w > target.width() || h > target.height();
    return p;
}

TBarcodePlace TBarcodeSymbol::PlaceExactly(const QRectF& target, double dpmmX, double dpmmY) const {
    if (Width <= 0 || Height <= 0 || dpmmX <= 0 || dpmmY <= 0) return {};
    const double mm = ChosenModuleMm(target.width() / dpmmX, target.height() / dpmmY);
    return centred(target, mm * dpmmX, mm * dpmmY, Width, Height);
}

bool TBarcodeSymbol::FitsAtMinimum(double fieldWidthMm, double fieldHeightMm) const {
    // Without a standard minimum, the size it prints at; a matrix symbol
    // that fills its field always fits.
    const double mm = MinModuleMm > 0 ? MinModuleMm : (FillsField ? 0.0 : ModuleMm);
    return Width * mm <= fieldWidthMm + 1e-6 && Height * mm <= fieldHeightMm + 1e-6;
}

void TBarcodeSymbol::Draw(QPainter& painter, const QRect& target) const {
    Draw(painter, Place(target, deviceDpiX(painter) / 25.4, deviceDpiY(painter) / 25.4));
}

void TBarcodeSymbol::Draw(QPainter& painter, const TBarcodePlace& place) const {
    if (place.Rect.isEmpty()) return;
    const double ux = place.ModuleX, uy = place.ModuleY;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // All bars in one call: a recorded page keeps one command for them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(place.Rect);
    const double left = place.Rect.left() + BarsLeft * ux, top = place.Rect.top();
    std::vector<QRectF> rects;
    rects.reserve(Bars.size());
    for (const Bar& b : Bars) {
        // A bar's top and its length are each rounded to whole device
        // units, so bars of one length come out equally long wherever they
        // start (Japan Post's ascenders and descenders).
        const double y0 = top + std::round(b.Y * uy);
        rects.emplace_back(left + b.X * ux, y0, b.W * ux, std::max(1.0, std::round(b.H * uy)));
    }
    painter.setBrush(Qt::black);
    painter.drawRects(rects.data(), int(rects.size()));
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    int fontPx = 0;
    QFont font;
    std::optional<QFontMetricsF> fm;
    for (const Label& l : Labels) {
        const int px = std::max(1, int(std::lround(l.Size * uy)));
        if (px != fontPx) {
            fontPx = px;
            font = documentFont(FontFace.isEmpty() ? barcodeFace() : FontFace, px);
            painter.setFont(font);
            fm.emplace(font, painter.device());
        }
        const double x = place.Rect.left() + l.X * ux, y = top + l.Y * uy;
        if (l.Centred)
            drawPlainText(painter, QPointF(x - fm->horizontalAdvance(l.Text) / 2, y), l.Text);
        else
            drawPlainText(painter, QPointF(x, y + fm->ascent()), l.Text);
    }
    painter.restore();
}

// ------------------------------------------------------------------ the built-in renderer

int TPriBarcode::Mod10Check(const QString& digits) {
    if (!allDigits(digits)) return -1;
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i].unicode() - '0';
        sum += i % 2 == 0 ? 3 * d : d;
    }
    return (10 - sum % 10) % 10;
}

QChar TPriBarcode::CodabarCheck(const QString& code) {
    int sum = 0;
    for (QChar c : code) {
        const int v = codabarValue(c);
        if (v < 0) return {};
        sum += v;
    }
    return QLatin1Char(kCodabarAlphabet[(16 - sum % 16) % 16]);
}

bool TPriBarcode::IsValid() const {
    const qsizetype n = code_.size();
    switch (kind_) {
    case kEan8:
        return n == (checkDigit_ ? 7 : 8);
    case kEan13:
        return n == (checkDigit_ ? 12 : 13);
    case kItf:
        return n > 0 && (n % 2 == 1) == checkDigit_;
    case kCodabar:
        return n > 0 && QStringLiteral("ABCD").contains(code_[0]) &&
               std::all_of(code_.begin(), code_.end(), [](QChar c) { return codabarValue(c) >= 0; });
    default:
        return false;
    }
}

QString TPriBarcode::FullCode() const {
    if (!IsValid()) return {};
    if (!checkDigit_) return code_;
    if (kind_ == kCodabar) {
        QString s = code_;
        s.insert(s.size() - 1, CodabarCheck(code_));
        return s;
    }
    const int check = Mod10Check(code_);
    return check < 0 ? QString() : code_ + QChar('0' + check);
}

QString TPriBarcode::ModuleString() const {
    const QString code = FullCode();
    if (code.isEmpty()) return {};
    QString body;
    auto digit = [&code](int i) { return code[i].unicode() - '0'; };
    switch (kind_) {
    case kEan8:
        if (!allDigits(code)) return {};
        for (int i = 0; i < 4; ++i) body += QLatin1String(kEanA[digit(i)]);
        body += QLatin1String("02020");
        for (int i = 4; i < 8; ++i) body += QLatin1String(kEanC[digit(i)]);
        return QLatin1String("202") + body + QLatin1String("202");
    case kEan13: {
        if (!allDigits(code)) return {};
        const char* parity = kEan13Parity[digit(0)];
        for (int i = 1; i < 7; ++i)
            body += QLatin1String(parity[i - 1] == '1' ? kEanA[digit(i)] : kEanB[digit(i)]);
        body += QLatin1String("02020");
        for (int i = 7; i < 13; ++i) body += QLatin1String(kEanC[digit(i)]);
        return QLatin1String("202") + body + QLatin1String("202");
    }
    case kItf:
        if (!allDigits(code) || code.size() % 2 != 0) return {};
        for (int i = 0; i < code.size(); i += 2) {
            const char* bars = kItfWidths[digit(i)];
            const char* spaces = kItfWidths[digit(i + 1)];
            for (int e = 0; e < 5; ++e) {
                body += QLatin1String(bars[e] == '3' ? "111" : "1");
                body += QLatin1String(spaces[e] == '3' ? "000" : "0");
            }
        }
        return QLatin1String("1010") + body + QLatin1String("11101");
    case kCodabar:
        for (QChar c : code) body += QLatin1String(kCodabarModules[codabarValue(c)]);
        // The gap after the stop character is quiet zone, not symbol.
        while (body.endsWith(QLatin1Char('0'))) body.chop(1);
        return body;
    default:
        return {};
    }
}

bool TPriBarcode::IsItf14() const {
    if (kind_ != kItf) return false;
    const QString code = FullCode();
    return code.size() == 14 && Mod10Check(code.left(13)) == code[13].unicode() - '0';
}

double TPriBarcode::ModuleMm() const {
    switch (kind_) {
    case kEan8:
    case kEan13:
        if (size_.Magnification > 0)
            return kEanNominalMm * std::clamp(size_.Magnification, kEanMinPercent, kEanMaxPercent) /
                   100.0;
        if (size_.ModuleMm > 0)
            return std::clamp(size_.ModuleMm, kEanNominalMm * kEanMinPercent / 100.0,
                              kEanNominalMm * kEanMaxPercent / 100.0);
        return kEanNominalMm;
    case kItf:
        if (IsItf14())
            return size_.ModuleMm > 0 ? std::clamp(size_.ModuleMm, kItf14MinMm, kItf14MaxMm)
                                      : kItf14DefaultMm;
        [[fallthrough]];
    default:
        return size_.ModuleMm > 0 ? std::max(size_.ModuleMm, kLinearMinMm) : kLinearDefaultMm;
    }
}

std::optional<TBarcodeSymbol> TPriBarcode::Symbol() const {
    const QString modules = ModuleString();
    if (modules.isEmpty()) return std::nullopt;
    const QString text = FullCode();
    const int n = int(modules.size());
    const bool ean = kind_ == kEan8 || kind_ == kEan13;
    const bool itf14 = IsItf14();

    TBarcodeSymbol s;
    s.FontFace = barcodeFace();
    s.ModuleMm = ModuleMm();
    s.MinModuleMm = ean ? kEanNominalMm * kEanMinPercent / 100.0
                        : (itf14 ? kItf14MinMm : kLinearMinMm);
    // Quiet zones: EAN-13 11 and 7 modules, EAN-8 7 and 7, the others 10.
    const int quietLeft = kind_ == kEan13 ? 11 : (kind_ == kEan8 ? 7 : 10);
    const int quietRight = ean ? 7 : 10;
    const int bearer = itf14 ? kItf14Bearer : 0;
    double barTop = bearer, barHeight = 0;
    if (ean) {
        barHeight = (kind_ == kEan13 ? kEan13BarsMm : kEan8BarsMm) / kEanNominalMm;
    } else {
        // At least 15 % of the symbol's length and a quarter inch, as the
        // linear standards ask; ITF-14 half an inch.
        barHeight = std::max(0.15 * n, (itf14 ? 12.7 : 6.35) / s.ModuleMm);
    }
    s.BarsLeft = bearer + quietLeft;
    s.Width = s.BarsLeft + n + quietRight + bearer;
    for (int i = 0; i < n;) {
        const QChar k = modules[i];
        if (k != '1' && k != '2' && k != '4') {
            ++i;
            continue;
        }
        // Neighbouring modules of one height make one rectangle. The EAN
        // guard bars reach 5 modules below the others.
        const bool isLong = k == '2';
        int j = i + 1;
        while (j < n && (modules[j] == '2') == isLong &&
               (modules[j] == '1' || modules[j] == '2' || modules[j] == '4'))
            ++j;
        s.Bars.push_back({i, j - i, barTop, barHeight + (isLong ? kEanGuardDescent : 0)});
        i = j;
    }
    double bottom = barTop + barHeight + (ean ? kEanGuardDescent : 0);
    if (itf14) {
        // The bearer bars frame the bars and their quiet zones.
        const int outer = -(bearer + quietLeft);
        const int whole = int(s.Width);
        s.Bars.push_back({outer, whole, 0, double(bearer)});
        s.Bars.push_back({outer, whole, barTop + barHeight, double(bearer)});
        s.Bars.push_back({outer, bearer, barTop, barHeight});
        s.Bars.push_back({n + quietRight, bearer, barTop, barHeight});
        bottom = barTop + barHeight + bearer;
    }
    s.Height = bottom;
    if (text_ && !text.isEmpty()) {
        if (ean) {
            // Each digit under the character it stands for; EAN-13's first
            // digit, which no character of its own carries, left of the bars
            // in the quiet zone. The digits sit in the space the guard bars
            // reach down into.
            s.Height = (kind_ == kEan13 ? kEan13HeightMm : kEan8HeightMm) / kEanNominalMm;
            const double baseline = s.Height - 0.5;
            const int half = kind_ == kEan13 ? 6 : 4;
            auto at = [&](double module, QChar c) {
                s.Labels.push_back(
                    {s.BarsLeft + module, baseline, kEanDigitSize, QString(c), true});
            };
            int next = 0;
            if (kind_ == kEan13) at(-4, text[next++]);
            for (int i = 0; i < half; ++i)
                at(3 + 7 * i + 3.5, text[next++]);
            for (int i = 0; i < half; ++i)
                at(3 + 7 * half + 5 + 7 * i + 3.5, text[next++]);
        } else {
            const double baseline = bottom + 1 + 0.85 * kLinearTextSize;
            s.Labels.push_back(
                {s.BarsLeft + n / 2.0, baseline, kLinearTextSize, text.toUpper(), true});
            s.Height = baseline + 0.3 * kLinearTextSize;
        }
    }
    return s;
}

QImage TPriBarcode::RenderBarcode() const {
    const std::optional<TBarcodeSymbol> s = Symbol();
    if (!s || resolution_ <= 0) return {};
    const double dpmm = resolution_ / 25.4;
    const TBarcodePlace place = s->Place(QRect(), dpmm, dpmm);
    QImage image(place.Rect.size().toSize(), QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    const int dpm = int(std::lround(resolution_ / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    TBarcodePlace at = place;
    at.Rect.moveTo(0, 0);
    s->Draw(p, at);
    return image;
}

// ------------------------------------------------------------------ registry

std::optional<TBarcodeSymbol> ZintSymbol(int symbology, const TBarcodeRequest& request);
int ZintSymbology(const QString& name);

const TBarcodeRenderer* FindBarcodeRenderer(const QString& kind) {
    static const std::array<TBarcodeRenderer, 4> builtIn = [] {
        std::array<TBarcodeRenderer, 4> a;
        for (int k = 0; k < 4; ++k)
            a[size_t(k)] = [k](const TBarcodeRequest& r) {
                TPriBarcode b;
                b.SetCode(r.Code);
                b.SetKind(k);
                b.SetCheckDigit(r.CheckDigit);
                b.SetTextCheck(r.Text);
                b.SetSize(r.Size);
                return b.Symbol();
            };
        return a;
    }();
    static const std::map<QString, TBarcodeRenderer> named = [] {
        std::map<QString, TBarcodeRenderer> m;
        for (const QString& name : BarcodeKindNames()) {
            const int symbology = ZintSymbology(name);
            m[name] = [symbology](const TBarcodeRequest& r) { return ZintSymbol(symbology, r); };
        }
        return m;
    }();
    bool number = false;
    const int n = kind.toInt(&number, 10);
    // Any number outside the four kinds stays EAN-8, as documents made for
    // other symbologies have always printed.
    if (number) return &builtIn[size_t(n >= 0 && n <= 3 ? n : 0)];
    const auto it = named.find(kind.toLower());
    return it == named.end() ? nullptr : &it->second;
}
