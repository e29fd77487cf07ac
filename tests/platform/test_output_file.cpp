#include "platform/Interrupt.h"
#include "platform/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

// Once a signal asked the process to stop, no output is completed: the old
// file stays and the new content leaves nothing behind. In a child process,
// as the request cannot be taken back.
TEST(OutputFileDeathTest, NothingIsCompletedOnceASignalAskedToStop) {
    QTemporaryDir dir;
    const QString file = dir.filePath("out.txt");
    writeBytes(file, "old");
    EXPECT_EXIT(
        {
            interrupt::catchStopSignals();
            if (interrupt::requested() != 0) std::_Exit(10);
            OutputFile out(file);
            QString why;
            if (!out.open(&why)) std::_Exit(11);
            out.device()->write("new content");
            std::raise(SIGTERM);
            if (interrupt::requested() != SIGTERM) std::_Exit(12);
            // A second signal changes nothing.
            std::raise(SIGINT);
            if (interrupt::requested() != SIGTERM) std::_Exit(13);
            if (out.commit(&why)) std::_Exit(14);
            if (!why.contains("stopped by a signal")) std::_Exit(15);
            if (writeOutputFile(dir.filePath("new.txt"), "x", &why)) std::_Exit(16);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readAll(file), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
}

namespace {

bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

// A link in a shared sticky folder (/tmp) is followed only when it is ours
// or the folder owner's, as the kernel's rule for such links has it; links
// elsewhere, or of a folder that is not shared, are followed as always.
TEST(OutputFile, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const uid_t other = 65534; // nobody
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool chained; // our own link elsewhere leads to the one in the folder
        bool followed;
    } cases[] = {
        {"another user's link in a sticky shared folder", 01777, 0, other, false, false},
        {"reached through a link of our own", 01777, 0, other, true, false},
        {"our own link there", 01777, 0, 0, false, true},
        {"the folder owner's link", 01777, other, other, false, true},
        {"a folder that is not sticky", 0777, 0, other, false, true},
        {"a sticky folder only its owner writes to", 01755, 0, other, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim.txt");
        writeBytes(victim, "precious");
        const QString shared = dir.filePath("shared");
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), c.folderOwner, c.folderOwner), 0);
        const QString link = shared + "/out.pdf";
        ASSERT_EQ(
            ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()),
            0);
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
        QString named = link;
        if (c.chained) {
            named = dir.filePath("mine.pdf");
            ASSERT_EQ(::symlink(QFile::encodeName(link).constData(),
                                QFile::encodeName(named).constData()),
                      0);
        }

        QString why;
        const bool written = writeOutputFile(named, "replaced", &why);
        EXPECT_EQ(written, c.followed) << why.toStdString();
        EXPECT_EQ(readAll(victim), c.followed ? QByteArray("replaced") : QByteArray("precious"));
        EXPECT_TRUE(isLink(link));
        if (!c.followed) {
            EXPECT_TRUE(why.contains("another user")) << why.toStdString();
            EXPECT_TRUE(why.contains(link)) << why.toStdString();
            // Nothing was left beside the victim or in the shared folder.
            EXPECT_EQ(
                QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                QStringList{"out.pdf"});
        }
    }
}
