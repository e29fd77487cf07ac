#include "platform/Interrupt.h"
#include "platform/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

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
