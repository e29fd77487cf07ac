// The history names the user's documents and where they are: its file is
// its owner's alone.

#include "history/HistoryDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

} // namespace

TEST(HistoryDbModes, ANewFileAndItsJournalAreTheOwnersAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings/history.sqlite");
    HistoryDb db(path);
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    ASSERT_TRUE(db.record({"2027/01/02", "a1", "家族", "/home/u/家族.tda"}));
    EXPECT_EQ(modeOf(path), 0600);
    // Whatever SQLite keeps beside it while it writes takes the same mode.
    for (const QString& f : QDir(dir.filePath("settings")).entryList(QDir::Files))
        EXPECT_EQ(modeOf(dir.filePath("settings/" + f)) & 077, 0) << f.toStdString();
}

TEST(HistoryDbModes, AnOpenFileIsClosedToOthersWhenWrittenToNotWhenRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    {
        HistoryDb db(path);
        ASSERT_TRUE(db.record({"2027/01/02", "a1", "家族", ""}));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    {
        // Only reading (velmora-tool history of any file): left as it is.
        HistoryDb db(path);
        std::vector<HistoryRow> rows;
        ASSERT_TRUE(db.rows(rows)) << db.error().toStdString();
        EXPECT_EQ(rows.size(), 1u);
    }
    EXPECT_EQ(modeOf(path), 0644);
    {
        HistoryDb db(path);
        ASSERT_TRUE(db.record({"2027/01/03", "a2", "旅行", ""})) << db.error().toStdString();
    }
    EXPECT_EQ(modeOf(path), 0600);
}

// A damaged file is moved aside and the fresh one is private from the start.
TEST(HistoryDbModes, TheFreshFileAfterADamagedOneIsTheOwnersAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    HistoryDb db(path);
    ASSERT_TRUE(db.open()) << db.error().toStdString();
    EXPECT_FALSE(db.movedAside().isEmpty());
    EXPECT_EQ(modeOf(path), 0600);
}
