#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
int g_screenDpi = 96;
} // namespace

QString applicationFolder() {
    QString dir = overrideFolder();
    if (dir.isEmpty()) {
        if (QCoreApplication::instance())
            dir = QCoreApplication::applicationDirPath();
        else
            dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    }
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}

void setApplicationFolder(const QString& folder) { overrideFolder() = folder; }

int screenDpi() { return g_screenDpi; }
void setScreenDpi(int dpi) { g_screenDpi = dpi > 0 ? dpi : 96; }
