// What the fuzz targets share: a Qt application for the readers that need
// one (fonts, pixmaps), and a scratch file for the readers that take a path.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline void ensureApp() {
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Readers' warnings would flood the output of a long run.
        qputenv("QT_LOGGING_RULES", "*.warning=false");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// Aborts on a lone surrogate: every value a reader gives must be text.
inline void checkText(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            std::abort();
    }
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The input as a file with the given name in a private folder.
inline QString asFile(const uint8_t* data, size_t size, const char* name) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        f.close();
    }
    return path;
}

} // namespace fuzz
