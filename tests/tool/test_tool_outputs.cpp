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
#include <sys/mount.h>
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
        {"calibrate", "--pdf", full_, "--maker", "0", "--paper", "0"},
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
    // records checks its own output and says so in its own words.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"info", tda}, "standard output: No space left"},
        {{"records", csv}, "records: the output could not be written"},
        {{"history", history}, "standard output: No space left"},
        {{"help"}, "standard output: No space left"},
        {{"--version"}, "standard output: No space left"},
    };
    for (const auto& [args, says] : cases) {
        const ToolRun r = runTool(args, full_);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(says)) << r.err.toStdString();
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

namespace {

// A small file system of the test's own (tmpfs, mounted by root), filled
// up but for a few kilobytes, or read-only; skipped where mounting is not
// allowed.
class SmallFileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
        ASSERT_TRUE(dir_.isValid());
        mount_ = dir_.filePath("fs");
        ASSERT_TRUE(QDir().mkpath(mount_));
        if (::mount("tmpfs", QFile::encodeName(mount_).constData(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(QFile::encodeName(mount_).constData(), MNT_DETACH);
    }
    // Leaves about `room` bytes free.
    void fill(qint64 room) {
        QFile filler(mount_ + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(filler.size() - room));
    }
    void makeReadOnly() {
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(mount_).constData(), nullptr,
                          MS_REMOUNT | MS_RDONLY, nullptr),
                  0);
    }
    QStringList entries() const {
        QStringList e =
            QDir(mount_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        e.sort();
        return e;
    }
    QTemporaryDir dir_;
    QString mount_;
    bool mounted_ = false;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

// A disk that fills up while the tool writes: every command fails with one
// line, the file that was there stays as it was, and no temporary file is
// left on the disk.
TEST_F(SmallFileSystem, AFullDiskFailsEveryCommandAndKeepsTheOldFile) {
    const QString tda = richDocument(dir_);
    const QString spec = dir_.filePath("spec.json");
    writeBytes(spec,
               R"({"paper": {"XSize": 1000, "YSize": 1480, "XObjSize": 1000, "YObjSize": 1480},
                        "front": {"objects": [{"kind": 0, "DataString": "x"}]}})");
    const QString csv = dir_.filePath("data.csv");
    QByteArray rows;
    for (int i = 0; i < 2000; ++i)
        rows += "1,some value to make the output long\r\n";
    writeBytes(csv, rows);
    const QString old = mount_ + "/old";
    writeBytes(old, "the previous file");
    fill(2048);
    const char* const full = "No space left";
    const struct {
        QStringList args;
        bool toStdout;
        const char* says;
    } cases[] = {
        {{"render", tda, old, "--print-dpi", "150"}, false, full},
        {{"thumbnail", tda, old, "--size", "1024"}, false, full},
        {{"build", spec, old}, false, full},
        {{"print", tda, "--pdf", old, "--mode", "0", "--dpi", "600"}, false, full},
        {{"info", tda, "--pictures", mount_ + "/pictures"}, false, full},
        {{"info", tda}, true, full},
        // records checks its own output and says so in its own words.
        {{"records", csv}, true, "the output could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun r = runTool(c.args, c.toStdout ? old + ".out" : QString());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(readAll(old), QByteArray("the previous file"));
        QFile::remove(old + ".out");
        QDir(mount_ + "/pictures").removeRecursively();
        EXPECT_EQ(entries(), (QStringList{"filler", "old"}));
    }
}

// A folder that cannot be written to (read-only, even for root): one line,
// status 1, the old file as it was.
TEST_F(SmallFileSystem, AReadOnlyFolderFailsEveryWriterAndKeepsTheOldFile) {
    const QString tda = richDocument(dir_);
    const QString spec = dir_.filePath("spec.json");
    writeBytes(spec,
               R"({"paper": {"XSize": 1000, "YSize": 1480, "XObjSize": 1000, "YObjSize": 1480}})");
    const QString old = mount_ + "/old";
    writeBytes(old, "the previous file");
    makeReadOnly();
    const QStringList cases[] = {
        {"render", tda, old},
        {"render", tda, mount_ + "/new.png"},
        {"thumbnail", tda, old},
        {"build", spec, old},
        {"print", tda, "--pdf", old, "--mode", "0"},
        {"print", tda, "--pdf", mount_ + "/new.pdf", "--mode", "0"},
        {"info", tda, "--pictures", mount_ + "/pictures"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(mount_.toUtf8())) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(readAll(old), QByteArray("the previous file"));
        EXPECT_EQ(entries(), QStringList{"old"});
    }
}
