// Every shipped template printed through CUPS queues of a private scheduler,
// the way a user prints with `velmora-tool print --printer`: the sheet that
// comes out, rasterised, must hold the page as `velmora-tool render
// --print-dpi` draws it (turned when the job turned it), nothing cut off,
// and the job must carry a paper size and direction that agree with it.
//
// Each test makes its own queue and waits for its own job; nothing waits on
// the clock.

#include "document/DocumentCore.h"
#include "platform/AppFolder.h"
#include "platform/Rounding.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

const QString kFixture = QStringLiteral(VELMORA_SOURCE_DIR "/tests/printing/cups-fixture.sh");
// Debian's cups-pdf driver. Its backend needs root and a system folder, so
// the queue writes to a file instead and the test makes the PDF from what
// the queue sends as cups-pdf does: Ghostscript's PDF writer.
const QString kCupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// A photo printer that knows はがき and L判 by name and takes no user sizes.
const QString kNamedPpd = QStringLiteral(VELMORA_SOURCE_DIR "/tests/printing/named-papers.ppd");
constexpr int kDpi = 150;

QByteArray run(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput() + p.readAllStandardError();
}

// Every template of every paper folder, as "folder/name.tda".
std::vector<std::string> shippedTemplates() {
    std::vector<std::string> list;
    const QDir root(QStringLiteral(VELMORA_SOURCE_DIR "/data/Template"));
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& t :
             QDir(root.filePath(folder)).entryList({QStringLiteral("*.tda")}, QDir::Files, QDir::Name))
            list.push_back((folder + QLatin1Char('/') + t).toStdString());
    return list;
}

struct JobFacts {
    int state = 0;
    QString media;
    int orientation = 0;
};

// What the scheduler recorded for a job: its state, the paper and the
// direction it was asked to print in.
JobFacts jobFacts(int id) {
    JobFacts f;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!answer) return f;
    if (ipp_attribute_t* a = ippFindAttribute(answer, "job-state", IPP_TAG_ENUM))
        f.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(answer, "media", IPP_TAG_ZERO))
        f.media = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t* a = ippFindAttribute(answer, "orientation-requested", IPP_TAG_ENUM))
        f.orientation = ippGetInteger(a, 0);
    ippDelete(answer);
    return f;
}

class CupsPages : public ::testing::Test {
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
        // Child processes read the variable; libcups in this process keeps
        // the server it first used, so it is told directly as well (each
        // suite of this binary has a scheduler of its own).
        const QByteArray socket = (dir_->path() + "/cups.sock").toLocal8Bit();
        qputenv("CUPS_SERVER", socket);
        cupsSetServer(socket.constData());
    }
    static void TearDownTestSuite() {
        run(kFixture, {"stop", dir_->path()});
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!skip_.isEmpty()) GTEST_SKIP() << skip_.toStdString();
    }

    // A queue of the test's own on the given driver, writing every job into
    // its own file.
    QString makeQueue(const QString& ppd) {
        const QString name = QStringLiteral("pages-%1").arg(++queues_);
        output_ = dir_->path() + "/out/" + name + ".out";
        int status = 0;
        const QByteArray said =
            run("lpadmin", {"-p", name, "-E", "-v", "file://" + output_, "-P", ppd}, &status);
        EXPECT_EQ(status, 0) << said.toStdString();
        return name;
    }

    // Prints the template with the tool and waits until the queue has
    // finished the job; the job's id, or 0.
    int printAndWait(const QString& queue, const QString& tda) {
        int status = 0;
        const QByteArray said =
            run(applicationFolder() + "velmora-tool",
                {"print", tda, "--printer", queue, "--year", "2027", "--month", "4", "--dpi",
                 QString::number(kDpi)},
                &status);
        EXPECT_EQ(status, 0) << said.toStdString();
        if (status != 0) return 0;
        const QByteArray q = queue.toUtf8();
        int id = 0;
        QDeadlineTimer deadline(30000);
        for (;;) {
            cups_job_t* jobs = nullptr;
            const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, q.constData(), 0, CUPS_WHICHJOBS_ALL);
            bool done = n > 0;
            for (int i = 0; i < n; ++i) {
                id = std::max(id, jobs[i].id);
                done = done && jobs[i].state >= IPP_JSTATE_STOPPED;
            }
            cupsFreeJobs(n, jobs);
            if (done && QFile(output_).size() > 0) return id;
            if (deadline.hasExpired()) break;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the job did not finish: "
                      << run("tail", {"-20", dir_->path() + "/log/error_log"}).toStdString();
        return 0;
    }

    // The sheet that came out, at kDpi.
    QImage sheet(const QString& pdf) {
        const QString base = dir_->path() + "/sheet";
        QFile::remove(base + ".png");
        run("pdftoppm", {"-r", QString::number(kDpi), "-png", "-singlefile", "-f", "1", "-l", "1",
                         pdf, base});
        return QImage(base + ".png");
    }

    QImage reference(const QString& tda) {
        const QString png = dir_->path() + "/reference.png";
        QFile::remove(png);
        int status = 0;
        const QByteArray said = run(applicationFolder() + "velmora-tool",
                                    {"render", tda, png, "--print-dpi", QString::number(kDpi),
                                     "--year", "2027", "--month", "4"},
                                    &status);
        EXPECT_EQ(status, 0) << said.toStdString();
        return QImage(png);
    }

    static QTemporaryDir* dir_;
    static QString skip_;
    QString output_;
    int queues_ = 0;
};
QTemporaryDir* CupsPages::dir_ = nullptr;
QString CupsPages::skip_;

// How far apart two pictures of the same page are: the largest difference
// of mean grey over squares of 3 mm, which a cut or a turn the wrong way
// makes large and antialiasing and picture re-encoding do not. Both are
// looked at at 50 dpi.
constexpr int kCompareDpi = 50;

QImage forComparing(const QImage& picture) {
    const QSize size(qRound(picture.width() * double(kCompareDpi) / kDpi),
                     qRound(picture.height() * double(kCompareDpi) / kDpi));
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

int largestDifference(const QImage& a, const QImage& b, QPoint at) {
    const int block = kCompareDpi * 3 / 25;
    const int w = b.width() / block, h = b.height() / block;
    if (at.x() < 0 || at.y() < 0 || at.x() + w * block > a.width() || at.y() + h * block > a.height())
        return 255;
    std::vector<long> sums(size_t(w) * size_t(h) * 2, 0);
    for (int y = 0; y < h * block; ++y) {
        const uchar* la = a.constScanLine(at.y() + y) + at.x();
        const uchar* lb = b.constScanLine(y);
        for (int x = 0; x < w * block; ++x) {
            const size_t cell = size_t(y / block) * size_t(w) + size_t(x / block);
            sums[cell * 2] += la[x];
            sums[cell * 2 + 1] += lb[x];
        }
    }
    long worst = 0;
    for (size_t cell = 0; cell < sums.size() / 2; ++cell)
        worst = std::max(worst, std::abs(sums[cell * 2] - sums[cell * 2 + 1]));
    return int(worst / (block * block));
}

// The page found on the sheet near where it belongs (both at kDpi): the
// smallest difference over the places within `slack` pixels at 50 dpi.
int pageDifference(const QImage& sheet, const QImage& page, QPoint near, int slack) {
    const QImage a = forComparing(sheet), b = forComparing(page);
    const QPoint centre(qRound(near.x() * double(kCompareDpi) / kDpi),
                        qRound(near.y() * double(kCompareDpi) / kDpi));
    int best = 255;
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx)
            best = std::min(best, largestDifference(a, b, centre + QPoint(dx, dy)));
    return best;
}

class EveryTemplate : public CupsPages, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryTemplate, PrintsWholeOnTheCupsPdfQueue) {
    if (!QFile::exists(kCupsPdfPpd)) GTEST_SKIP() << "printer-driver-cups-pdf is not installed";
    const QString tda = applicationFolder() + "Template/" + QString::fromStdString(GetParam());
    DocumentCore doc;
    ASSERT_TRUE(doc.LoadTempLateFile(tda, 0)) << tda.toStdString();
    const TPriPaper& paper = doc.PrintPaper();

    const QString queue = makeQueue(kCupsPdfPpd);
    const int id = printAndWait(queue, tda);
    ASSERT_GT(id, 0);
    const JobFacts job = jobFacts(id);
    EXPECT_EQ(job.state, int(IPP_JSTATE_COMPLETED));
    // The paper goes in its portrait sense and the page is turned onto it
    // by the program, so the queue must not turn it again.
    EXPECT_EQ(job.orientation, int(IPP_ORIENT_PORTRAIT));

    const QString pdf = dir_->path() + "/sheet.pdf";
    QFile::remove(pdf);
    int status = 0;
    const QByteArray said = run("ps2pdf", {output_, pdf}, &status);
    ASSERT_EQ(status, 0) << said.toStdString();
    const QImage printed = sheet(pdf);
    ASSERT_FALSE(printed.isNull());
    // The sheet is the document's paper, upright.
    // (cups-pdf's papers are whole points: its A5 is 148.5 mm wide.)
    EXPECT_NEAR(printed.width(), paper.XSize() / 254.0 * kDpi, kDpi / 25) << job.media.toStdString();
    EXPECT_NEAR(printed.height(), paper.YSize() / 254.0 * kDpi, kDpi / 25) << job.media.toStdString();

    // A template of cards, labels or slips prints its records (the
    // sample files it names), not its page: the merge tests measure those
    // sheets. Here it has to go through the queue whole, on its paper.
    if (doc.PrintMode() != 0) {
        EXPECT_FALSE(doc.RecordMainFile().isEmpty());
        return;
    }
    QImage page = reference(tda);
    ASSERT_FALSE(page.isNull());
    if (paper.IsSinglePage()) {
        // A landscape page arrives turned a quarter anticlockwise onto the
        // upright paper.
        const bool turned = page.width() > page.height();
        EXPECT_EQ(turned, paper.PaperVec() == 0);
        if (turned) page = page.transformed(QTransform().rotate(-90));
        EXPECT_LE(pageDifference(printed, page, QPoint(0, 0), 1), 40);
        return;
    }
    // A card sheet: every cell holds the whole page. Where exactly a cell
    // sits is the composer's business; here it has to be there, whole. A
    // sheet laid out across (upright cards on the turned ten-card sheet)
    // arrives turned like a landscape page: turned back, the cells are
    // where its layout says.
    const QImage laidOut =
        paper.PaperVec() == 0 ? printed.transformed(QTransform().rotate(90)) : printed;
    for (int r = 0; r < paper.YCount(); ++r)
        for (int c = 0; c < paper.XCount(); ++c) {
            const QPoint at(
                truncToInt((paper.LeftSpace() + c * (paper.XObjSize() + paper.XSpace())) / 254.0 * kDpi),
                truncToInt((paper.TopSpace() + r * (paper.YObjSize() + paper.YSpace())) / 254.0 * kDpi));
            // Small type on a card is drawn a little differently at the
            // cell's own pixel size; a missing or cut card differs by far
            // more.
            EXPECT_LE(pageDifference(laidOut, page, at, 10), 60) << "cell " << r << ", " << c;
        }
}

INSTANTIATE_TEST_SUITE_P(Templates, EveryTemplate, ::testing::ValuesIn(shippedTemplates()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Test names take only letters and digits.
                             const QString folder =
                                 QString::fromStdString(info.param).section(QLatin1Char('/'), 0, 0);
                             return QStringLiteral("%1_%2").arg(folder).arg(info.index).toStdString();
                         });

struct NamedCase {
    const char* tda;
    const char* media;
};

class NamedPaper : public CupsPages, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(NamedPaper, AQueueThatNamesHagakiAndLGetsThemByName) {
    const NamedCase& c = GetParam();
    const QString tda = applicationFolder() + "Template/" + QString::fromUtf8(c.tda);
    const QString queue = makeQueue(kNamedPpd);
    const int id = printAndWait(queue, tda);
    ASSERT_GT(id, 0);
    const JobFacts job = jobFacts(id);
    EXPECT_EQ(job.state, int(IPP_JSTATE_COMPLETED));
    // The queue's own name of the paper (for a paper printed to its edges
    // with the variant's suffix), not a user size.
    EXPECT_TRUE(job.media.startsWith(QLatin1String(c.media))) << job.media.toStdString();
    EXPECT_EQ(job.orientation, int(IPP_ORIENT_PORTRAIT));
    const QImage printed = sheet(output_);
    QImage page = reference(tda);
    ASSERT_FALSE(printed.isNull());
    ASSERT_FALSE(page.isNull());
    ASSERT_LT(printed.width(), printed.height());
    if (page.width() > page.height()) page = page.transformed(QTransform().rotate(-90));
    EXPECT_LE(pageDifference(printed, page, QPoint(0, 0), 1), 40);
}

INSTANTIATE_TEST_SUITE_P(Papers, NamedPaper,
                         ::testing::Values(NamedCase{"Hagaki/横型.tda", "jpn_hagaki_100x148mm"},
                                           NamedCase{"Hagaki/写真1か月.tda", "jpn_hagaki_100x148mm"},
                                           NamedCase{"L/横型_2か月.tda", "oe_photo-l_3.5x5in"}),
                         [](const ::testing::TestParamInfo<NamedCase>& info) {
                             const QString folder = QString::fromUtf8(info.param.tda).section(
                                 QLatin1Char('/'), 0, 0);
                             return QStringLiteral("%1_%2").arg(folder).arg(info.index).toStdString();
                         });

} // namespace
