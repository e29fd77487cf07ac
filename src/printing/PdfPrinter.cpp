#include "printing/PdfPrinter.h"

#include "platform/OutputFile.h"
#include "printing/PdfJob.h"
#include "printing/PrinterErrors.h"

#include <QBuffer>
#include <QPageSize>
#include <algorithm>

TPdfRenderJob::TPdfRenderJob(QIODevice* out, const QString& title, int dpi, QSize paper,
                             bool turnOntoPortrait)
    : writer_(std::make_unique<QPdfWriter>(out)) {
    const bool turn = turnOntoPortrait && paper.width() > paper.height();
    const QSize sheet = turn ? paper.transposed() : paper;
    writer_->setTitle(title);
    writer_->setCreator(QStringLiteral("Velmora"));
    writer_->setResolution(dpi);
    writer_->setPageLayout(QPageLayout(
        QPageSize(QSizeF(sheet.width() / 10.0, sheet.height() / 10.0), QPageSize::Millimeter,
                  QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (turn) {
        // The page's left edge runs along the paper's bottom: (x, y) of the
        // page lands at (y, sheet height - x).
        turn_.translate(0, writer_->height());
        turn_.rotate(-90);
    }
}

void setExactPageBoxes(QByteArray& pdf, QSizeF points) {
    // The writer draws with the y axis turned about its whole-point page
    // height H, so the paper's top edge lies at H: the exact box is the
    // paper hanging down from there. Written in place of the old box and
    // padded with spaces to its length, so no object offset changes.
    const QByteArray key("/MediaBox [");
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
        const qsizetype from = at + key.size();
        const qsizetype end = pdf.indexOf(']', from);
        if (end < 0) return;
        const QList<QByteArray> parts = pdf.mid(from, end - from).simplified().split(' ');
        if (parts.size() != 4) continue;
        bool ok = false;
        const double top = parts[3].toDouble(&ok);
        if (!ok) continue;
        const QByteArray box = QByteArray("0 ") + QByteArray::number(top - points.height(), 'f', 4) +
                               ' ' + QByteArray::number(points.width(), 'f', 4) + ' ' +
                               QByteArray::number(top, 'g', 10);
        const qsizetype room = end - from;
        if (box.size() > room) continue;
        pdf.replace(from, room, box + QByteArray(room - box.size(), ' '));
    }
}

namespace {

std::function<QString()>& outputProvider() {
    static std::function<QString()> provider;
    return provider;
}

int& marginSetting() {
    static int margin = 0;
    return margin;
}

// A PDF file written in full before it replaces anything on disk (a device
// or a pipe is written to directly). The document is made in memory first:
// the writer keeps page sizes in whole points, and the page boxes are set to
// the paper's exact size before the file is written.
class PdfFileJob : public TPdfRenderJob {
public:
    PdfFileJob(std::unique_ptr<OutputFile> file, const QString& title, int dpi, QSize paper)
        : PdfFileJob(openBuffer(), std::move(file), title, dpi, paper) {}
    ~PdfFileJob() override {
        if (file_) file_->cancel();
    }
    void finish() override {
        closeWriter();
        QByteArray pdf = buffer_->data();
        buffer_.reset();
        setExactPageBoxes(pdf, QSizeF(paper_.width() / 254.0 * 72, paper_.height() / 254.0 * 72));
        // A short write is remembered by the output file and fails commit().
        file_->device()->write(pdf);
        QString why;
        const bool ok = file_->commit(&why);
        file_.reset();
        if (!ok) throw EQzPrinter(QStringLiteral("TQzPrinter.EndDoc: %1").arg(why));
    }
    void abort() override {
        closeWriter();
        if (file_) file_->cancel();
        file_.reset();
    }

private:
    PdfFileJob(std::unique_ptr<QBuffer> buffer, std::unique_ptr<OutputFile> file,
               const QString& title, int dpi, QSize paper)
        : TPdfRenderJob(buffer.get(), title, dpi, paper), buffer_(std::move(buffer)),
          file_(std::move(file)), paper_(paper) {}
    static std::unique_ptr<QBuffer> openBuffer() {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        return buffer;
    }

    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<OutputFile> file_;
    QSize paper_;
};

class PdfPrinter : public TPrinterDevice {
public:
    QString name() const override { return QString::fromUtf8(kPdfPrinterName); }
    QString port() const override { return QStringLiteral("ファイルへ出力"); }
    // Made afresh for each caller rather than kept in a static: this code
    // also runs inside the print utility library, whose allocation counter
    // must see every block it made freed again.
    std::vector<TPaperEntry> papers() const override {
        return {
            {9, QStringLiteral("A4"), QStringLiteral("iso_a4_210x297mm"), {2100, 2970}},
            {11, QStringLiteral("A5"), QStringLiteral("iso_a5_148x210mm"), {1480, 2100}},
            {8, QStringLiteral("A3"), QStringLiteral("iso_a3_297x420mm"), {2970, 4200}},
            {12, QStringLiteral("B4 (JIS)"), QStringLiteral("jis_b4_257x364mm"), {2570, 3640}},
            {13, QStringLiteral("B5 (JIS)"), QStringLiteral("jis_b5_182x257mm"), {1820, 2570}},
            {43, QStringLiteral("はがき"), QStringLiteral("jpn_hagaki_100x148mm"), {1000, 1480}},
            {1001, QStringLiteral("L判"), QStringLiteral("oe_photo-l_3.5x5in"), {890, 1270}},
            {1002, QStringLiteral("2L判"), QStringLiteral("na_5x7_5x7in"), {1270, 1780}},
            {1003, QStringLiteral("名刺"), QStringLiteral("om_business-card_55x91mm"), {550, 910}},
            {1, QStringLiteral("Letter"), QStringLiteral("na_letter_8.5x11in"), {2159, 2794}},
            {5, QStringLiteral("Legal"), QStringLiteral("na_legal_8.5x14in"), {2159, 3556}},
            {TDevMode::kUserPaper, QStringLiteral("ユーザー定義サイズ"), QStringLiteral("custom"), {0, 0}},
        };
    }
    bool customPaper() const override { return true; }
    QList<int> resolutions() const override { return {300, 600, 1200}; }
    int maxCopies() const override { return 1; }
    TDevMode defaultDevMode() const override {
        TDevMode m;
        m.Fields = TDevMode::dmOrientation | TDevMode::dmPaperSize | TDevMode::dmPrintQuality |
                   TDevMode::dmYResolution;
        m.PaperSize = 9;
        m.Dpi = 600;
        return m;
    }
    std::array<int, 4> margins(const TDevMode&) const override {
        const int m = marginSetting();
        return {m, m, m, m};
    }
    std::unique_ptr<TPrintJob> startJob(const QString& title, const TDevMode& mode,
                                        QSize paper) override {
        const auto& provider = outputProvider();
        if (!provider)
            throw EQzPrinter(QStringLiteral("TQzPrinter.BeginDoc: No Output File for the PDF printer"));
        const QString file = provider();
        if (file.isEmpty()) return nullptr;
        auto out = std::make_unique<OutputFile>(file);
        QString why;
        if (!out->open(&why)) throw EQzPrinter(QStringLiteral("TQzPrinter.BeginDoc: %1").arg(why));
        return std::make_unique<PdfFileJob>(std::move(out), title, mode.Dpi, paper);
    }
};

} // namespace

std::shared_ptr<TPrinterDevice> pdfPrinter() {
    // One printer for the process, handed out without owning it: a static
    // shared pointer would keep a block that the print utility library's
    // allocation counter never sees freed while the library is loaded.
    static PdfPrinter printer;
    return std::shared_ptr<TPrinterDevice>(std::shared_ptr<TPrinterDevice>(), &printer);
}

void setPdfOutputProvider(std::function<QString()> provider) {
    outputProvider() = std::move(provider);
}

void setPdfMargin(int tenthMm) {
    marginSetting() = std::clamp(tenthMm, 0, 200);
}

int pdfMargin() {
    return marginSetting();
}
