// Dragging on the canvas: the A4 photo template with a 24-megapixel
// background at 100 %, a move drag of its picture, a resize drag and a line
// end drag, 500 mouse moves each. Every move is timed together with the
// repaint it causes; the target is one frame at 60 Hz (16 ms) at worst, with
// no picture rescale and no text layout while the mouse moves.

#include "canvas/PriPaint.h"
#include "objects/RenderStats.h"
#include "platform/AppFolder.h"
#include "platform/codecs/Codecs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray photoJpeg() {
    QImage img(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb((x / 24) & 0xFF, (y / 16) & 0xFF, ((x + y) / 40) & 0xFF);
    }
    return codec::encodeJpeg(img, 90);
}

struct Result {
    double mean = 0, worst = 0, p99 = 0;
    RenderStats stats;
};

// Replays the moves of one drag and times each move with its repaint.
Result replay(TPriPaint& paint, QPoint from, const std::function<QPoint(int)>& path,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
    paint.PageMouseDown(Qt::LeftButton, mods, false, from);
    std::vector<double> times;
    RenderStats::reset();
    for (int i = 0; i < 500; ++i) {
        const QPoint p = path(i);
        const auto t0 = std::chrono::steady_clock::now();
        paint.PageMouseMove(mods, p);
        paint.repaint();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    Result r;
    r.stats = RenderStats::counters();
    paint.PageMouseUp(mods, path(499));
    for (double t : times)
        r.mean += t / static_cast<double>(times.size());
    r.worst = *std::max_element(times.begin(), times.end());
    // One slow frame in 500 is a hiccup of the machine; the 99th percentile
    // is what a user feels while dragging.
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    r.p99 = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))];
    return r;
}

void report(const char* what, const Result& r) {
    std::printf(
        "%-18s mean %6.2f ms   p99 %6.2f ms   worst %6.2f ms   text layouts %llu   "
        "picture rescales %llu   decodes %llu\n",
        what, r.mean, r.p99, r.worst, static_cast<unsigned long long>(r.stats.textLayouts),
        static_cast<unsigned long long>(r.stats.pictureRescales),
        static_cast<unsigned long long>(r.stats.pictureDecodes));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setScreenDpi(96);
    const QString templ = applicationFolder() + QStringLiteral("Template/A4/壁掛け_写真.tda");
    if (!QFile::exists(templ)) {
        std::fprintf(stderr, "missing template %s\n", qPrintable(templ));
        return 1;
    }
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.jpg");
    {
        QFile f(photo);
        f.open(QIODevice::WriteOnly);
        f.write(photoJpeg());
    }

    QWidget view;
    view.resize(1000, 700);
    TPriPaint paint(&view);
    if (!paint.LoadTempLateFile(templ)) return 1;
    paint.Core().BackObject().LoadBackFile(photo);
    paint.FitToView(0, 0, 1000, 700);
    paint.SetVisibleRect(0, 0, std::min(paint.width(), 1000), std::min(paint.height(), 700));
    view.show();
    paint.RenderPage(nullptr, true, true);
    QCoreApplication::processEvents();
    std::printf("canvas %d x %d, visible %d x %d, background 6000 x 4000\n", paint.width(),
                paint.height(), paint.VisibleRect().width(), paint.VisibleRect().height());

    // The topmost object under the middle of the visible part is dragged.
    const auto& objects = paint.Core().ObjectList();
    if (objects.empty()) return 1;
    TPriBase* target = objects.front().get();
    for (auto& o : objects)
        if (o->BoundsRect().intersects(paint.VisibleRect()) && !o->LockCheck()) target = o.get();
    const QPoint grab = target->BoundsRect().center();
    paint.PageMouseDown(Qt::LeftButton, Qt::NoModifier, false, grab);
    paint.PageMouseUp(Qt::NoModifier, grab);

    auto circle = [grab](int radius) {
        return [grab, radius](int i) {
            const double a = i * 2 * M_PI / 125.0;
            return grab + QPoint(static_cast<int>(radius * std::cos(a)),
                                 static_cast<int>(radius * std::sin(a)));
        };
    };
    report("move drag", replay(paint, grab, circle(150)));

    target = paint.Core().SelectList().front();
    const QRect b = target->BoundsRect();
    const QPoint corner = b.topLeft() + QPoint(b.width(), b.height());
    report("resize drag", replay(paint, corner, [corner](int i) {
               return corner + QPoint(i % 100 - 50, (i * 7) % 80 - 40);
           }));

    // A line to drag by its end: the canvas redraws the visible part for it.
    paint.Core().ObjectMode = omLine;
    paint.Core().SelectCheck = mnNone;
    paint.ClearSelection();
    paint.PageMouseDown(Qt::LeftButton, Qt::NoModifier, false, QPoint(100, 600));
    paint.PageMouseMove(Qt::NoModifier, QPoint(400, 650));
    paint.PageMouseUp(Qt::NoModifier, QPoint(400, 650));
    report("line end drag", replay(paint, QPoint(400, 650), [](int i) {
               return QPoint(400 + i % 200, 650 - (i * 3) % 150);
           }));
    return 0;
}
