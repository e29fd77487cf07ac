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
constexpr int kCanvasDpi = 96;
// Bar height factor of the only height class in use.
constexpr int kHeightFactor = 228;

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

QRect TBarcodeSymbol::Placement(const QRect& target, int* modulePixels) const {
    if (Width <= 0 || Height <= 0) return {};
    const double fit = std::min(target.width() / Width, target.height() / Height);
    // A symbol is never drawn with modules of a fraction of a dot: bars of
    // uneven width do not scan.
    const int u = std::max(1, int(std::floor(fit + 1e-9)));
    if (modulePixels) *modulePixels = u;
    const int w = int(std::lround(Width * u)), h = int(std::lround(Height * u));
    return QRect(target.left() + (target.width() - w) / 2, target.top() + (target.height() - h) / 2,
                 w, h);
}

void TBarcodeSymbol::Draw(QPainter& painter, const QRect& target) const {
    int u = 1;
    const QRect place = Placement(target, &u);
    if (place.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // All bars in one call: a recorded page keeps one command for them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(place);
    const int left = place.left() + int(std::lround(BarsLeft * u));
    auto ypos = [&](double y) { return place.top() + int(std::lround(y * u)); };
    std::vector<QRect> rects;
    rects.reserve(Bars.size());
    for (const Bar& b : Bars) {
        const int y0 = ypos(b.Y), y1 = ypos(b.Y + b.H);
        rects.emplace_back(left + b.X * u, y0, b.W * u, std::max(1, y1 - y0));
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
        const int px = std::max(1, int(std::lround(l.Size * u)));
        if (px != fontPx) {
            fontPx = px;
            font = documentFont(FontFace.isEmpty() ? barcodeFace() : FontFace, px);
            painter.setFont(font);
            fm.emplace(font, painter.device());
        }
        const double x = place.left() + l.X * u, y = place.top() + l.Y * u;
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
        return QLatin1String("0000000202") + body + QLatin1String("202") + QLatin1String("0000000");
    case kEan13: {
        if (!allDigits(code)) return {};
        const char* parity = kEan13Parity[digit(0)];
        for (int i = 1; i < 7; ++i)
            body += QLatin1String(parity[i - 1] == '1' ? kEanA[digit(i)] : kEanB[digit(i)]);
        body += QLatin1String("02020");
        for (int i = 7; i < 13; ++i) body += QLatin1String(kEanC[digit(i)]);
        return QLatin1String("0030000000202") + body + QLatin1String("202") +
               QLatin1String("0030000000");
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
        return body;
    default:
        return {};
    }
}

std::optional<TBarcodeSymbol> TPriBarcode::Symbol() const {
    const QString modules = ModuleString();
    const int r = resolution_;
    const int c = truncToInt(r * 0.3 / 25.4);
    if (modules.isEmpty() || c <= 0) return std::nullopt;
    const QString text = FullCode();
    const int n = int(modules.size());
    const int m = truncToInt(r * 2 / 25.4), v = truncToInt(r * 4 / 25.4);
    const int h = int(qint64(c) * n * kHeightFactor / 373);

    TBarcodeSymbol s;
    s.FontFace = barcodeFace();
    s.Width = double(2 * m + c * n) / c;
    s.Height = double(2 * v + h) / c;
    s.BarsLeft = double(m) / c;
    const double top = double(v) / c, normal = double(h) / c, longer = double(h + v / 2) / c;
    for (int i = 0; i < n;) {
        const QChar k = modules[i];
        if (k != '1' && k != '2' && k != '4') {
            ++i;
            continue;
        }
        // Neighbouring modules of one height make one rectangle.
        const bool isLong = k == '2';
        int j = i + 1;
        while (j < n && (modules[j] == '2') == isLong &&
               (modules[j] == '1' || modules[j] == '2' || modules[j] == '4'))
            ++j;
        s.Bars.push_back({i, j - i, top, isLong ? longer : normal});
        i = j;
    }
    if (text_ && !text.isEmpty()) {
        const double y = double(v + h) / c;
        if (kind_ == kEan8 || kind_ == kEan13) {
            const double size = double(pointsToPixels(20, kCanvasDpi)) / c;
            int next = 0;
            for (int i = 0; i < n && next < text.size(); ++i)
                if (modules[i] == '3' || modules[i] == '4')
                    s.Labels.push_back({s.BarsLeft + i + 1, y, size, QString(text[next++]), false});
        } else {
            const int points = text.size() > 9 ? 20 : int(text.size()) + 10;
            const double size = double(pointsToPixels(points, kCanvasDpi)) / c;
            const int k = n / int(text.size());
            int next = 0;
            for (int i = 1; k > 0 && i <= n && next < text.size(); ++i)
                if (i % k == 5)
                    s.Labels.push_back(
                        {s.BarsLeft + i - 1 + 1, y, size, QString(text[next++].toUpper()), false});
        }
    }
    return s;
}

QImage TPriBarcode::RenderBarcode() const {
    const std::optional<TBarcodeSymbol> s = Symbol();
    if (!s) return {};
    const int c = truncToInt(resolution_ * 0.3 / 25.4);
    const QSize size(int(std::lround(s->Width * c)), int(std::lround(s->Height * c)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dpm = int(std::lround(resolution_ / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    s->Draw(p, image.rect());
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
                b.SetResolution(r.Resolution);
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
