// Printing through a real CUPS scheduler: a private cupsd on which each test
// has a queue of its own that writes each job, as PDF, into a file.

#include "CupsFixture.h"
#include "platform/AppFolder.h"
#include "printing/CupsPrinter.h"

#include <QDir>
#include <QImage>

namespace {

class Cups : public CupsTest {};

TEST_F(Cups, TheKitReadsTheQueuesPapersResolutionsAndMargins) {
    TQzPrinter& kit = QzPrinter();
    ASSERT_TRUE(kit.Printers().contains(queue()));
    ASSERT_TRUE(kit.SelectByName(queue()));
    EXPECT_TRUE(kit.Printers().contains(QStringLiteral("PDFファイル")));
    // The PDF printer answers to its earlier name too, as kept in settings.
    for (const char* name : {"PDFファイル", "PDF file"}) {
        ASSERT_TRUE(kit.SelectByName(queue()));
        ASSERT_TRUE(kit.SelectByName(QString::fromUtf8(name))) << name;
        EXPECT_EQ(kit.Current()->name(), QStringLiteral("PDFファイル"));
        EXPECT_EQ(kit.Port(), QStringLiteral("ファイルへ出力"));
    }
    ASSERT_TRUE(kit.SelectByName(queue()));
    EXPECT_EQ(kit.Port(), "file://" + output());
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
               {"print", applicationFolder() + "Template/A4/" + templates.first(), "--printer",
                queue(), "--year", "2027", "--month", "4", "--dpi", "300"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForOutput())
        << runCommand("tail", {"-20", folder() + "/log/error_log"}).toStdString();
    const QByteArray info = runCommand("pdfinfo", {output()});
    EXPECT_TRUE(info.contains("595") && info.contains("842")) << info.toStdString();
    const QString text = QString::fromUtf8(runCommand("pdftotext", {output(), "-"}));
    EXPECT_TRUE(text.contains("30")) << text.toStdString();
    runCommand("pdftoppm", {"-r", "20", "-png", "-singlefile", output(), folder() + "/page"});
    const QImage page(folder() + "/page.png");
    ASSERT_FALSE(page.isNull());
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += qGray(page.pixel(x, y)) < 200;
    EXPECT_GT(ink, page.width() * page.height() / 100);
}

// What a person is told when the queue will not take the job: in Japanese,
// naming the printer and what is wrong; the job is dropped and the kit can
// print again.
TEST_F(Cups, AStoppedRejectingOrRemovedQueueIsToldInJapaneseAndNothingHangs) {
    TQzPrinter& kit = QzPrinter();
    ASSERT_TRUE(kit.SelectByName(queue()));
    struct Case {
        QStringList command, undo;
        QString expect;
    } cases[] = {
        {{"cupsreject", queue()}, {"cupsaccept", queue()}, "印刷ジョブを受け付けていません"},
        {{"cupsdisable", queue()}, {"cupsenable", queue()}, "停止しています"},
        {{"lpadmin", "-x", queue()}, {}, "見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        ASSERT_TRUE(kit.BeginDoc("Lumbrick"));
        kit.Canvas()->fillRect(0, 0, 100, 100, Qt::black);
        int status = 0;
        runCommand(c.command.first(), c.command.mid(1), &status);
        ASSERT_EQ(status, 0);
        try {
            kit.EndDoc();
            ADD_FAILURE() << "no error";
        } catch (const EQzPrinter& e) {
            EXPECT_TRUE(e.message().contains(c.expect)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("「%1」").arg(queue())))
                << e.message().toStdString();
        }
        EXPECT_FALSE(kit.Printing());
        if (!c.undo.isEmpty()) runCommand(c.undo.first(), c.undo.mid(1));
    }
    EXPECT_EQ(cupsQueueProblem(queue()),
              QStringLiteral("プリンタ「%1」が見つかりません。").arg(queue()));
    // The kit notices the queue has gone.
    EXPECT_TRUE(kit.CheckPrinterSetChange());
    EXPECT_FALSE(kit.Printers().contains(queue()));
}

// A scheduler nobody answers at: the job and the question about the queue
// say so, naming the printer and the address; the PDF printer still works.
TEST_F(Cups, AnUnreachableSchedulerIsToldInJapanese) {
    TQzPrinter& kit = QzPrinter();
    ASSERT_TRUE(kit.SelectByName(queue()));
    EXPECT_TRUE(cupsQueueProblem(queue()).isEmpty());
    ASSERT_TRUE(kit.BeginDoc("Lumbrick"));
    kit.Canvas()->fillRect(0, 0, 100, 100, Qt::black);
    const QString nowhere = folder() + "/nobody.sock";
    cupsSetServer(nowhere.toLocal8Bit().constData());
    QString said;
    try {
        kit.EndDoc();
    } catch (const EQzPrinter& e) {
        said = e.message();
    }
    const QString asked = cupsQueueProblem(queue());
    cupsSetServer(server().toLocal8Bit().constData());
    for (const QString& m : {said, asked}) {
        EXPECT_TRUE(m.contains(QStringLiteral("印刷サーバー"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("に接続できない"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("「%1」").arg(queue()))) << m.toStdString();
        EXPECT_TRUE(m.contains(nowhere)) << m.toStdString();
    }
    EXPECT_FALSE(kit.Printing());
    // Back on the scheduler, the queue prints again.
    ASSERT_TRUE(kit.BeginDoc("Lumbrick"));
    kit.Canvas()->fillRect(0, 0, 100, 100, Qt::black);
    EXPECT_NO_THROW(kit.EndDoc());
    EXPECT_TRUE(waitForOutput());
}

} // namespace
