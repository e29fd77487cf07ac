#include "history/HistoryDb.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// SQLite's answers that mean the file itself is bad, not busy.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("velmora-history-%1").arg(counter.fetchAndAddRelaxed(1));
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
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    open_ = false;
}

bool HistoryDb::fail(const QString& what) {
    error_ = what;
    return false;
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
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
            db.setDatabaseName(path_);
            // Another program holding the file must not freeze ours.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
            if (!db.open()) {
                error_ = db.lastError().text();
            } else if (prepareTable()) {
                open_ = true;
                return true;
            }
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
    }
    return false;
}

bool HistoryDb::prepareTable() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    auto failed = [this, &q](const char* doing) {
        nativeError_ = q.lastError().nativeErrorCode().toInt();
        error_ = QStringLiteral("%1: %2").arg(QString::fromLatin1(doing), q.lastError().text());
        return false;
    };
    nativeError_ = 0;
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS history (CreateDate TEXT, FileNumber "
                               "TEXT, FileName TEXT, FilePath TEXT)")))
        return failed("cannot make the table");
    // A table made by another program may lack our extra column.
    if (!q.exec(QStringLiteral("PRAGMA table_info(history)"))) return failed("cannot read the table");
    bool hasPath = false;
    while (q.next())
        hasPath = hasPath || q.value(1).toString().compare(QStringLiteral("FilePath"), Qt::CaseInsensitive) == 0;
    if (!hasPath && !q.exec(QStringLiteral("ALTER TABLE history ADD COLUMN FilePath TEXT")))
        return failed("cannot add the path column");
    // Reading every row once finds damage inside the table now, not later.
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) return failed("cannot check the file");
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
    if (!q.exec()) return fail(q.lastError().text());
    return true;
}

bool HistoryDb::rows(std::vector<HistoryRow>& out) {
    out.clear();
    if (!open_ && !open(false)) return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select CreateDate, FileNumber,FileName, FilePath from history;")))
        return fail(q.lastError().text());
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString()});
    if (q.lastError().isValid()) return fail(q.lastError().text());
    return true;
}

bool HistoryDb::recent(int count, std::vector<HistoryRow>& out) {
    out.clear();
    std::vector<HistoryRow> all;
    if (!rows(all)) return false;
    QStringList seen;
    for (auto it = all.rbegin(); it != all.rend() && int(out.size()) < count; ++it) {
        const QString key = it->FilePath.isEmpty() ? it->FileNumber + QLatin1Char('_') + it->FileName
                                                   : it->FilePath;
        if (seen.contains(key)) continue;
        seen << key;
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
    static const QRegularExpression numbered(QStringLiteral("^([A-Za-z0-9]+)_(.+)$"));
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
