// The merged print modes: which record each cell gets, the number and
// count each field is handed, the sheets a job makes, detail lines in
// portals with their sub-pages, and the sheet files left behind (none).

#include "PrintFakes.h"
#include "objects/PriField.h"
#include "objects/PriLabel.h"
#include "objects/PriShape.h"
#include "platform/Exception.h"
#include "printing/PrintService.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <new>

namespace {

// Records in memory: record r has `lines[r]` lines; value (r, l, c) is
// "r.l.c", key "k<r>".
class Records : public TRecordSource {
public:
    explicit Records(std::vector<int> lines, QString keyPrefix = QStringLiteral("k"))
        : lines_(std::move(lines)), prefix_(std::move(keyPrefix)) {}
    int RecordCount() const override { return int(lines_.size()); }
    int LineCount(int r) const override {
        return r >= 0 && r < RecordCount() ? lines_[size_t(r)] : -1;
    }
    QString Value(int r, int l, int c) const override {
        if (r < 0 || r >= RecordCount() || l < 0 || l >= lines_[size_t(r)]) return {};
        return QStringLiteral("%1.%2.%3").arg(r).arg(l).arg(c);
    }
    QString Key(int r) const override { return prefix_ + QString::number(r); }

private:
    std::vector<int> lines_;
    QString prefix_;
};

struct Drawn {
    QString value;
    int number, count;
    int sheet;   // parked sheets before it
    QPoint cell; // cell rectangle's top-left
    int top = 0; // the field's own top, not compared
    bool operator==(const Drawn& o) const {
        return value == o.value && number == o.number && count == o.count && sheet == o.sheet &&
               cell == o.cell;
    }
};

// A field that notes what it was given and where it was drawn.
class SpyField : public TPriField {
public:
    SpyField(std::vector<Drawn>& log, const TPrintComposer*& composer)
        : log_(log), composer_(composer) {}
    void SetRecordText(const QString& value, int number, int count) override {
        value_ = value;
        number_ = number;
        count_ = count;
    }
    void PrintTo(QPainter&, const QRect& r, const QRect& cell, const TMargins&, QPoint,
                 bool) override {
        log_.push_back(
            {value_, number_, count_, int(composer_->TempFiles().size()), cell.topLeft(), r.top()});
    }

protected:
    // Printing draws copies of the page's fields: they must note into the
    // same log.
    std::unique_ptr<TPriBase> NewOfKind() const override {
        return std::make_unique<SpyField>(log_, composer_);
    }

private:
    std::vector<Drawn>& log_;
    const TPrintComposer*& composer_;
    QString value_;
    int number_ = 0, count_ = 0;
};

struct Job {
    FakeOutput out;
    std::unique_ptr<TQzPrinter> kit;
    DocumentCore doc;
    TPrintPreview store;
    TPrintComposer composer{doc, store};
    const TPrintComposer* seen = &composer;
    std::vector<Drawn> log;

    // A 100 dpi printer without margins; a 60 x 60 mm sheet of columns x
    // rows cells of 20 x 20 mm, or one page.
    Job(int columns, int rows) {
        FakePrinterSpec spec;
        spec.Papers = {{1001, "sq", "sq", {600, 600}}};
        spec.DefaultPaper = 1001;
        spec.Dpi = 100;
        auto src = std::make_unique<FakeSource>();
        src->printers.push_back(fakePrinter(spec, &out));
        kit = std::make_unique<TQzPrinter>(std::move(src));
        TPriPaper& p = doc.PrintPaper();
        p.SetPaperVec(1);
        p.SetXSize(600);
        p.SetYSize(600);
        p.SetXCount(columns);
        p.SetYCount(rows);
        p.SetXObjSize(columns * rows > 1 ? 200 : 600);
        p.SetYObjSize(columns * rows > 1 ? 200 : 600);
        doc.SetPagePixelSize(p.PagePixelSize(96));
    }
    SpyField& addField(int category, int left, int top, int width, int height) {
        auto f = std::make_unique<SpyField>(log, seen);
        f->SetCategoryNum(category);
        f->SetMmLeft(left);
        f->SetMmTop(top);
        f->SetMmWidth(width);
        f->SetMmHeight(height);
        SpyField& ref = *f;
        doc.AppendObject(std::move(f));
        return ref;
    }
    void addPortal(int rows, int left, int top, int width, int rowHeight) {
        auto p = std::make_unique<TPriPortal>();
        p->SetRows(rows);
        p->SetMmLeft(left);
        p->SetMmTop(top);
        p->SetMmWidth(width);
        p->SetMmHeight(rowHeight * rows);
        doc.AppendObject(std::move(p));
    }
    TPrintResult print(int mode, const TRecordSource* main, const TRecordSource* detail = nullptr,
                       int startColumn = 1, int startRow = 1,
                       TComposeProgress* progress = nullptr) {
        TPrintSettings s;
        s.Mode = mode;
        s.StartColumn = startColumn;
        s.StartRow = startRow;
        return TPrintService(composer).Print(*kit, s, {main, detail}, progress);
    }
    int pages() const { return out.jobs.empty() ? 0 : int(out.jobs[0].size()); }
};

// Cell (row, column) of a Job sheet at 100 dpi: 20 mm = 78.7 dots apart,
// each cell at the dot nearest to its place on the paper.
QPoint cell(int row, int column) {
    return {int(std::lround(column * 200 * 100 / 254.0)),
            int(std::lround(row * 200 * 100 / 254.0))};
}

} // namespace

TEST(ComposeRecords, ModeThreeFillsCellAfterCellFromTheStartCell) {
    Job j(2, 3);
    j.addField(1, 10, 10, 100, 50);
    Records main({1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(j.print(3, &main, nullptr, 2, 2).printed());
    // Records 1 to 3 from row 2 column 2; 4 to 6 from the second sheet's
    // first cell; number and count are the sheet and the sheets.
    const std::vector<Drawn> expected = {
        {"0.0.1", 1, 2, 0, cell(1, 1)}, {"1.0.1", 1, 2, 0, cell(2, 0)},
        {"2.0.1", 1, 2, 0, cell(2, 1)}, {"3.0.1", 2, 2, 1, cell(0, 0)},
        {"4.0.1", 2, 2, 1, cell(0, 1)}, {"5.0.1", 2, 2, 1, cell(1, 0)},
    };
    EXPECT_EQ(j.log, expected);
    // One job of both sheets, in order.
    ASSERT_EQ(j.out.jobs.size(), 1u);
    EXPECT_EQ(j.pages(), 2);
    EXPECT_TRUE(j.composer.TempFiles().isEmpty());
}

TEST(ComposeRecords, TheSheetCountFollowsRecordsAndStartCell) {
    struct Case {
        int mode, records, startColumn, startRow, pages;
    } cases[] = {
        {3, 6, 1, 1, 1}, {3, 7, 1, 1, 2}, {3, 5, 2, 3, 2}, {2, 3, 1, 1, 3},
        {5, 2, 2, 3, 2}, {4, 3, 1, 1, 1}, {4, 7, 1, 1, 2},
    };
    for (const Case& c : cases) {
        Job j(2, 3);
        j.addField(1, 10, 10, 100, 50);
        Records main(std::vector<int>(size_t(c.records), 1));
        ASSERT_TRUE(j.print(c.mode, &main, nullptr, c.startColumn, c.startRow).printed());
        EXPECT_EQ(j.pages(), c.pages) << "mode " << c.mode << ", " << c.records << " records";
    }
}

TEST(ComposeRecords, ModeTwoPrintsEachRecordInEveryCellFromTheStart) {
    Job j(2, 2);
    j.addField(0, 10, 10, 100, 50);
    Records main({1, 1});
    ASSERT_TRUE(j.print(2, &main, nullptr, 2, 2).printed());
    // Only the last cell of each sheet; number from 0, count one less.
    const std::vector<Drawn> expected = {
        {"0.0.0", 0, 1, 0, cell(1, 1)},
        {"1.0.0", 1, 1, 1, cell(1, 1)},
    };
    EXPECT_EQ(j.log, expected);
}

TEST(ComposeRecords, ModeFourFillsThreeCellsOfFourWithTheirDetailLines) {
    Job j(2, 2);
    j.addField(1, 10, 10, 100, 20);
    j.addPortal(2, 10, 40, 150, 30);
    j.addField(2, 20, 45, 100, 20);
    Records main({1, 1, 1});
    Records detail({3, 1, 2});
    ASSERT_TRUE(j.print(4, &main, &detail).printed());
    EXPECT_EQ(j.pages(), 1);
    std::vector<QString> values;
    std::vector<QPoint> cells;
    for (const Drawn& d : j.log) {
        values.push_back(d.value);
        cells.push_back(d.cell);
        EXPECT_EQ(d.count, 3);
    }
    EXPECT_EQ(values, (std::vector<QString>{"0.0.1", "0.0.2", "0.1.2", "1.0.1", "1.0.2", "",
                                            "2.0.1", "2.0.2", "2.1.2"}));
    EXPECT_EQ(cells[6], cell(1, 0));
    // The rows of a portal lie a row height apart.
    EXPECT_NEAR(j.log[2].top - j.log[1].top, 30 * 100 / 254.0, 1.0);
}

TEST(ComposeRecords, ModeOneOverflowsPortalsOntoSubPages) {
    struct Case {
        int lines, pages;
    } cases[] = {{11, 3}, {10, 2}, {0, 1}};
    for (const Case& c : cases) {
        Job j(1, 1);
        j.addField(1, 10, 10, 100, 20);
        j.addPortal(5, 10, 100, 400, 40);
        j.addField(3, 20, 105, 100, 20);
        Records main({1});
        Records detail({c.lines});
        ASSERT_TRUE(j.print(1, &main, &detail).printed());
        EXPECT_EQ(j.pages(), c.pages) << c.lines;
        // Each sub-page: the main field, then five rows.
        ASSERT_EQ(j.log.size(), size_t(6 * c.pages));
        for (int p = 0; p < c.pages; ++p) {
            const Drawn& head = j.log[size_t(6 * p)];
            EXPECT_EQ(head.value, "0.0.1");
            EXPECT_EQ(head.number, p + 1);
            EXPECT_EQ(head.count, c.pages);
            for (int row = 0; row < 5; ++row) {
                const int line = 5 * p + row;
                EXPECT_EQ(j.log[size_t(6 * p + 1 + row)].value,
                          line < c.lines ? QStringLiteral("0.%1.3").arg(line) : QString());
            }
        }
    }
}

TEST(ComposeRecords, ModeOneFindsDetailLinesByKeyNotByPosition) {
    Job j(1, 1);
    j.addPortal(2, 10, 100, 400, 40);
    j.addField(0, 20, 105, 100, 20);
    Records main({1, 1});
    // The detail file lists the keys the other way round.
    class Reversed : public Records {
    public:
        Reversed() : Records({1, 2}) {}
        QString Key(int r) const override { return QStringLiteral("k%1").arg(1 - r); }
    } detail;
    ASSERT_TRUE(j.print(1, &main, &detail).printed());
    ASSERT_EQ(j.log.size(), 4u);
    EXPECT_EQ(j.log[0].value, "1.0.0"); // key k0 is detail record 1
    EXPECT_EQ(j.log[1].value, "1.1.0");
    EXPECT_EQ(j.log[2].value, "0.0.0");
    EXPECT_EQ(j.log[3].value, "");
}

TEST(ComposeRecords, WithoutFilesModeOnePrintsOnePageOfPlaceholders) {
    Job j(1, 1);
    j.addField(1, 10, 10, 100, 20);
    j.addPortal(3, 10, 100, 400, 40);
    j.addField(3, 20, 105, 100, 20);
    ASSERT_TRUE(j.print(1, nullptr).printed());
    EXPECT_EQ(j.pages(), 1);
    ASSERT_EQ(j.log.size(), 4u);
    for (const Drawn& d : j.log)
        EXPECT_EQ(d.value, TPrintComposer::Placeholder());
}

TEST(ComposeRecords, JobsThatCannotRunSayWhyAndPrintNothing) {
    Records detail({2});
    Records empty({});
    struct Case {
        int mode;
        const TRecordSource* main;
        const TRecordSource* detail;
    } cases[] = {
        {4, nullptr, nullptr}, // mode 4 needs records
        {4, nullptr, &detail}, {1, nullptr, &detail}, {3, nullptr, &detail}, {3, &empty, nullptr},
    };
    for (const Case& c : cases) {
        Job j(2, 2);
        j.addField(1, 10, 10, 100, 20);
        const TPrintResult r = j.print(c.mode, c.main, c.detail);
        EXPECT_EQ(r.status, TPrintResult::Failed) << c.mode;
        EXPECT_FALSE(r.message.isEmpty()) << c.mode;
        EXPECT_TRUE(j.out.jobs.empty());
        EXPECT_TRUE(j.log.empty());
    }
}

namespace {

class CancelAt : public TComposeProgress {
public:
    explicit CancelAt(int n) : n_(n) {}
    void start(int) override {}
    bool step() override { return ++steps < n_; }
    void finish() override {}
    int steps = 0;

private:
    int n_;
};

} // namespace

TEST(ComposeRecords, CancellingLeavesNoSheetFileAndPrintsNothing) {
    for (int mode : {2, 3, 5}) {
        Job j(2, 2);
        j.addField(1, 10, 10, 100, 20);
        Records main(std::vector<int>(9, 1));
        QString folder;
        // Note the job's folder while it is being filled.
        class Watch : public CancelAt {
        public:
            Watch(const TPrintComposer& c, QString& f) : CancelAt(7), c_(c), f_(f) {}
            bool step() override {
                if (!c_.TempFiles().isEmpty()) f_ = QFileInfo(c_.TempFiles()[0]).absolutePath();
                return CancelAt::step();
            }

        private:
            const TPrintComposer& c_;
            QString& f_;
        } cancel(j.composer, folder);
        const TPrintResult r = j.print(mode, &main, nullptr, 1, 1, &cancel);
        EXPECT_EQ(r.status, TPrintResult::Cancelled) << mode;
        EXPECT_TRUE(j.out.jobs.empty());
        EXPECT_EQ(j.out.aborted, 0);
        ASSERT_FALSE(folder.isEmpty()) << mode;
        EXPECT_FALSE(QDir(folder).exists()) << mode;
    }
}

TEST(ComposeRecords, APrinterErrorAbortsTheJobAndRemovesTheSheets) {
    Job j(2, 2);
    FakePrinterSpec spec;
    spec.Papers = {{1001, "sq", "sq", {600, 600}}};
    spec.DefaultPaper = 1001;
    spec.Dpi = 100;
    spec.FailOnNewPage = QStringLiteral("TQzPrinter.NewPage: out of paper");
    auto src = std::make_unique<FakeSource>();
    src->printers.push_back(fakePrinter(spec, &j.out));
    j.kit = std::make_unique<TQzPrinter>(std::move(src));
    j.addField(1, 10, 10, 100, 20);
    Records main(std::vector<int>(9, 1));
    EXPECT_THROW(j.print(3, &main), EQzPrinter);
    EXPECT_EQ(j.out.aborted, 1);
    EXPECT_TRUE(j.out.jobs.empty());
    EXPECT_TRUE(j.composer.TempFiles().isEmpty());
}

namespace {

// A field whose drawing fails as a damaged picture or a lack of memory would.
class FailingField : public TPriField {
public:
    explicit FailingField(bool memory) : memory_(memory) {}
    void PrintTo(QPainter&, const QRect&, const QRect&, const TMargins&, QPoint, bool) override {
        if (memory_) throw std::bad_alloc();
        throw Exception(QStringLiteral("写真を読めません: photo.jpg"));
    }

protected:
    std::unique_ptr<TPriBase> NewOfKind() const override {
        return std::make_unique<FailingField>(memory_);
    }

private:
    bool memory_;
};

} // namespace

// A job stopped by a picture that cannot be read says so; only a real lack
// of memory is told as one. No sheet file stays behind either way.
TEST(ComposeRecords, AFailedJobGivesTheReasonOfWhatStoppedIt) {
    Records main({1, 1, 1});
    for (int mode : {1, 2, 3, 5}) {
        for (bool memory : {false, true}) {
            Job j(2, 2);
            auto f = std::make_unique<FailingField>(memory);
            f->SetMmWidth(100);
            f->SetMmHeight(20);
            j.doc.AppendObject(std::move(f));
            const TPrintResult r = j.print(mode, &main);
            EXPECT_EQ(r.status, TPrintResult::Failed) << mode;
            EXPECT_EQ(r.message, memory ? TPrintComposer::FailureMessage()
                                        : QStringLiteral("写真を読めません: photo.jpg"))
                << mode;
            EXPECT_TRUE(j.out.jobs.empty()) << mode;
            EXPECT_TRUE(j.composer.TempFiles().isEmpty()) << mode;
        }
    }
}

namespace {

// A text field of the page bound to a column, as the window makes one.
TPriField& addTextField(DocumentCore& doc, int column, int left, int top, int width, int height) {
    auto f = std::make_unique<TPriField>();
    f->SetCategoryNum(column);
    f->SetCategoryName(QStringLiteral("列%1").arg(column + 1));
    f->SetFieldState(fsText);
    f->SetFieldMode(fmStandAlone);
    f->Font().Name = QStringLiteral("IPAGothic");
    f->SetSameFSize(10);
    f->SetMmLeft(left);
    f->SetMmTop(top);
    f->SetMmWidth(width);
    f->SetMmHeight(height);
    TPriField& ref = *f;
    doc.AppendObject(std::move(f));
    return ref;
}

// The sheets the preview shows: every parked sheet drawn at the printer's
// resolution, as the preview dialog draws it into its page.
std::vector<QImage> previewSheets(TPrintComposer& composer, QSize pixels) {
    std::vector<QImage> sheets;
    // The preview draws the parked sheet files, or the pages in the store
    // when a job parked none (the page itself).
    const QStringList files = composer.TempFiles();
    const int count = files.isEmpty() ? composer.Store().PageCount() : int(files.size());
    for (int k = 0; k < count; ++k) {
        TMetafileEx loaded(100, 100, QSize(1, 1));
        if (!files.isEmpty()) loaded.LoadFromFile(files[k]);
        const TMetafileEx& page = files.isEmpty() ? *composer.Store().GetPage(k) : loaded;
        QImage img(pixels, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // The preview paints its sheet and margins first: the painter
        // arrives with their pen and brush, which the page must not take.
        p.setPen(Qt::white);
        p.setBrush(Qt::white);
        page.Draw(p, QRect(QPoint(0, 0), pixels));
        p.end();
        sheets.push_back(img);
    }
    return sheets;
}

int darkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

} // namespace

// What the preview shows is what prints: in every mode the preview's sheets
// are the printed sheets pixel for pixel, and neither leaves a record's
// value in the document's fields.
TEST(ComposeRecords, ThePreviewShowsThePrintedSheetsAndTheFieldsKeepTheirNames) {
    Records main({1, 1, 1, 1, 1});
    Records detail({3, 1, 2, 4, 1});
    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        Job j(2, 2);
        TPriField& name = addTextField(j.doc, 1, 10, 10, 150, 40);
        addTextField(j.doc, 2, 10, 60, 150, 40);
        j.addPortal(2, 0, 110, 200, 40);
        addTextField(j.doc, 0, 10, 115, 150, 30);
        auto box = std::make_unique<TPriShape>();
        box->SetShape(RectAngle);
        box->Brush().Color = 0x000000;
        box->SetMmLeft(170);
        box->SetMmTop(10);
        box->SetMmWidth(20);
        box->SetMmHeight(20);
        j.doc.AppendObject(std::move(box));
        TPrintService::PreparePage(j.doc);
        QByteArray before;
        ASSERT_TRUE(j.doc.SaveToBytes(before, 0));

        TPrinterInfo info;
        j.kit->GetPrinterInfo(info);
        TPrintSettings s;
        s.Mode = mode;
        const TPrintResult composed =
            TPrintService(j.composer).Compose(info, s, {&main, &detail}, nullptr);
        ASSERT_TRUE(composed.printed()) << composed.message.toStdString();
        const std::vector<QImage> preview =
            previewSheets(j.composer, QSize(info.PrintableWidthPx, info.PrintableHeightPx));
        j.composer.RemoveTempFiles();

        ASSERT_TRUE(j.print(mode, &main, &detail).printed());
        ASSERT_EQ(j.out.jobs.size(), 1u);
        const std::vector<QImage>& printed = j.out.jobs[0];
        ASSERT_EQ(preview.size(), printed.size());
        for (size_t k = 0; k < printed.size(); ++k) {
            SCOPED_TRACE(k);
            const QImage got = preview[k].convertToFormat(QImage::Format_RGB32);
            const QImage want = printed[k]
                                    .convertToFormat(QImage::Format_RGB32)
                                    .copy(QRect(QPoint(0, 0), got.size()));
            EXPECT_GT(darkPixels(want), 0);
            EXPECT_EQ(got, want);
        }

        QByteArray after;
        ASSERT_TRUE(j.doc.SaveToBytes(after, 0));
        EXPECT_EQ(after, before);
        EXPECT_EQ(name.DataString(), QStringLiteral("列2"));
        EXPECT_FALSE(j.doc.IsModified());
    }
}

// The window's zoom is the screen's business: a merged print is the same
// whatever zoom the page was shown at when it was printed.
TEST(ComposeRecords, ThePrintDoesNotDependOnTheZoomOfTheWindow) {
    Records main({1, 1, 1, 1, 1});
    for (int mode : {0, 3}) {
        std::vector<std::vector<QImage>> prints;
        for (TBltSize zoom : {bsNormal, bs300, bsStretch}) {
            Job j(2, 2);
            addTextField(j.doc, 1, 10, 10, 150, 40);
            addTextField(j.doc, 2, 10, 60, 90, 50);
            auto label = std::make_unique<TPriLabel>();
            label->Font().Name = QStringLiteral("IPAGothic");
            label->SetSameFSize(9);
            label->SetMmLeft(10);
            label->SetMmTop(120);
            label->SetMmWidth(95);
            label->SetMmHeight(60);
            label->SetDataString(QStringLiteral("営業部 第一課 ご案内の件について"));
            j.doc.AppendObject(std::move(label));
            j.doc.BltSizeCheck = zoom;
            j.doc.FitToView(0, 0, 300, 200);
            ASSERT_TRUE(j.print(mode, &main).printed());
            prints.push_back(j.out.jobs[0]);
        }
        for (size_t k = 1; k < prints.size(); ++k) {
            ASSERT_EQ(prints[k].size(), prints[0].size());
            for (size_t s = 0; s < prints[0].size(); ++s)
                EXPECT_EQ(prints[k][s], prints[0][s])
                    << "mode " << mode << " zoom " << k << " sheet " << s;
        }
    }
}

// Sender fields print the sender the program lends, in every mode and on
// every sheet, with records or without (where other fields show
// placeholders or their text); the record's fields keep their values.
TEST(ComposeRecords, SenderFieldsPrintTheLentSenderInEveryMode) {
    const TSenderLookup lookup = [](int category) {
        return category == sender::kName     ? QStringLiteral("差出 太郎")
               : category == sender::kPostal ? QStringLiteral("100-0001")
                                             : QString();
    };
    struct Case {
        int mode;
        bool records;
    } cases[] = {{0, false}, {1, false}, {1, true}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << (c.records ? " with" : " without") << " records");
        Job j(1, 1);
        j.doc.SetSenderLookup(lookup);
        j.addField(sender::kName, 10, 10, 100, 20);
        j.addField(sender::kPostal, 10, 40, 100, 20);
        j.addField(sender::kPhone, 10, 70, 100, 20);
        j.addField(2, 10, 100, 100, 20);
        Records main({1, 1});
        ASSERT_TRUE(j.print(c.mode, c.records ? &main : nullptr).printed());
        const int sheets = c.records ? 2 : 1;
        ASSERT_EQ(j.log.size(), size_t(4 * sheets));
        for (int s = 0; s < sheets; ++s) {
            const auto at = [&](int i) { return j.log[size_t(4 * s + i)].value; };
            EXPECT_EQ(at(0), QStringLiteral("差出 太郎"));
            EXPECT_EQ(at(1), QStringLiteral("100-0001"));
            // A sender value not set prints nothing, not a placeholder.
            EXPECT_EQ(at(2), QString());
            if (c.records)
                EXPECT_EQ(at(3), QStringLiteral("%1.0.2").arg(s));
            else
                EXPECT_NE(at(3), QStringLiteral("差出 太郎"));
        }
    }
    // Without a lookup (the command line tool) sender fields print empty.
    Job j(1, 1);
    j.addField(sender::kName, 10, 10, 100, 20);
    Records main({1});
    ASSERT_TRUE(j.print(2, &main).printed());
    ASSERT_EQ(j.log.size(), 1u);
    EXPECT_EQ(j.log[0].value, QString());
}
