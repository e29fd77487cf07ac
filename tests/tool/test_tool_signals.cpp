// A signal to stop during a long print: the job ends as if cancelled,
// leaving no temporary folder and no partial PDF, with status 128 + signal.

#include "platform/AppFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Every file below `folder`, however deep.
QStringList filesBelow(const QString& folder) {
    QStringList found;
    for (const QFileInfo& i :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        found << i.absoluteFilePath();
        if (i.isDir() && !i.isSymLink()) found << filesBelow(i.absoluteFilePath());
    }
    return found;
}

// Ten cards a sheet, a record per card: thousands of records make a job of
// many parked sheets that takes seconds.
const char kCards[] = R"({"paper": {"XSize": 2100, "YSize": 2970, "XObjSize": 1000, "YObjSize": 550,
                          "XCount": 2, "YCount": 5, "LeftSpace": 50, "TopSpace": 100},
 "PrintMode": 3,
 "front": {"objects": [
  {"kind": 2, "MmLeft": 50, "MmTop": 50, "MmWidth": 900, "MmHeight": 200, "CategoryNum": 1,
   "CategoryName": "name", "SameFSize": 16},
  {"kind": 3, "MmLeft": 20, "MmTop": 20, "MmWidth": 960, "MmHeight": 500, "Shape": "RoundRect"}]}})";

} // namespace

TEST(ToolSignals, AStopSignalDuringAPrintLeavesNoTemporaryFilesAndNoPartialPdf) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tmp = dir.filePath("tmp"), run = dir.filePath("run");
    ASSERT_TRUE(QDir().mkpath(tmp) && QDir().mkpath(run));
    // Qt's runtime folder must be private, or it makes one in TMPDIR.
    ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0700), 0);
    writeBytes(dir.filePath("cards.json"), kCards);
    QByteArray names;
    for (int i = 1; i <= 30000; ++i)
        names += QByteArray::number(i) + ",Name " + QByteArray::number(i) + "\r\n";
    writeBytes(dir.filePath("names.csv"), names);
    const QString tda = dir.filePath("cards.tda");
    {
        QProcess build;
        build.start(applicationFolder() + "velmora-tool",
                    {"build", dir.filePath("cards.json"), tda});
        ASSERT_TRUE(build.waitForFinished(60000));
        ASSERT_EQ(build.exitCode(), 0) << build.readAllStandardError().toStdString();
    }

    struct Case {
        int signal;
        bool oldFile; // a PDF was there before, and must stay as it was
        bool twice;   // a second signal while the job cleans up
    } cases[] = {{SIGTERM, true, false}, {SIGINT, false, true}, {SIGTERM, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.twice ? " twice" : ""));
        const QString pdf = dir.filePath("out.pdf");
        QFile::remove(pdf);
        if (c.oldFile) writeBytes(pdf, "the previous file");

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tmp);
        env.insert("XDG_RUNTIME_DIR", run);
        p.setProcessEnvironment(env);
        p.start(applicationFolder() + "velmora-tool",
                {"print", tda, "--pdf", pdf, "--mode", "3", "--records", dir.filePath("names.csv"),
                 "--dpi", "300"});
        ASSERT_TRUE(p.waitForStarted());
        // Composing has begun once the job's folder holds a parked sheet.
        QElapsedTimer waited;
        waited.start();
        while (filesBelow(tmp).size() < 2 && p.state() == QProcess::Running &&
               waited.elapsed() < 60000)
            QThread::msleep(5);
        ASSERT_EQ(p.state(), QProcess::Running) << "the job ended before it could be stopped";
        ASSERT_GE(filesBelow(tmp).size(), 2) << "no parked sheet appeared";
        ASSERT_EQ(::kill(pid_t(p.processId()), c.signal), 0);
        if (c.twice) {
            QThread::msleep(20);
            ::kill(pid_t(p.processId()), c.signal);
        }
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 128 + c.signal);
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.contains("stopped by signal " + QByteArray::number(c.signal)))
            << err.toStdString();
        EXPECT_EQ(filesBelow(tmp), QStringList());
        if (c.oldFile)
            EXPECT_EQ(readAll(pdf), QByteArray("the previous file"));
        else
            EXPECT_FALSE(QFileInfo::exists(pdf));
        // No half-written file beside it either.
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        left.sort();
        QStringList expected = {"cards.json", "cards.tda", "names.csv"};
        if (c.oldFile) expected << "out.pdf";
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}
