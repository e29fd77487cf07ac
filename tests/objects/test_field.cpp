/*
 * Checks the field formatting rules, how a print field picks its record text, barcode validation
 * with its check characters, and picture fields printed from a file. Each formatting case gives a
 * value, a step that switches options on a default style, the expected text and a page number and
 * count. The barcode cases pair a kind, a code and the check flag with the full code expected,
 * where an empty full code means the code is rejected and nothing is rendered.
 */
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
    // Applied to a default-constructed style, so every option the lambda leaves alone keeps its
    // default.
    std::function<void(TFieldPlusStyle&)> set;
    QString expected;
    // Page number and page count passed to Format; only the pbLast and pbFirst cases set them.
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
             // With one decimal, 2.999 becomes 2.9: the surplus digits are dropped, so nothing
             // rounds up to 3.0.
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
             // Twelve decimals are asked for, but only nine zeros are added after the dot.
             s.Decimalcount = 12;
         },
         "3.000000000"},
        {"short decimals padded by nine zeros at most", "1.5",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = s.DecimalZeroAddCheck = true;
             // With the zero-add option, 1.5 keeps its one digit and gains nine zeros, ten
             // decimals in all, though twelve were asked for.
             s.Decimalcount = 12;
         },
         "1.5000000000"},
        {"ten zeros wanted and nine given", "8",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = s.DecimalZeroAddCheck = true;
             s.Decimalcount = 10;
         },
         "8.000000000"},
        {"zero padding up to the count when under nine", "0.25",
         [](TFieldPlusStyle& s) {
             s.DecimalCheck = s.DecimalZeroAddCheck = true;
             // Under the cap, 0.25 is padded from two digits to exactly nine: seven zeros are
             // added.
             s.Decimalcount = 9;
         },
         "0.250000000"},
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
             // Only the full-width yen prefix is set here, and the expected text for the empty
             // value is still empty.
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
             // A value with no digits still gets the decimal part ".00" when two decimals are
             // asked for.
             s.ThreeDevideCheck = s.DecimalCheck = true;
             s.Decimalcount = 2;
         },
         QStringLiteral("東京都.00")},
    };
    for (const FormatCase& c : cases) {
        // A new style for each case keeps options from one case out of the next.
        TFieldPlusStyle s;
        c.set(s);
        // The case name is printed with a failure, so the failing row can be told apart.
        EXPECT_EQ(s.Format(c.value, c.number, c.count), c.expected) << c.name;
    }
}

TEST(FieldRecordText, CountersFormattingAndRawStates) {
    TPriField f;
    f.FieldPStyle().ThreeDevideCheck = true;
    f.SetCategoryName(QStringLiteral("金額"));
    // Arguments after the text are the record number 2 and the record count 7; an ordinary
    // category name formats the text itself.
    f.SetRecordText("12345", 2, 7);
    EXPECT_EQ(f.DataString(), "12,345");
    // The record count name ignores the text and shows the count, 7.
    f.SetCategoryName(TPriField::RecordCountName());
    f.SetRecordText("12345", 2, 7);
    EXPECT_EQ(f.DataString(), "7");
    f.SetCategoryName(TPriField::CurrentRecordName());
    // Even in the total state, the current record name yields the record number, 2.
    f.SetFieldState(fsTotal);
    f.SetRecordText("12345", 2, 7);
    EXPECT_EQ(f.DataString(), "2");
    // Pictures and barcodes take the value as written, whatever the name.
    for (TFieldState st : {fsImage, fsBarcode}) {
        f.SetFieldState(st);
        // Spaces and digits here would be changed by grouping if it were applied.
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
        // An empty full code means the code is rejected.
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
        // A + B sums to 48, a multiple of 16: the check character is "0".
        {TPriBarcode::kCodabar, "A+B", true, "A+0B"},
        {TPriBarcode::kCodabar, "C$D", true, "C$0D"},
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
        // A rendered image is produced exactly when the code is accepted.
        EXPECT_EQ(b.RenderBarcode().isNull(), c.full.isEmpty()) << c.code.toStdString();
    }
    // A letter passes the length check of EAN but cannot be encoded.
    TPriBarcode letters;
    letters.SetKind(TPriBarcode::kEan8);
    letters.SetCode("1234567X");
    EXPECT_TRUE(letters.ModuleString().isEmpty());
    EXPECT_TRUE(letters.RenderBarcode().isNull());
}

TEST(PictureField, PrintsTheFileRelativeToTheProgramFolderOrAsWritten) {
    QTemporaryDir dir;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("mark.png")));
    // The program folder is saved here and restored at the end, so later tests see it unchanged.
    const QString keep = applicationFolder();
    setApplicationFolder(dir.path() + "/");
    // A name relative to the program folder, an absolute path, and a file that does not exist.
    for (const QString& name : {QStringLiteral("mark.png"), dir.filePath("mark.png"),
                                QStringLiteral("missing.png")}) {
        TPriField f;
        f.SetFieldState(fsImage);
        f.SetRecordText(name, 1, 1);
        QImage page(200, 200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        // The 100 by 100 field at (10,10) takes the 20 by 10 picture as 100 by 50, rows 35 to 84,
        // so (60,60) is inside it and (60,20) above it.
        f.PrintTo(p, QRect(10, 10, 100, 100), page.rect(), TMargins{}, QPoint(), true);
        p.end();
        // Proportional and centred: 100 x 50 in the middle of the field.
        const bool expected = name != QLatin1String("missing.png");
        EXPECT_EQ(page.pixel(60, 60) == QColor(Qt::red).rgb(), expected) << name.toStdString();
        EXPECT_EQ(page.pixel(60, 20), QColor(Qt::white).rgb());
    }
    setApplicationFolder(keep);
}
