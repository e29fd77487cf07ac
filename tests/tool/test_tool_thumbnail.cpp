// The thumbnailer runs on whatever file a file manager shows: it reads the
// file whole, runs under processor and memory limits, and decodes no more
// pixels than a thumbnail needs.

#include "../document/DocFixture.h"

#include "platform/AppFolder.h"
#include "platform/codecs/Codecs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct ToolRun {
    int status;
    QByteArray err;
};

ToolRun runTool(const QStringList& args) {
    QProcess p;
    p.start(applicationFolder() + "velmora-tool", args);
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitCode(), p.readAllStandardError()};
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An A4 page with `count` pictures of the file `picture` in a grid.
void savePicturePage(const QString& tda, const QString& picture, int count) {
    DocumentCore doc;
    TPriPaper& paper = doc.PrintPaper();
    paper.SetPaperVec(1);
    paper.SetXSize(2100);
    paper.SetYSize(2970);
    paper.SetXCount(1);
    paper.SetYCount(1);
    paper.SetXObjSize(2100);
    paper.SetYObjSize(2970);
    for (int i = 0; i < count; ++i) {
        auto image = std::make_unique<TPriImage>();
        ASSERT_TRUE(image->LoadPictureFile(picture));
        image->SetMmLeft(50 + (i % 5) * 400);
        image->SetMmTop(50 + (i / 5) * 280);
        image->SetMmWidth(380);
        image->SetMmHeight(260);
        image->SetStretch(true);
        doc.TopObjectList().push_back(std::move(image));
    }
    ASSERT_TRUE(doc.SaveTempLateFile(tda, 0));
}

// A camera-sized photo with something in it, quickly made.
QImage photo(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(90, 140, 200));
    QPainter p(&img);
    p.setBrush(QColor(240, 200, 60));
    p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
    return img;
}

// A limit of a running process as /proc shows it: the soft value, -1 for
// none, -2 when it cannot be read.
qint64 softLimit(qint64 pid, const char* name) {
    QFile f(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -2;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.startsWith(name)) continue;
        const QList<QByteArray> parts = line.mid(qstrlen(name)).simplified().split(' ');
        if (parts.isEmpty()) return -2;
        return parts[0] == "unlimited" ? -1 : parts[0].toLongLong();
    }
    return -2;
}

} // namespace

// The limits are in place before the document is read: a document that
// is a pipe holds the tool there while its limits are looked at.
TEST(ToolThumbnail, RunsUnderProcessorAndMemoryLimitsFromTheStart) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("doc.tda");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess p;
    p.start(applicationFolder() + "velmora-tool", {"thumbnail", fifo, dir.filePath("t.png")});
    ASSERT_TRUE(p.waitForStarted());
    qint64 cpu = -1;
    QElapsedTimer waited;
    waited.start();
    while ((cpu = softLimit(p.processId(), "Max cpu time")) == -1 && waited.elapsed() < 30000)
        QThread::msleep(10);
    EXPECT_EQ(cpu, 60);
    const qint64 data = softLimit(p.processId(), "Max data size");
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow memory leaves no room for a memory limit.
    EXPECT_EQ(data, -1);
#else
    // An empty file (a pipe has no size) and the drawing margin.
    EXPECT_EQ(data, qint64(3) << 29);
#endif
    {
        // Not a document: the thumbnailer says so and ends.
        QFile w(fifo);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("not a document at all");
    }
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("t.png")));
}

// Fifty 24-megapixel camera photos on one page make a thumbnail (each is
// decoded at an eighth of its size); pictures that would need more than
// the thumbnail's decode budget are refused with the limit named, and no
// file is written.
TEST(ToolThumbnail, DecodesOnlyWhatAThumbnailNeeds) {
    QTemporaryDir dir;
    const QString jpg = dir.filePath("photo.jpg"), png = dir.filePath("big.png");
    writeBytes(jpg, codec::encodeJpeg(photo(6000, 4000), 80));
    const QString fifty = dir.filePath("fifty.tda");
    savePicturePage(fifty, jpg, 50);
    const QString out = dir.filePath("fifty.png");
    ToolRun r = runTool({"thumbnail", fifty, out, "--size", "256"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage thumb(out);
    ASSERT_EQ(thumb.height(), 256);
    // The yellow middle of the first photo shows in its cell.
    const QColor c = thumb.pixelColor(int(thumb.width() * 240 / 2100.0), int(256 * 180 / 2970.0));
    EXPECT_GT(c.red(), 200) << c.name().toStdString();
    EXPECT_LT(c.blue(), 120) << c.name().toStdString();

    // Five pictures of 64 megapixels that are decoded whole (PNG): 320
    // megapixels for a page of 128 pixels.
    writeBytes(png, codec::encodePngFast(photo(8000, 8000), 1));
    const QString big = dir.filePath("big.tda");
    savePicturePage(big, png, 5);
    const QString refused = dir.filePath("big-thumb.png");
    r = runTool({"thumbnail", big, refused});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("limit of 268.4 megapixels decoded")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(refused));
}

// A picture whose data breaks off after a sound header ends the thumbnail
// with its reason, not with an abort.
TEST(ToolThumbnail, ADamagedPictureIsAReasonNotACrash) {
    QTemporaryDir dir;
    const QByteArray good = codec::encodeJpeg(photo(640, 480), 80);
    const QString jpg = dir.filePath("broken.jpg");
    writeBytes(jpg, good.left(good.size() / 2));
    const QString tda = dir.filePath("broken.tda");
    savePicturePage(tda, jpg, 1);
    const QString out = dir.filePath("t.png");
    const ToolRun r = runTool({"thumbnail", tda, out, "--size", "512"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("damaged")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}
