// The address side of a postcard as a user gets it: a はがき filled from a
// record file, printed on the built-in PDF printer, rasterised with
// pdftoppm and measured: every postal digit's ink centred on Japan Post's
// box, the boxes shown by the preview and never printed unless asked for,
// and the customer barcode's bars those of the symbol its record's data
// makes.

#include "merge/CustomerBarcode.h"
#include "objects/PostalBoxes.h"
#include "merge/RecordFile.h"
#include "objects/PriField.h"
#include "printing/PdfPrinter.h"
#include "printing/PrintComposer.h"
#include "printing/PrintService.h"
#include "printing/QzPrinters.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class PdfOnly : public TPrinterSource {
public:
    std::vector<std::shared_ptr<TPrinterDevice>> enumerate() override { return {pdfPrinter()}; }
};

struct Record {
    const char *name, *joint, *postal, *address1, *address2;
};

const Record kRecords[] = {
    {"山田 太郎", "花子", "100-0013", "東京都千代田区霞が関1-2-3", "中央ビル201"},
    {"佐藤 一", "", "5300001", "大阪府大阪市北区梅田3丁目1番1号", ""},
    {"鈴木 健", "愛", "〒060-0042", "北海道札幌市中央区大通西4-1", ""},
};

constexpr int kDpi = 600;
// The barcode field: 5 mm from the left, 135 mm down, 90 x 8 mm.
const QRect kBarcodeMm(50, 1350, 900, 80);

TPriField& addField(DocumentCore& doc, TAddressRole role, int column, QRect mm, int points,
                    bool vertical) {
    auto f = std::make_unique<TPriField>();
    f->SetMmLeft(mm.x());
    f->SetMmTop(mm.y());
    f->SetMmWidth(mm.width());
    f->SetMmHeight(mm.height());
    f->SetSameFSize(points);
    TFont font;
    font.Name = QStringLiteral("ＭＳ 明朝");
    f->SetFont(font);
    if (vertical) f->SetFontAngle(faLong);
    f->SetCategoryNum(column);
    f->SetCategoryName(QStringLiteral("列%1").arg(column + 1));
    f->SetAddressRole(role);
    return static_cast<TPriField&>(*doc.AppendObject(std::move(f)));
}

// A はがき whose postal code field lies far from the boxes: the digits go to
// the boxes whatever the field's own rectangle.
void setUp(DocumentCore& doc, bool printBoxes) {
    TPriPaper& p = doc.PrintPaper();
    p.SetPaperVec(1);
    p.SetXSize(1000);
    p.SetYSize(1480);
    p.SetXObjSize(1000);
    p.SetYObjSize(1480);
    p.SetXCount(1);
    p.SetYCount(1);
    doc.SetPagePixelSize(p.PagePixelSize(96));
    doc.FitToView(0, 0, 2000, 2000);
    addField(doc, arPostalRecipient, 2, QRect(50, 20, 300, 100), 12, false)
        .SetAddressPrintBoxes(printBoxes);
    addField(doc, arAddress, 3, QRect(750, 300, 150, 900), 16, true);
    addField(doc, arAddress, 4, QRect(620, 500, 120, 700), 12, true);
    addField(doc, arName, 0, QRect(420, 300, 160, 1000), 24, true);
    addField(doc, arJointName, 1, QRect(260, 300, 160, 1000), 24, true);
    addField(doc, arCustomerBarcode, -1, kBarcodeMm, 12, false);
}

std::unique_ptr<TRecordFile> records(const QTemporaryDir& dir) {
    QString csv = QStringLiteral("氏名,連名,郵便番号,住所1,住所2\r\n");
    for (const Record& r : kRecords)
        csv += QStringList{QString::fromUtf8(r.name), QString::fromUtf8(r.joint),
                           QString::fromUtf8(r.postal), QString::fromUtf8(r.address1),
                           QString::fromUtf8(r.address2)}
                   .join(',') +
               QStringLiteral("\r\n");
    const QString path = dir.filePath(QStringLiteral("宛先.csv"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" + csv.toUtf8());
    f.close();
    QString error;
    auto file = TRecordFile::Load(path, &error, {.HeaderLine = true, .Sheet = {}});
    EXPECT_TRUE(file) << error.toStdString();
    return file;
}

struct Printed {
    QString pdf;
    TPrinterInfo info;
};

// One card per record (mode 2) into a PDF whose printable area starts
// `marginTenthMm` in from the paper's edges.
Printed printCards(DocumentCore& doc, const TRecordSource& data, int marginTenthMm,
                   const QTemporaryDir& dir, const QString& name) {
    Printed out;
    out.pdf = dir.filePath(name);
    setQzPrinterSource(std::make_unique<PdfOnly>());
    setPdfMargin(marginTenthMm);
    const QString pdf = out.pdf;
    setPdfOutputProvider([pdf] { return pdf; });
    TQzPrinter& kit = QzPrinter();
    SelectPrinterPaper(1000, 1480, true);
    kit.BeginModifyDevMode().Dpi = kDpi;
    kit.EndModifyDevMode(true);
    kit.GetPrinterInfo(out.info);
    TPrintPreview store;
    TPrintComposer composer(doc, store);
    TPrintSettings settings;
    settings.Mode = 2;
    if (!TPrintService(composer).Print(kit, settings, {&data, nullptr}, nullptr).printed())
        out.pdf.clear();
    setPdfOutputProvider(nullptr);
    setPdfMargin(0);
    setQzPrinterSource(nullptr);
    return out;
}

QImage rasterise(const QString& pdf, int page, const QTemporaryDir& dir) {
    const QString base = dir.filePath(QStringLiteral("p%1").arg(page));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    EXPECT_TRUE(p.waitForFinished(60000));
    QImageReader reader(base + QStringLiteral(".png"));
    reader.setAllocationLimit(0);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

bool dark(QRgb c) {
    return qGray(c) < 128;
}
bool red(QRgb c) {
    return qRed(c) > 160 && qGreen(c) < 140 && qBlue(c) < 140;
}

double dotsPerMm() {
    return kDpi / 25.4;
}

QRect dotsOf(const QRectF& mm, double grow = 0) {
    const double k = dotsPerMm();
    return QRectF((mm.x() - grow) * k, (mm.y() - grow) * k, (mm.width() + 2 * grow) * k,
                  (mm.height() + 2 * grow) * k)
        .toRect();
}

// The centre of the dark ink in a rectangle of the page, in millimetres.
std::optional<QPointF> inkCentre(const QImage& img, const QRect& r) {
    int l = INT_MAX, t = INT_MAX, rr = -1, b = -1;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (dark(img.pixel(x, y))) {
                l = std::min(l, x);
                rr = std::max(rr, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    if (rr < 0) return std::nullopt;
    return QPointF((l + rr + 1) / 2.0 / dotsPerMm(), (t + b + 1) / 2.0 / dotsPerMm());
}

int countRed(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            n += red(img.pixel(x, y));
    return n;
}

// The row of all seven boxes and a little around it.
QRect boxRow(double grow) {
    const auto boxes = postal_boxes::RecipientBoxes();
    const QRectF first(boxes.front().X, boxes.front().Y, boxes.front().W, boxes.front().H);
    const QRectF last(boxes.back().X, boxes.back().Y, boxes.back().W, boxes.back().H);
    return dotsOf(first.united(last), grow);
}

// Japan Post's bars as their kind: full, ascender, descender or tracker,
// by whether each reaches the top and the bottom of the tallest bars.
QString barKinds(std::vector<std::pair<double, double>> bars) {
    if (bars.empty()) return {};
    double top = bars[0].first, bottom = bars[0].second;
    for (const auto& [t, b] : bars) {
        top = std::min(top, t);
        bottom = std::max(bottom, b);
    }
    const double slack = (bottom - top) / 5;
    QString kinds;
    for (const auto& [t, b] : bars) {
        const bool up = t<top + slack, down = b> bottom - slack;
        kinds += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
    return kinds;
}

QString printedBars(const QImage& img, const QRect& r) {
    std::vector<std::pair<double, double>> bars;
    bool inBar = false;
    for (int x = r.left(); x <= r.right(); ++x) {
        int t = -1, b = -1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (dark(img.pixel(x, y))) {
                if (t < 0) t = y;
                b = y;
            }
        if (t >= 0 && !inBar) bars.emplace_back(t, b);
        inBar = t >= 0;
    }
    return barKinds(bars);
}

QString symbolBars(const TBarcodeSymbol& s) {
    std::vector<TBarcodeSymbol::Bar> sorted = s.Bars;
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.X < b.X; });
    std::vector<std::pair<double, double>> bars;
    for (const auto& b : sorted)
        bars.emplace_back(b.Y, b.Y + b.H);
    return barKinds(bars);
}

} // namespace

TEST(AddressPdf, PostalDigitsAreCentredInTheirBoxesOnEveryCardAtAnyMargin) {
    for (int margin : {0, 42}) {
        SCOPED_TRACE(margin);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        DocumentCore doc;
        setUp(doc, false);
        const auto data = records(dir);
        ASSERT_TRUE(data);
        const Printed printed = printCards(doc, *data, margin, dir, QStringLiteral("cards.pdf"));
        ASSERT_FALSE(printed.pdf.isEmpty());
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const QImage img = rasterise(printed.pdf, page, dir);
            ASSERT_FALSE(img.isNull());
            double worst = 0;
            for (const postal_boxes::TBoxMm& box : postal_boxes::RecipientBoxes()) {
                // Half of the smallest gap around the box: never the next one.
                const auto centre = inkCentre(img, dotsOf({box.X, box.Y, box.W, box.H}, 0.5));
                ASSERT_TRUE(centre) << "no digit in the box at " << box.X << " mm";
                worst = std::max({worst, std::abs(centre->x() - box.CentreX()),
                                  std::abs(centre->y() - box.CentreY())});
            }
            EXPECT_LE(worst, 0.3);
            // The boxes are on the card already: none printed.
            EXPECT_EQ(countRed(img, boxRow(1.0)), 0);
            // Nothing printed where the field itself lies.
            EXPECT_FALSE(inkCentre(img, dotsOf(QRectF(5, 2, 30, 10))));
        }
        // The vertical address, names and honorifics as text of the PDF.
        QProcess text;
        // In the order the page draws them: column after column.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-raw"), printed.pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        QString all = QString::fromUtf8(text.readAllStandardOutput());
        all.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char* want :
             {"霞が関一－二－三", "山田太郎様", "花子様", "梅田三丁目一番一号", "愛様"})
            EXPECT_TRUE(all.contains(QString::fromUtf8(want))) << want << "\n" << all.toStdString();
    }
}

TEST(AddressPdf, TheBoxesShowInThePreviewAndPrintOnlyWhenAskedFor) {
    for (bool printBoxes : {false, true}) {
        SCOPED_TRACE(printBoxes);
        QTemporaryDir dir;
        DocumentCore doc;
        setUp(doc, printBoxes);
        const auto data = records(dir);
        ASSERT_TRUE(data);
        const Printed printed = printCards(doc, *data, 0, dir, QStringLiteral("boxes.pdf"));
        ASSERT_FALSE(printed.pdf.isEmpty());
        const QImage img = rasterise(printed.pdf, 1, dir);
        // Every box's frame, on its left and right side, or none at all.
        for (const postal_boxes::TBoxMm& box : postal_boxes::RecipientBoxes()) {
            const QRect leftEdge = dotsOf({box.X - 0.6, box.Y, 0.6, box.H});
            const QRect rightEdge = dotsOf({box.X + box.W, box.Y, 0.6, box.H});
            EXPECT_EQ(countRed(img, leftEdge) > 0, printBoxes) << box.X;
            EXPECT_EQ(countRed(img, rightEdge) > 0, printBoxes) << box.X;
        }

        // The same cards composed for the preview: the boxes are there.
        TPrintPreview store;
        TPrintComposer composer(doc, store);
        composer.SetJob(2, 1, 1, {data.get(), nullptr});
        ASSERT_TRUE(composer.BuildPages(printed.info, nullptr));
        ASSERT_FALSE(composer.TempFiles().isEmpty());
        TMetafileEx sheet(kDpi, kDpi, QSize(1, 1));
        sheet.LoadFromFile(composer.TempFiles().front());
        QImage shown(sheet.PixelSize(), QImage::Format_RGB32);
        for (auto target : {TMetafileEx::Target::Preview, TMetafileEx::Target::Printer}) {
            shown.fill(Qt::white);
            {
                QPainter p(&shown);
                sheet.DrawAt(p, QPoint(0, 0), nullptr, target);
            }
            const bool expected = printBoxes || target == TMetafileEx::Target::Preview;
            EXPECT_EQ(countRed(shown, boxRow(1.0)) > 0, expected);
            // The digits print either way.
            EXPECT_TRUE(inkCentre(shown, boxRow(0)));
        }
        composer.RemoveTempFiles();
    }
}

TEST(AddressPdf, TheCustomerBarcodeIsTheSymbolOfItsRecordsData) {
    QTemporaryDir dir;
    DocumentCore doc;
    setUp(doc, false);
    const auto data = records(dir);
    ASSERT_TRUE(data);
    const Printed printed = printCards(doc, *data, 0, dir, QStringLiteral("barcode.pdf"));
    ASSERT_FALSE(printed.pdf.isEmpty());
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const Record& r = kRecords[page - 1];
        const TCustomerBarcodeData expected =
            CustomerBarcodeData(QString::fromUtf8(r.postal), QString::fromUtf8(r.address1),
                                QString::fromUtf8(r.address2));
        ASSERT_TRUE(expected.Ok()) << expected.Error.toStdString();
        const auto symbol =
            TPriField::BarcodeFor(expected.Data, TBarcodeSettings{bkJapanPost, false, false});
        ASSERT_TRUE(symbol);
        const QImage img = rasterise(printed.pdf, page, dir);
        const QString bars =
            printedBars(img, dotsOf(QRectF(kBarcodeMm.x() / 10.0, kBarcodeMm.y() / 10.0,
                                           kBarcodeMm.width() / 10.0, kBarcodeMm.height() / 10.0)));
        EXPECT_EQ(bars, symbolBars(*symbol));
        EXPECT_EQ(bars.size(), 67);
    }
}
