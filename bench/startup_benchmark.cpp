// Start-up of the program, as a whole process: from the start to the
// calendar wizard on screen, and to the first page painted after it, each
// against the start-up of a minimal Qt widgets program (shown window, first
// paint) measured in the same run. Target: at most 3 times. A run counts
// only when the program says it reached the wizard or the page: a second
// instance that hands over to a running one and exits is no start.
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
    int failed = 0;
    auto reached = [&](const char* what, std::vector<double>& into) {
        QStringList lines;
        const double ms = run(dir + "velmora",
                              {"--no-splash", QStringLiteral("--bench-startup=%1").arg(what)}, &lines);
        if (lines.contains(QStringLiteral("reached %1").arg(what)))
            into.push_back(ms);
        else
            ++failed;
    };
    for (int i = 0; i < rounds; ++i) {
        minimal.push_back(run(dir + "bench_minimal_window", {}, nullptr));
        reached("wizard", wizard);
        reached("page", page);
    }
    if (failed > 0 || wizard.empty() || page.empty()) {
        std::printf("%d of %d runs never reached the wizard or the page (another instance "
                    "running?): no figures\n",
                    failed, 2 * rounds);
        return 1;
    }
    const double m = median(minimal), w = median(wizard), p = median(page);
    std::printf("minimal Qt window shown and painted  %8.1f ms\n", m);
    std::printf("velmora: calendar wizard shown       %8.1f ms   ratio %.2f (target <= 3)\n", w,
                m > 0 ? w / m : 0.0);
    std::printf("velmora: first page painted          %8.1f ms   ratio %.2f (target <= 3)\n", p,
                m > 0 ? p / m : 0.0);
    return 0;
}
