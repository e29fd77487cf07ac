// Barcode fields printed at 300, 600 and 1200 dpi, read back with zbar and
// measured in dots: the module, the quiet zones, the bar heights and the
// bearer bars against the numbers of each symbology's standard.

#include "ZbarScan.h"
#include "objects/Barcode.h"
#include "objects/PriField.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

const QRgb kGround = qRgb(255, 250, 230);  // the page around the field: not white
constexpr int kDpis[] = {300, 600, 1200};

double dotsPerMm(int dpi) { return dpi / 25.4; }

struct Printed {
    QImage image;
    QRect field;  // device pixels
};

// A barcode field of `mm` printed into a picture of `dpi` dots per inch on
// a cream ground, with 20 mm of room on every side for a symbol that is
// larger than its field.
Printed printField(const QString& text, int dpi, QSizeF mm, int moduleUm = 0, int magnification = 0,
                   const TBarcodeSettings& settings = {}) {
    TPriField f;
    f.SetFieldState(fsBarcode);
    f.SetBarcodeSettings(settings);
    f.SetBarcodeModuleUm(moduleUm);
    f.SetBarcodeMagnification(magnification);
    f.SetRecordText(text, 1, 1);
    const double k = dotsPerMm(dpi);
    const int margin = int(20 * k);
    const QSize px(int(std::lround(mm.width() * k)), int(std::lround(mm.height() * k)));
    QImage img(px + QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(kGround);
    QPainter p(&img);
    const QRect r(QPoint(margin, margin), px);
    f.PrintTo(p, r, img.rect(), TMargins{}, QPoint(0, 0), true);
    return {img, r};
}

bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }
bool white(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }

struct DotRun {
    int start, length;
    bool dark;
};

// The runs of dark and not dark pixels across row y, white and the ground
// told apart: the symbol's white ground is its quiet zone.
std::vector<DotRun> runsAcross(const QImage& img, int y) {
    std::vector<DotRun> out;
    for (int x = 0; x < img.width(); ++x) {
        const bool d = dark(img, x, y);
        if (out.empty() || out.back().dark != d)
            out.push_back({x, 1, d});
        else
            ++out.back().length;
    }
    return out;
}

// White pixels in a row from x on, going by step.
int whiteFrom(const QImage& img, int x, int y, int step) {
    int n = 0;
    for (; x >= 0 && x < img.width() && white(img, x, y); x += step) ++n;
    return n;
}

// Dark pixels in column x from y on, downwards.
int darkDown(const QImage& img, int x, int y) {
    int n = 0;
    for (; y < img.height() && dark(img, x, y); ++y) ++n;
    return n;
}

int firstDarkDown(const QImage& img, int x) {
    for (int y = 0; y < img.height(); ++y)
        if (dark(img, x, y)) return y;
    return -1;
}

// What one row through the bars shows: the bars (frame runs such as a
// bearer bar left aside), the module as the narrowest bar, the quiet zones.
struct BarRow {
    int module = 0, firstBar = 0, lastBarEnd = 0, quietLeft = 0, quietRight = 0;
    bool wholeModules = true;
};

BarRow measureRow(const QImage& img, int y, int frameRuns) {
    std::vector<DotRun> runs = runsAcross(img, y);
    std::vector<DotRun> bars;
    for (const DotRun& r : runs)
        if (r.dark) bars.push_back(r);
    BarRow m;
    if (bars.size() < size_t(2 * frameRuns + 2)) return m;
    bars.erase(bars.begin(), bars.begin() + frameRuns);
    bars.erase(bars.end() - frameRuns, bars.end());
    m.module = INT_MAX;
    for (const DotRun& b : bars) m.module = std::min(m.module, b.length);
    m.firstBar = bars.front().start;
    m.lastBarEnd = bars.back().start + bars.back().length;
    for (const DotRun& r : runs)
        if (r.start >= m.firstBar && r.start < m.lastBarEnd && r.length % m.module != 0)
            m.wholeModules = false;
    m.quietLeft = whiteFrom(img, m.firstBar - 1, y, -1);
    m.quietRight = whiteFrom(img, m.lastBarEnd, y, 1);
    return m;
}

QByteArray scanOne(const QImage& img, QString* type = nullptr) {
    const auto found = zbarScan(img);
    if (found.size() != 1)
        return QByteArray("<") + QByteArray::number(int(found.size())) + " symbols>";
    if (type) *type = found[0].type;
    QByteArray data = found[0].data;
    data.replace('\x1d', "");  // GS1 field separators
    return data;
}

} // namespace

// Every linear symbology, at every resolution: it reads back as its data,
// its module is the whole number of dots nearest to its standard width
// (never under the standard's smallest), every bar and space is a whole
// number of modules, and the quiet zones are as wide as the standard asks.
TEST(BarcodePrint, LinearSymbolsScanAndKeepTheirStandardModuleAndQuietZones) {
    struct Case {
        const char* text;
        const char* type;
        QByteArray data;
        QSizeF field;
        double moduleMm, minMm;
        int quietLeft, quietRight, frameRuns;
    } cases[] = {
        {"490123456789 1 1 1", "EAN-13", "4901234567894", {37.29, 25.93}, 0.33, 0.264, 11, 7, 0},
        {"4901234 0 1 1", "EAN-8", "49012347", {26.73, 21.64}, 0.33, 0.264, 7, 7, 0},
        {"123 2 1 1", "I2/5", "1236", {30, 15}, 0.33, 0.19, 10, 10, 0},
        // ITF-14: bearer bars left and right of the quiet zones.
        {"1456995111617 2 1 1", "I2/5", "14569951116176", {90, 40}, 0.508, 0.495, 10, 10, 1},
        {"A123B 3 1 1", "Codabar", "A1239B", {40, 15}, 0.33, 0.19, 10, 10, 0},
        {"A40156B 3 0 1", "Codabar", "A40156B", {40, 15}, 0.33, 0.19, 10, 10, 0},
        {"VELMORA-128/x code128 0 1", "CODE-128", "VELMORA-128/x", {70, 20}, 0.33, 0.19, 10, 10, 0},
        {"[01]04912345123459[10]ABC123 gs1-128 0 1", "CODE-128", "010491234512345910ABC123",
         {90, 25}, 0.33, 0.25, 10, 10, 0},
    };
    for (const Case& c : cases) {
        std::map<int, double> moduleMm;
        for (int dpi : kDpis) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(dpi) + " dpi");
            const Printed p = printField(QString::fromLatin1(c.text), dpi, c.field);
            QString type;
            EXPECT_EQ(scanOne(p.image, &type), c.data);
            EXPECT_EQ(type, QLatin1String(c.type));
            const double k = dotsPerMm(dpi);
            const BarRow row = measureRow(p.image, p.field.center().y(), c.frameRuns);
            ASSERT_GT(row.module, 0);
            EXPECT_TRUE(row.wholeModules);
            EXPECT_LE(std::abs(row.module - c.moduleMm * k), 1.0) << row.module << " dots";
            EXPECT_GE(row.module / k, c.minMm - 1e-9) << row.module << " dots";
            EXPECT_NEAR(row.quietLeft, c.quietLeft * row.module, 1);
            EXPECT_NEAR(row.quietRight, c.quietRight * row.module, 1);
            moduleMm[dpi] = row.module / k;
        }
        // One size whatever the printer: the module differs by at most a
        // dot of the coarsest resolution.
        const auto [lo, hi] = std::minmax_element(
            moduleMm.begin(), moduleMm.end(), [](auto& a, auto& b) { return a.second < b.second; });
        EXPECT_LE(hi->second - lo->second, 25.4 / 300 + 1e-9) << c.text;
    }
}

// EAN at 100 %: normal bars 22.85 mm (EAN-13) or 18.23 mm (EAN-8) tall,
// guard bars 5 modules longer, the digits under their characters clear of
// the bars, EAN-13's first digit left of the bars in the quiet zone.
TEST(BarcodePrint, EanBarHeightsGuardBarsAndDigits) {
    struct Case {
        const char* text;
        double barsMm;
        bool leadingDigit;
        int halfModules;  // the characters of the left half
    } cases[] = {{"490123456789 1 1 1", 22.85, true, 42}, {"4901234 0 1 1", 18.23, false, 28}};
    for (const Case& c : cases)
        for (int dpi : kDpis) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(dpi) + " dpi");
            const Printed p = printField(QString::fromLatin1(c.text), dpi, {40, 30});
            const QImage& img = p.image;
            const double k = dotsPerMm(dpi);
            const BarRow row = measureRow(img, p.field.center().y(), 0);
            ASSERT_GT(row.module, 0);
            const int u = row.module;
            // The start guard's first bar, and the first bar of the first
            // character (3 modules on, its first dark module at most 5 on).
            const int guardX = row.firstBar + u / 2;
            const int top = firstDarkDown(img, guardX);
            const int guard = darkDown(img, guardX, top);
            int charX = -1;
            for (int x = row.firstBar + 3 * u; x < row.firstBar + 10 * u; ++x)
                if (dark(img, x, p.field.center().y()) && firstDarkDown(img, x) == top) {
                    charX = x + u / 2;
                    break;
                }
            ASSERT_GE(charX, 0);
            const int bar = darkDown(img, charX, top);
            EXPECT_LE(std::abs(bar - c.barsMm * k), 1.0) << bar << " dots";
            EXPECT_LE(std::abs(guard - bar - 5 * 0.33 * k), 1.0) << guard - bar << " dots";
            // The digits: ink below the normal bars under the characters,
            // beginning more than a module below them.
            int inkTop = INT_MAX;
            for (int x = row.firstBar + 3 * u; x < row.firstBar + (3 + c.halfModules) * u; ++x)
                for (int y = top + bar; y < top + guard + 10 * u && y < img.height(); ++y)
                    if (dark(img, x, y)) {
                        inkTop = std::min(inkTop, y);
                        break;
                    }
            ASSERT_LT(inkTop, INT_MAX) << "no digits under the bars";
            EXPECT_GT(inkTop - (top + bar), u);
            // Left of the bars, below them: the first digit of EAN-13 and
            // nothing for EAN-8. Within the quiet zone, never touching a bar.
            int lead = 0;
            for (int x = row.firstBar - row.quietLeft; x < row.firstBar - u; ++x)
                for (int y = top + bar; y < top + guard + 10 * u; ++y) lead += dark(img, x, y);
            EXPECT_EQ(lead > 0, c.leadingDigit) << lead;
        }
}

// ITF-14: bearer bars 2 to 5 modules thick frame the bars and their quiet
// zones; the module is never under 0.495 mm even when a smaller one is asked.
TEST(BarcodePrint, Itf14HasBearerBarsAndItsOwnSmallestModule) {
    for (int dpi : kDpis) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const Printed p = printField("1456995111617 2 1 0", dpi, {100, 40}, /*moduleUm=*/300);
        const QImage& img = p.image;
        const double k = dotsPerMm(dpi);
        const int y = p.field.center().y();
        const BarRow row = measureRow(img, y, 1);
        ASSERT_GT(row.module, 0);
        EXPECT_GE(row.module / k, 0.495);
        EXPECT_EQ(scanOne(img), "14569951116176");
        // The left bearer: the dark run just outside the left quiet zone.
        const int bearerRight = row.firstBar - row.quietLeft;
        int thick = 0;
        for (int x = bearerRight - 1; x >= 0 && dark(img, x, y); --x) ++thick;
        EXPECT_GE(thick, 2 * row.module - 1);
        EXPECT_LE(thick, 5 * row.module + 1);
        // The top and bottom bearers run over the quiet zones and the bars,
        // as thick as the side ones.
        const int barTop = firstDarkDown(img, row.firstBar + row.module / 2);
        for (int x : {row.firstBar - row.quietLeft / 2, row.lastBarEnd + row.quietRight / 2}) {
            const int t = firstDarkDown(img, x);
            EXPECT_EQ(t, barTop) << x;
            const int h = darkDown(img, x, t);
            EXPECT_GE(h, 2 * row.module - 1) << x;
            EXPECT_LE(h, 5 * row.module + 1) << x;
            const int gap = [&] {
                int n = 0;
                for (int yy = t + h; yy < img.height() && white(img, x, yy); ++yy) ++n;
                return n;
            }();
            EXPECT_GT(gap, 10 * row.module) << x;
            EXPECT_GE(darkDown(img, x, t + h + gap), 2 * row.module - 1) << x;
        }
    }
    // Thirteen digits without their check, or a wrong check digit: plain
    // ITF, no bearer bars, the usual smallest module.
    const Printed plain = printField("14569951116170 2 0 0", 600, {60, 30}, 200);
    const BarRow row = measureRow(plain.image, plain.field.center().y(), 0);
    EXPECT_EQ(scanOne(plain.image), "14569951116170");
    EXPECT_NEAR(row.module, 0.2 * dotsPerMm(600), 1.0);
    EXPECT_NEAR(row.quietLeft, 10 * row.module, 1);
}

// Japan Post's customer barcode at 10 pt: bars 0.6 mm wide at a 1.2 mm
// pitch, long 3.6 mm, semi-long 2.4 mm, timing 1.2 mm, 2 mm clear around;
// at 8 pt all of it 0.8 times.
TEST(BarcodePrint, JapanPostBarsHaveThePublishedHeightsAndPitch) {
    for (const int moduleUm : {0, 480}) {
        const double scale = moduleUm == 0 ? 1.0 : 0.8;
        for (int dpi : kDpis) {
            SCOPED_TRACE(std::to_string(moduleUm) + " um at " + std::to_string(dpi) + " dpi");
            const Printed p = printField("15400233-16-4-205 jppost 0 0", dpi, {90, 15}, moduleUm);
            const QImage& img = p.image;
            const double k = dotsPerMm(dpi);
            const int y = p.field.center().y();
            const std::vector<DotRun> runs = runsAcross(img, y);
            std::vector<DotRun> bars;
            for (const DotRun& r : runs)
                if (r.dark) bars.push_back(r);
            // Start, 20 characters of 3 bars, check character, stop.
            ASSERT_EQ(bars.size(), 67u);
            for (const DotRun& b : bars) EXPECT_LE(std::abs(b.length - 0.6 * scale * k), 1.0);
            const double pitch = double(bars.back().start - bars.front().start) / 66;
            // Two modules, each within a dot of its size and never under the
            // 8 pt one.
            EXPECT_LE(std::abs(pitch - 1.2 * scale * k), 2.0) << pitch;
            EXPECT_GE(pitch, 1.2 * 0.8 * k - 0.5) << pitch;
            std::map<int, int> heights;  // dots, bars
            int symbolTop = INT_MAX, symbolBottom = 0;
            for (const DotRun& b : bars) {
                const int x = b.start + b.length / 2;
                const int t = firstDarkDown(img, x);
                const int h = darkDown(img, x, t);
                ++heights[h];
                symbolTop = std::min(symbolTop, t);
                symbolBottom = std::max(symbolBottom, t + h);
            }
            ASSERT_EQ(heights.size(), 3u);
            const double want[] = {1.2, 2.4, 3.6};
            int i = 0;
            for (const auto& [h, count] : heights)
                EXPECT_LE(std::abs(h - want[i++] * scale * k), 1.0) << h << " dots";
            // Clear ground around: at least 2 mm each way.
            const int mid = (bars.front().start + bars.back().start) / 2;
            EXPECT_GE(whiteFrom(img, bars.front().start - 1, y, -1), 2 * k);
            EXPECT_GE(whiteFrom(img, bars.back().start + bars.back().length, y, 1), 2 * k);
            int above = 0, below = 0;
            for (int yy = symbolTop - 1; yy >= 0 && white(img, mid, yy); --yy) ++above;
            for (int yy = symbolBottom; yy < img.height() && white(img, mid, yy); ++yy) ++below;
            EXPECT_GE(above, 2 * k);
            EXPECT_GE(below, 2 * k);
        }
    }
}

// QR: 4 modules of quiet zone, DataMatrix 1. Without a size of its own the
// symbol takes the largest whole-dot module that fits its field; with one,
// the module nearest to it.
TEST(BarcodePrint, MatrixSymbolsFillTheirFieldOrTakeTheModuleAsked) {
    const QByteArray url = "https://example.jp/velmora?id=42";
    for (int dpi : kDpis) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const double k = dotsPerMm(dpi);
        for (const int moduleUm : {0, 500}) {
            const Printed p = printField(QString::fromLatin1(url) + " qr 0 0", dpi, {30, 30},
                                         moduleUm);
            EXPECT_EQ(scanOne(p.image), url);
            // The finder pattern's top edge: a dark run of 7 modules.
            const int y0 = [&] {
                for (int y = p.field.top(); y < p.field.bottom(); ++y)
                    for (int x = p.field.left(); x < p.field.right(); ++x)
                        if (dark(p.image, x, y)) return y;
                return -1;
            }();
            ASSERT_GE(y0, 0);
            const BarRow row = measureRow(p.image, y0 + 1, 0);
            const std::vector<DotRun> runs = runsAcross(p.image, y0 + 1);
            const auto finder =
                std::find_if(runs.begin(), runs.end(), [](const DotRun& r) { return r.dark; });
            ASSERT_NE(finder, runs.end());
            EXPECT_EQ(finder->length % 7, 0);
            const int u = finder->length / 7;
            EXPECT_NEAR(row.quietLeft, 4 * u, 1);
            const auto s = TPriField::BarcodeFor(QString::fromLatin1(url) + " qr 0 0");
            ASSERT_TRUE(s);
            if (moduleUm == 0) {
                // The largest whole module that fits.
                EXPECT_LE(s->Width * u, p.field.width());
                EXPECT_GT(s->Width * (u + 1), p.field.width()) << u;
            } else {
                EXPECT_LE(std::abs(u - 0.5 * k), 0.5 + 1e-9) << u;
            }
        }
        const Printed dm = printField("VELMORA2026 datamatrix 0 0", dpi, {20, 10});
        const std::optional<TBarcodeSymbol> s = TPriField::BarcodeFor("VELMORA2026 datamatrix 0 0");
        ASSERT_TRUE(s);
        // The L finder's bottom row: a dark run from the symbol's left
        // edge, one module inside its white ground.
        const int left = [&] {
            for (int x = 0; x < dm.image.width(); ++x)
                if (white(dm.image, x, dm.field.center().y())) return x;
            return -1;
        }();
        int firstInk = -1;
        for (int x = left; x < dm.image.width() && firstInk < 0; ++x)
            for (int y = dm.field.top(); y < dm.field.bottom(); ++y)
                if (dark(dm.image, x, y)) {
                    firstInk = x;
                    break;
                }
        const int u = int(std::floor(std::min(dm.field.width() / s->Width,
                                              dm.field.height() / s->Height)));
        EXPECT_NEAR(firstInk - left, u, 1);
    }
}

// The sizes the tester measured wrong: an EAN-13 of 80 % in a field of
// 80 % keeps at least the 80 % module and reads exactly even when the
// print is taken down to 200 dpi; a Code 128 in a 60 mm field is one size
// on every printer.
TEST(BarcodePrint, SmallestEanAndCode128AreOneSizeOnEveryPrinter) {
    for (int dpi : kDpis) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const double k = dotsPerMm(dpi);
        const Printed p = printField("490123456789 1 1 1", dpi, {37.29 * 0.8, 25.93 * 0.8}, 0, 80);
        const BarRow row = measureRow(p.image, p.field.center().y(), 0);
        EXPECT_GE(row.module / k, 0.264 - 1e-9) << row.module << " dots";
        EXPECT_EQ(scanOne(p.image), "4901234567894");
        const QImage coarse = p.image.scaled(p.image.size() * 200 / dpi, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation);
        for (const ZbarResult& r : zbarScan(coarse)) EXPECT_EQ(r.data, "4901234567894");
    }
    std::map<int, double> widthMm;
    for (int dpi : kDpis) {
        const Printed p = printField("VELMORA-128/x code128 0 1", dpi, {60, 20});
        const BarRow row = measureRow(p.image, p.field.center().y(), 0);
        widthMm[dpi] = (row.lastBarEnd - row.firstBar) / dotsPerMm(dpi);
    }
    // The symbol with its quiet zones is 198 modules: 0.33 mm would not fit,
    // so 60 / 198 mm is chosen, and each printer takes a whole number of
    // dots within a dot of it (178 modules from the first bar to the last).
    const double chosen = 60.0 / 198;
    for (int dpi : kDpis)
        EXPECT_LE(std::abs(widthMm[dpi] - 178 * chosen), 178 * 25.4 / dpi) << dpi << " dpi";
    EXPECT_LE(std::abs(widthMm[300] - widthMm[1200]), 178 * 25.4 / 300);
    for (int dpi : kDpis) EXPECT_LE(widthMm[dpi] * 198 / 178, 60 + 1e-9) << dpi << " dpi";
}

// A field too small for the smallest standard symbol prints it at that
// size anyway, larger than the field, and the layout marks the field; a
// field that holds it gets no mark.
TEST(BarcodePrint, AFieldTooSmallPrintsTheSmallestSymbolAndIsMarked) {
    for (int dpi : kDpis) {
        const Printed p = printField("490123456789 1 1 1", dpi, {20, 12});
        const double k = dotsPerMm(dpi);
        const BarRow row = measureRow(p.image, p.field.center().y(), 0);
        EXPECT_GE(row.module / k, 0.264 - 1e-9) << dpi;
        EXPECT_LT(row.firstBar - row.quietLeft, p.field.left()) << dpi;
        EXPECT_EQ(scanOne(p.image), "4901234567894") << dpi;
    }
    auto redInLayout = [](QSize tenthMm) {
        TPriField f;
        f.SetFieldState(fsBarcode);
        f.SetMmWidth(tenthMm.width());
        f.SetMmHeight(tenthMm.height());
        // 4 screen pixels a millimetre.
        f.SetBounds(10, 10, tenthMm.width() * 4 / 10, tenthMm.height() * 4 / 10);
        QImage page(f.Width() + 20, f.Height() + 20, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        f.DrawOnPage(bmLayout, p);
        p.end();
        int red = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return red;
    };
    EXPECT_GT(redInLayout({200, 120}), 0);
    EXPECT_EQ(redInLayout({380, 270}), 0);
    // 80 % of the nominal symbol is the smallest: exactly that fits.
    EXPECT_EQ(redInLayout({299, 208}), 0);
    EXPECT_GT(redInLayout({290, 208}), 0);
}

// Inside its field the symbol's quiet zone is kept clear: whatever lies
// under the field is covered by the white ground.
TEST(BarcodePrint, TheQuietZoneCoversInkUnderTheField) {
    const Printed p = printField("A123B 3 1 1", 600, {40, 15});
    QImage img = p.image;
    // Print again over a black page: the quiet zone must still be white.
    img.fill(Qt::black);
    QPainter painter(&img);
    TPriField f;
    f.SetFieldState(fsBarcode);
    f.SetRecordText("A123B 3 1 1", 1, 1);
    f.PrintTo(painter, p.field, img.rect(), TMargins{}, QPoint(0, 0), true);
    painter.end();
    const BarRow row = measureRow(img, p.field.center().y(), 1);
    EXPECT_NEAR(row.quietLeft, 10 * row.module, 1);
    EXPECT_EQ(scanOne(img), "A1239B");
}

TEST(BarcodePrint, TextsThatDoNotGiveFourPartsOrAKindPrintNothing) {
    for (const char* text : {"490123456789  1 1 1", "490123456789 1 1", "490123456789 x 1 1",
                             "490123456789 1 1 1 1", "", "4901234567890 1 1 1",
                             "VELMORA-128/x 128code 0 1"}) {
        EXPECT_FALSE(TPriField::BarcodeFor(QString::fromLatin1(text))) << text;
        const Printed p = printField(QString::fromLatin1(text), 300, {40, 25});
        EXPECT_TRUE(zbarScan(p.image).empty());
        EXPECT_EQ(p.image.pixel(p.field.center()), kGround) << text;
    }
    // A trailing space ends the last part; it does not make a fifth.
    EXPECT_TRUE(TPriField::BarcodeFor("490123456789 1 1 1 "));
    // Another number than 0 to 3 is EAN-8.
    QString type;
    EXPECT_EQ(scanOne(printField("4901234 9 1 1", 300, {30, 22}).image, &type), "49012347");
    EXPECT_EQ(type, "EAN-8");
}

// A field with settings of its own takes the whole value as the code, in
// the kind, with the check character and readable text it sets; a field
// without them keeps reading four parts.
TEST(BarcodePrint, AFieldsOwnSettingsChooseTheSymbolForTheWholeValue) {
    struct Case {
        TBarcodeKind kind;
        bool check, text;
        const char* value;
        const char* type; // zbar's name; "" when nothing scans
        QByteArray data;
        int labels; // -1 any, 0 none, 1 some
        bool symbol;
    } cases[] = {
        {bkEan13, true, true, "490123456789", "EAN-13", "4901234567894", 1, true},
        {bkEan13, false, false, "4901234567894", "EAN-13", "4901234567894", 0, true},
        // Without the check character the code must bring its own.
        {bkEan13, false, true, "490123456789", "", "", -1, false},
        {bkEan8, true, true, "4901234", "EAN-8", "49012347", 1, true},
        {bkItf, true, false, "123", "I2/5", "1236", 0, true},
        {bkCodabar, true, true, "A123B", "Codabar", "A1239B", 1, true},
        // Spaces belong to the code: no four-part reading.
        {bkCode128, false, true, "VELMORA 128/x", "CODE-128", "VELMORA 128/x", 1, true},
        {bkCode128, false, false, "VELMORA 128/x", "CODE-128", "VELMORA 128/x", 0, true},
        {bkGs1128, false, true, "[01]04912345123459[10]ABC123", "CODE-128",
         "010491234512345910ABC123", -1, true},
        {bkQr, false, false, "490123456789 1 1 1", "QR-Code", "490123456789 1 1 1", -1, true},
        // zbar reads neither; the symbol is there and of its shape.
        {bkDataMatrix, false, false, "VELMORA2026", "", "", 0, true},
        {bkJapanPost, false, false, "15400233-16-4-205", "", "", 0, true},
        // No kind of its own: the value names it, as before.
        {bkNone, false, false, "490123456789 1 1 1", "EAN-13", "4901234567894", 1, true},
        {bkNone, true, true, "4901234567894", "", "", -1, false},
        {bkQr, false, false, "", "", "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.kind) << " " << c.check << c.text << " " << c.value);
        const TBarcodeSettings settings{c.kind, c.check, c.text};
        const QString value = QString::fromLatin1(c.value);
        const std::optional<TBarcodeSymbol> s = c.kind == bkNone
                                                    ? TPriField::BarcodeFor(value)
                                                    : TPriField::BarcodeFor(value, settings);
        ASSERT_EQ(bool(s), c.symbol);
        if (s) {
            if (c.labels >= 0) {
                EXPECT_EQ(!s->Labels.empty(), c.labels == 1);
            }
            EXPECT_EQ(s->Matrix, c.kind == bkQr || c.kind == bkDataMatrix);
        }
        const Printed p = printField(value, 600, {60, 40}, 0, 0, settings);
        if (*c.type) {
            QString type;
            EXPECT_EQ(scanOne(p.image, &type), c.data);
            EXPECT_EQ(type, QLatin1String(c.type));
        } else {
            EXPECT_TRUE(zbarScan(p.image).empty());
        }
        // Ink in the field exactly when there is a symbol.
        EXPECT_EQ(p.image.pixel(p.field.center()) != kGround, c.symbol);
    }
}

// Every kind the settings offer draws its own sample on the layout.
TEST(BarcodePrint, EveryKindHasASampleItEncodes) {
    for (int k = bkEan8; k < kBarcodeKindCount; ++k)
        for (const bool check : {false, true}) {
            const auto kind = static_cast<TBarcodeKind>(k);
            SCOPED_TRACE(testing::Message() << k << " " << check);
            EXPECT_TRUE(TPriField::BarcodeFor(TPriField::BarcodeSample(kind, check),
                                              TBarcodeSettings{kind, check, true}));
        }
}
