// Printing through a real CUPS scheduler: a private cupsd with one queue
// that writes each job, as PDF, into a file of the test's own folder.

#include "platform/AppFolder.h"
#include "printing/QzPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(VELMORA_SOURCE_DIR "/tests/printing/cups-fixture.sh");
const QString kQueue = QStringLiteral("velmora-test");

QByteArray run(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

class Cups : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        int status = 0;
        const QByteArray out = run(kFixture, {"start", dir_->path()}, &status);
        if (status == 77) {
            skip_ = QString::fromUtf8(out).trimmed();
            return;
        }
        ASSERT_EQ(status, 0) << out.toStdString();
        // Everything of libcups in this process talks to the private scheduler.
        qputenv("CUPS_SERVER", (dir_->path() + "/cups.sock").toLocal8Bit());
    }
    static void TearDownTestSuite() {
        run(kFixture, {"stop", dir_->path()});
        setQzPrinterSource(nullptr);
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!skip_.isEmpty()) GTEST_SKIP() << skip_.toStdString();
    }
    static QString out() { return dir_->path() + "/out/job.pdf"; }
    static bool waitForOutput() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            if (QFile(out()).size() > 0 && run("lpstat", {"-o", kQueue}).trimmed().isEmpty()) return true;
            QThread::msleep(100);
        }
        return false;
    }
    static QTemporaryDir* dir_;
    static QString skip_;
};
QTemporaryDir* Cups::dir_ = nullptr;
QString Cups::skip_;

TEST_F(Cups, TheKitReadsTheQueuesPapersResolutionsAndMargins) {
    TQzPrinter& kit = QzPrinter();
    ASSERT_TRUE(kit.Printers().contains(kQueue));
    ASSERT_TRUE(kit.SelectByName(kQueue));
    EXPECT_TRUE(kit.Printers().contains(QStringLiteral("PDF file")));
    EXPECT_EQ(kit.Port(), "file://" + dir_->path() + "/out/job.pdf");
    const QStringList papers = kit.GetPaperSizeNames();
    EXPECT_GE(papers.size(), 4);
    EXPECT_EQ(papers[kit.GetPaperSizeIndex()], QStringLiteral("A4"));
    EXPECT_EQ(kit.Current()->resolutions(), (QList<int>{300, 600}));
    EXPECT_TRUE(kit.Current()->customPaper());
    // The A4 paper, with the driver's 12 pt borders, at 600 dpi.
    TPrinterInfo i;
    kit.GetPrinterInfo(i);
    EXPECT_EQ(i.DpiX, 600);
    EXPECT_NEAR(i.PaperWidthMm, 210, 0.2);
    EXPECT_NEAR(i.LeftOffsetMm, 12 / 72.0 * 25.4, 0.2);
    // A document paper the queue has is taken, within 0.1 mm; an unknown one
    // becomes a user size.
    SelectPrinterPaper(1480, 2100, true);
    EXPECT_EQ(kit.PaperSize().width() / 10, 148);
    SelectPrinterPaper(1234, 1777, true);
    EXPECT_EQ(kit.DevMode().PaperSize, TDevMode::kUserPaper);
    EXPECT_EQ(kit.PaperSize(), QSize(1234, 1777));
}

TEST_F(Cups, ACalendarPrintedOnTheQueueArrivesAsItsPdf) {
    const QStringList templates =
        QDir(applicationFolder() + "Template/A4").entryList({"*.tda"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(templates.isEmpty());
    QProcess tool;
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    tool.start(applicationFolder() + "velmora-tool",
               {"print", applicationFolder() + "Template/A4/" + templates.first(), "--printer", kQueue,
                "--year", "2027", "--month", "4", "--dpi", "300"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForOutput()) << run("tail", {"-20", dir_->path() + "/log/error_log"}).toStdString();
    const QByteArray info = run("pdfinfo", {out()});
    EXPECT_TRUE(info.contains("595") && info.contains("842")) << info.toStdString();
    const QString text = QString::fromUtf8(run("pdftotext", {out(), "-"}));
    EXPECT_TRUE(text.contains("30")) << text.toStdString();
    run("pdftoppm", {"-r", "20", "-png", "-singlefile", out(), dir_->path() + "/page"});
    const QImage page(dir_->path() + "/page.png");
    ASSERT_FALSE(page.isNull());
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 200;
    EXPECT_GT(ink, page.width() * page.height() / 100);
}

TEST_F(Cups, AStoppedOrRemovedQueueReportsTheErrorAndNothingHangs) {
    const QString server = dir_->path() + "/cups.sock";
    TQzPrinter& kit = QzPrinter();
    ASSERT_TRUE(kit.SelectByName(kQueue));
    struct Case {
        QStringList command;
        QString expect;
    } cases[] = {
        {{"cupsdisable", kQueue}, "is stopped"},
        {{"lpadmin", "-x", kQueue}, "no longer there"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kit.BeginDoc("Lumbrick"));
        kit.Canvas()->fillRect(0, 0, 100, 100, Qt::black);
        int status = 0;
        run(c.command.first(), c.command.mid(1), &status);
        ASSERT_EQ(status, 0);
        QElapsedTimer t;
        t.start();
        try {
            kit.EndDoc();
            ADD_FAILURE() << "no error for " << c.command.join(' ').toStdString();
        } catch (const EQzPrinter& e) {
            EXPECT_TRUE(e.message().contains(c.expect)) << e.message().toStdString();
        }
        EXPECT_LT(t.elapsed(), 10000);
        EXPECT_FALSE(kit.Printing());
    }
    // The kit notices the queue has gone.
    EXPECT_TRUE(kit.CheckPrinterSetChange());
    EXPECT_FALSE(kit.Printers().contains(kQueue));
}

} // namespace
