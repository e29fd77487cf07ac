// Card sheets as a user gets them: printed on the built-in PDF printer,
// rasterised with pdftoppm at the job's resolution, every cell's square
// measured against the paper's figures.

#include "objects/PriShape.h"
#include "printing/GlabelsCatalogue.h"
#include "printing/PdfPrinter.h"
#include "printing/PrintComposer.h"
#include "printing/PrintService.h"
#include "printing/QzPrinters.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class PdfOnly : public TPrinterSource {
public:
    std::vector<std::shared_ptr<TPrinterDevice>> enumerate() override { return {pdfPrinter()}; }
};

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    return p.readAllStandardOutput();
}

// A label sheet with gaps and odd figures in both directions, so that a
// cell walk that adds truncated sizes drifts and an object printed larger
// than designed shows: A4, 2 x 10 cells of 86.4 x 25.3 mm, gaps 2.5 / 1.6 mm.
struct Sheet {
    int xSize = 2100, ySize = 2970;
    int left = 135, top = 148;
    int xSpace = 25, ySpace = 16;
    int columns = 2, rows = 10;
    int cellW = 864, cellH = 253;
    // The square inside each cell.
    int boxLeft = 53, boxTop = 41, boxW = 307, boxH = 119;
};

void setUp(DocumentCore& doc, const Sheet& s) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetXSize(s.xSize);
    p.SetYSize(s.ySize);
    p.SetLeftSpace(s.left);
    p.SetTopSpace(s.top);
    p.SetXSpace(s.xSpace);
    p.SetYSpace(s.ySpace);
    p.SetXCount(s.columns);
    p.SetYCount(s.rows);
    p.SetXObjSize(s.cellW);
    p.SetYObjSize(s.cellH);
    doc.SetPagePixelSize(p.PagePixelSize(96));
    doc.FitToView(0, 0, 2000, 2000);
    auto box = std::make_unique<TPriShape>();
    box->SetShape(RectAngle);
    box->Brush().Color = 0x000000;
    box->Pen().Color = 0x000000;
    box->SetMmLeft(s.boxLeft);
    box->SetMmTop(s.boxTop);
    box->SetMmWidth(s.boxW);
    box->SetMmHeight(s.boxH);
    doc.AppendObject(std::move(box));
}

// Prints the document into a PDF at dpi through the printer kit, as the
// print command does.
QString printDocument(DocumentCore& doc, int dpi, int pdfMarginTenthMm, const QTemporaryDir& dir) {
    const QString pdf = dir.filePath(QStringLiteral("sheet%1.pdf").arg(dpi));
    setQzPrinterSource(std::make_unique<PdfOnly>());
    setPdfMargin(pdfMarginTenthMm);
    setPdfOutputProvider([pdf] { return pdf; });
    const TPriPaper& paper = doc.PrintPaper();
    TQzPrinter& kit = QzPrinter();
    SelectPrinterPaper(paper.XSize(), paper.YSize(), paper.PaperVec() != 0);
    kit.BeginModifyDevMode().Dpi = dpi;
    kit.EndModifyDevMode(true);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    const bool printed = TPrintService(composer).Print(kit, {}, {}, nullptr).printed();
    setPdfOutputProvider(nullptr);
    setPdfMargin(0);
    setQzPrinterSource(nullptr);
    return printed ? pdf : QString();
}

QString printSheet(const Sheet& s, int dpi, int pdfMarginTenthMm, const QTemporaryDir& dir) {
    DocumentCore doc;
    setUp(doc, s);
    return printDocument(doc, dpi, pdfMarginTenthMm, dir);
}

QImage rasterise(const QString& pdf, int dpi, const QTemporaryDir& dir) {
    const QString base = dir.filePath(QStringLiteral("r%1").arg(dpi));
    // One bit a dot keeps a 600 dpi A4 sheet small.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-mono"), QStringLiteral("-singlefile"), pdf,
                                     base});
    // A 600 dpi sheet is larger than what the reader takes by default.
    QImageReader reader(base + QStringLiteral(".pbm"));
    reader.setAllocationLimit(0);
    return reader.read();
}

// The dark run through a line of the picture: first dark index and one past
// the last, searching [from, to).
std::pair<int, int> darkRun(const QImage& img, bool across, int fixed, int from, int to) {
    int first = -1, end = -1;
    for (int i = std::max(0, from); i < to; ++i) {
        const bool dark = across ? qGray(img.pixel(i, fixed)) < 128
                                 : qGray(img.pixel(fixed, i)) < 128;
        if (dark && first < 0) first = i;
        if (!dark && first >= 0) {
            end = i;
            break;
        }
    }
    return {first, end};
}

void measureEveryCell(const Sheet& s, int dpi, int pdfMargin) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = printSheet(s, dpi, pdfMargin, dir);
    ASSERT_FALSE(pdf.isEmpty());
    const QImage img = rasterise(pdf, dpi, dir);
    ASSERT_FALSE(img.isNull());
    const double k = dpi / 254.0; // device dots per 0.1 mm
    double worst = 0;
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) {
            // Designed edges on the paper, in dots from its top-left corner.
            const double l = (s.left + c * (s.cellW + s.xSpace) + s.boxLeft) * k;
            const double t = (s.top + r * (s.cellH + s.ySpace) + s.boxTop) * k;
            const double rt = l + s.boxW * k, b = t + s.boxH * k;
            const int midY = int((t + b) / 2), midX = int((l + rt) / 2);
            const auto [x0, x1] = darkRun(img, true, midY, int(l) - 30, int(rt) + 60);
            const auto [y0, y1] = darkRun(img, false, midX, int(t) - 30, int(b) + 60);
            SCOPED_TRACE(testing::Message() << dpi << " dpi, row " << r << ", column " << c);
            ASSERT_GE(x0, 0);
            ASSERT_GE(y0, 0);
            EXPECT_LE(std::abs(x0 - l), 1.0) << "left " << x0 << " designed " << l;
            EXPECT_LE(std::abs(x1 - rt), 1.0) << "right " << x1 << " designed " << rt;
            EXPECT_LE(std::abs(y0 - t), 1.0) << "top " << y0 << " designed " << t;
            EXPECT_LE(std::abs(y1 - b), 1.0) << "bottom " << y1 << " designed " << b;
            worst = std::max({worst, std::abs(x0 - l), std::abs(x1 - rt), std::abs(y0 - t),
                              std::abs(y1 - b)});
        }
    testing::Test::RecordProperty("worst_edge_error_dots", std::to_string(worst));
    std::printf("%d dpi: worst edge %.3f dots (%.3f mm)\n", dpi, worst, worst / k / 10);
}

} // namespace

TEST(CardSheetPdf, EverySquareOnTenRowsLiesWithinOneDotAt300Dpi) {
    measureEveryCell(Sheet{}, 300, 0);
}

TEST(CardSheetPdf, EverySquareOnTenRowsLiesWithinOneDotAt600DpiWithAnUnprintableBorder) {
    measureEveryCell(Sheet{}, 600, 42);
}

TEST(CardSheetPdf, TheShippedTwoByFiveCardSheetKeepsItsCellsAt600Dpi) {
    // Business cards 91 x 55 mm, 2 across and 5 down on A4 with no gaps.
    Sheet cards;
    cards.left = 140;
    cards.top = 110;
    cards.xSpace = 0;
    cards.ySpace = 0;
    cards.rows = 5;
    cards.cellW = 910;
    cards.cellH = 550;
    cards.boxLeft = 37;
    cards.boxTop = 29;
    cards.boxW = 100;
    cards.boxH = 100;
    measureEveryCell(cards, 600, 0);
}

TEST(CardSheetPdf, APostcardLabelSheetAt1200DpiKeepsItsCellsOnAPageOfNoWholePoints) {
    // はがき is 283.46 x 419.53 points: the page box is not whole points, and
    // the cells still lie where the paper says, measured from its top edge.
    Sheet hagaki;
    hagaki.xSize = 1000;
    hagaki.ySize = 1480;
    hagaki.left = 40;
    hagaki.top = 50;
    hagaki.xSpace = 20;
    hagaki.ySpace = 20;
    hagaki.rows = 4;
    hagaki.cellW = 450;
    hagaki.cellH = 330;
    hagaki.boxLeft = 23;
    hagaki.boxTop = 17;
    hagaki.boxW = 211;
    hagaki.boxH = 173;
    measureEveryCell(hagaki, 1200, 0);
}

// The page pdfinfo reports equals the paper to 0.01 mm, for sizes that are
// not whole points.
TEST(CardSheetPdf, PdfPagesHaveThePapersExactSize) {
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{2100, 2970}, Case{1000, 1480}, Case{890, 1270}}) {
        QTemporaryDir dir;
        Sheet s;
        s.xSize = c.w;
        s.ySize = c.h;
        s.left = s.top = 50;
        s.rows = 1;
        s.columns = 2;
        s.cellW = 300;
        s.cellH = 300;
        const QString pdf = printSheet(s, 300, 0, dir);
        ASSERT_FALSE(pdf.isEmpty());
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                           .match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        const double wmm = m.captured(1).toDouble() / 72 * 25.4;
        const double hmm = m.captured(2).toDouble() / 72 * 25.4;
        EXPECT_NEAR(wmm, c.w / 10.0, 0.01) << info.toStdString();
        EXPECT_NEAR(hmm, c.h / 10.0, 0.01) << info.toStdString();
    }
}

// Sheets of gLabels' catalogue, taken as the card paper dialog takes them for
// a portrait document, printed at their maker's figures: a pitch of 33.825 mm
// rounded to 33.8 put the eighth row 0.175 mm (8 dots at 1200 dpi) high.
namespace {

struct CatalogueCase {
    const char* name;
    QByteArray xml;
    // The filled square inside each cell, 0.1 mm.
    int boxLeft, boxTop, boxW, boxH;
};

QByteArray catalogueXml(const char* cell, const char* layout) {
    return QByteArray("<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
                      "  <Template brand=\"Acme\" part=\"F\" size=\"A4\">\n"
                      "    <Label-rectangle id=\"0\" ") +
           cell + "><Layout " + layout +
           "/></Label-rectangle>\n  </Template>\n</Glabels-templates>\n";
}

void measureCatalogueSheet(const CatalogueCase& k, int dpi) {
    TCardPaperList list;
    QString why;
    const QHash<QString, QSizeF> a4{{QStringLiteral("A4"), QSizeF(2100, 2970)}};
    ASSERT_TRUE(glabels::readTemplates(k.xml, a4, list, &why)) << why.toStdString();
    ASSERT_FALSE(list.isEmpty()) << "the sheet was left out";
    const TPriPaper paper = cardpaper::turnToPortrait(list.Units.at(0).Papers.at(0));
    ASSERT_TRUE(paper.Exact());
    const TExactLayout e = *paper.Exact();
    DocumentCore doc;
    doc.PrintPaper().Assign(paper);
    doc.SetPagePixelSize(paper.PagePixelSize(96));
    doc.FitToView(0, 0, 2000, 2000);
    auto box = std::make_unique<TPriShape>();
    box->SetShape(RectAngle);
    box->Brush().Color = 0x000000;
    box->Pen().Color = 0x000000;
    box->SetMmLeft(k.boxLeft);
    box->SetMmTop(k.boxTop);
    box->SetMmWidth(k.boxW);
    box->SetMmHeight(k.boxH);
    doc.AppendObject(std::move(box));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = printDocument(doc, dpi, 0, dir);
    ASSERT_FALSE(pdf.isEmpty());
    const QImage img = rasterise(pdf, dpi, dir);
    ASSERT_FALSE(img.isNull());
    const double perNm = dpi / 25400000.0, perTenth = dpi / 254.0;
    double worst = 0;
    for (int r = 0; r < paper.YCount(); ++r)
        for (int c = 0; c < paper.XCount(); ++c) {
            // The catalogue's cell origin, plus the square's place in the cell.
            const double l = (e.Left + c * e.PitchX) * perNm + k.boxLeft * perTenth;
            const double t = (e.Top + r * e.PitchY) * perNm + k.boxTop * perTenth;
            const double rt = l + k.boxW * perTenth, b = t + k.boxH * perTenth;
            const int midY = int((t + b) / 2), midX = int((l + rt) / 2);
            const auto [x0, x1] = darkRun(img, true, midY, int(l) - 30, int(rt) + 60);
            const auto [y0, y1] = darkRun(img, false, midX, int(t) - 30, int(b) + 60);
            SCOPED_TRACE(testing::Message()
                         << k.name << ", " << dpi << " dpi, row " << r << ", column " << c);
            ASSERT_GE(x0, 0);
            ASSERT_GE(y0, 0);
            EXPECT_LE(std::abs(x0 - l), 1.0) << "left " << x0 << " catalogue " << l;
            EXPECT_LE(std::abs(x1 - rt), 1.0) << "right " << x1 << " catalogue " << rt;
            EXPECT_LE(std::abs(y0 - t), 1.0) << "top " << y0 << " catalogue " << t;
            EXPECT_LE(std::abs(y1 - b), 1.0) << "bottom " << y1 << " catalogue " << b;
            worst = std::max(
                {worst, std::abs(x0 - l), std::abs(x1 - rt), std::abs(y0 - t), std::abs(y1 - b)});
        }
    std::printf("%s, %d dpi: worst edge %.3f dots\n", k.name, dpi, worst);
}

const CatalogueCase kFractionalPitch{
    "3 x 8 at a pitch of 66.04 x 33.825 mm",
    catalogueXml("width=\"63.5mm\" height=\"33.825mm\"",
                 "nx=\"3\" ny=\"8\" x0=\"7.21mm\" y0=\"13.3mm\" dx=\"66.04mm\" "
                 "dy=\"33.825mm\""),
    37,
    29,
    500,
    250};

// 3 x 70.051 mm is 0.153 mm more than A4 is wide: kept, and printed as given.
const CatalogueCase kWiderThanThePaper{
    "3 x 70.051 mm across A4",
    catalogueXml("width=\"70.051mm\" height=\"37.125mm\"",
                 "nx=\"3\" ny=\"8\" x0=\"0mm\" y0=\"0mm\" dx=\"70.051mm\" "
                 "dy=\"37.125mm\""),
    41,
    33,
    600,
    300};

} // namespace

TEST(CardSheetPdf, ACatalogueSheetOfFractionalPitchLiesWithinADotAt300_600And1200Dpi) {
    for (const int dpi : {300, 600, 1200})
        measureCatalogueSheet(kFractionalPitch, dpi);
}

TEST(CardSheetPdf, ACatalogueSheetWiderThanItsPaperPrintsAsGivenAt300_600And1200Dpi) {
    for (const int dpi : {300, 600, 1200})
        measureCatalogueSheet(kWiderThanThePaper, dpi);
}
