// Documents with 1, 12 and 50 camera-size photos (6000 x 4000 JPEGs, made
// here), through velmora-tool as a user runs it, one process per step:
// build, info, render at 100 %, render again, print to PDF at 600 dpi. Each
// step reports its time and peak memory, and the cost per picture; then the
// first and a repeated render inside one process (the canvas's case).
//
// Targets (issue: pictures cost what they show), for 50 photos: info under
// 1 s and 300 MB, render at 100 % under 3 s, printing with a peak under
// 2 x one decoded photo plus the 600 dpi page; every picture embedded once
// in the PDF; cost per picture about flat from 1 to 50.

#include "BenchChild.h"
#include "BenchPhoto.h"
#include "document/DocumentCore.h"
#include "platform/codecs/Codecs.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace bench;

// The same photo as a different file: a comment segment after the start
// marker makes every file's bytes its own.
QByteArray variant(const QByteArray& jpeg, int n) {
    const QByteArray text = QByteArray("photo ") + QByteArray::number(n);
    QByteArray segment("\xFF\xFE", 2);
    const int len = int(text.size()) + 2;
    segment.append(char(len >> 8)).append(char(len & 0xFF)).append(text);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// An A4 page with a grid of 5 x 10 cells of 38 x 27 mm; the first n cells
// hold a photo each, so every picture is drawn at the same size whatever n.
QJsonObject spec(const QStringList& files) {
    QJsonArray objects;
    for (int i = 0; i < files.size(); ++i) {
        const int col = i % 5, row = i / 5;
        objects.append(QJsonObject{{"class", "TPriImage"},
                                   {"MmLeft", 100 + col * 390},
                                   {"MmTop", 100 + row * 280},
                                   {"MmWidth", 380},
                                   {"MmHeight", 270},
                                   {"file", files[i]}});
    }
    const QJsonObject paper{{"PaperVec", 1},   {"ScreenVec", 1},   {"XSize", 2100},
                            {"YSize", 2970},   {"LeftSpace", 0},   {"TopSpace", 0},
                            {"RightSpace", 0}, {"BottomSpace", 0}, {"XCount", 1},
                            {"YCount", 1},     {"XObjSize", 2100}, {"YObjSize", 2970}};
    return QJsonObject{{"paper", paper}, {"front", QJsonObject{{"objects", objects}}}};
}

} // namespace

// The photos and the in-process renders run in child processes of their
// own: a child's peak memory starts at the peak of the process that starts
// it, so this one must never hold a decoded photo or a document.
int makePhotos(const QString& dir) {
    const QByteArray jpeg = photoJpeg(11);
    const auto td = Clock::now();
    const QImage decoded = codec::decodeJpeg(jpeg);
    const double decodeMs = msSince(td);
    for (int i = 0; i < 50; ++i) {
        QFile out(QDir(dir).filePath(QStringLiteral("photo%1.jpg").arg(i)));
        if (!out.open(QIODevice::WriteOnly) || out.write(variant(jpeg, i)) <= 0) return 1;
    }
    QFile facts(QDir(dir).filePath("photo.txt"));
    if (!facts.open(QIODevice::WriteOnly)) return 1;
    facts.write(QByteArray::number(jpeg.size()) + " " + QByteArray::number(decoded.sizeInBytes()) +
                " " + QByteArray::number(decodeMs));
    return 0;
}

// Inside one process, as the canvas does it: the first render decodes each
// photo at its size on screen, a repeat finds the copies ready.
int renderInProcess(const QString& doc, int n) {
    DocumentCore core;
    if (!core.LoadTempLateFile(doc, 0)) return 1;
    const auto t0 = Clock::now();
    core.BltSizeCheck = bsNormal;
    core.FitToView(0, 0, 1000, 700);
    core.SetVisibleRect(0, 0, core.CanvasSize().width(), core.CanvasSize().height());
    core.RenderPage(nullptr, true);
    const double first = msSince(t0);
    const auto t1 = Clock::now();
    core.RenderPage(nullptr, true);
    const double repeat = msSince(t1);
    std::printf("%-8d %-14s %9.1f %9s %12.2f\n%-8d %-14s %9.1f %9s %12.2f\n\n", n,
                "in-process 1st", first, "", first / n, n, "in-process 2nd", repeat, "",
                repeat / n);
    std::fflush(stdout);
    return 0;
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--make-photos") return makePhotos(args[2]);
    if (args.size() == 4 && args[1] == "--in-process") return renderInProcess(args[2], args[3].toInt());

    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray tool = (QCoreApplication::applicationDirPath() + "/velmora-tool").toLocal8Bit();
    QTemporaryDir dir;
    std::fflush(stdout);
    if (runChild({self, "--make-photos", dir.path().toLocal8Bit()}).status != 0) return 1;
    QFile factsFile(dir.filePath("photo.txt"));
    if (!factsFile.open(QIODevice::ReadOnly)) return 1;
    const QList<QByteArray> facts = factsFile.readAll().split(' ');
    if (facts.size() != 3) return 1;
    const double fileMb = facts[0].toDouble() / 1048576.0;
    const double decodedMb = facts[1].toDouble() / 1048576.0;
    const double decodeMs = facts[2].toDouble();
    const double pageMb = 4960.0 * 7016 * 4 / 1048576.0;
    std::printf("photo 6000 x 4000: file %.1f MB, decoded %.1f MB in %.0f ms; A4 page at 600 dpi "
                "%.0f MB\n",
                fileMb, decodedMb, decodeMs, pageMb);
    QStringList files;
    for (int i = 0; i < 50; ++i) files << dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
    // What any child reports at least: the peak of this process when it
    // starts one (a child that does nothing shows it).
    const ChildRun floor = runChild({"/bin/true"});
    std::printf("peak memory floor (a child doing nothing): %.1f MB\n\n", floor.peakKb / 1024.0);

    bool allMet = true;
    std::printf("%-8s %-14s %9s %9s %12s\n", "photos", "step", "ms", "peak MB", "ms/photo");
    for (const int n : {1, 12, 50}) {
        const QString specPath = dir.filePath("spec.json"), doc = dir.filePath("doc.tda"),
                      png = dir.filePath("page.png"), pdf = dir.filePath("page.pdf");
        {
            QFile f(specPath);
            if (!f.open(QIODevice::WriteOnly)) return 1;
            f.write(QJsonDocument(spec(files.mid(0, n))).toJson());
        }
        struct Step {
            const char* name;
            std::vector<QByteArray> args;
        } steps[] = {
            {"build", {tool, "build", specPath.toLocal8Bit(), doc.toLocal8Bit()}},
            {"info", {tool, "info", doc.toLocal8Bit()}},
            {"render 100%", {tool, "render", doc.toLocal8Bit(), png.toLocal8Bit()}},
            {"render again", {tool, "render", doc.toLocal8Bit(), png.toLocal8Bit()}},
            {"print 600dpi",
             {tool, "print", doc.toLocal8Bit(), "--pdf", pdf.toLocal8Bit(), "--dpi", "600"}},
        };
        for (const Step& s : steps) {
            // info writes JSON to standard output; keep the table readable.
            std::vector<QByteArray> args = s.args;
            ChildRun r;
            if (std::string(s.name) == "info") {
                const QByteArray shell = "/bin/sh";
                QByteArray cmd;
                for (const QByteArray& a : args) cmd += "'" + a + "' ";
                cmd += "> /dev/null";
                r = runChild({shell, "-c", cmd});
            } else {
                r = runChild(args);
            }
            if (r.status != 0) {
                std::fprintf(stderr, "%d photos: %s failed (%d)\n", n, s.name, r.status);
                return 1;
            }
            std::printf("%-8d %-14s %9.0f %9.1f %12.1f\n", n, s.name, r.ms, r.peakKb / 1024.0, r.ms / n);
            if (n == 50) {
                const std::string name = s.name;
                if (name == "info") allMet = allMet && r.ms < 1000 && r.peakKb / 1024.0 < 300;
                if (name == "render 100%") allMet = allMet && r.ms < 3000;
                if (name == "print 600dpi") allMet = allMet && r.peakKb / 1024.0 < 2 * decodedMb + pageMb;
            }
        }
        QFile out(pdf);
        if (out.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = out.readAll();
            const int pictures = int(bytes.count("/Subtype /Image"));
            std::printf("%-8d %-14s %9s %9.1f   pictures embedded %d\n", n, "PDF size MB", "",
                        bytes.size() / 1048576.0, pictures);
            allMet = allMet && pictures == n;
        }

        std::fflush(stdout);
        if (runChild({self, "--in-process", doc.toLocal8Bit(), QByteArray::number(n)}).status != 0)
            return 1;
    }
    std::printf("targets %s\n", allMet ? "met" : "NOT met");
    return 0;
}
