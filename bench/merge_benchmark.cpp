// Data merge: reading a record file, and drawing barcodes as a merge job
// prints them.
//
// Targets: a 100,000-line CSV of 6 columns of Japanese text (CP932) reads
// at 50 MB/s or more and is held in at most 3 x its file size; an EAN-13
// field drawn at 600 dpi costs less than laying out one line of text.

#include "merge/RecordFile.h"
#include "objects/PriField.h"
#include "objects/PriLabel.h"
#include "platform/Cp932.h"
#include "printing/PrintPreview.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

QByteArray japaneseCsv(int lines) {
    const QString names[] = {QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子"),
                             QStringLiteral("鈴木 一郎"), QStringLiteral("高橋 美咲")};
    const QString towns[] = {QStringLiteral("東京都港区芝公園四丁目"),
                             QStringLiteral("大阪府大阪市北区梅田三丁目"),
                             QStringLiteral("北海道札幌市中央区北一条西")};
    QString text;
    text.reserve(lines * 60);
    for (int i = 0; i < lines; ++i) {
        text += QString::number(100000 + i) + ',' + names[i % 4] + ',' + towns[i % 3] + ',' +
                QString::number(i * 37 % 10000) + QStringLiteral("番地,") +
                QString::number((i * 7919) % 1000000) + QStringLiteral(".5,備考：") +
                names[(i + 1) % 4] + QStringLiteral("様より\r\n");
    }
    return cp932::encode(text);
}

size_t heapInUse() { return mallinfo2().uordblks; }

void BM_ReadRecordFile(benchmark::State& state) {
    static const QByteArray bytes = japaneseCsv(100000);
    QTemporaryDir dir;
    const QString path = dir.filePath("records.csv");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    double held = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        std::unique_ptr<TRecordFile> file = TRecordFile::Load(path);
        held = double(heapInUse() - before);
        if (!file || file->RecordCount() != 100000) state.SkipWithError("not read");
        benchmark::DoNotOptimize(file.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    state.counters["file_MB"] = bytes.size() / 1e6;
    state.counters["held_x_file"] = held / bytes.size();
}
BENCHMARK(BM_ReadRecordFile)->Unit(benchmark::kMillisecond);

// Every value of the file asked for once, as printing every record would.
void BM_LookUpEveryValue(benchmark::State& state) {
    static const QByteArray bytes = japaneseCsv(100000);
    const auto file = TRecordFile::Parse(bytes, QStringLiteral("records.csv"));
    for (auto _ : state) {
        qsizetype chars = 0;
        for (int r = 0; r < file->RecordCount(); ++r)
            for (int c = 0; c < 6; ++c) chars += file->ValueAt(r, 0, c).size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 600000);
}
BENCHMARK(BM_LookUpEveryValue)->Unit(benchmark::kMillisecond);

// 40 x 25 mm at 600 dpi.
const QRect kField(0, 0, 945, 590);

// The symbol alone: the four parts read, the code checked and encoded, the
// bars and texts placed.
void BM_BuildEan13Symbol(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        auto s = TPriField::BarcodeFor(QStringLiteral("49%1 1 1 1").arg(1234567890 + (i++ % 1000)));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildEan13Symbol)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A barcode field printed as composition prints it: into the page store,
// which records the bars as rectangles for the printer or the PDF.
void BM_PrintEan13FieldToPageStore(benchmark::State& state) {
    TPrintPreview store;
    store.SetReference(600, 600, {4960, 7015});
    store.BeginDoc();
    TPriField f;
    f.SetFieldState(fsBarcode);
    int i = 0;
    for (auto _ : state) {
        if (i % 100 == 0) store.NewPage();  // a sheet of 100 labels
        f.SetRecordText(QStringLiteral("49%1 1 1 1").arg(1234567890 + (i++ % 1000)), 1, 1);
        f.PrintTo(*store.GetCanvas(), kField, kField, TMargins{}, QPoint(), true);
    }
    store.EndDoc();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintEan13FieldToPageStore)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The same into 600 dpi pixels (every dot of the field's white ground is
// written).
void BM_PrintEan13FieldToPixels(benchmark::State& state) {
    QImage device(kField.size(), QImage::Format_RGB32);
    QPainter p(&device);
    TPriField f;
    f.SetFieldState(fsBarcode);
    int i = 0;
    for (auto _ : state) {
        f.SetRecordText(QStringLiteral("49%1 1 1 1").arg(1234567890 + (i++ % 1000)), 1, 1);
        f.PrintTo(p, kField, kField, TMargins{}, QPoint(), true);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintEan13FieldToPixels)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_LayOutOneTextLine(benchmark::State& state) {
    QImage page(1181, 1748, QImage::Format_RGB32);
    TPriLabel l;
    l.SetBackImage(&page);
    l.SetMmWidth(880);
    l.SetMmHeight(100);
    l.SetSameFSize(16);
    int i = 0;
    for (auto _ : state) {
        l.SetDataString(QStringLiteral("山田 太郎 様 %1").arg(i++ % 1000));
        l.MmToScreen(page.size(), page.size(), 96);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayOutOneTextLine)->Unit(benchmark::kMicrosecond);

// A text field's printing for comparison: the line laid out and drawn into
// the page store.
void BM_PrintOneTextLineToPageStore(benchmark::State& state) {
    QImage page(1181, 1748, QImage::Format_RGB32);
    TPrintPreview store;
    store.SetReference(600, 600, {4960, 7015});
    store.BeginDoc();
    TPriField l;
    l.SetBackImage(&page);
    l.SetMmWidth(880);
    l.SetMmHeight(100);
    l.SetSameFSize(16);
    const QRect cell(0, 0, 2362, 3496);
    int i = 0;
    for (auto _ : state) {
        if (i % 100 == 0) store.NewPage();
        l.SetRecordText(QStringLiteral("山田 太郎 様 %1").arg(i++ % 1000), 1, 1);
        l.MmToScreen(page.size(), page.size(), 96);
        l.PrintTo(*store.GetCanvas(), QRect(0, 0, 2078, 236), cell, TMargins{}, QPoint(), true);
    }
    store.EndDoc();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintOneTextLineToPageStore)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
