// A merged card job as a user runs it: velmora-tool print, one process per
// job, an A4 sheet of 10 business cards (91 x 55 mm, 2 x 5, margins 14 mm
// left and 11 mm top, no gaps), each card four merged lines of Japanese text
// (name, company, address, telephone), an EAN-13 from the record and a
// frame, records from a CSV made here, printed to PDF at 300 dpi in mode 3.
// Printed per record count: time, records per second, time per record,
// peak memory and PDF size.
//
// Reference on this kind of machine (another label program's batch tool):
// 1,000 records 1.65 s and 116 MiB; 10,000 records in one run 10.3 s when
// split into ten runs. Targets: 1,000 records in at most 0.33 s; 10,000 in
// one run in at most 2.06 s with at most 116 MiB; time per record flat.
//
//   bench_merge_print [COUNT...]     (default 100 1000 10000)

#include "BenchChild.h"
#include "platform/Cp932.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using bench::ChildRun;
using bench::runChild;

QJsonObject field(int category, const QString& name, int l, int t, int w, int h, int size,
                  bool barcode = false) {
    QJsonObject o{{"kind", 2},
                  {"MmLeft", l},
                  {"MmTop", t},
                  {"MmWidth", w},
                  {"MmHeight", h},
                  {"CategoryNum", category},
                  {"CategoryName", name},
                  {"SameFSize", size}};
    if (barcode) o.insert("FieldState", "fsBarcode");
    return o;
}

QJsonObject cards() {
    QJsonObject paper{{"PaperVec", 1},      {"XSize", 2100},   {"YSize", 2970},
                      {"LeftSpace", 140},   {"TopSpace", 110}, {"RightSpace", 140},
                      {"BottomSpace", 110}, {"XSpace", 0},     {"YSpace", 0},
                      {"XCount", 2},        {"YCount", 5},     {"XObjSize", 910},
                      {"YObjSize", 550}};
    QJsonArray objects{
        QJsonObject{
            {"kind", 3}, {"MmLeft", 20}, {"MmTop", 20}, {"MmWidth", 870}, {"MmHeight", 510}},
        field(1, QStringLiteral("氏名"), 60, 40, 500, 80, 14),
        field(2, QStringLiteral("会社"), 60, 130, 780, 55, 9),
        field(3, QStringLiteral("住所"), 60, 190, 780, 55, 8),
        field(4, QStringLiteral("電話"), 60, 250, 780, 55, 8),
        field(5, QStringLiteral("JAN"), 500, 320, 360, 200, 0, true),
    };
    return QJsonObject{
        {"paper", paper}, {"PrintMode", 3}, {"front", QJsonObject{{"objects", objects}}}};
}

QByteArray csv(int records) {
    const QString family[] = {QStringLiteral("山田"), QStringLiteral("佐藤"),
                              QStringLiteral("鈴木"), QStringLiteral("高橋"),
                              QStringLiteral("田中")};
    const QString given[] = {QStringLiteral("太郎"), QStringLiteral("花子"), QStringLiteral("一郎"),
                             QStringLiteral("美咲")};
    const QString towns[] = {QStringLiteral("東京都港区芝公園四丁目"),
                             QStringLiteral("大阪府大阪市北区梅田三丁目"),
                             QStringLiteral("北海道札幌市中央区北一条西")};
    QString text;
    for (int i = 0; i < records; ++i) {
        const QString code =
            QStringLiteral("49%1").arg(i % 10000000000LL, 10, 10, QLatin1Char('0'));
        text += QStringLiteral(
                    "%1,%2 %3,株式会社ベルモラ商事 第%4営業部,%5%6-%7,03-%8-%9,%10 1 1 1\r\n")
                    .arg(i + 1)
                    .arg(family[i % 5], given[i % 4])
                    .arg(i % 9 + 1)
                    .arg(towns[i % 3])
                    .arg(i % 30 + 1)
                    .arg(i % 12 + 1)
                    .arg(1000 + i % 9000)
                    .arg(2000 + i * 7 % 8000)
                    .arg(code);
    }
    return cp932::encode(text);
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {100, 1000, 10000};
    const QByteArray tool =
        (QCoreApplication::applicationDirPath() + "/velmora-tool").toLocal8Bit();
    QTemporaryDir dir;
    const QString spec = dir.filePath("cards.json"), tda = dir.filePath("cards.tda");
    if (!write(spec, QJsonDocument(cards()).toJson()) ||
        runChild({tool, "build", spec.toLocal8Bit(), tda.toLocal8Bit()}).status != 0) {
        std::fprintf(stderr, "bench_merge_print: cannot build the card document\n");
        return 1;
    }
    std::printf("%8s %9s %10s %12s %10s %10s\n", "records", "seconds", "records/s", "ms/record",
                "peak MiB", "PDF MiB");
    for (int n : counts) {
        const QString data = dir.filePath(QStringLiteral("r%1.csv").arg(n));
        const QString pdf = dir.filePath(QStringLiteral("r%1.pdf").arg(n));
        if (!write(data, csv(n))) return 1;
        const ChildRun r = runChild({tool, "print", tda.toLocal8Bit(), "--pdf", pdf.toLocal8Bit(),
                                     "--dpi", "300", "--mode", "3", "--records",
                                     data.toLocal8Bit()});
        if (r.status != 0) {
            std::fprintf(stderr, "bench_merge_print: %d records: the tool failed (%d)\n", n,
                         r.status);
            return 1;
        }
        const double seconds = r.ms / 1000;
        std::printf("%8d %9.2f %10.0f %12.3f %10.1f %10.2f\n", n, seconds, n / seconds, r.ms / n,
                    r.peakKb / 1024.0,
                    QFileInfo(pdf).size() / (1024.0 * 1024.0));
        std::fflush(stdout);
        QFile::remove(pdf);
    }
    return 0;
}
