// The history of saved documents: rows written with bound values, the
// path rules, and what happens to a damaged or locked file.

#include "history/HistoryDb.h"
#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
