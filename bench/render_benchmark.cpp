// Rendering speed: a full A4 calendar page at 100 % with a 24-megapixel
// JPEG background, 12 calendars and 40 text objects, first and repeated;
// and text layout throughput in both writing directions.

#include "document/DocumentCore.h"
#include "objects/PriCarendar.h"
#include "objects/PriLabel.h"
#include "objects/RenderStats.h"
#include "platform/codecs/Codecs.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

// Builds a 6000 x 4000 picture whose red, green and blue ramp with x, y and x + y, then encodes it
// at quality 90; for example, pixel (48, 32) gets 48/24 = 2, 32/16 = 2 and 80/40 = 2.
QByteArray photoJpeg() {
    QImage img(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb((x / 24) & 0xFF, (y / 16) & 0xFF, ((x + y) / 40) & 0xFF);
    }
    return codec::encodeJpeg(img, 90);
}

// Mixes kanji, kana, Latin letters, digits, brackets and punctuation, so each label's layout meets
// every kind of character.
const QString kMixed = QStringLiteral(
    "二〇二六年の春、桜の咲く公園で「カレンダー」を作りました。ABCと123も混ざります。"
    "ちょっと待って、コーヒーはいかが？（令和八年）");

// A calendar document saved to a file, as a user would have it.
QString calendarDocument(const QTemporaryDir& dir) {
    const QString photo = dir.filePath("photo.jpg");
    QFile f(photo);
    f.open(QIODevice::WriteOnly);
    // The photo goes to a file so that the background can be loaded by path, as a saved document
    // does it.
    f.write(photoJpeg());
    f.close();
    DocumentCore doc;
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetXCount(1);
    p.SetYCount(1);
    p.SetXObjSize(2100);
    p.SetYObjSize(2970);
    doc.BackObject().LoadBackFile(photo);
    for (int i = 0; i < 12; ++i) {
        auto c = std::make_unique<TPriCarendar>();
        // Places the calendars in 3 columns and 4 rows; i = 7 gives left 100 + 1 * 650 = 750 and
        // top 1200 + 2 * 420 = 2040.
        c->SetMmLeft(100 + (i % 3) * 650);
        c->SetMmTop(1200 + (i / 3) * 420);
        c->SetMmWidth(600);
        c->SetMmHeight(380);
        c->SetMonth(i + 1);
        c->SetSameFSize(8);
        doc.AppendObject(std::move(c));
    }
    for (int i = 0; i < 40; ++i) {
        auto l = std::make_unique<TPriLabel>();
        // Places the labels in 4 columns and 10 rows; i = 13 gives left 580 and top 400.
        l->SetMmLeft(100 + (i % 4) * 480);
        l->SetMmTop(100 + (i / 4) * 100);
        l->SetMmWidth(450);
        l->SetMmHeight(90);
        l->SetSameFSize(9);
        // Every fifth label (i = 0, 5, 10, ...) uses faLong, so 8 of the 40 use it and the rest
        // use faSide.
        l->SetFontAngle(i % 5 == 0 ? faLong : faSide);
        // Takes the first 20 to 59 characters, so the labels differ in length.
        l->SetDataString(kMixed.left(20 + i));
        doc.AppendObject(std::move(l));
    }
    const QString path = dir.filePath("calendar.tda");
    // The benchmarks start from this file, loading it as a user's document, rather than from the
    // object built here.
    doc.SaveTempLateFile(path, 0);
    return path;
}

struct Counts {
    RenderStats stats;
    double ms;
};

void printCounts(const char* what, const Counts& c) {
    std::printf("%-22s %9.1f ms   text layouts %4llu   picture decodes %2llu   picture rescales %2llu\n",
                what, c.ms, static_cast<unsigned long long>(c.stats.textLayouts),
                static_cast<unsigned long long>(c.stats.pictureDecodes),
                static_cast<unsigned long long>(c.stats.pictureRescales));
}

// Resets the shared counters before starting the clock, so the returned counts cover only what f
// did.
template <typename F> Counts measured(F&& f) {
    RenderStats::reset();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    return {RenderStats::counters(), std::chrono::duration<double, std::milli>(t1 - t0).count()};
}

void BM_RepeatRender(benchmark::State& st) {
    static QTemporaryDir dir;
    // The statics build and load the document once for every run, and the first render happens in
    // the initializer, so only repeat renders are timed.
    static const QString path = calendarDocument(dir);
    static DocumentCore doc;
    static bool ready = [] {
        doc.LoadTempLateFile(path, 0);
        doc.FitToView(0, 0, 1000, 700);
        doc.RenderPage(nullptr, true);
        return true;
    }();
    (void)ready;
    for (auto _ : st) doc.RenderPage(nullptr, true);
}
BENCHMARK(BM_RepeatRender)->Unit(benchmark::kMillisecond);

void BM_TextLayout(benchmark::State& st) {
    // A box large enough for every character to be placed.
    QImage page(1600, 2400, QImage::Format_RGB32);
    QString text;
    while (text.size() < 10000) text += kMixed + QStringLiteral("\r\n");
    text.truncate(10000);
    TPriLabel l;
    l.SetBackImage(&page);
    l.SetMmWidth(4000);
    l.SetMmHeight(6000);
    l.SetSameFSize(8);
    l.SetKinsokuCheck(true);
    l.SetFontAngle(st.range(0) ? faLong : faSide);
    l.SetDataString(text);
    for (auto _ : st) {
        l.SetDataString(text);
        l.MmToScreen(page.size(), page.size(), 96);
    }
    // Each iteration counts all 10000 characters, so the reported rate is characters per second.
    st.SetItemsProcessed(st.iterations() * text.size());
    st.SetLabel(st.range(0) ? "vertical, characters/s" : "horizontal, characters/s");
}
BENCHMARK(BM_TextLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Selects the offscreen platform before QGuiApplication is made, so the program runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // First render of a freshly read document, then a repeat: the repeat
    // must do no text layout, no picture decode and no picture rescale.
    QTemporaryDir dir;
    const QString path = calendarDocument(dir);
    DocumentCore doc;
    // Measures each phase of one document on its own: the read, the first render with its fit, and
    // then the repeat.
    const Counts read = measured([&] { doc.LoadTempLateFile(path, 0); });
    const Counts first = measured([&] {
        doc.FitToView(0, 0, 1000, 700);
        doc.RenderPage(nullptr, true);
    });
    const Counts repeat = measured([&] { doc.RenderPage(nullptr, true); });
    printCounts("read document", read);
    printCounts("first render (fit+draw)", first);
    printCounts("repeat render", repeat);

    // The printed counts come first, then the library runs the timed benchmarks, with any of its
    // flags taken from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
