// velmora-icons: writes the program's icon for the icon theme of an
// installation, hicolor/<N>x<N>/apps/velmora.png below the given folder,
// from the same drawing as the window icon. Run by the build.

#include "art/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: velmora-icons OUTPUT-FOLDER\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(dir) ||
            !art::appIconImage(size).save(dir + QStringLiteral("/velmora.png"))) {
            std::fprintf(stderr, "velmora-icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
