#include "history/HistoryDb.h"

#include "platform/Limits.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite's answers that mean the file itself is bad, not busy, and those of
// the bounds below.
constexpr int kSqliteInterrupt = 9;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteTooBig = 18;
constexpr int kSqliteNotADatabase = 26;

// What one statement may cost: SQLite calls the progress handler every
// kStepsPerCall virtual machine steps, and the statement stops after
// kCallsPerStatement calls. Reading the newest kMaxHistoryRows rows takes
// about a tenth of this; a view of a recursive query never ends without it.
constexpr int kStepsPerCall = 1000;
constexpr int64_t kCallsPerStatement = 20000;

QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("velmora-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

int stopWhenSpent(void* left) {
    return --*static_cast<int64_t*>(left) < 0 ? 1 : 0;
}

sqlite3* handleOf(const QSqlDatabase& db) {
    // Qt's SQLite driver hands out the connection of the system's SQLite
    // library, the same one this library links.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// Why the file at path is no SQLite database, or empty when it starts like
// one. Looked at without waiting on a pipe, and only its first bytes.
QString headerProblem(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return errno == ENOENT || name.isEmpty() ? QStringLiteral("no such file")
                                                 : QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return QStringLiteral("not a regular file");
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    char head[16] = {};
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do {
            got = ::read(fd, head, sizeof head);
        } while (got < 0 && errno == EINTR);
    }
    const int readError = errno;
    ::close(fd);
    if (!S_ISREG(st.st_mode)) return QStringLiteral("not a regular file");
    if (got < 0) return QString::fromLocal8Bit(std::strerror(readError));
    if (got == 0) return QStringLiteral("an empty file, not a history database");
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (got < ssize_t(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0)
        return QStringLiteral("not an SQLite database");
    return {};
}

} // namespace

HistoryDb::HistoryDb(const QString& path) : path_(path), connection_(nextConnectionName()) {}

HistoryDb::~HistoryDb() {
    close();
}

void HistoryDb::close() {
    if (!QSqlDatabase::contains(connection_)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (sqlite3* h = handleOf(db)) sqlite3_progress_handler(h, 0, nullptr, nullptr);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    open_ = false;
}

bool HistoryDb::fail(const QString& what) {
    error_ = what;
    return false;
}

bool HistoryDb::queryFailed(const QSqlQuery& q, const QString& doing) {
    nativeError_ = q.lastError().nativeErrorCode().toInt();
    if (nativeError_ == kSqliteInterrupt)
        return fail(QStringLiteral("%1: the query ran past its limit of %2 million steps")
                        .arg(doing)
                        .arg(kStepsPerCall * kCallsPerStatement / 1000000));
    if (nativeError_ == kSqliteTooBig)
        return fail(QStringLiteral("%1: the file holds a value longer than the limit of %2 bytes")
                        .arg(doing)
                        .arg(limits::kMaxHistoryValueBytes));
    return fail(QStringLiteral("%1: %2").arg(doing, q.lastError().text()));
}

bool HistoryDb::run(QSqlQuery& q, const QString& sql) {
    stepsLeft_ = kCallsPerStatement;
    return q.exec(sql);
}

bool HistoryDb::run(QSqlQuery& q) {
    stepsLeft_ = kCallsPerStatement;
    return q.exec();
}

bool HistoryDb::connect(bool readOnly) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path_);
    // Another program holding the file must not freeze ours; a reader
    // never makes the file or writes to it.
    db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=300")
                                  : QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
    if (!db.open()) {
        nativeError_ = db.lastError().nativeErrorCode().toInt();
        return fail(db.lastError().text());
    }
    sqlite3* h = handleOf(db);
    if (!h) return fail(QStringLiteral("the SQLite driver of Qt gives no connection to bound"));
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, limits::kMaxHistoryValueBytes);
    // Nothing of ours attaches other files; a file cannot ask for it either.
    sqlite3_limit(h, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_progress_handler(h, kStepsPerCall, stopWhenSpent, &stepsLeft_);
    return true;
}

bool HistoryDb::open(bool repair) {
    close();
    error_.clear();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(QStringLiteral("the SQLite driver of Qt is not installed"));
    const QFileInfo info(path_);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("%1 is not a file").arg(path_));
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot make the folder %1").arg(info.absolutePath()));
    keepPrivate();
    for (int attempt = 0; attempt < 2; ++attempt) {
        nativeError_ = 0;
        if (connect(false) && prepareTable()) {
            open_ = true;
            return true;
        }
        close();
        const bool damaged = nativeError_ == kSqliteCorrupt || nativeError_ == kSqliteNotADatabase;
        if (!damaged || !repair || attempt > 0) break;
        const QString aside =
            path_ + QStringLiteral(".broken-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (!QFile::rename(path_, aside)) return fail(QStringLiteral("%1 is damaged and cannot be moved aside").arg(path_));
        QFile::remove(path_ + QStringLiteral("-journal"));
        movedAside_ = aside;
        keepPrivate();
    }
    return false;
}

bool HistoryDb::openForReading() {
    close();
    error_.clear();
    nativeError_ = 0;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(QStringLiteral("the SQLite driver of Qt is not installed"));
    // SQLite would wait on a pipe, and take an empty file for an empty
    // database; neither is a history.
    const QString why = headerProblem(path_);
    if (!why.isEmpty()) return fail(why);
    if (connect(true) && checkTable()) {
        open_ = true;
        return true;
    }
    const QString kept = error_;
    close();
    return fail(kept);
}

bool HistoryDb::checkTable() {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // SQLite names ignore case. Whatever else is tied to the table runs
    // when it is read or written: only SQLite's own indexes (no SQL text)
    // may be there.
    if (!run(q, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name = 'history' "
                               "COLLATE NOCASE OR tbl_name = 'history' COLLATE NOCASE")))
        return queryFailed(q, QStringLiteral("cannot read the file's tables"));
    bool table = false;
    while (q.next()) {
        const QString type = q.value(0).toString(), name = q.value(1).toString();
        const QString sql = q.value(2).toString();
        if (name.compare(QStringLiteral("history"), Qt::CaseInsensitive) == 0) {
            if (type != QStringLiteral("table"))
                return fail(QStringLiteral("its history is a %1, not a table").arg(type));
            if (!sql.startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
                return fail(QStringLiteral("its history is not a plain table"));
            table = true;
        } else if (!(type == QStringLiteral("index") && q.value(2).isNull())) {
            return fail(QStringLiteral("its history table has its own %1 (%2)").arg(type, name));
        }
    }
    if (q.lastError().isValid())
        return queryFailed(q, QStringLiteral("cannot read the file's tables"));
    if (!table) return fail(QStringLiteral("the file holds no history table"));
    if (!run(q, QStringLiteral("PRAGMA table_xinfo(history)")))
        return queryFailed(q, QStringLiteral("cannot read the table"));
    QStringList columns;
    while (q.next()) {
        // Hidden columns are computed (or belong to a virtual table).
        if (q.value(6).toInt() != 0)
            return fail(QStringLiteral("its history table has computed columns"));
        columns << q.value(1).toString().toLower();
    }
    if (q.lastError().isValid()) return queryFailed(q, QStringLiteral("cannot read the table"));
    for (const char* c : {"CreateDate", "FileNumber", "FileName"})
        if (!columns.contains(QString::fromLatin1(c).toLower()))
            return fail(QStringLiteral("its history table has no column %1").arg(QLatin1String(c)));
    hasPath_ = columns.contains(QStringLiteral("filepath"));
    // The rows are read by their numbers, newest first.
    if (!run(q, QStringLiteral("SELECT rowid FROM history LIMIT 0")))
        return fail(QStringLiteral("its history table has no row numbers"));
    return true;
}

void HistoryDb::keepPrivate() {
    // The rows name the user's documents and where they are: the file is
    // made for its owner alone before SQLite would make it with the
    // umask's mode (its journal takes the file's mode), and one that others
    // may read is closed to them when it is opened to be written to (only
    // to read, it is left as it is).
    const QByteArray name = QFile::encodeName(path_);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 07700);
}

bool HistoryDb::prepareTable() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("CREATE TABLE IF NOT EXISTS history (CreateDate TEXT, FileNumber "
                               "TEXT, FileName TEXT, FilePath TEXT)")))
        return queryFailed(q, QStringLiteral("cannot make the table"));
    if (!checkTable()) return false;
    // A table made by another program may lack our extra column.
    if (!hasPath_) {
        if (!run(q, QStringLiteral("ALTER TABLE history ADD COLUMN FilePath TEXT")))
            return queryFailed(q, QStringLiteral("cannot add the path column"));
        hasPath_ = true;
    }
    // Reading every row once finds damage inside the table now, not later.
    if (!run(q, QStringLiteral("PRAGMA quick_check")))
        return queryFailed(q, QStringLiteral("cannot check the file"));
    if (q.next() && q.value(0).toString() != QStringLiteral("ok")) {
        nativeError_ = kSqliteCorrupt;
        error_ = QStringLiteral("the file is damaged: %1").arg(q.value(0).toString());
        return false;
    }
    return true;
}

bool HistoryDb::record(const HistoryRow& row) {
    if (!open_ && !open()) return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral(
        "INSERT INTO history (CreateDate, FileNumber, FileName, FilePath) VALUES (?, ?, ?, ?)"));
    q.addBindValue(row.CreateDate);
    q.addBindValue(row.FileNumber);
    q.addBindValue(row.FileName);
    q.addBindValue(row.FilePath);
    if (!run(q)) return queryFailed(q, QStringLiteral("cannot record the save"));
    return true;
}

bool HistoryDb::rows(std::vector<HistoryRow>& out) {
    out.clear();
    if (!open_ && !openForReading()) return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // Newest first, so a history longer than the limit loses its oldest.
    const QString sql =
        QStringLiteral("SELECT CreateDate, FileNumber, FileName, %1 FROM history ORDER BY rowid "
                       "DESC LIMIT %2")
            .arg(hasPath_ ? QStringLiteral("FilePath") : QStringLiteral("NULL"))
            .arg(limits::kMaxHistoryRows);
    if (!run(q, sql)) return queryFailed(q, QStringLiteral("cannot read the history"));
    int64_t text = 0;
    while (q.next()) {
        HistoryRow r{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString()};
        text += int64_t(sizeof(QChar)) *
                (r.CreateDate.size() + r.FileNumber.size() + r.FileName.size() + r.FilePath.size());
        if (text > limits::kMaxHistoryTextBytes) {
            out.clear();
            return fail(QStringLiteral("the newest rows hold more than the limit of %1 MiB of text")
                            .arg(limits::kMaxHistoryTextBytes >> 20));
        }
        out.push_back(std::move(r));
    }
    if (q.lastError().isValid()) {
        out.clear();
        return queryFailed(q, QStringLiteral("cannot read the history"));
    }
    std::reverse(out.begin(), out.end());
    return true;
}

bool HistoryDb::recent(int count, std::vector<HistoryRow>& out) {
    out.clear();
    std::vector<HistoryRow> all;
    if (!rows(all)) return false;
    QSet<QString> seen;
    for (auto it = all.rbegin(); it != all.rend() && int(out.size()) < count; ++it) {
        const QString key = it->FilePath.isEmpty() ? it->FileNumber + QLatin1Char('_') + it->FileName
                                                   : it->FilePath;
        if (seen.contains(key)) continue;
        seen.insert(key);
        out.push_back(*it);
    }
    return true;
}

QString HistoryDb::documentPath(const HistoryRow& row, const QString& applicationFolder,
                                const QString& documentsFolder) {
    if (!row.FilePath.isEmpty())
        return QDir::isAbsolutePath(row.FilePath) ? row.FilePath
                                                  : QDir(applicationFolder).filePath(row.FilePath);
    if (row.FileNumber.isEmpty()) return {};
    return QDir(documentsFolder).filePath(row.FileNumber.left(1) + QLatin1Char('/') + row.FileNumber +
                                          QLatin1Char('_') + row.FileName + QStringLiteral(".tda"));
}

HistoryRow HistoryDb::rowForSave(const QString& filePath, const QString& applicationFolder) {
    HistoryRow row;
    row.CreateDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    const QFileInfo info(filePath);
    const QString base = info.completeBaseName();
    // A template number is a letter or digit and at least five digits more,
    // as the template chooser looks them up (six characters compared); any
    // other name before a "_" ("portal_after") is part of the file's name.
    static const QRegularExpression numbered(QStringLiteral("^([A-Za-z0-9][0-9]{5,})_(.+)$"));
    const QRegularExpressionMatch m = numbered.match(base);
    if (m.hasMatch()) {
        row.FileNumber = m.captured(1);
        row.FileName = m.captured(2);
    } else {
        row.FileName = base;
    }
    const QString absolute = info.absoluteFilePath();
    const QString relative = QDir(applicationFolder).relativeFilePath(absolute);
    row.FilePath = relative.startsWith(QStringLiteral("../")) || QDir::isAbsolutePath(relative)
                       ? absolute
                       : relative;
    return row;
}
