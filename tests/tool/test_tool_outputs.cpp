// What the tool does with outputs that cannot take what it writes: a full
// device as the output file or as standard output.

#include "../document/DocFixture.h"

#include "history/HistoryDb.h"
#include "platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int status;
    QByteArray out, err;
};

// The tool with its standard output into `stdoutFile` when one is given.
ToolRun runTool(const QStringList& args, const QString& stdoutFile = QString()) {
    QProcess p;
    if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile);
    p.start(applicationFolder() + "velmora-tool", args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool isCharDevice(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A folder of the test's own with a device node that takes no byte (the
// device numbers of the system's "full" device): every write fails with
// "no space left". Only root may make device nodes.
class FullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
        ASSERT_TRUE(dir_.isValid());
        full_ = dir_.filePath("full");
        if (::mknod(QFile::encodeName(full_).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            GTEST_SKIP() << "cannot make a device node here";
    }
    QTemporaryDir dir_;
    QString full_;
};

// A small document with a picture, saved in the test's folder.
QString richDocument(const QTemporaryDir& dir) {
    const QString path = dir.filePath("rich.tda");
    DocumentCore doc;
    fillRichDocument(doc);
    EXPECT_TRUE(doc.SaveTempLateFile(path, 0));
    return path;
}

} // namespace

// Every command that writes a file fails with one line and status 1 when
// the file is a full device, and the device stays a device: nothing is
// renamed over it.
TEST_F(FullDevice, AnOutputFileThatTakesNothingFailsEveryCommand) {
    const QString tda = richDocument(dir_);
    const QString spec = dir_.filePath("spec.json");
    writeBytes(spec,
               R"({"paper": {"XSize": 1000, "YSize": 1480, "XObjSize": 1000, "YObjSize": 1480}})");
    const QStringList cases[] = {
        {"render", tda, full_},
        {"render", tda, full_, "--print-dpi", "100"},
        {"thumbnail", tda, full_},
        {"build", spec, full_},
        {"print", tda, "--pdf", full_, "--dpi", "300", "--mode", "0"},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("No space left")) << r.err.toStdString();
        EXPECT_TRUE(isCharDevice(full_)) << args.join(' ').toStdString();
    }
    // Nothing was left beside it either.
    QStringList left =
        QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    EXPECT_EQ(left, (QStringList{"full", "rich.tda", "spec.json"}));
}

// The thumbnail replaces a regular file only once the new one is whole,
// as every other output does.
TEST(ToolThumbnail, WritesAPngAndReplacesAnOldFile) {
    QTemporaryDir dir;
    const QString tda = richDocument(dir);
    const QString png = dir.filePath("thumb.png");
    writeBytes(png, "old");
    const ToolRun r = runTool({"thumbnail", tda, png, "--size", "64"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(std::max(img.width(), img.height()), 64);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A command that prints to standard output fails when the output takes
// nothing, with one line naming the reason, instead of reporting success.
TEST_F(FullDevice, StandardOutputThatTakesNothingFailsEveryPrintingCommand) {
    const QString tda = richDocument(dir_);
    const QString csv = dir_.filePath("data.csv");
    writeBytes(csv, "1,a\r\n2,b\r\n");
    const QString history = dir_.filePath("history.sqlite");
    {
        HistoryDb db(history);
        ASSERT_TRUE(db.record(HistoryDb::rowForSave(tda, applicationFolder())));
    }
    const QStringList cases[] = {
        {"info", tda},
        {"records", csv},
        {"history", history},
        {"history", dir_.filePath("none.sqlite")},
        {"help"},
        {"--version"},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = runTool(args, full_);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("standard output: No space left")) << r.err.toStdString();
        // The same command into a file that takes it succeeds.
        const ToolRun ok = runTool(args, dir_.filePath("out.txt"));
        EXPECT_EQ(ok.status, 0) << args.join(' ').toStdString() << ok.err.toStdString();
        EXPECT_GT(QFileInfo(dir_.filePath("out.txt")).size(), 0);
    }
    EXPECT_TRUE(isCharDevice(full_));
}

// info's description rebuilds the document only with the pictures' bytes:
// without them build refuses, naming the first picture, and writes
// nothing; with --pictures the same file comes back byte for byte.
TEST(ToolInfoBuild, PicturesTravelAsFilesOrTheBuildIsRefused) {
    QTemporaryDir dir;
    const QString tda = richDocument(dir);
    const QString json = dir.filePath("d.json"), rebuilt = dir.filePath("new.tda");

    ToolRun r = runTool({"info", tda}, json);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = runTool({"build", json, rebuilt});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("front.background: a picture of 64 x 48 pixels is given without"))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(rebuilt));

    const QString pictures = dir.filePath("pics/of/rich");
    r = runTool({"info", tda, "--pictures", pictures}, json);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile described(json);
    ASSERT_TRUE(described.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        described.readAll().contains(QDir(pictures).filePath("front-object-1.png").toUtf8()));
    r = runTool({"build", json, rebuilt});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile a(tda), b(rebuilt);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // A folder that cannot be made, or a wrong option, says so.
    writeBytes(dir.filePath("plain"), "x");
    r = runTool({"info", tda, "--pictures", dir.filePath("plain/sub")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_EQ(runTool({"info", tda, "--pixels", dir.path()}).status, 2);
}
