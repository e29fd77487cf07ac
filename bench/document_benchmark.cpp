// Reading and writing a document that holds a 6000 × 4000 (24-megapixel)
// JPEG background and 50 objects, against the bare libjpeg-turbo decode and
// quality-90 encode of the same picture. A document keeps the picture's
// bytes: reading parses the header and writing copies the bytes, so both
// should be far below the codec (ratio at most 1.2, in practice near 0).

#include "document/DocumentCore.h"
#include "objects/EncodedPicture.h"
#include "objects/PriCarendar.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/codecs/Codecs.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

QImage photo() {
    // Smooth gradients with some detail, so the JPEG is of photo-like size.
    QImage img(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb((x / 16) & 0xFF, (y / 12) & 0xFF, ((x ^ y) * 7) & 0xFF);
    }
    return img;
}

struct Fixture {
    QImage picture = photo();
    QByteArray jpeg = codec::encodeJpeg(picture, 90);
    QByteArray file;
    DocumentCore doc;

    Fixture() {
        TPriPaper& p = doc.PrintPaper();
        p.SetPaperVec(1);
        p.SetXCount(1);
        p.SetYCount(1);
        p.SetXObjSize(2100);
        p.SetYObjSize(2970);
        // As a user's document has it: the photo's own bytes.
        doc.BackObject().SetBackTopPicture(EncodedPicture::fromBytes(imJpg, jpeg));
        for (int i = 0; i < 50; ++i) {
            std::unique_ptr<TPriBase> o;
            switch (i % 3) {
            case 0: {
                auto l = std::make_unique<TPriLabel>();
                l->SetDataString(QStringLiteral("二〇二六年 %1月").arg(i));
                o = std::move(l);
                break;
            }
            case 1: o = std::make_unique<TPriShape>(); break;
            default: o = std::make_unique<TPriCarendar>(); break;
            }
            o->SetMmLeft(i * 30);
            o->SetMmTop(i * 40);
            o->SetMmWidth(300);
            o->SetMmHeight(200);
            doc.AppendObject(std::move(o));
        }
        doc.SaveToBytes(file, 0);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BareJpegDecode(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(codec::decodeJpeg(fixture().jpeg));
}
void BM_DocumentRead(benchmark::State& st) {
    for (auto _ : st) {
        DocumentCore doc;
        if (!doc.LoadFromBytes(fixture().file, 0)) st.SkipWithError("read failed");
    }
}
void BM_BareJpegEncode(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(codec::encodeJpeg(fixture().picture, 90));
}
void BM_DocumentWrite(benchmark::State& st) {
    for (auto _ : st) {
        QByteArray out;
        if (!fixture().doc.SaveToBytes(out, 0)) st.SkipWithError("write failed");
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(BM_BareJpegDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DocumentRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareJpegEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DocumentWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the two ratios the targets are stated in (at most 1.2 each).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* a, const char* b) {
            const double x = times_[a], y = times_[b];
            std::printf("%-18s %8.1f ms   %-18s %8.1f ms   ratio %.2f (target <= 1.20)\n", a, x,
                        b, y, y > 0 ? x / y : 0.0);
        };
        ratio("BM_DocumentRead", "BM_BareJpegDecode");
        ratio("BM_DocumentWrite", "BM_BareJpegEncode");
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
