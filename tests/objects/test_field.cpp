#include "ZbarScan.h"
#include "objects/Barcode.h"
#include "objects/PriField.h"
#include "platform/AppFolder.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

// ------------------------------------------------------------------ formatting

namespace {
struct FormatCase {
    const char* name;
    QString value;
    std::function<void(TFieldPlusStyle&)> set;
    QString expected;
    int number = 1, count = 1;
};
} // namespace

TEST(FieldFormat, EveryStepInItsOrder) {
    const FormatCase cases[] = {
        {"grouping, two decimals, prefix and suffix", "1234567.891",
         [](TFieldPlusStyle& s) {
             s.ThreeDevideCheck = s.DecimalCheck = s.FirstAddCheck = s.LastAddCheck = true;
             s.Decimalcount = 2;
         },
         QStringLiteral("\\1,234,567.89-")},
        {"minus as triangle", "-5000",
         [](TFieldPlusStyle& s) { s.ThreeDevideCheck = s.MinusCheck = true; },
         QStringLiteral("▲5,000")},
        {"no decimals get zeros", "12",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = true;
             s.Decimalcount = 3;
         },
         "12.000"},
        {"short decimals padded", "1.5",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = s.DecimalZeroAddCheck = true;
             s.Decimalcount = 3;
         },
         "1.500"},
        {"short decimals kept", "1.5",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = true;
             s.Decimalcount = 3;
         },
         "1.5"},
        {"digits beyond are cut, not rounded", "2.999",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = true;
             s.Decimalcount = 1;
         },
         "2.9"},
        {"a trailing dot goes", "7.",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = true;
             s.Decimalcount = 2;
         },
         "7"},
        {"padding stops at nine zeros", "3",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = true;
             s.Decimalcount = 12;
         },
         "3.000000000"},
        {"three digits are not grouped", "-999.5",
         [](TFieldPlusStyle& s) { s.ThreeDevideCheck = true; }, "-999.5"},
        {"grouping keeps the fraction", "1234.5678",
         [](TFieldPlusStyle& s) { s.ThreeDevideCheck = true; }, "1,234.5678"},
        {"decimal removal", "1,234.50",
         [](TFieldPlusStyle& s) { s.DecimalDeleteCheck = true; }, "1,23450"},
        {"empty value with the yen prefix only", "",
         [](TFieldPlusStyle& s) { s.FirstAddCheck = true; }, ""},
        {"empty value with prefix and suffix", "",
         [](TFieldPlusStyle& s) { s.FirstAddCheck = s.LastAddCheck = true; }, "-"},
        {"full-width yen alone is empty", "",
         [](TFieldPlusStyle& s) {
             s.FirstAddCheck = true;
             s.FirstAddStr = QStringLiteral("￥");
         },
         ""},
        {"pbLast on page 2 of 3", "42", [](TFieldPlusStyle& s) { s.PageBltStyle = pbLast; },
         "*****", 2, 3},
        {"pbLast on page 3 of 3", "42", [](TFieldPlusStyle& s) { s.PageBltStyle = pbLast; }, "42",
         3, 3},
        {"pbFirst on page 2 of 3", "42", [](TFieldPlusStyle& s) { s.PageBltStyle = pbFirst; },
         "*****", 2, 3},
        {"pbFirst on a single page", "42", [](TFieldPlusStyle& s) { s.PageBltStyle = pbFirst; },
         "42", 5, 1},
        {"text values pass", QStringLiteral("東京都"),
         [](TFieldPlusStyle& s) {
             s.ThreeDevideCheck = s.DecimalCheck = true;
             s.Decimalcount = 2;
         },
         QStringLiteral("東京都.00")},
    };
    for (const FormatCase& c : cases) {
        TFieldPlusStyle s;
        c.set(s);
        EXPECT_EQ(s.Format(c.value, c.number, c.count), c.expected) << c.name;
    }
}

TEST(FieldRecordText, CountersFormattingAndRawStates) {
    TPriField f;
    f.FieldPStyle().ThreeDevideCheck = true;
    f.SetCategoryName(QStringLiteral("金額"));
    f.SetRecordText("12345", 2, 7);
    EXPECT_EQ(f.DataString(), "12,345");
    f.SetCategoryName(TPriField::RecordCountName());
    f.SetRecordText("12345", 2, 7);
    EXPECT_EQ(f.DataString(), "7");
    f.SetCategoryName(TPriField::CurrentRecordName());
    f.SetFieldState(fsTotal);
    f.SetRecordText("12345", 2, 7);
    EXPECT_EQ(f.DataString(), "2");
    // Pictures and barcodes take the value as written, whatever the name.
    for (TFieldState st : {fsImage, fsBarcode}) {
        f.SetFieldState(st);
        f.SetRecordText("12345 1 1 1", 2, 7);
        EXPECT_EQ(f.DataString(), "12345 1 1 1");
    }
}

// ------------------------------------------------------------------ barcode renderer

TEST(Barcode, ValidationAndCheckCharacters) {
    struct Case {
        int kind;
        QString code;
        bool check;
        QString full;  // empty: rejected
    } cases[] = {
        {TPriBarcode::kEan13, "490123456789", true, "4901234567894"},
        {TPriBarcode::kEan13, "4901234567894", false, "4901234567894"},
        {TPriBarcode::kEan13, "4901234567894", true, ""},
        {TPriBarcode::kEan8, "4901234", true, "49012347"},
        {TPriBarcode::kEan8, "49012347", true, ""},
        {TPriBarcode::kEan8, "4901234", false, ""},
        {TPriBarcode::kItf, "1234", false, "1234"},
        {TPriBarcode::kItf, "123", false, ""},
        {TPriBarcode::kItf, "123", true, "1236"},
        {TPriBarcode::kCodabar, "A123B", true, "A1239B"},
        {TPriBarcode::kCodabar, "A123B", false, "A123B"},
        {TPriBarcode::kCodabar, "a123B", false, ""},
        {TPriBarcode::kCodabar, "A12 3B", false, ""},
        {TPriBarcode::kCodabar, "1234", false, ""},
    };
    for (const Case& c : cases) {
        TPriBarcode b;
        b.SetKind(c.kind);
        b.SetCode(c.code);
        b.SetCheckDigit(c.check);
        EXPECT_EQ(b.FullCode(), c.full) << c.kind << " " << c.code.toStdString();
        EXPECT_EQ(b.RenderBarcode().isNull(), c.full.isEmpty()) << c.code.toStdString();
    }
    // A letter passes the length check of EAN but cannot be encoded.
    TPriBarcode letters;
    letters.SetKind(TPriBarcode::kEan8);
    letters.SetCode("1234567X");
    EXPECT_TRUE(letters.ModuleString().isEmpty());
    EXPECT_TRUE(letters.RenderBarcode().isNull());
}

TEST(Barcode, BitmapGeometryAt300Dpi) {
    TPriBarcode b;
    b.SetKind(TPriBarcode::kEan13);
    b.SetCode("490123456789");
    b.SetCheckDigit(true);
    b.SetTextCheck(false);
    const QString modules = b.ModuleString();
    const int n = int(modules.size());
    const QImage img = b.RenderBarcode();
    // 3-pixel modules, 23-pixel sides, 47-pixel top and bottom.
    ASSERT_EQ(img.width(), 2 * 23 + 3 * n);
    ASSERT_EQ(img.height(), 2 * 47 + 3 * n * 228 / 373);
    const int barY = 47 + 10;
    for (int i = 0; i < n; ++i) {
        const bool dark = modules[i] == '1' || modules[i] == '2' || modules[i] == '4';
        for (int dx = 0; dx < 3; ++dx)
            ASSERT_EQ(qGray(img.pixel(23 + 3 * i + dx, barY)) < 128, dark) << "module " << i;
    }
    // Guard bars reach below the others, by half the bottom margin.
    const int barBottom = 47 + 3 * n * 228 / 373;
    const int guard = int(modules.indexOf('2'));
    const int digit = int(modules.indexOf('4'));
    EXPECT_LT(qGray(img.pixel(23 + 3 * guard + 1, barBottom + 20)), 128);
    EXPECT_GT(qGray(img.pixel(23 + 3 * digit + 1, barBottom + 20)), 128);
    EXPECT_GT(qGray(img.pixel(5, barY)), 128);
}

// ------------------------------------------------------------------ printed fields

namespace {

// A barcode field printed into a picture at a printer resolution, as the
// page store would get it.
QImage printField(const QString& text, int dpi, QSize mm, QSize page = {}) {
    TPriField f;
    f.SetFieldState(fsBarcode);
    f.SetRecordText(text, 1, 1);
    const QSize px(mm.width() * dpi * 10 / 254, mm.height() * dpi * 10 / 254);
    QImage img(page.isEmpty() ? px + QSize(80, 80) : page, QImage::Format_RGB32);
    img.fill(QColor(255, 250, 230));
    QPainter p(&img);
    const QRect r(QPoint(40, 40), px);
    f.PrintTo(p, r, img.rect(), TMargins{}, QPoint(0, 0), true);
    return img;
}

// Widths of the dark and light runs across one row.
std::vector<int> runs(const QImage& img, int y) {
    std::vector<int> out;
    bool dark = qGray(img.pixel(0, y)) < 128;
    int len = 0;
    for (int x = 0; x < img.width(); ++x) {
        const bool d = qGray(img.pixel(x, y)) < 128;
        if (d != dark) {
            out.push_back(len);
            len = 0;
            dark = d;
        }
        ++len;
    }
    return out;
}

} // namespace

TEST(BarcodeField, EverySymbologyScansBackAt300And600Dpi) {
    struct Case {
        const char* text;
        const char* zbarType;
        QByteArray data;
        QSize mm;
    } cases[] = {
        {"490123456789 1 1 1", "EAN-13", "4901234567894", {40, 25}},
        {"4901234 0 1 1", "EAN-8", "49012347", {30, 22}},
        {"123 2 1 1", "I2/5", "1236", {30, 15}},
        {"12345678 2 0 0", "I2/5", "12345678", {40, 15}},
        {"A123B 3 1 1", "Codabar", "A1239B", {40, 15}},
        {"A40156B 3 0 1", "Codabar", "A40156B", {40, 15}},
        {"https://example.jp/velmora?id=42 qr 0 0", "QR-Code", "https://example.jp/velmora?id=42",
         {25, 25}},
        {"VELMORA-128/x 128code 0 1", "", "", {50, 15}},  // unknown kind: nothing
        {"VELMORA-128/x code128 0 1", "CODE-128", "VELMORA-128/x", {50, 20}},
        {"[01]04912345123459[10]ABC123 gs1-128 0 1", "CODE-128", "01049123451234591" "0ABC123",
         {70, 20}},
    };
    for (int dpi : {300, 600}) {
        for (const Case& c : cases) {
            const QImage img = printField(QString::fromLatin1(c.text), dpi, c.mm);
            const auto found = zbarScan(img);
            if (!*c.zbarType) {
                EXPECT_TRUE(found.empty()) << c.text;
                continue;
            }
            ASSERT_EQ(found.size(), 1u) << c.text << " at " << dpi << " dpi";
            EXPECT_EQ(found[0].type, QLatin1String(c.zbarType)) << c.text;
            QByteArray data = found[0].data;
            data.replace('\x1d', "");  // GS1 field separators
            EXPECT_EQ(data, c.data) << c.text << " at " << dpi << " dpi";
        }
    }
}

TEST(BarcodeField, ModulesAreWholeDotsAndTheSymbolKeepsItsProportions) {
    // 40 mm at 600 dpi is 944 dots: the 300 dpi picture would need a
    // stretch of 2.4, which gives bars of 7 and 8 dots side by side.
    const QImage img = printField("490123456789 1 1 0", 600, {40, 40});
    const std::optional<TBarcodeSymbol> s = TPriField::BarcodeFor("490123456789 1 1 0");
    ASSERT_TRUE(s);
    int u = 0;
    const QRect place = s->Placement(QRect(40, 40, 944, 944), &u);
    EXPECT_EQ(u, 7);
    EXPECT_NEAR(double(place.width()) / place.height(), s->Width / s->Height, 0.02);
    const std::vector<int> r = runs(img, place.center().y());
    ASSERT_GE(r.size(), 60u);
    // Leading ground and quiet zone aside, every bar and space is 1 to 4
    // modules of exactly u dots.
    for (size_t i = 2; i + 2 < r.size(); ++i) {
        EXPECT_EQ(r[i] % u, 0) << "run " << i << " is " << r[i] << " dots";
        EXPECT_LE(r[i] / u, 4);
    }
}

TEST(BarcodeField, DataMatrixAndJapanPostFollowLibzintsModules) {
    // zbar reads neither, so the print is checked against the module grid
    // libzint encodes: each module is a whole block of u dots.
    for (const char* text : {"VELMORA2026 datamatrix 0 0", "15400233-16-4-205 jppost 0 0"}) {
        const std::optional<TBarcodeSymbol> s = TPriField::BarcodeFor(QString::fromLatin1(text));
        ASSERT_TRUE(s) << text;
        ASSERT_FALSE(s->Bars.empty());
        const QImage img = printField(QString::fromLatin1(text), 600, {60, 30});
        int u = 0;
        const QRect place = s->Placement(QRect(QPoint(40, 40), QSize(60 * 600 * 10 / 254,
                                                                   30 * 600 * 10 / 254)),
                                         &u);
        const int left = place.left() + int(std::lround(s->BarsLeft * u));
        for (const TBarcodeSymbol::Bar& b : s->Bars) {
            const int y = place.top() + int(std::lround((b.Y + b.H / 2) * u));
            EXPECT_LT(qGray(img.pixel(left + b.X * u, y)), 128) << text;
            EXPECT_LT(qGray(img.pixel(left + (b.X + b.W) * u - 1, y)), 128) << text;
            EXPECT_GT(qGray(img.pixel(left + (b.X + b.W) * u, y)), 128) << text;
        }
    }
    // Japan Post: the digits and hyphens of a postcode address, in 4-state
    // bars of three heights.
    const auto jp = TPriField::BarcodeFor("15400233-16-4-205 jppost 0 0");
    std::set<long> heights;
    for (const auto& b : jp->Bars) heights.insert(std::lround(b.H * 100));
    EXPECT_EQ(heights.size(), 3u);
}

TEST(BarcodeField, TextsThatDoNotGiveFourPartsOrAKindPrintNothing) {
    for (const char* text : {"490123456789  1 1 1", "490123456789 1 1", "490123456789 x 1 1",
                             "490123456789 1 1 1 1", "", "4901234567890 1 1 1"}) {
        EXPECT_FALSE(TPriField::BarcodeFor(QString::fromLatin1(text))) << text;
        const QImage img = printField(QString::fromLatin1(text), 300, {40, 25});
        EXPECT_TRUE(zbarScan(img).empty());
        EXPECT_EQ(img.pixel(200, 120), QColor(255, 250, 230).rgb()) << text;
    }
    // A trailing space ends the last part; it does not make a fifth.
    EXPECT_TRUE(TPriField::BarcodeFor("490123456789 1 1 1 "));
    // Another number than 0 to 3 is EAN-8.
    const auto other = TPriField::BarcodeFor("4901234 9 1 1");
    ASSERT_TRUE(other);
    EXPECT_EQ(zbarScan(printField("4901234 9 1 1", 300, {30, 22}))[0].type, "EAN-8");
}

TEST(PictureField, PrintsTheFileRelativeToTheProgramFolderOrAsWritten) {
    QTemporaryDir dir;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("mark.png")));
    const QString keep = applicationFolder();
    setApplicationFolder(dir.path() + "/");
    for (const QString& name : {QStringLiteral("mark.png"), dir.filePath("mark.png"),
                                QStringLiteral("missing.png")}) {
        TPriField f;
        f.SetFieldState(fsImage);
        f.SetRecordText(name, 1, 1);
        QImage page(200, 200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        f.PrintTo(p, QRect(10, 10, 100, 100), page.rect(), TMargins{}, QPoint(), true);
        p.end();
        // Proportional and centred: 100 x 50 in the middle of the field.
        const bool expected = name != QLatin1String("missing.png");
        EXPECT_EQ(page.pixel(60, 60) == QColor(Qt::red).rgb(), expected) << name.toStdString();
        EXPECT_EQ(page.pixel(60, 20), QColor(Qt::white).rgb());
    }
    setApplicationFolder(keep);
}
