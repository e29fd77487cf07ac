// Start-up of the program, as a whole process: from the start to the
// calendar wizard on screen, and to the first page painted after it, each
// against the start-up of a minimal Qt widgets program (shown window, first
// paint) measured in the same run. Target: at most 3 times.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs a program to its end and returns its wall time.
double run(const QString& program, const QStringList& args, QStringList* lines) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(60000);
    const double ms = t.nsecsElapsed() / 1e6;
    if (lines) *lines << QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath() + '/';
    const int rounds = 7;
    std::vector<double> minimal, wizard, page;
    for (int i = 0; i < rounds; ++i) {
        minimal.push_back(run(dir + "bench_minimal_window", {}, nullptr));
        wizard.push_back(run(dir + "velmora", {"--no-splash", "--bench-startup=wizard"}, nullptr));
        page.push_back(run(dir + "velmora", {"--no-splash", "--bench-startup=page"}, nullptr));
    }
    const double m = median(minimal), w = median(wizard), p = median(page);
    std::printf("minimal Qt window shown and painted  %8.1f ms\n", m);
    std::printf("velmora: calendar wizard shown       %8.1f ms   ratio %.2f (target <= 3)\n", w,
                m > 0 ? w / m : 0.0);
    std::printf("velmora: first page painted          %8.1f ms   ratio %.2f (target <= 3)\n", p,
                m > 0 ? p / m : 0.0);
    return 0;
}
