// velmora-tool records over record files at the limits of data files, as a
// user runs it: its own process, the JSON written to a file. Printed per
// file: whether it was read, time, peak memory, and the JSON's size.
//
// Targets (release build): every file in at most a few seconds and well
// under 512 MiB, memory flat in the number of records: a file of the most
// lines, one of the most values, and one line of the most bytes are read;
// a file of 2 M short lines (beyond the line limit) is refused at once.
//
//   bench_records

#include "BenchChild.h"
#include "platform/Limits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

using bench::ChildRun;
using bench::runChild;

constexpr qint64 kBytes = limits::kMaxDataFileBytes;

// Files are written a piece at a time: a child started with posix_spawn
// shares this process's memory until it runs the tool, and its peak would
// count the peak of this one.
using Writer = std::function<void(QFile&)>;

// `count` lines of exactly `width` bytes each, the line break included:
// a number, a comma, and digits to fill.
Writer numberedLines(qint64 count, int width) {
    return [=](QFile& f) {
        for (qint64 i = 0; i < count; ++i) {
            QByteArray line = QByteArray::number(i % 100000).rightJustified(5, '0') + ',';
            line += QByteArray(width - 1 - line.size(), char('0' + i % 10));
            f.write(line + '\n');
        }
    };
}

// The most values in all, each of three bytes, filling the byte limit.
void mostValues(QFile& f) {
    const qint64 perLine = limits::kMaxRecordLineValues;
    QByteArray line(qsizetype(perLine * 4), ',');
    for (qsizetype i = 0; i < line.size(); i += 4)
        line.replace(i, 3, "xyz");
    line.back() = '\n';
    for (qint64 i = 0; i < limits::kMaxRecordValues / perLine; ++i)
        f.write(line);
}

// One line of one key and one value up to the byte limit.
void oneLine(QFile& f) {
    f.write("k,");
    const QByteArray piece(1 << 20, 'x');
    for (qint64 left = kBytes - 2; left > 0; left -= piece.size())
        f.write(piece.constData(), std::min<qint64>(left, piece.size()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray tool =
        (QCoreApplication::applicationDirPath() + "/velmora-tool").toLocal8Bit();
    QTemporaryDir dir;
    const struct {
        const char* name;
        Writer write;
    } files[] = {
        {"most-lines.csv",
         numberedLines(limits::kMaxDataFileLines, int(kBytes / limits::kMaxDataFileLines))},
        {"most-values.csv", mostValues},
        {"one-line.csv", oneLine},
        {"2M-short-lines.csv", numberedLines(2 * limits::kMaxDataFileLines,
                                             int(kBytes / (2 * limits::kMaxDataFileLines)))},
    };
    std::printf("%-20s %9s %6s %9s %10s %10s\n", "file", "file MiB", "read", "seconds", "peak MiB",
                "JSON MiB");
    for (const auto& f : files) {
        const QString path = dir.filePath(f.name), json = dir.filePath("out.json");
        {
            QFile data(path);
            if (!data.open(QIODevice::WriteOnly)) return 1;
            f.write(data);
        }
        const ChildRun r =
            runChild({"/bin/sh", "-c", "exec \"$0\" records \"$1\" >\"$2\" 2>/dev/null", tool,
                      path.toLocal8Bit(), json.toLocal8Bit()});
        std::printf("%-20s %9.1f %6s %9.2f %10.1f %10.1f\n", f.name,
                    QFileInfo(path).size() / (1024.0 * 1024.0), r.status == 0 ? "yes" : "no",
                    r.ms / 1000, r.peakKb / 1024.0, QFileInfo(json).size() / (1024.0 * 1024.0));
        std::fflush(stdout);
        QFile::remove(path);
        QFile::remove(json);
    }
    return 0;
}
