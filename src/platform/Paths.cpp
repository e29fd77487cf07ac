#include "platform/Paths.h"

#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Where an installation keeps its data and modules, relative to the folder
// of the installed executables; the build fills these in from the install
// directories it was configured with.
#ifndef VELMORA_REL_DATADIR
#define VELMORA_REL_DATADIR "../share/velmora"
#endif
#ifndef VELMORA_REL_MANUALDIR
#define VELMORA_REL_MANUALDIR "../share/doc/velmora/manual"
#endif
#ifndef VELMORA_REL_MODULEDIR
#define VELMORA_REL_MODULEDIR "../lib/velmora"
#endif

namespace paths {
namespace {

QString withSlash(QString dir) {
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

// The installed data folder next to the executables' folder, or empty when
// the program does not run from an installation.
QString installedDataFolder() {
    const QString dir = QDir::cleanPath(applicationFolder() + QStringLiteral(VELMORA_REL_DATADIR));
    return QFileInfo(dir).isDir() ? withSlash(dir) : QString();
}

QString env(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// An XDG base directory: the variable when it holds an absolute path, else
// the default below the home folder.
QString xdgBase(const char* variable, const QString& fallbackBelowHome) {
    const QString v = env(variable);
    if (QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

// What `xdg-user-dir NAME` answers: the entry XDG_<NAME>_DIR of
// user-dirs.dirs, else the variable of that name; empty when neither is set.
QString xdgUserDir(const QString& name) {
    const QString key = QStringLiteral("XDG_") + name + QStringLiteral("_DIR");
    QFile f(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) +
            QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly)) {
        const QRegularExpression line(QStringLiteral("^\\s*") + key +
                                      QStringLiteral("\\s*=\\s*\"([^\"]*)\"\\s*$"));
        while (!f.atEnd()) {
            const auto m = line.match(QString::fromUtf8(f.readLine()).trimmed());
            if (!m.hasMatch()) continue;
            QString dir = m.captured(1);
            if (dir.startsWith(QLatin1String("$HOME"))) dir = QDir::homePath() + dir.mid(5);
            if (QDir::isAbsolutePath(dir)) return QDir::cleanPath(dir);
        }
    }
    const QString v = env(key.toLatin1().constData());
    if (QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
    return QString();
}

// The documents folder `xdg-user-dir DOCUMENTS` names, else ~/Documents.
QString xdgDocuments() {
    const QString dir = xdgUserDir(QStringLiteral("DOCUMENTS"));
    return dir.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : dir;
}

QString made(const QString& folder) {
    QDir().mkpath(folder);
    return withSlash(folder);
}

// A folder only this user may enter: what is missing of it is made with
// mode 0700 (parents too, as the XDG base directory rules ask), and an
// existing one of ours that others may enter is closed to them. A link in
// its place is left as it is (the user put it there).
QString madePrivate(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    QStringList missing;
    for (QString at = clean; !QFileInfo::exists(at) && !QFileInfo(at).isSymLink();) {
        missing.prepend(at);
        const QString up = QFileInfo(at).absolutePath();
        if (up == at) break;
        at = up;
    }
    for (const QString& dir : std::as_const(missing))
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
    const QByteArray name = QFile::encodeName(clean);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 07700);
    return withSlash(folder);
}

// A file of the user's FOLDER (the settings folder unless given). Such
// files used to live in settings/ below the application folder; one found
// there while the user's folder has none is taken over once: copied, and
// removed where it was when that folder allows it.
QString settingsFileNamed(const QString& name, const QString& folder = settingsFolder()) {
    const QString path = folder + name;
    if (layout() == Layout::User && !QFileInfo::exists(path)) {
        for (const QString& old : {applicationFolder(), dataFolder()}) {
            const QString oldPath = old + QStringLiteral("settings/") + name;
            if (!QFileInfo(oldPath).isFile()) continue;
            if (QFile::copy(oldPath, path)) {
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
                QFile::remove(oldPath);
            }
            break;
        }
    }
    return path;
}

} // namespace

Layout layout() {
    if (!installedDataFolder().isEmpty()) return Layout::User;
    return QFileInfo(applicationFolder()).isWritable() ? Layout::Portable : Layout::User;
}

QString dataFolder() {
    const QString installed = installedDataFolder();
    return installed.isEmpty() ? applicationFolder() : installed;
}

QString moduleFolder() {
    if (installedDataFolder().isEmpty()) return applicationFolder();
    return withSlash(QDir::cleanPath(applicationFolder() + QStringLiteral(VELMORA_REL_MODULEDIR)));
}

QString templateFolder(const QString& kind) {
    return dataFolder() + QStringLiteral("Template/") + kind;
}
QString sozaiFolder() {
    return dataFolder() + QStringLiteral("sozai");
}
QString holidayFile() {
    return dataFolder() + QStringLiteral("HolidayList/holiday.dat");
}
QString messageFile() {
    return dataFolder() + QStringLiteral("settings/outmessage.txt");
}
QString sideImagesFile() {
    return dataFolder() + QStringLiteral("settings/stImage.ims");
}
QString fontAliasFile() {
    return dataFolder() + QStringLiteral("settings/fontalias.txt");
}
QString cardPaperFile() {
    return dataFolder() + QStringLiteral("settings/carddata.cdd");
}

QString manualFolder() {
    if (installedDataFolder().isEmpty()) return applicationFolder() + QStringLiteral("manual/");
    return withSlash(QDir::cleanPath(applicationFolder() + QStringLiteral(VELMORA_REL_MANUALDIR)));
}

QString settingsFolder() {
    if (layout() == Layout::Portable) return made(applicationFolder() + QStringLiteral("settings"));
    // Only the user's, as it always was: their settings are nobody else's.
    return madePrivate(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) +
                       QStringLiteral("/velmora"));
}

QString settingsFile() {
    return settingsFileNamed(QStringLiteral("settings.ini"));
}
QString printerChoiceFile() {
    return settingsFileNamed(QStringLiteral("printer.dat"));
}
QString userCardPaperFile() {
    return settingsFileNamed(QStringLiteral("usercarddata.cdd"));
}
QString historyDatabase() {
    const QString name = QStringLiteral("history.sqlite");
    if (layout() == Layout::Portable) return settingsFileNamed(name);
    // The history is state the program keeps, not a setting: it goes with
    // $XDG_STATE_HOME, private like the settings folder as it lists the
    // user's documents and where they are.
    const QString folder = madePrivate(xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")) +
                                       QStringLiteral("/velmora"));
    const QString path = folder + name;
    // It used to live in the settings folder: one found there while the
    // state folder has none is moved over once, with a journal SQLite left
    // beside it. When both are there the new one is the history and the
    // old one is left alone.
    const QString old =
        xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/velmora/") + name;
    if (!QFileInfo::exists(path) && QFileInfo(old).isFile() && QFile::rename(old, path)) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QString journal = QStringLiteral("-journal");
        if (QFileInfo(old + journal).isFile() && !QFileInfo::exists(path + journal))
            QFile::rename(old + journal, path + journal);
    }
    return settingsFileNamed(name, folder);
}

QString picturesFolder() {
    const QString dir = xdgUserDir(QStringLiteral("PICTURES"));
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QDir::homePath();
}

QString documentsFolder() {
    if (layout() == Layout::Portable) return applicationFolder() + QStringLiteral("UserData");
    return xdgDocuments() + QStringLiteral("/Velmora");
}

namespace {
QString userDataFolder(const char* name) {
    if (layout() == Layout::Portable) return made(applicationFolder() + QLatin1String(name));
    return made(xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")) +
                QStringLiteral("/velmora/") + QLatin1String(name));
}
QStringList bothFolders(const char* name) {
    QStringList list{userDataFolder(name)};
    const QString shipped = dataFolder() + QLatin1String(name) + QLatin1Char('/');
    if (!list.contains(shipped)) list << shipped;
    return list;
}
} // namespace

QString recordFileFolder() {
    return userDataFolder("recordfile");
}
QStringList recordFileFolders() {
    return bothFolders("recordfile");
}
QString fieldFileFolder() {
    return userDataFolder("fieldfile");
}
QStringList fieldFileFolders() {
    return bothFolders("fieldfile");
}

QString tempFolder() {
    if (layout() == Layout::Portable) {
        const QString dir = made(applicationFolder() + QStringLiteral("temp"));
        ::chmod(QFile::encodeName(dir).constData(), 0700);
        return dir;
    }
    // One fresh folder per process (mkdtemp makes it 0700), never a
    // predictable name in a shared folder; removed when the process ends.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir || !dir->isValid()) {
        QString base = env("XDG_RUNTIME_DIR");
        if (!QDir::isAbsolutePath(base) || !QFileInfo(base).isDir()) base = QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/velmora-XXXXXX"));
        if (!dir->isValid()) return QString();
    }
    return withSlash(dir->path());
}

} // namespace paths
