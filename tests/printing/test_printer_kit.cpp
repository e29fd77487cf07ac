// The printer kit: printer lists with hidden printers, paper choice, the
// settings a job gets, and the figures composition works from.

#include "PrintFakes.h"
#include "TestGuards.h"
#include "printing/PdfJob.h"
#include "printing/PdfPrinter.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<FakeSource> sourceOf(std::vector<FakePrinterSpec> specs, FakeSource** keep = nullptr) {
    auto src = std::make_unique<FakeSource>();
    for (auto& s : specs) src->printers.push_back(fakePrinter(s));
    if (keep) *keep = src.get();
    return src;
}

FakePrinterSpec named(const char* name, uint32_t attributes = 0, const char* port = "usb://x") {
    FakePrinterSpec s;
    s.Name = QString::fromLatin1(name);
    s.Attributes = attributes;
    s.Port = QString::fromLatin1(port);
    return s;
}

struct Guard {
    ~Guard() { setQzPrinterSource(nullptr); }
};

TEST(PrinterKit, EveryQueryWithoutAVisiblePrinterRaisesNoPrinter) {
    for (const auto& specs : {std::vector<FakePrinterSpec>{},
                              std::vector<FakePrinterSpec>{named("hidden", TPrinterDevice::kHidden)}}) {
        TQzPrinter kit(sourceOf(specs));
        const std::vector<std::function<void()>> queries = {
            [&] { kit.Printers(); },          [&] { kit.GetIndex(); },
            [&] { kit.Port(); },              [&] { kit.Capabilities(); },
            [&] { kit.GetPaperSizeNumber(); }, [&] { kit.GetPaperSizeNames(); },
            [&] { kit.GetPaperSizeIndex(); }, [&] { TPrinterInfo i; kit.GetPrinterInfo(i); },
        };
        for (const auto& q : queries) {
            try {
                q();
                ADD_FAILURE() << "no exception";
            } catch (const EQzPrinterNoPrinter& e) {
                EXPECT_TRUE(e.message().endsWith(QLatin1String("No Printer"))) << e.message().toStdString();
            }
        }
    }
}

TEST(PrinterKit, HiddenPrintersAreSkippedInListsAndIndexes) {
    TQzPrinter kit(sourceOf({named("one"), named("ghost", TPrinterDevice::kHidden), named("two")}));
    EXPECT_EQ(kit.Printers(), (QStringList{"one", "two"}));
    kit.SetPrinterIndex(2);
    EXPECT_EQ(kit.GetIndex(), 1);
    kit.SetIndex(0);
    EXPECT_EQ(kit.GetIndex(), 0);
    EXPECT_EQ(kit.PrinterIndex(), 0);
    kit.SetPrinterIndex(1);
    EXPECT_THROW(kit.GetIndex(), EQzPrinterIllegalIndex);
}

TEST(PrinterKit, PortsListASharedPortOnce) {
    TQzPrinter kit(sourceOf({named("a", 0, "usb://1"), named("b", 0, "usb://2"), named("c", 0, "usb://1")}));
    EXPECT_EQ(kit.Ports(), (QStringList{"usb://1", "usb://2"}));
    kit.SetIndex(1);
    EXPECT_EQ(kit.Port(), QStringLiteral("usb://2"));
}

TEST(PrinterKit, PaperQueriesAndTheirErrors) {
    FakePrinterSpec odd = named("odd");
    odd.DefaultPaper = 77; // not among its own papers
    FakePrinterSpec none = named("nopaper");
    none.Fields = TDevMode::dmCopies;
    FakePrinterSpec blank = named("blank");
    blank.Papers.clear();
    TQzPrinter kit(sourceOf({named("good"), odd, none, blank}));
    EXPECT_EQ(kit.GetPaperSizeNames(), (QStringList{"A4", "A5"}));
    EXPECT_EQ(kit.GetPaperSizeIndex(), 0);
    struct Case {
        int printer;
        QString message;
    } cases[] = {
        {1, "TQzPrinter.GetPaperSizeIndex: Cannot Get Paper Index"},
        {2, "TQzPrinter.GetPaperSizeIndex: PaperSize is not Supported"},
        {3, "TQzPrinter.GetPaperSizeIndex: No Papersize Info Available"},
    };
    for (const Case& c : cases) {
        kit.SetIndex(c.printer);
        try {
            kit.GetPaperSizeIndex();
            ADD_FAILURE() << c.printer;
        } catch (const EQzPrinter& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(PrinterKit, InformationIsReadOncePerPrinter) {
    TQzPrinter kit(sourceOf({named("a"), named("b")}));
    kit.UpdateInfo();
    kit.UpdateInfo();
    kit.GetPaperSizeNames();
    EXPECT_EQ(kit.DriverReads(), 1);
    EXPECT_EQ(kit.MaxCopies(), 99);
    EXPECT_EQ(kit.InfoFlags(), 1 | 8);
    kit.Refresh();
    EXPECT_EQ(kit.DriverReads(), 2);
    kit.SetIndex(1);
    kit.UpdateInfo();
    EXPECT_EQ(kit.DriverReads(), 3);
}

TEST(PrinterKit, SelectPrinterPaperMatchesWithinOneTenthOfAMillimetre) {
    struct Case {
        QSize reported;
        bool withUserPaper;
        int16_t expectPaper;
        QSize expectSize;
    } cases[] = {
        {{2099, 2971}, false, 9, {2099, 2971}},
        {{2098, 2970}, false, 11, {1480, 2100}}, // no match: left on A5
        {{2098, 2970}, true, TDevMode::kUserPaper, {2100, 2970}},
    };
    for (const Case& c : cases) {
        FakePrinterSpec s = named("p");
        s.Papers = {{11, "A5", "a5", {1480, 2100}}, {9, "A4", "a4", c.reported}};
        if (c.withUserPaper) s.Papers.push_back({TDevMode::kUserPaper, "user", "custom", {0, 0}});
        s.DefaultPaper = 11;
        Guard g;
        setQzPrinterSource(sourceOf({s}));
        EXPECT_TRUE(SelectPrinterPaper(2100, 2970, false));
        EXPECT_EQ(QzPrinter().DevMode().PaperSize, c.expectPaper);
        EXPECT_EQ(QzPrinter().PaperSize(), c.expectSize);
        // The direction follows the paper taken, named or user-defined; a
        // printer left on its own paper keeps its direction too.
        EXPECT_EQ(QzPrinter().DevMode().Orientation,
                  c.expectPaper == 11 ? TDevMode::kPortrait : TDevMode::kLandscape);
        EXPECT_EQ(QzPrinter().OrientedPaperSize(),
                  c.expectPaper == 11 ? c.expectSize : c.expectSize.transposed());
    }
}

TEST(PrinterKit, NoPrinterIsPutOnASheetBeyondThePaperLimit) {
    // A user-size printer would take any size: the built-in PDF printer
    // made a page of 6e8 points of a sheet of INT_MAX tenths of a mm.
    const struct {
        int width, height;
        bool taken;
    } cases[] = {
        {20000, 20000, true},      {20001, 2970, false}, {2100, 20001, false},
        {INT_MAX, INT_MAX, false}, {0, 2970, false},     {-2100, 2970, false},
        {INT_MIN, INT_MIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FakePrinterSpec s = named("p");
        s.Papers = {{11, "A5", "a5", {1480, 2100}},
                    {TDevMode::kUserPaper, "user", "custom", {0, 0}}};
        s.DefaultPaper = 11;
        Guard g;
        setQzPrinterSource(sourceOf({s}));
        EXPECT_EQ(SelectPrinterPaper(c.width, c.height, true), c.taken);
        EXPECT_EQ(QzPrinter().DevMode().PaperSize, c.taken ? TDevMode::kUserPaper : 11);
        EXPECT_EQ(QzPrinter().PaperSize(), c.taken ? QSize(c.width, c.height) : QSize(1480, 2100));
    }
}

TEST(PrinterKit, PrinterInfoFromPaperMarginsAndResolution) {
    FakePrinterSpec s = named("p");
    s.Dpi = 600;
    s.Margins = {50, 42, 30, 60}; // 0.1 mm
    TQzPrinter kit(sourceOf({s}));
    TPrinterInfo i;
    kit.GetPrinterInfo(i);
    EXPECT_EQ(i.DpiX, 600);
    EXPECT_EQ(i.PaperWidthPx, 4960);  // Trunc(210 / 25.4 * 600)
    EXPECT_EQ(i.PaperHeightPx, 7015);
    EXPECT_EQ(i.LeftOffsetPx, 118);   // Trunc(5 / 25.4 * 600)
    EXPECT_EQ(i.TopOffsetPx, 99);
    EXPECT_EQ(i.PrintableWidthPx, 4960 - 118 - 70);
    EXPECT_EQ(i.RightOffsetPx, 70);
    EXPECT_NEAR(i.PrintableWidthMm, i.PrintableWidthPx / 600.0 * 25.4, 1e-9);
    EXPECT_NEAR(i.LeftOffsetMm, 118 / 600.0 * 25.4, 1e-9);
    EXPECT_EQ(i.Scale, 100);
    // Landscape turns the paper and its borders with it, a quarter
    // anticlockwise: the page's left border is the paper's bottom one, its
    // top border the paper's left one.
    kit.BeginModifyDevMode().Orientation = TDevMode::kLandscape;
    kit.EndModifyDevMode(true);
    kit.GetPrinterInfo(i);
    EXPECT_EQ(i.PaperWidthPx, 7015);
    EXPECT_EQ(i.LeftOffsetPx, 141);  // Trunc(6 / 25.4 * 600)
    EXPECT_EQ(i.TopOffsetPx, 118);
    EXPECT_EQ(i.RightOffsetPx, 99);
    EXPECT_EQ(i.BottomOffsetPx, 70);
}

TEST(PrinterKit, SettingsReachThePrinterOnlyWhenApplied) {
    TQzPrinter kit(sourceOf({named("p")}));
    kit.BeginModifyDevMode().Copies = 5;
    kit.EndModifyDevMode(false);
    EXPECT_EQ(kit.DevMode().Copies, 1);
    kit.BeginModifyDevMode().Copies = 500; // above what the driver makes
    kit.EndModifyDevMode(true);
    EXPECT_EQ(kit.DevMode().Copies, 99);
}

TEST(PrinterKit, APrinterListChangeIsNoticedAndTheCurrentPrinterKept) {
    FakeSource* src = nullptr;
    TQzPrinter kit(sourceOf({named("a"), named("b")}, &src));
    kit.SetIndex(1);
    kit.UpdateInfo();
    EXPECT_FALSE(kit.CheckPrinterSetChange());
    src->printers.insert(src->printers.begin(), fakePrinter(named("new")));
    EXPECT_TRUE(kit.CheckPrinterSetChange());
    EXPECT_EQ(kit.Printers(), (QStringList{"new", "a", "b"}));
    EXPECT_EQ(kit.GetIndex(), 2);
    kit.UpdateInfo();
    EXPECT_EQ(kit.DriverReads(), 2); // read again after the change
    src->printers.pop_back();
    EXPECT_TRUE(kit.CheckPrinterSetChange());
    EXPECT_EQ(kit.Printers(), (QStringList{"new", "a"}));
    EXPECT_GE(kit.GetIndex(), 0);
}

TEST(PrinterKit, TheDefaultQueueIsCurrentElseTheFirstPrinter) {
    FakeSource* src = nullptr;
    auto s = sourceOf({named("a"), named("b")}, &src);
    src->def = QStringLiteral("b");
    TQzPrinter kit(std::move(s));
    EXPECT_EQ(kit.GetIndex(), 1);
}

TEST(PdfPrinter, IsThereWithUsualPapersResolutionsAndNoBorder) {
    auto pdf = pdfPrinter();
    EXPECT_EQ(pdf->name(), QStringLiteral("PDFファイル"));
    EXPECT_EQ(pdf->port(), QStringLiteral("ファイルへ出力"));
    EXPECT_EQ(pdf->resolutions(), (QList<int>{300, 600, 1200}));
    bool a4 = false, user = false;
    for (const auto& p : pdf->papers()) {
        a4 |= p.Size == QSize(2100, 2970);
        user |= p.Number == TDevMode::kUserPaper;
    }
    EXPECT_TRUE(a4);
    EXPECT_TRUE(user);
    EXPECT_EQ(pdf->margins(pdf->defaultDevMode()), (std::array<int, 4>{0, 0, 0, 0}));
    {
        const PdfMarginGuard margin(30);
        EXPECT_EQ(pdf->margins(pdf->defaultDevMode())[2], 30);
    }
    // A job without a place to go does not start; an empty answer is the
    // user declining.
    {
        const PdfFileAnswer declined{QString()};
        EXPECT_EQ(pdf->startJob("t", pdf->defaultDevMode(), {2100, 2970}), nullptr);
        EXPECT_EQ(declined.asked(), 1);
    }
    EXPECT_THROW(pdf->startJob("t", pdf->defaultDevMode(), {2100, 2970}), EQzPrinter);
}

// A printer that turns landscape pages onto its paper, as a print queue
// gets them, writing its PDF into memory.
class TurningPrinter : public FakePrinter {
public:
    explicit TurningPrinter(QByteArray& pdf) : FakePrinter(named("turning"), nullptr), pdf_(pdf) {
        s.Margins = {0, 0, 0, 0};
    }
    std::unique_ptr<TPrintJob> startJob(const QString& title, const TDevMode& mode,
                                        QSize paper) override {
        // The buffer is made before the writer that writes into it.
        struct Buffer {
            QBuffer buffer;
        };
        struct Job : Buffer, TPdfRenderJob {
            Job(QByteArray& into, const QString& title, int dpi, QSize paper)
                : TPdfRenderJob(&buffer, title, dpi, paper, true), out(into) {}
            void finish() override {
                closeWriter();
                out = buffer.data();
            }
            void abort() override { closeWriter(); }
            QByteArray& out;
        };
        auto job = std::make_unique<Job>(pdf_, title, mode.Dpi, paper);
        job->buffer.open(QIODevice::WriteOnly);
        return job;
    }

private:
    QByteArray& pdf_;
};

TEST(PrinterKit, ALandscapeJobTurnedOntoItsPaperKeepsEveryPageWhole) {
    QByteArray pdf;
    auto src = std::make_unique<FakeSource>();
    src->printers.push_back(std::make_shared<TurningPrinter>(pdf));
    TQzPrinter kit(std::move(src));
    TDevMode& m = kit.BeginModifyDevMode();
    m.PaperSize = 11; // A5, landscape: 210 x 148 mm pages
    m.Orientation = TDevMode::kLandscape;
    kit.EndModifyDevMode(true);
    TPrinterInfo info;
    kit.GetPrinterInfo(info);
    ASSERT_GT(info.PrintableWidthPx, info.PrintableHeightPx);
    // Two pages, each with a dark block at the page's top-left corner and a
    // light one at its top-right corner.
    ASSERT_TRUE(kit.BeginDoc("Lumbrick"));
    for (int page = 0; page < 2; ++page) {
        if (page) kit.NewPage();
        kit.Canvas()->fillRect(0, 0, 100, 60, Qt::black);
        kit.Canvas()->fillRect(info.PrintableWidthPx - 100, 0, 100, 60, Qt::gray);
    }
    kit.EndDoc();
    QTemporaryDir dir;
    QFile f(dir.filePath("job.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess::execute("pdftoppm", {"-r", "20", "-png", f.fileName(), dir.filePath("p")});
    for (const char* name : {"p-1.png", "p-2.png"}) {
        SCOPED_TRACE(name);
        const QImage sheet(dir.filePath(name));
        ASSERT_FALSE(sheet.isNull());
        // Upright A5 paper, 148 x 210 mm at 20 dpi.
        EXPECT_NEAR(sheet.width(), 117, 1);
        EXPECT_NEAR(sheet.height(), 165, 1);
        // The page's top edge runs up the paper's left edge: its top-left
        // corner is at the paper's bottom-left, its top-right corner at
        // the paper's top-left.
        EXPECT_LT(qGray(sheet.pixel(3, sheet.height() - 4)), 40);
        EXPECT_NEAR(qGray(sheet.pixel(3, 3)), qGray(QColor(Qt::gray).rgb()), 30);
        EXPECT_GT(qGray(sheet.pixel(sheet.width() - 4, 3)), 240);
        EXPECT_GT(qGray(sheet.pixel(sheet.width() - 4, sheet.height() - 4)), 240);
    }
}

} // namespace
