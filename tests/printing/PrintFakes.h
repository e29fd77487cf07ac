#pragma once

#include "printing/QzPrinters.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <functional>

// A printer whose every answer a test chooses, printing into pictures.
struct FakePrinterSpec {
    QString Name = QStringLiteral("fake");
    uint32_t Attributes = 0;
    QString Port = QStringLiteral("usb://fake");
    std::vector<TPaperEntry> Papers = {{9, QStringLiteral("A4"), QStringLiteral("a4"), {2100, 2970}},
                                       {11, QStringLiteral("A5"), QStringLiteral("a5"), {1480, 2100}}};
    int16_t DefaultPaper = 9;
    std::array<int, 4> Margins{0, 0, 0, 0};
    int Dpi = 100;
    int MaxCopies = 99;
    uint32_t Fields = TDevMode::dmOrientation | TDevMode::dmPaperSize | TDevMode::dmCopies |
                      TDevMode::dmPrintQuality;
    // Thrown by the job's finish, to play a printer that fails.
    QString FailOnFinish;
    // Thrown by the job's new page.
    QString FailOnNewPage;
};

struct FakeOutput {
    std::vector<std::vector<QImage>> jobs; // finished jobs and their pages
    int aborted = 0;
    std::vector<QString> titles;
    // When set, each job spools into a file in this folder while it runs, as
    // the real printers do; handing the job over or aborting it removes it.
    QString spoolFolder;
};

class FakeJob : public TPrintJob {
public:
    FakeJob(FakeOutput& out, QSize pixels, int dpi, const FakePrinterSpec& spec, QString title)
        : out_(out), pixels_(pixels), dpi_(dpi), fail_(spec.FailOnFinish),
          failNewPage_(spec.FailOnNewPage), title_(std::move(title)) {
        addPage();
        if (!out_.spoolFolder.isEmpty()) {
            spool_ = out_.spoolFolder + QStringLiteral("/job%1.spool").arg(++serial());
            QFile f(spool_);
            if (f.open(QIODevice::WriteOnly)) f.write("spooled");
        }
    }
    QPaintDevice* device() override { return &current_; }
    void newPage() override {
        if (!failNewPage_.isEmpty()) throw EQzPrinter(failNewPage_);
        pages_.push_back(current_.copy());
        addPage();
    }
    void finish() override {
        if (!fail_.isEmpty()) throw EQzPrinter(fail_);
        pages_.push_back(current_.copy());
        out_.jobs.push_back(pages_);
        out_.titles.push_back(title_);
        dropSpool();
    }
    void abort() override {
        ++out_.aborted;
        dropSpool();
    }

private:
    static int& serial() {
        static int n = 0;
        return n;
    }
    void dropSpool() {
        if (!spool_.isEmpty()) QFile::remove(spool_);
        spool_.clear();
    }
    // A painter stays on one device for the whole job, as on a real
    // printer: each new page is drawn into the same picture after the
    // previous one was kept.
    void addPage() {
        if (current_.isNull()) {
            // At the job's resolution, as a printer's canvas is.
            current_ = QImage(pixels_, QImage::Format_RGB32);
            current_.setDotsPerMeterX(qRound(dpi_ / 0.0254));
            current_.setDotsPerMeterY(qRound(dpi_ / 0.0254));
        }
        current_.fill(Qt::white);
    }
    FakeOutput& out_;
    QSize pixels_;
    int dpi_;
    QString fail_, failNewPage_, title_;
    QString spool_;
    std::vector<QImage> pages_;
    QImage current_;
};

class FakePrinter : public TPrinterDevice {
public:
    FakePrinter(FakePrinterSpec spec, FakeOutput* out) : s(std::move(spec)), out_(out) {}
    QString name() const override { return s.Name; }
    uint32_t attributes() const override { return s.Attributes; }
    QString port() const override { return s.Port; }
    std::vector<TPaperEntry> papers() const override { return s.Papers; }
    bool customPaper() const override { return false; }
    QList<int> resolutions() const override { return {s.Dpi}; }
    int maxCopies() const override { return s.MaxCopies; }
    TDevMode defaultDevMode() const override {
        TDevMode m;
        m.Fields = s.Fields;
        m.PaperSize = s.DefaultPaper;
        m.Dpi = s.Dpi;
        return m;
    }
    std::array<int, 4> margins(const TDevMode&) const override { return s.Margins; }
    std::unique_ptr<TPrintJob> startJob(const QString& title, const TDevMode& mode,
                                        QSize paper) override {
        const QSize px(int(paper.width() / 254.0 * mode.Dpi), int(paper.height() / 254.0 * mode.Dpi));
        return std::make_unique<FakeJob>(*out_, px, mode.Dpi, s, title);
    }
    FakePrinterSpec s;

private:
    FakeOutput* out_;
};

class FakeSource : public TPrinterSource {
public:
    std::vector<std::shared_ptr<TPrinterDevice>> printers;
    QString def;
    int enumerations = 0;
    std::vector<std::shared_ptr<TPrinterDevice>> enumerate() override {
        ++enumerations;
        return printers;
    }
    QString defaultPrinter() override { return def; }
};

inline std::shared_ptr<FakePrinter> fakePrinter(FakePrinterSpec spec, FakeOutput* out = nullptr) {
    static FakeOutput spare;
    return std::make_shared<FakePrinter>(std::move(spec), out ? out : &spare);
}
