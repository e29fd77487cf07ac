// Picture work of the image edit dialog on a 24-megapixel photo: the level
// shift (once per typed number and per slider release) and a quarter turn,
// each against one plain pass that reads and writes every byte of the same
// picture, measured in the same run. Every pass writes into a result that
// was allocated and touched before the clock starts (the dialog keeps its
// result between shifts), so what is measured is the work, not the first
// touch of fresh pages. Targets: the shift at most 2x that pass, the turn
// at most 4x.

#include "imaging/BitmapUtils.h"
#include "imaging/ImageEffect.h"

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

QImage photo(QImage::Format format) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb((x * 7 + y) & 0xFF, (y * 3 + x / 5) & 0xFF, (x ^ y) & 0xFF);
    }
    return format == QImage::Format_RGB32 ? img : img.convertToFormat(format);
}

// A result of the picture's size and format whose pages are all mapped.
QImage touched(const QImage& src, QImage::Format format) {
    QImage out(src.size(), format);
    out.fill(0);
    return out;
}

// The floor for any recompute: every byte read from the source and written
// once into a result that already exists.
const QImage& plainPass(const QImage& src, QImage& out) {
    const qsizetype bytes = qsizetype(src.width()) * (src.depth() / 8);
    for (int y = 0; y < src.height(); ++y) {
        const uchar* s = src.constScanLine(y);
        uchar* d = out.scanLine(y);
        for (qsizetype i = 0; i < bytes; ++i)
            d[i] = uchar(s[i] + 1);
    }
    return out;
}

const QImage& shiftInto(const QImage& src, QImage& out) {
    shiftChannelsInto(src, 40, -20, 100, out);
    return out;
}

// The same with memcpy: the fastest a pass over the bytes can go, shown
// beside the plain pass so the comparison can be judged.
QImage copyPass(const QImage& src) {
    QImage out(src.size(), src.format());
    const qsizetype bytes = qsizetype(src.width()) * (src.depth() / 8);
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(out.scanLine(y), src.constScanLine(y), size_t(bytes));
    return out;
}

template <typename F> double medianMs(F&& f, int runs = 7) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

const QImage& rgb32() {
    static const QImage img = photo(QImage::Format_RGB32);
    return img;
}

void BM_PlainPass(benchmark::State& st) {
    QImage out = touched(rgb32(), rgb32().format());
    for (auto _ : st)
        benchmark::DoNotOptimize(plainPass(rgb32(), out));
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_ShiftChannels(benchmark::State& st) {
    QImage out = touched(rgb32(), QImage::Format_RGB888);
    for (auto _ : st)
        benchmark::DoNotOptimize(shiftInto(rgb32(), out));
}
BENCHMARK(BM_ShiftChannels)->Unit(benchmark::kMillisecond);

void BM_QuarterTurn(benchmark::State& st) {
    for (auto _ : st)
        benchmark::DoNotOptimize(RotateBitmap(rgb32(), 0));
}
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Pictures arrive from the codecs as RGB32; a result of the dialog that
    // is edited again is RGB888. Each is compared with a pass over itself.
    const QImage rgb888 = photo(QImage::Format_RGB888);
    struct Row {
        const char* what;
        double ms, passMs, target;
    };
    QImage out32 = touched(rgb32(), QImage::Format_RGB32);
    QImage out24 = touched(rgb888, QImage::Format_RGB888);
    QImage shifted32 = touched(rgb32(), QImage::Format_RGB888);
    QImage shifted24 = touched(rgb888, QImage::Format_RGB888);
    const double pass32 = medianMs([&] { return plainPass(rgb32(), out32).width(); });
    const double pass24 = medianMs([&] { return plainPass(rgb888, out24).width(); });
    const Row rows[] = {
        {"shift, RGB32 picture", medianMs([&] { return shiftInto(rgb32(), shifted32).width(); }),
         pass32, 2.0},
        {"shift, RGB888 picture", medianMs([&] { return shiftInto(rgb888, shifted24).width(); }),
         pass24, 2.0},
        {"right turn, RGB32", medianMs([&] { return RotateBitmap(rgb32(), 0); }), pass32, 4.0},
        {"right turn, RGB888", medianMs([&] { return RotateBitmap(rgb888, 0); }), pass24, 4.0},
    };
    std::printf("%d x %d picture; plain pass %.1f ms (RGB32), %.1f ms (RGB888)\n", kWidth, kHeight,
                pass32, pass24);
    std::printf("for reference, memcpy pass %.1f ms (RGB32), %.1f ms (RGB888)\n",
                medianMs([&] { return copyPass(rgb32()); }),
                medianMs([&] { return copyPass(rgb888); }));
    for (const Row& r : rows)
        std::printf("%-24s %8.1f ms   %.2fx the pass (target <= %.0fx)%s\n", r.what, r.ms,
                    r.ms / r.passMs, r.target, r.ms / r.passMs <= r.target ? "" : "  MISSED");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
