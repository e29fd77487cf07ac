// A 600 dpi A4 colour scan from libsane's test backend into a picture.
//
// Time: our scan (options, reading, converting the lines into the picture's
// bands) against the backend's own reading of the same scan, measured in the
// same run, two ways: the bytes read into a small buffer and dropped (what
// the backend costs alone), and the bytes read into one buffer the size of
// the picture (the least any program that keeps the scan must do). Target:
// ours at most 10 % over the second.
//
// Memory: the peak resident size the first scan of the process adds, against
// the size of the final picture. Target: at most 1.5 times.
//
//     bench_scan [rounds]

#include "imaging/BigBitmap.h"
#include "imaging/scan/Scanner.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <vector>

namespace {

constexpr int kDpi = 600;
constexpr double kWidthMm = 210, kHeightMm = 297;

double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A field of /proc/self/status in KiB.
long statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return std::atol(line.mid(int(std::strlen(field))).trimmed().constData());
    return -1;
}

// Resets the peak resident size to the current one.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

TScanSettings a4Colour() {
    TScanSettings s;
    s.mode = TScanMode::Color;
    s.resolution = kDpi;
    s.areaMm = QRectF(0, 0, kWidthMm, kHeightMm);
    return s;
}

// The backend alone on the same handle and options, through libsane's
// calls. keep: read into one buffer the size of the picture, else into a
// small buffer that is overwritten.
double backendRead(bool keep, int64_t& bytes) {
    // The scanner object has set the options; its handle is libsane's.
    SANE_Handle h = nullptr;
    if (sane_open("test:0", &h) != SANE_STATUS_GOOD) return -1;
    auto setWord = [h](const char* name, double v) {
        SANE_Int n = 0;
        sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &n, nullptr);
        for (int i = 1; i < n; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
            if (!d || !d->name || std::strcmp(d->name, name) != 0) continue;
            SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(v);
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, &w, nullptr);
        }
    };
    auto setString = [h](const char* name, const char* v) {
        SANE_Int n = 0;
        sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &n, nullptr);
        for (int i = 1; i < n; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
            if (!d || !d->name || std::strcmp(d->name, name) != 0) continue;
            std::vector<char> buf(size_t(d->size), '\0');
            std::strncpy(buf.data(), v, buf.size() - 1);
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
        }
    };
    setString(SANE_NAME_SCAN_MODE, "Color");
    setWord(SANE_NAME_BIT_DEPTH, 8);
    setString("test-picture", "Color pattern");
    setWord(SANE_NAME_SCAN_RESOLUTION, kDpi);
    setWord(SANE_NAME_SCAN_TL_X, 0);
    setWord(SANE_NAME_SCAN_TL_Y, 0);
    setWord(SANE_NAME_SCAN_BR_X, kWidthMm);
    setWord(SANE_NAME_SCAN_BR_Y, kHeightMm);

    const double t0 = nowMs();
    bytes = 0;
    if (sane_start(h) != SANE_STATUS_GOOD) return -1;
    SANE_Parameters p{};
    sane_get_parameters(h, &p);
    const int64_t size = int64_t(p.bytes_per_line) * p.lines;
    std::unique_ptr<uint8_t[]> whole;
    std::vector<uint8_t> small(256 * 1024);
    if (keep) whole.reset(new uint8_t[size_t(size)]);
    SANE_Int len = 0;
    for (;;) {
        uint8_t* at = keep ? whole.get() + bytes : small.data();
        const int64_t room =
            keep ? std::min<int64_t>(size - bytes, 256 * 1024) : int64_t(small.size());
        if (room <= 0) break;
        if (sane_read(h, at, SANE_Int(room), &len) != SANE_STATUS_GOOD) break;
        bytes += len;
    }
    sane_cancel(h);
    const double ms = nowMs() - t0;
    sane_close(h);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir config;
    {
        QFile dll(config.filePath(QStringLiteral("dll.conf")));
        dll.open(QIODevice::WriteOnly);
        dll.write("test\n");
        QFile test(config.filePath(QStringLiteral("test.conf")));
        test.open(QIODevice::WriteOnly);
        test.write(
            "number_of_devices 1\ngeometry_min 0.0\ngeometry_max 300.0\ngeometry_quant 1.0\n");
    }
    qputenv("SANE_CONFIG_DIR", config.path().toUtf8());

    TScanner& scanner = ScannerInstance();
    scanner.Open(QStringLiteral("test:0"));
    scanner.SetOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));

    // Memory first, while the process has nothing big behind it.
    int64_t pictureBytes = 0;
    double peakRatio = 0;
    {
        const long before = statusKb("VmRSS:");
        resetPeak();
        TBigBitmap picture;
        scanner.Scan(a4Colour(), picture);
        const long peak = statusKb("VmHWM:");
        pictureBytes = int64_t(picture.RowBytes()) * picture.Height();
        peakRatio = double(peak - before) * 1024.0 / double(pictureBytes);
        std::printf(
            "picture %d x %d, %.1f MB; peak added %.1f MB = %.2f x the picture (target <= 1.5)\n",
            picture.Width(), picture.Height(), pictureBytes / 1048576.0, (peak - before) / 1024.0,
            peakRatio);
    }
    scanner.Close();

    std::vector<double> alone, kept, ours;
    int64_t bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        alone.push_back(backendRead(false, bytes));
        kept.push_back(backendRead(true, bytes));
        scanner.Open(QStringLiteral("test:0"));
        TBigBitmap picture;
        const double t0 = nowMs();
        scanner.Scan(a4Colour(), picture);
        ours.push_back(nowMs() - t0);
        scanner.Close();
    }
    const double a = median(alone), k = median(kept), o = median(ours);
    std::printf("backend reading, bytes dropped:       %7.1f ms (%lld bytes)\n", a,
                (long long)bytes);
    std::printf("backend reading into a picture-sized buffer: %7.1f ms\n", k);
    std::printf("our scan into the picture:           %7.1f ms\n", o);
    std::printf("ours over the kept reading: %+.1f %% (target <= 10 %%); over the dropped reading: "
                "%+.1f %%\n",
                (o - k) * 100.0 / k, (o - a) * 100.0 / a);
    ReleaseScannerInstance();
    return 0;
}
