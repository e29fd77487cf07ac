#include "document/NamedFiles.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace namedfiles {

QString baseFolder(const QString& documentPath) {
    return documentPath.isEmpty() ? QDir::currentPath() : QFileInfo(documentPath).absolutePath();
}

QString resolve(const QString& name, const QString& documentPath) {
    if (name.isEmpty()) return {};
    return QDir::cleanPath(QDir(baseFolder(documentPath)).absoluteFilePath(name));
}

QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

namespace {

bool inside(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    QString f = canonical(folder);
    if (f == path) return true;
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return path.startsWith(f);
}

} // namespace

bool trusted(const QString& path, const QString& documentPath) {
    if (path.isEmpty()) return false;
    const QString p = canonical(path);
    if (inside(p, baseFolder(documentPath))) return true;
    QStringList places = paths::recordFileFolders() + paths::fieldFileFolders();
    places << paths::documentsFolder() << paths::sozaiFolder();
    // A session without a pictures folder gives the home folder, which
    // holds far more than pictures.
    const QString pictures = paths::picturesFolder();
    if (canonical(pictures) != canonical(QDir::homePath())) places << pictures;
    for (const QString& place : places)
        if (inside(p, place)) return true;
    return false;
}

} // namespace namedfiles
