// The history of saved documents: rows written with bound values, the
// path rules, what happens to a damaged or locked file, and files that are
// no history of ours or are made to cost without end.

#include "history/HistoryDb.h"
#include "platform/AppFolder.h"
#include "platform/Limits.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(HistoryDb, RowsComeBackInTheOrderWrittenWithAnyText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings/history.sqlite");
    {
        HistoryDb db(path);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        // Quotes and SQL in a name are text, nothing more.
        EXPECT_TRUE(db.record({"2027/01/02", "a123456", "家族'); DROP TABLE history; --", "UserData/x.tda"}));
        EXPECT_TRUE(db.record({"2027/01/03", "", "旅行", "/home/u/旅行.tda"}));
    }
    HistoryDb again(path);
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(again.rows(rows)) << again.error().toStdString();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].FileName, QStringLiteral("家族'); DROP TABLE history; --"));
    EXPECT_EQ(rows[0].FileNumber, QStringLiteral("a123456"));
    EXPECT_EQ(rows[1].FilePath, QStringLiteral("/home/u/旅行.tda"));
    // The table keeps the three text columns any reader of it asks for.
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw-check");
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec("select CreateDate, FileNumber,FileName from history;"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("2027/01/02"));
    }
    QSqlDatabase::removeDatabase("raw-check");
}

TEST(HistoryDb, RecentListsEachFileOnceNewestFirst) {
    QTemporaryDir dir;
    HistoryDb db(dir.filePath("h.sqlite"));
    for (const char* name : {"a", "b", "a", "c", "b"})
        ASSERT_TRUE(db.record({"d", "", name, QStringLiteral("UserData/%1.tda").arg(name)}));
    std::vector<HistoryRow> recent;
    ASSERT_TRUE(db.recent(10, recent));
    QStringList names;
    for (const HistoryRow& r : recent) names << r.FileName;
    EXPECT_EQ(names, (QStringList{"b", "c", "a"}));
    ASSERT_TRUE(db.recent(2, recent));
    EXPECT_EQ(recent.size(), 2u);
}

TEST(HistoryDb, ThePathColumnWinsOverNumberAndName) {
    const QString app = "/opt/app/", docs = "/home/u/Velmora";
    const struct {
        HistoryRow row;
        const char* path;
    } cases[] = {
        {{"d", "a123456", "家族", ""}, "/home/u/Velmora/a/a123456_家族.tda"},
        {{"d", "a123456", "家族", "UserData/写真.tda"}, "/opt/app/UserData/写真.tda"},
        {{"d", "a123456", "家族", "/srv/x.tda"}, "/srv/x.tda"},
        {{"d", "", "家族", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryDb::documentPath(c.row, app, docs), QString::fromUtf8(c.path))
            << c.path;
}

TEST(HistoryDb, ASaveIsRecordedWithNumberNameAndPlace) {
    const HistoryRow inside = HistoryDb::rowForSave("/opt/app/UserData/a1234567_家族.tda", "/opt/app/");
    EXPECT_EQ(inside.FileNumber, QStringLiteral("a1234567"));
    EXPECT_EQ(inside.FileName, QStringLiteral("家族"));
    EXPECT_EQ(inside.FilePath, QStringLiteral("UserData/a1234567_家族.tda"));
    EXPECT_FALSE(inside.CreateDate.isEmpty());
    const HistoryRow outside = HistoryDb::rowForSave("/home/u/Velmora/旅行_2027.tda", "/opt/app/");
    EXPECT_EQ(outside.FileNumber, QString());
    EXPECT_EQ(outside.FileName, QStringLiteral("旅行_2027"));
    EXPECT_EQ(outside.FilePath, QStringLiteral("/home/u/Velmora/旅行_2027.tda"));
}

TEST(HistoryDb, ASaveIsNumberedOnlyByATemplateNumberBeforeTheUnderscore) {
    const struct {
        const char* base;
        const char* number;
        const char* name;
    } cases[] = {
        {"portal_after", "", "portal_after"}, // a word, not a number
        {"a1234567_家族", "a1234567", "家族"},
        {"b123456_x_y", "b123456", "x_y"}, // the first underscore parts
        {"123456_数字", "123456", "数字"},
        {"a12345_短い", "a12345", "短い"},    // six characters, as looked up
        {"a1234_短すぎ", "", "a1234_短すぎ"}, // five are no number
        {"ab12345_二文字", "", "ab12345_二文字"},
        {"a12b345_混ざる", "", "a12b345_混ざる"},
        {"a123456_", "", "a123456_"}, // nothing after it
        {"_a123456", "", "_a123456"},
    };
    for (const auto& c : cases) {
        const HistoryRow row = HistoryDb::rowForSave(
            QStringLiteral("/home/u/Velmora/%1.tda").arg(QString::fromUtf8(c.base)), "/opt/app/");
        EXPECT_EQ(row.FileNumber, QString::fromUtf8(c.number)) << c.base;
        EXPECT_EQ(row.FileName, QString::fromUtf8(c.name)) << c.base;
    }
}

TEST(HistoryDb, ADamagedFileIsMovedAsideAndANewOneStarted) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5A')); // not a database at all
    }
    // Reading alone reports it and leaves it where it is.
    {
        HistoryDb reader(path);
        EXPECT_FALSE(reader.open(false));
        EXPECT_FALSE(reader.error().isEmpty());
        EXPECT_TRUE(reader.movedAside().isEmpty());
    }
    HistoryDb db(path);
    ASSERT_TRUE(db.record({"d", "", "新しい", "x.tda"})) << db.error().toStdString();
    ASSERT_FALSE(db.movedAside().isEmpty());
    QFile aside(db.movedAside());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray(4096, '\x5A')); // kept for whoever wants it
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(db.rows(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].FileName, QStringLiteral("新しい"));
}

TEST(HistoryDb, ALockedFileFailsQuicklyAndIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    {
        HistoryDb db(path);
        ASSERT_TRUE(db.record({"d", "", "a", "a.tda"}));
    }
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(path);
    ASSERT_TRUE(holder.open());
    {
        QSqlQuery q(holder);
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
        HistoryDb db(path);
        EXPECT_FALSE(db.record({"d", "", "b", "b.tda"}));
        EXPECT_FALSE(db.error().isEmpty());
        EXPECT_TRUE(db.movedAside().isEmpty());
        ASSERT_TRUE(q.exec("ROLLBACK"));
    }
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    HistoryDb after(path);
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(after.rows(rows));
    EXPECT_EQ(rows.size(), 1u);
}

TEST(HistoryDb, AnOlderTableWithoutThePathColumnGetsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "old");
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        ASSERT_TRUE(q.exec("CREATE TABLE history (CreateDate TEXT, FileNumber TEXT, FileName TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO history VALUES ('2020/1/1', 'b1', '古い')"));
    }
    QSqlDatabase::removeDatabase("old");
    HistoryDb db(path);
    ASSERT_TRUE(db.record({"d", "c1", "新", "n.tda"})) << db.error().toStdString();
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(db.rows(rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].FileName, QStringLiteral("古い"));
    EXPECT_EQ(rows[0].FilePath, QString());
    EXPECT_EQ(rows[1].FilePath, QStringLiteral("n.tda"));
}

TEST(HistoryTool, PrintsTheRowsAsJson) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    const QString doc = dir.filePath("docs/旅行.tda");
    touch(doc);
    {
        HistoryDb db(path);
        ASSERT_TRUE(db.record({"2027/05/01 10:00", "", "旅行", doc}));
        ASSERT_TRUE(db.record({"2027/05/02 10:00", "", "消えた", dir.filePath("gone.tda")}));
    }
    QProcess p;
    p.start(applicationFolder() + "velmora-tool", {"history", path});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["FileName"].toString(), QStringLiteral("旅行"));
    EXPECT_EQ(rows[0].toObject()["CreateDate"].toString(), QStringLiteral("2027/05/01 10:00"));
    EXPECT_EQ(rows[0].toObject()["path"].toString(), doc);
    EXPECT_TRUE(rows[0].toObject()["exists"].toBool());
    EXPECT_FALSE(rows[1].toObject()["exists"].toBool());
}

// --- Files that are no history, or a history made to run without end ---

namespace {

// Makes an SQLite file by the statements, through a connection of its own.
void makeDatabase(const QString& path, const QStringList& statements) {
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        for (const QString& s : statements)
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase("fixture");
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

const char* const kTable =
    "CREATE TABLE history (CreateDate TEXT, FileNumber TEXT, FileName TEXT, FilePath TEXT)";

struct HostileHistory {
    const char* name;
    // The file as statements; none for the special kinds below.
    QStringList statements;
    enum Kind { Database, Missing, Empty, Text, Fifo, Folder } kind = Database;
    const char* says;
    // A database whose history is not a plain table of ours: refused for
    // writing as well.
    bool notOurTable = false;
};

std::vector<HostileHistory> hostileHistories() {
    return {
        {"missing", {}, HostileHistory::Missing, "no such file"},
        {"empty file", {}, HostileHistory::Empty, "an empty file, not a history database"},
        {"text", {}, HostileHistory::Text, "not an SQLite database"},
        {"fifo", {}, HostileHistory::Fifo, "not a regular file"},
        {"folder", {}, HostileHistory::Folder, "not a regular file"},
        {"another database",
         {"CREATE TABLE notes (a TEXT)"},
         HostileHistory::Database,
         "holds no history table"},
        {"recursive view",
         {"CREATE VIEW history AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
          "SELECT n AS CreateDate, n AS FileNumber, n AS FileName, n AS FilePath FROM r"},
         HostileHistory::Database,
         "its history is a view, not a table",
         true},
        {"view in capitals",
         {"CREATE TABLE saves (CreateDate TEXT, FileNumber TEXT, FileName TEXT, FilePath TEXT)",
          "CREATE VIEW HISTORY AS SELECT * FROM saves"},
         HostileHistory::Database,
         "its history is a view, not a table",
         true},
        {"trigger",
         {kTable, "CREATE TRIGGER t AFTER INSERT ON history BEGIN SELECT 1; END"},
         HostileHistory::Database,
         "has its own trigger (t)",
         true},
        {"index of its own",
         {kTable, "CREATE INDEX by_name ON history (FileName)"},
         HostileHistory::Database,
         "has its own index (by_name)",
         true},
        {"computed column",
         {"CREATE TABLE history (CreateDate TEXT, FileNumber TEXT, FileName TEXT, "
          "FilePath AS (printf('%.*c', 100000000, 'x')))",
          "INSERT INTO history (CreateDate, FileNumber, FileName) VALUES ('d', 'n', 'x')"},
         HostileHistory::Database,
         "computed columns",
         true},
        {"virtual table",
         {"CREATE VIRTUAL TABLE history USING fts5(CreateDate, FileNumber, FileName, FilePath)"},
         HostileHistory::Database,
         "its history is not a plain table",
         true},
        {"no name column",
         {"CREATE TABLE history (CreateDate TEXT, FileNumber TEXT)"},
         HostileHistory::Database,
         "has no column FileName",
         true},
        {"value of 5000 bytes",
         {kTable, "INSERT INTO history VALUES ('d', 'n', printf('%.*c', 5000, 'x'), 'p')"},
         HostileHistory::Database,
         "a value longer than the limit of 4096 bytes"},
    };
}

// Puts the case's file at path.
void makeHostile(const HostileHistory& c, const QString& path) {
    switch (c.kind) {
    case HostileHistory::Missing:
        break;
    case HostileHistory::Empty:
    case HostileHistory::Text: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (c.kind == HostileHistory::Text) f.write("CreateDate,FileNumber\n2027/01/01,a1\n");
        break;
    }
    case HostileHistory::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case HostileHistory::Folder:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case HostileHistory::Database:
        makeDatabase(path, c.statements);
        break;
    }
}

} // namespace

TEST(HistoryDb, AFileThatIsNoHistoryOfOursIsRefusedAndLeftAsItWas) {
    for (const HostileHistory& c : hostileHistories()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("history.sqlite");
        makeHostile(c, path);
        const QStringList before =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QByteArray bytes = QFileInfo(path).isFile() ? bytesOf(path) : QByteArray();

        HistoryDb db(path);
        std::vector<HistoryRow> rows{{"stale", "", "", ""}};
        EXPECT_FALSE(db.rows(rows));
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(db.error().contains(QString::fromUtf8(c.says))) << db.error().toStdString();

        // Nothing made or changed: no table, no journal, the same bytes.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(bytesOf(path), bytes);
        }
    }
}

TEST(HistoryTool, AFileNamedToReadMustBeAHistory) {
    for (const HostileHistory& c : hostileHistories()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("other.db");
        makeHostile(c, path);
        const QByteArray bytes = QFileInfo(path).isFile() ? bytesOf(path) : QByteArray();
        QProcess p;
        p.start(applicationFolder() + "velmora-tool", {"history", path});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        EXPECT_EQ(err.count('\n'), 0) << err.toStdString();
        EXPECT_TRUE(err.contains("history: " + path + ": ") &&
                    err.contains(QString::fromUtf8(c.says)))
            << err.toStdString();
        EXPECT_EQ(QFileInfo::exists(path), c.kind != HostileHistory::Missing);
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(bytesOf(path), bytes);
        }
    }
}

TEST(HistoryTool, TheProgramsOwnHistoryMayNotExistYet) {
    // The tool's own settings live next to it: a link to it in a folder of
    // this test's own has none.
    QTemporaryDir dir(QStringLiteral(VELMORA_BINARY_DIR "/history-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString tool = dir.filePath("velmora-tool");
    if (::link(QFile::encodeName(applicationFolder() + "velmora-tool").constData(),
               QFile::encodeName(tool).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(applicationFolder() + "velmora-tool", tool));
    }
    QProcess p;
    p.start(tool, {"history"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(p.readAllStandardOutput()).array().size(), 0);
    // Reading made no history.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("settings/history.sqlite")));
}

TEST(HistoryDb, ReadingAnOlderTableChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    makeDatabase(path, {"CREATE TABLE history (CreateDate TEXT, FileNumber TEXT, FileName TEXT)",
                        "INSERT INTO history VALUES ('2020/1/1', 'b1', '古い')",
                        "INSERT INTO history VALUES ('2020/1/2', 'b2', '次')"});
    const QByteArray bytes = bytesOf(path);
    HistoryDb db(path);
    ASSERT_TRUE(db.openForReading()) << db.error().toStdString();
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(db.rows(rows)) << db.error().toStdString();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].FileName, QStringLiteral("古い"));
    EXPECT_EQ(rows[1].FileNumber, QStringLiteral("b2"));
    EXPECT_EQ(rows[1].FilePath, QString());
    // Read-only: a row cannot go in, and the path column was not added.
    EXPECT_FALSE(db.record({"d", "", "x", "x.tda"}));
    EXPECT_EQ(bytesOf(path), bytes);
}

TEST(HistoryDb, WritingRefusesAHistoryThatIsNotOurTableAndKeepsTheFile) {
    for (const HostileHistory& c : hostileHistories()) {
        if (!c.notOurTable) continue;
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("history.sqlite");
        makeHostile(c, path);
        const QByteArray bytes = bytesOf(path);
        HistoryDb db(path);
        EXPECT_FALSE(db.record({"d", "", "x", "x.tda"}));
        EXPECT_TRUE(db.error().contains(QString::fromUtf8(c.says))) << db.error().toStdString();
        // Not damage: nothing moved aside, nothing changed.
        EXPECT_TRUE(db.movedAside().isEmpty());
        EXPECT_EQ(bytesOf(path), bytes);
    }
}

TEST(HistoryDb, OfALongHistoryTheNewestRowsAreReadInOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    const int total = limits::kMaxHistoryRows + 5;
    makeDatabase(path,
                 {kTable, QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                         "FROM r WHERE n < %1) INSERT INTO history SELECT "
                                         "'d', 'a' || n, 'name', '' FROM r")
                              .arg(total)});
    HistoryDb db(path);
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(db.rows(rows)) << db.error().toStdString();
    ASSERT_EQ(rows.size(), size_t(limits::kMaxHistoryRows));
    EXPECT_EQ(rows.front().FileNumber, QStringLiteral("a6"));
    EXPECT_EQ(rows.back().FileNumber, QStringLiteral("a%1").arg(total));
    std::vector<HistoryRow> recent;
    ASSERT_TRUE(db.recent(2, recent));
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].FileNumber, QStringLiteral("a%1").arg(total));
    EXPECT_EQ(recent[1].FileNumber, QStringLiteral("a%1").arg(total - 1));
}

TEST(HistoryDb, RowsHoldingMoreTextThanTheLimitAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    // Values of 4000 characters, four a row: the limit is passed after some
    // two thousand rows, long before the row limit.
    const int64_t perRow = 4 * 4000 * 2;
    const int64_t rowsOver = limits::kMaxHistoryTextBytes / perRow + 1;
    makeDatabase(path,
                 {kTable, QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                         "FROM r WHERE n < %1) INSERT INTO history SELECT "
                                         "printf('%.*c', 4000, 'd'), printf('%.*c', 4000, 'n'), "
                                         "printf('%.*c', 4000, 'x'), printf('%.*c', 4000, 'p') "
                                         "FROM r")
                              .arg(rowsOver)});
    HistoryDb db(path);
    std::vector<HistoryRow> rows;
    EXPECT_FALSE(db.rows(rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(db.error().contains("more than the limit of 64 MiB")) << db.error().toStdString();
    // One row fewer is within it.
    makeDatabase(path, {"DELETE FROM history WHERE rowid = 1"});
    EXPECT_TRUE(db.openForReading()) << db.error().toStdString();
    ASSERT_TRUE(db.rows(rows)) << db.error().toStdString();
    EXPECT_EQ(rows.size(), size_t(rowsOver - 1));
}
