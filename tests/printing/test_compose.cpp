// Composition and playback: where cells and objects land in printer
// pixels, offsets, page ranges, cancelling, sheet files and failing
// printers.

#include "PrintFakes.h"
#include "objects/PriImage.h"
#include "objects/PriShape.h"
#include "platform/Exception.h"
#include "platform/Rounding.h"
#include "printing/PrintComposer.h"
#include "printing/PrintService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

// A black filled rectangle at a paper position (0.1 mm).
void addBox(DocumentCore& doc, int left, int top, int width, int height) {
    auto box = std::make_unique<TPriShape>();
    box->SetShape(RectAngle);
    box->Brush().Color = 0x000000;
    box->Pen().Color = 0x000000;
    box->SetMmLeft(left);
    box->SetMmTop(top);
    box->SetMmWidth(width);
    box->SetMmHeight(height);
    doc.AppendObject(std::move(box));
}

void setPaper(DocumentCore& doc, int w, int h, int columns = 1, int rows = 1, int cellW = 0,
              int cellH = 0) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetXSize(w);
    p.SetYSize(h);
    p.SetXCount(columns);
    p.SetYCount(rows);
    p.SetXObjSize(cellW ? cellW : w);
    p.SetYObjSize(cellH ? cellH : h);
    doc.SetPagePixelSize(p.PagePixelSize(96));
    doc.FitToView(0, 0, 2000, 2000);
}

// First dark column and row of a picture, scanning from its top-left.
QPoint firstDark(const QImage& img, QPoint from = {0, 0}) {
    int x0 = -1, y0 = -1;
    for (int y = from.y(); y < img.height() && y0 < 0; ++y)
        for (int x = from.x(); x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                y0 = y;
                break;
            }
    for (int x = from.x(); x < img.width() && x0 < 0; ++x)
        for (int y = from.y(); y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                x0 = x;
                break;
            }
    return {x0, y0};
}

struct Rig {
    FakeOutput out;
    std::unique_ptr<TQzPrinter> kit;
    explicit Rig(FakePrinterSpec spec) {
        auto src = std::make_unique<FakeSource>();
        src->printers.push_back(fakePrinter(spec, &out));
        kit = std::make_unique<TQzPrinter>(std::move(src));
    }
    TPrinterInfo info() {
        TPrinterInfo i;
        kit->GetPrinterInfo(i);
        return i;
    }
};

FakePrinterSpec smallPaper(int dpi, std::array<int, 4> margins) {
    FakePrinterSpec s;
    s.Papers = {{1001, "sq", "sq", {600, 600}}};
    s.DefaultPaper = 1001;
    s.Dpi = dpi;
    s.Margins = margins;
    return s;
}

TEST(Compose, ASinglePageObjectLandsAtItsPaperPositionWithinOneDot) {
    Rig s(smallPaper(600, {43, 51, 20, 20}));
    DocumentCore doc;
    setPaper(doc, 600, 600);
    addBox(doc, 123, 217, 100, 80);
    doc.SetTempLatePath(QStringLiteral("/home/u/UserData/春の予定.tda"));
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    ASSERT_TRUE(TPrintService(composer).Print(*s.kit, {}, {}, nullptr).printed());
    ASSERT_EQ(s.out.jobs.size(), 1u);
    ASSERT_EQ(s.out.jobs[0].size(), 1u);
    // The job carries the document's name.
    EXPECT_EQ(s.out.titles[0], QStringLiteral("春の予定"));
    EXPECT_EQ(store.PageCount(), 1);
    const TPrinterInfo i = s.info();
    EXPECT_EQ(store.GetPage(0)->PixelSize(), QSize(i.PrintableWidthPx, i.PrintableHeightPx));
    const QPoint at = firstDark(s.out.jobs[0][0]);
    EXPECT_NEAR(at.x(), 123 / 254.0 * 600, 1.0);
    EXPECT_NEAR(at.y(), 217 / 254.0 * 600, 1.0);
}

TEST(Compose, CardCellsLieAtTheirPaperPositionsWithoutDrift) {
    // 2 x 5 cards of 20 x 10 mm with 3 and 2 mm gaps, 10 mm left margin.
    Rig s(smallPaper(300, {50, 50, 0, 0}));
    DocumentCore doc;
    setPaper(doc, 600, 600, 2, 5, 200, 100);
    doc.PrintPaper().SetXSpace(30);
    doc.PrintPaper().SetYSpace(20);
    doc.PrintPaper().SetLeftSpace(100);
    doc.PrintPaper().SetTopSpace(60);
    addBox(doc, 0, 0, 40, 40);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    ASSERT_TRUE(TPrintService(composer).Print(*s.kit, {}, {}, nullptr).printed());
    const TPrinterInfo i = s.info();
    const QSize cell = TPrintComposer::CellSize(doc.PrintPaper(), i);
    EXPECT_EQ(cell, QSize(truncToInt(200 / 254.0 * 300), truncToInt(100 / 254.0 * 300)));
    const QPoint sheet = TPrintComposer::PlaybackOffset(doc.PrintPaper(), i, 0, 0);
    EXPECT_EQ(sheet, QPoint(roundHalfEven(100 / 254.0 * 300) - i.LeftOffsetPx,
                            roundHalfEven(60 / 254.0 * 300) - i.TopOffsetPx));
    // Row 4 starts 60 + 4 x 120 = 540 tenths of a mm down: 637.8 dots, the
    // nearest 638, less the first row's 70.9, the nearest 71. Adding the cut
    // cell and gap (118 + 23) four times would give 564 and drift further
    // with every row. Column 1 spans 330 to 530 (389.8 to 626.0 dots, 390 to
    // 626) less the margin's 118.
    EXPECT_EQ(TPrintComposer::CellRect(doc.PrintPaper(), i, 4, 1), QRect(272, 567, 236, 118));
    const QImage& page = s.out.jobs[0][0];
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c) {
            // The box's designed place on the paper, in dots.
            const double x = (100 + c * 230) / 254.0 * 300, y = (60 + r * 120) / 254.0 * 300;
            const QPoint at = firstDark(page, QPoint(int(x) - 3, int(y) - 3));
            EXPECT_NEAR(at.x(), x, 1.0) << r << "," << c;
            EXPECT_NEAR(at.y(), y, 1.0) << r << "," << c;
        }
}

TEST(Compose, ASheetBeyondThePaperLimitsPrintsNothingAndSaysWhy) {
    // Papers reach a document from lists and dialogs as well as from its
    // file; the calibration sheet of 100000 x 100000 cells took gigabytes.
    const struct {
        const char* name;
        int columns, rows, cellW, cellH, sheet;
        bool prints;
    } cases[] = {
        {"400 cells", 20, 20, 10, 10, 600, true},
        {"20 x 21 cells", 20, 21, 10, 10, 600, false},
        {"401 across", 401, 1, 1, 1, 600, false},
        {"100000 x 100000 cells", 100000, 100000, 1, 1, 600, false},
        {"a sheet of INT_MAX", 2, 2, 10, 10, INT_MAX, false},
        {"a cell of INT_MAX", 2, 2, INT_MAX, 10, 600, false},
        {"a negative cell", 2, 2, -10, 10, 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig s(smallPaper(100, {0, 0, 0, 0}));
        DocumentCore doc;
        setPaper(doc, 600, 600, 2, 2, 10, 10);
        addBox(doc, 0, 0, 5, 5);
        // As the card paper choice hands it over: straight into the paper.
        TPriPaper& p = doc.PrintPaper();
        p.SetXCount(c.columns);
        p.SetYCount(c.rows);
        p.SetXObjSize(c.cellW);
        p.SetYObjSize(c.cellH);
        p.SetXSize(c.sheet);
        p.SetYSize(c.sheet);
        TPrintPreview store;
        TPrintComposer composer(doc, store);
        EXPECT_EQ(TPrintService(composer).Print(*s.kit, {}, {}, nullptr).printed(), c.prints);
        // The calibration sheet says why it cannot be made, as a failure.
        const TPrintResult sheet = TPrintService(composer).PrintCalibration(*s.kit, {});
        EXPECT_EQ(sheet.printed(), c.prints);
        if (!c.prints) {
            EXPECT_EQ(sheet.status, TPrintResult::Failed);
            EXPECT_TRUE(sheet.message.contains(QStringLiteral("上限"))) << sheet.message.toStdString();
        }
        EXPECT_EQ(s.out.jobs.size(), c.prints ? 2u : 0u);
        if (!c.prints) {
            EXPECT_TRUE(composer.LastError().contains(QStringLiteral("上限")))
                << composer.LastError().toStdString();
            EXPECT_EQ(store.PageCount(), 0);
        }
    }
}

TEST(Compose, PlaybackOffsetsFromMillimetresAndSheetMargins) {
    TPrinterInfo i = makePrinterInfo(4960, 7015, 4860, 6915, 50, 50, 600, 600, 100);
    TPriPaper single;
    single.SetXCount(1);
    single.SetYCount(1);
    // 3 mm at 600 dpi is 70.9 dots: 71, not 70.
    EXPECT_EQ(TPrintComposer::PlaybackOffset(single, i, -3, 0), QPoint(-71, 0));
    EXPECT_EQ(TPrintComposer::PlaybackOffset(single, i, 0, 999), QPoint(0, 23598));
    TPriPaper cards;
    cards.SetXCount(2);
    cards.SetYCount(5);
    cards.SetLeftSpace(100);
    EXPECT_EQ(TPrintComposer::PlaybackOffset(cards, i, 0, 0), QPoint(186, -50));
    EXPECT_EQ(TPrintComposer::PlaybackOffset(cards, i, -3, 0), QPoint(115, -50));
}

// The calibration sheet of the 12-label sheet (2 x 6 labels of 86.4 x 42.3
// mm from 18.6 / 21.6 mm) at 300 dpi, shifted 1 mm right and 2 mm up: each
// crosshair lies within a dot of the corner it marks, the corner and the
// shift each taken to the nearest dot. Cut toward zero, they put the first
// one a dot and a half off.
TEST(Compose, CalibrationCrosshairsLieOnTheShiftedCornersToTheNearestDot) {
    FakePrinterSpec spec;
    spec.Dpi = 300;
    Rig s(spec);
    DocumentCore doc;
    setPaper(doc, 2100, 2970, 2, 6, 864, 423);
    doc.PrintPaper().SetLeftSpace(186);
    doc.PrintPaper().SetTopSpace(216);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    TPrintSettings request;
    request.RightOffsetMm = 1;
    request.DownOffsetMm = -2;
    ASSERT_TRUE(TPrintService(composer).PrintCalibration(*s.kit, request).printed());
    const QImage& page = s.out.jobs.at(0).at(0);
    const double k = 300 / 254.0;
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < page.width() && y < page.height() &&
               qGray(page.pixel(x, y)) < 128;
    };
    // The dot column (row) near `at` with the most ink along the hair's
    // stretch outside the sheet, where no cell outline runs.
    auto darkest = [&](double at, auto inkOf) {
        int best = -1, most = 0;
        for (int c = int(at) - 3; c <= int(at) + 3; ++c)
            if (inkOf(c) > most) most = inkOf(c), best = c;
        return best;
    };
    for (int col = 0; col <= 2; ++col) {
        const double x = (186 + col * 864 + 10) * k, y = (216 - 20) * k;
        const int found = darkest(x, [&](int cx) {
            int n = 0;
            for (int yy = int(y - 40); yy < int(y - 12); ++yy) n += dark(cx, yy);
            return n;
        });
        EXPECT_LE(std::abs(found - x), 1.0) << "column " << col << ": " << found << " for " << x;
    }
    for (int row = 0; row <= 6; ++row) {
        const double x = (186 + 10) * k, y = (216 + row * 423 - 20) * k;
        const int found = darkest(y, [&](int cy) {
            int n = 0;
            for (int xx = int(x - 40); xx < int(x - 12); ++xx) n += dark(xx, cy);
            return n;
        });
        EXPECT_LE(std::abs(found - y), 1.0) << "row " << row << ": " << found << " for " << y;
    }
}

TEST(Compose, RectInsideNeedsRoomOnTheFarSides) {
    const QRect p(10, 10, 100, 50);
    EXPECT_TRUE(TPrintComposer::RectInside(p, QRect(10, 10, 99, 49)));
    EXPECT_FALSE(TPrintComposer::RectInside(p, QRect(10, 10, 100, 10)));
    EXPECT_FALSE(TPrintComposer::RectInside(p, QRect(9, 10, 5, 5)));
    EXPECT_FALSE(TPrintComposer::RectInside(p, QRect(20, 20, 5, 40)));
}

class CancelAfter : public TComposeProgress {
public:
    explicit CancelAfter(int n) : n_(n) {}
    void start(int max) override { maximum = max; }
    bool step() override { return ++steps < n_; }
    void finish() override { finished = true; }
    int maximum = 0, steps = 0;
    bool finished = false;

private:
    int n_;
};

TEST(Compose, CancellingPrintsNothingEvenAfterMostCells) {
    Rig s(smallPaper(100, {0, 0, 0, 0}));
    DocumentCore doc;
    setPaper(doc, 600, 600, 2, 5, 200, 100);
    addBox(doc, 0, 0, 40, 40);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    CancelAfter cancel(9);
    EXPECT_FALSE(TPrintService(composer).Print(*s.kit, {}, {}, &cancel).printed());
    EXPECT_EQ(cancel.maximum, 10);
    EXPECT_EQ(cancel.steps, 9);
    EXPECT_TRUE(cancel.finished);
    EXPECT_FALSE(store.Printing());
    EXPECT_TRUE(s.out.jobs.empty());
    EXPECT_FALSE(s.kit->Printing());
}

// A store of n pages, page p filled with grey level 10 * p.
void fillStore(TPrintPreview& store, int n, QSize size) {
    store.SetReference(100, 100, size);
    store.BeginDoc();
    for (int p = 1; p <= n; ++p) {
        if (p > 1) store.NewPage();
        store.GetCanvas()->fillRect(QRect(QPoint(0, 0), size), QColor(10 * p, 10 * p, 10 * p));
    }
    store.EndDoc();
}

TEST(Compose, PageRangesAreClampedToThePages) {
    struct Case {
        TPrintRequest req;
        std::vector<int> pages;
    } cases[] = {
        {{true, 1, 1, 0, 0}, {1, 2, 3}},
        {{false, 2, 9, 0, 0}, {2, 3}},
        {{false, 3, 2, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        Rig s(smallPaper(100, {0, 0, 0, 0}));
        DocumentCore doc;
        setPaper(doc, 600, 600);
        TPrintPreview store;
        fillStore(store, 3, {50, 50});
        TPrintComposer composer(doc, store);
        ASSERT_TRUE(composer.Playback(*s.kit, c.req));
        ASSERT_EQ(s.out.jobs.size(), 1u); // one job, even without pages
        std::vector<int> got;
        for (const QImage& page : s.out.jobs[0])
            if (page.pixelColor(10, 10) != QColor(Qt::white)) got.push_back(page.pixelColor(10, 10).red() / 10);
        EXPECT_EQ(got, c.pages);
    }
}

TEST(Compose, ParkedSheetsPrintInOrderAsOneJobAndLeaveNothingBehind) {
    Rig s(smallPaper(100, {0, 0, 0, 0}));
    DocumentCore doc;
    setPaper(doc, 600, 600);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    fillStore(store, 3, {50, 50});
    QString folder;
    for (int i = 0; i < 3; ++i) {
        const QString name = composer.NextTempFile();
        EXPECT_EQ(QFileInfo(name).fileName(), QStringLiteral("PTemp%1.TMP").arg(i));
        store.GetPage(i)->SaveToFile(name);
        folder = QFileInfo(name).absolutePath();
    }
    // The folder is made for this job and only its owner may enter it.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    ASSERT_TRUE(composer.Playback(*s.kit, {}));
    ASSERT_EQ(s.out.jobs.size(), 1u);
    ASSERT_EQ(s.out.jobs[0].size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(s.out.jobs[0][size_t(p)].pixelColor(10, 10).red(), 10 * (p + 1));
    for (const QString& f : composer.TempFiles()) EXPECT_FALSE(QFile::exists(f));
    composer.RemoveTempFiles();
    EXPECT_FALSE(QDir(folder).exists());
}

// Says "cancelled" from its n-th question on, as a signal arriving while a
// job goes out to the printer would.
class CancelWhilePlaying : public TComposeProgress {
public:
    explicit CancelWhilePlaying(int n) : n_(n) {}
    void start(int) override {}
    bool step() override { return true; }
    void finish() override {}
    bool cancelled() const override { return ++asked >= n_; }
    mutable int asked = 0;

private:
    int n_;
};

TEST(Compose, AJobCancelledWhileItPlaysBackIsAbortedNotFinished) {
    // Stored pages and parked sheets, cancelled before the first, a middle
    // and after the last sheet (the question before the job is finished).
    for (const bool parked : {false, true}) {
        for (const int at : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << (parked ? "parked" : "stored") << " at " << at);
            Rig s(smallPaper(100, {0, 0, 0, 0}));
            DocumentCore doc;
            setPaper(doc, 600, 600);
            TPrintPreview store;
            TPrintComposer composer(doc, store);
            fillStore(store, 3, {50, 50});
            QString folder;
            if (parked) {
                for (int i = 0; i < 3; ++i) {
                    const QString name = composer.NextTempFile();
                    store.GetPage(i)->SaveToFile(name);
                    folder = QFileInfo(name).absolutePath();
                }
            }
            CancelWhilePlaying cancel(at);
            EXPECT_FALSE(composer.Playback(*s.kit, {}, &cancel));
            EXPECT_EQ(cancel.asked, at);
            EXPECT_TRUE(s.out.jobs.empty());
            EXPECT_EQ(s.out.aborted, 1);
            EXPECT_FALSE(s.kit->Printing());
            composer.RemoveTempFiles();
            if (parked) {
                EXPECT_FALSE(QDir(folder).exists());
            }
        }
    }
    // Never cancelled: asked before each of the 3 sheets and before the end.
    Rig s(smallPaper(100, {0, 0, 0, 0}));
    DocumentCore doc;
    setPaper(doc, 600, 600);
    TPrintPreview store;
    fillStore(store, 3, {50, 50});
    TPrintComposer composer(doc, store);
    CancelWhilePlaying never(100);
    ASSERT_TRUE(composer.Playback(*s.kit, {}, &never));
    EXPECT_EQ(never.asked, 4);
    ASSERT_EQ(s.out.jobs.size(), 1u);
    EXPECT_EQ(s.out.jobs[0].size(), 3u);
}

TEST(Compose, APrinterErrorAbortsTheJobAndIsRaised) {
    FakePrinterSpec spec = smallPaper(100, {0, 0, 0, 0});
    spec.FailOnFinish = QStringLiteral("TQzPrinter.EndDoc: the printer fake is stopped");
    Rig s(spec);
    DocumentCore doc;
    setPaper(doc, 600, 600);
    addBox(doc, 0, 0, 40, 40);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    try {
        TPrintService(composer).Print(*s.kit, {}, {}, nullptr).printed();
        ADD_FAILURE() << "no error";
    } catch (const EQzPrinter& e) {
        EXPECT_EQ(e.message(), spec.FailOnFinish);
    }
    EXPECT_FALSE(s.kit->Printing());
    EXPECT_EQ(s.out.aborted, 1);
    EXPECT_TRUE(s.out.jobs.empty());
    // Printing again works: the kit was left clean.
    s.kit->Current();
    EXPECT_THROW(composer.Playback(*s.kit, {}), EQzPrinter);
    EXPECT_EQ(s.out.aborted, 2);
}

// Where a job can fail on its way to the printer.
enum class FailAt { NewPage, Drawing, Finish };

struct FailurePoint {
    const char* name;
    FailAt at;
};

class PrinterFailure : public ::testing::TestWithParam<FailurePoint> {};

// Two pages through the kit as print composition sends them: whatever goes
// wrong aborts the job and is raised.
void printTwoPages(TQzPrinter& kit, bool drawingFails) {
    if (!kit.BeginDoc(QStringLiteral("Lumbrick"))) throw std::runtime_error("declined");
    try {
        kit.Canvas()->fillRect(0, 0, 10, 10, Qt::black);
        kit.NewPage();
        if (drawingFails) throw EQzPrinter(QStringLiteral("the page cannot be drawn"));
        kit.Canvas()->fillRect(0, 0, 20, 20, Qt::black);
        kit.EndDoc();
    } catch (...) {
        kit.Abort();
        throw;
    }
}

TEST_P(PrinterFailure, AbortsTheJobOnceAndLeavesThePrinterReady) {
    const FailurePoint point = GetParam();
    QTemporaryDir spool;
    ASSERT_TRUE(spool.isValid());
    FakeOutput out;
    out.spoolFolder = spool.path();
    FakePrinterSpec spec = smallPaper(100, {0, 0, 0, 0});
    if (point.at == FailAt::NewPage) spec.FailOnNewPage = QStringLiteral("out of paper");
    if (point.at == FailAt::Finish) spec.FailOnFinish = QStringLiteral("the printer is stopped");
    auto printer = fakePrinter(spec, &out);
    auto src = std::make_unique<FakeSource>();
    src->printers.push_back(printer);
    TQzPrinter kit(std::move(src));

    EXPECT_THROW(printTwoPages(kit, point.at == FailAt::Drawing), EQzPrinter);
    EXPECT_EQ(out.aborted, 1);
    EXPECT_TRUE(out.jobs.empty());
    EXPECT_FALSE(kit.Printing());
    EXPECT_EQ(kit.Canvas(), nullptr);
    EXPECT_TRUE(QDir(spool.path()).isEmpty()) << QDir(spool.path()).entryList().join(' ').toStdString();

    // The printer works again: the next job prints both pages and aborts nothing.
    printer->s.FailOnNewPage.clear();
    printer->s.FailOnFinish.clear();
    printTwoPages(kit, false);
    EXPECT_EQ(out.aborted, 1);
    ASSERT_EQ(out.jobs.size(), 1u);
    EXPECT_EQ(out.jobs[0].size(), 2u);
    EXPECT_EQ(qGray(out.jobs[0][1].pixel(15, 15)), 0);
    EXPECT_TRUE(QDir(spool.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Compose, PrinterFailure,
                         ::testing::Values(FailurePoint{"NewPage", FailAt::NewPage},
                                           FailurePoint{"Drawing", FailAt::Drawing},
                                           FailurePoint{"Finish", FailAt::Finish}),
                         [](const auto& info) { return std::string(info.param.name); });

// The kit gives up a job it still holds when it goes, so the device is told.
TEST(Compose, AKitDestroyedWhilePrintingAbortsTheJob) {
    FakeOutput out;
    {
        auto src = std::make_unique<FakeSource>();
        src->printers.push_back(fakePrinter(smallPaper(100, {0, 0, 0, 0}), &out));
        TQzPrinter kit(std::move(src));
        ASSERT_TRUE(kit.BeginDoc(QStringLiteral("Lumbrick")));
    }
    EXPECT_EQ(out.aborted, 1);
    EXPECT_TRUE(out.jobs.empty());
}

TEST(Compose, PagesComposedAtOneResolutionKeepTheirSizeOnAnother) {
    Rig s(smallPaper(200, {0, 0, 0, 0}));
    DocumentCore doc;
    setPaper(doc, 600, 600);
    addBox(doc, 254, 254, 100, 100); // 1 inch from the corner
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    TPrinterInfo at100 = makePrinterInfo(236, 236, 236, 236, 0, 0, 100, 100, 100);
    ASSERT_TRUE(composer.BuildPages(at100, nullptr));
    ASSERT_TRUE(composer.Playback(*s.kit, {}));
    const QPoint at = firstDark(s.out.jobs[0][0]);
    EXPECT_NEAR(at.x(), 200, 2);
    EXPECT_NEAR(at.y(), 200, 2);
}

} // namespace

namespace {

// A page-filling picture marked monthly, showing the listed pictures of
// the given colours.
void addMonthlyPicture(DocumentCore& doc, QTemporaryDir& dir, const std::vector<QRgb>& colours) {
    QStringList files;
    for (size_t i = 0; i < colours.size(); ++i) {
        QImage img(30, 30, QImage::Format_RGB32);
        img.fill(colours[i]);
        files << dir.filePath(QStringLiteral("%1.png").arg(i + 1));
        img.save(files.back());
    }
    auto p = std::make_unique<TPriImage>();
    QImage own(30, 30, QImage::Format_RGB32);
    own.fill(qRgb(128, 128, 128));
    p->SetBaseBmp(own);
    p->SetBltBmp(own);
    p->SetImageType(imPng);
    p->SetMmWidth(600);
    p->SetMmHeight(600);
    p->SetMonthlyCheck(true);
    p->SetMonthlyPictures(files);
    doc.AppendObject(std::move(p));
    doc.FitToView(0, 0, 2000, 2000);
}

} // namespace

TEST(ComposeMonths, EachMonthIsAPageOfOneJobWithItsOwnPicture) {
    QTemporaryDir dir;
    const std::vector<QRgb> colours{qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200)};
    const struct {
        TPrintRequest req;
        int count;
        std::vector<QRgb> pages;
    } cases[] = {
        {{true, 1, 1, 0, 0}, 3, colours},
        {{false, 2, 9, 0, 0}, 3, {colours[1], colours[2]}},
    };
    for (const auto& c : cases) {
        Rig s(smallPaper(100, {0, 0, 0, 0}));
        DocumentCore doc;
        setPaper(doc, 600, 600);
        addMonthlyPicture(doc, dir, colours);
        TPrintPreview store;
        TPrintComposer composer(doc, store);
        ASSERT_TRUE(composer.PrintMonths(*s.kit, c.req, c.count, nullptr));
        ASSERT_EQ(s.out.jobs.size(), 1u);
        ASSERT_EQ(s.out.jobs[0].size(), c.pages.size());
        for (size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(s.out.jobs[0][i].pixel(100, 100), c.pages[i]) << i;
    }
}

TEST(ComposeMonths, ThePreviewGetsEveryMonthAndAMissingPictureStopsTheRun) {
    QTemporaryDir dir;
    Rig s(smallPaper(100, {0, 0, 0, 0}));
    DocumentCore doc;
    setPaper(doc, 600, 600);
    addMonthlyPicture(doc, dir, {qRgb(200, 0, 0), qRgb(0, 200, 0)});
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    ASSERT_TRUE(composer.BuildMonthPages(s.info(), 2, nullptr));
    ASSERT_EQ(store.PageCount(), 2);
    QImage second(store.GetPage(1)->PixelSize(), QImage::Format_RGB32);
    second.fill(Qt::white);
    {
        QPainter p(&second);
        store.GetPage(1)->DrawAt(p, {0, 0});
    }
    EXPECT_EQ(second.pixel(100, 100), qRgb(0, 200, 0));

    QFile::remove(dir.filePath("2.png"));
    EXPECT_THROW(composer.BuildMonthPages(s.info(), 2, nullptr), Exception);
    EXPECT_EQ(store.PageCount(), 2); // the last run stays for the preview
    EXPECT_THROW(composer.PrintMonths(*s.kit, {}, 2, nullptr), Exception);
    EXPECT_TRUE(s.out.jobs.empty()); // checked before any job starts
}

TEST(ComposeMonths, ThePrintServiceRunsMonthsForThePageItselfOnly) {
    QTemporaryDir dir;
    const std::vector<QRgb> colours{qRgb(200, 0, 0), qRgb(0, 200, 0)};
    const struct {
        int docMode, settingsMode;
        bool printed;
    } cases[] = {{0, -1, true}, {0, 0, true}, {1, -1, false}, {0, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.docMode * 10 + c.settingsMode);
        Rig s(smallPaper(100, {0, 0, 0, 0}));
        DocumentCore doc;
        setPaper(doc, 600, 600);
        doc.SetPrintMode(c.docMode);
        addMonthlyPicture(doc, dir, colours);
        TPrintPreview store;
        TPrintComposer composer(doc, store);
        TPrintSettings settings;
        settings.Mode = c.settingsMode;
        settings.Months = 2;
        const TPrintResult result = TPrintService(composer).Print(*s.kit, settings, {}, nullptr);
        EXPECT_EQ(result.printed(), c.printed);
        if (c.printed) {
            ASSERT_EQ(s.out.jobs.size(), 1u);
            ASSERT_EQ(s.out.jobs[0].size(), 2u);
            EXPECT_EQ(s.out.jobs[0][1].pixel(100, 100), colours[1]);
        } else {
            EXPECT_EQ(result.status, TPrintResult::Failed);
            EXPECT_FALSE(result.message.isEmpty());
            EXPECT_TRUE(s.out.jobs.empty());
        }
    }
}

// The calibration sheet says how to read it: a figure beyond each end of
// every scale, and the instructions in the first cell, clear of the scales;
// the other cells stay empty inside.
TEST(Compose, TheCalibrationSheetCarriesItsFiguresAndInstructions) {
    FakePrinterSpec spec;
    spec.Dpi = 300;
    Rig s(spec);
    DocumentCore doc;
    // Ten business cards, 2 x 5 of 91 x 55 mm from 14 / 11 mm.
    setPaper(doc, 2100, 2970, 2, 5, 910, 550);
    doc.PrintPaper().SetLeftSpace(140);
    doc.PrintPaper().SetTopSpace(110);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    ASSERT_TRUE(TPrintService(composer).PrintCalibration(*s.kit, {}).printed());
    const QImage& page = s.out.jobs.at(0).at(0);
    const double k = 300 / 25.4; // dots a millimetre
    // Dark dots in a box given in millimetres of the sheet.
    auto ink = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = int(y0 * k); y < int(y1 * k); ++y)
            for (int x = int(x0 * k); x < int(x1 * k); ++x)
                n += x >= 0 && y >= 0 && x < page.width() && y < page.height() &&
                     qGray(page.pixel(x, y)) < 128;
        return n;
    };
    // The figures beyond the scales of the corner between four cards, each
    // beside its line, clear of the outlines; the other side of the line
    // stays white.
    const double cx = 14 + 91, cy = 11 + 55;
    const struct {
        double x, y;    // the figure's centre from the corner
        double ox, oy;  // the same place across the line
    } figures[] = {
        {6.3, -1.5, 6.3, 1.5},   // +5 to the right, above the line across
        {-6.3, -1.5, -6.3, 1.5}, // -5 to the left
        {1.5, 6.3, -1.5, 6.3},   // +5 down, right of the line down
        {1.5, -6.3, -1.5, -6.3}, // -5 up
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.x * 10 + f.y);
        EXPECT_GT(ink(cx + f.x - 1.0, cy + f.y - 0.7, cx + f.x + 1.0, cy + f.y + 0.7), 20);
        EXPECT_EQ(ink(cx + f.ox - 1.0, cy + f.oy - 0.7, cx + f.ox + 1.0, cy + f.oy + 0.7), 0);
    }
    // The instructions: in the first card, none in the second or the last.
    const double inFirst = ink(14 + 8, 11 + 8, 14 + 91 - 8, 11 + 55 - 8);
    EXPECT_GT(inFirst, 500);
    EXPECT_EQ(ink(14 + 91 + 8, 11 + 8, 14 + 182 - 8, 11 + 55 - 8), 0);
    EXPECT_EQ(ink(14 + 91 + 8, 11 + 4 * 55 + 8, 14 + 182 - 8, 11 + 5 * 55 - 8), 0);
    EXPECT_FALSE(TPrintComposer::CalibrationText().isEmpty());
}
