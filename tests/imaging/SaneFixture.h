#pragma once

#include "imaging/scan/Scanner.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>

// A private libsane configuration that knows only the "test" backend, with
// a bed large enough for A4. libsane reads SANE_CONFIG_DIR once per process,
// so the folder is one for the whole process and each configuration
// rewrites its files; the shared scanner is released on both ends, so every
// test starts libsane afresh and it reads them again.
class SaneConfig {
public:
    // devices: the test backend's device count; 0 gives an empty backend
    // list (no scanner at all).
    explicit SaneConfig(int devices = 2) {
        keepTestBackendLoaded();
        ReleaseScannerInstance();
        const QString root = folder().path() + QLatin1Char('/');
        write(root + "dll.conf", devices > 0 ? "test\n" : "");
        write(root + "test.conf", QByteArray("number_of_devices ") + QByteArray::number(devices) +
                                      "\ngeometry_min 0.0\ngeometry_max 300.0\n"
                                      "geometry_quant 1.0\n");
        qputenv("SANE_CONFIG_DIR", folder().path().toUtf8());
    }
    ~SaneConfig() { ReleaseScannerInstance(); }
    static const QTemporaryDir& folder() {
        static QTemporaryDir dir;
        return dir;
    }
    QString path() const { return folder().path(); }

    // What scanimage makes of the same device and options: an independent
    // reading of the backend to compare ours with.
    QImage scanimage(const QStringList& options) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), folder().path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("scanimage"),
                QStringList{QStringLiteral("-d"), QStringLiteral("test:0"),
                            QStringLiteral("--format=pnm")} +
                    options);
        if (!p.waitForFinished(20000)) return {};
        QImage img;
        img.loadFromData(p.readAllStandardOutput(), "PNM");
        return img;
    }

private:
    // The test backend loses its reader thread's buffer when a scan is
    // cancelled under it; with the backend unloaded at sane_exit that shows
    // up as a leak without a name. Kept loaded, the report names the
    // backend and SaneLeakSuppressions.cpp can tell it from ours.
    static void keepTestBackendLoaded() {
        static void* backend = dlopen(VELMORA_SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW);
        (void)backend;
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

// Largest difference of any colour channel between two pictures of one
// size; -1 when the sizes differ.
inline int maxDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            worst = std::max({worst, std::abs(qRed(p[c]) - qRed(q[c])),
                              std::abs(qGreen(p[c]) - qGreen(q[c])),
                              std::abs(qBlue(p[c]) - qBlue(q[c]))});
        }
    }
    return worst;
}
