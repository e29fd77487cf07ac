// 「宛名の項目」: the address fields of a document bound to the columns of
// its main record file, the rows preset by the columns' names (or by what
// is bound now), and the binding made or undone as one step.

#include "CanvasFixture.h"
#include "FormDriver.h"

#include "canvas/AddressColumnsDlg.h"
#include "document/AddressRecord.h"
#include "merge/AddressColumns.h"
#include "merge/AddressWarnings.h"
#include "merge/RecordFile.h"
#include "objects/PriField.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

constexpr int kFullName = -70, kFamily = -1, kGiven = -2, kJoint1 = -23, kPostal = -6,
              kAddress1 = -9, kAddress2 = -10, kCompany = -55, kTitle = -52;

const QByteArray kBook = "\xEF\xBB\xBF"
                         "番号,姓,名,〒,住所,建物名,会社,役職\r\n"
                         "1,山田,太郎,100-0001,東京都千代田区千代田1-1,千代田ビル3階,"
                         "例商事,部長\r\n";

const QByteArray kCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:見本;花子;;;\r\n"
                         "ORG:見本工業;総務部\r\nTITLE:課長\r\n"
                         "ADR;TYPE=HOME:;ハイツ201;見本町4-5-6;例市;例県;000-0002;\r\n"
                         "END:VCARD\r\n";

std::unique_ptr<TRecordFile> parse(const QByteArray& bytes, const QString& name) {
    QString why;
    auto file = TRecordFile::Parse(bytes, name, &why, {.HeaderLine = true, .Sheet = {}});
    EXPECT_TRUE(file) << why.toStdString();
    return file;
}

} // namespace

// Each row starts at the column whose name an address book uses for it:
// a CSV's own names, or the vCard reader's columns; a category no column
// names starts at 「（印刷しない）」.
TEST(AddressColumns, RowsStartAtTheColumnsTheirNamesMatch) {
    struct Case {
        QByteArray bytes;
        QString name;
        std::map<int, QString> expected; // category -> the column's name, empty for none
    } cases[] = {
        {kBook,
         "book.csv",
         {{kFullName, ""},
          {kFamily, "姓"},
          {kGiven, "名"},
          {kPostal, "〒"},
          {kAddress1, "住所"},
          {kAddress2, "建物名"},
          {kCompany, "会社"},
          {kTitle, "役職"},
          {kJoint1, ""}}},
        {kCard,
         "book.vcf",
         {{kFullName, "表示名"},
          {kFamily, "姓"},
          {kGiven, "名"},
          {kPostal, "郵便番号"},
          {kAddress1, "住所1"},
          {kAddress2, "住所2"},
          {kCompany, "会社"},
          {kTitle, "役職"},
          {kJoint1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto file = parse(c.bytes, c.name);
        ASSERT_TRUE(file);
        std::vector<int> categories;
        for (const auto& [category, column] : c.expected)
            categories.push_back(category);
        AddressColumnsDlg dlg(*file, c.name, categories, {});
        const std::map<int, int> chosen = dlg.Chosen();
        for (const auto& [category, column] : c.expected) {
            QComboBox* combo = dlg.Combo(category);
            ASSERT_NE(combo, nullptr) << category;
            const int index = chosen.at(category);
            if (column.isEmpty()) {
                EXPECT_EQ(index, -1) << category;
                EXPECT_EQ(combo->currentText(), QStringLiteral("（印刷しない）"));
            } else {
                ASSERT_GE(index, 0) << category;
                EXPECT_EQ(file->ColumnNames().value(index), column) << category;
                // Listed as the field chooser lists it, with a sample.
                EXPECT_TRUE(combo->currentText().startsWith(column + QStringLiteral(" (")))
                    << combo->currentText().toStdString();
            }
        }
    }
    // Spelled another way: blanks and full-width letters and digits.
    EXPECT_EQ(PresetAddressColumn(kAddress1, {"氏名", "住 所１"}), 1);
    EXPECT_EQ(PresetAddressColumn(kFamily, {"Last Name", "氏名"}), 0);
    // A book with one column for the whole name prints it as the family name.
    EXPECT_EQ(PresetAddressColumn(kFamily, {"氏名", "住所"}), 0);
    EXPECT_EQ(PresetAddressColumn(kGiven, {"氏名", "住所"}), -1);
}

namespace {

struct AddressDoc {
    QTemporaryDir dir;
    Canvas c;
    std::vector<TPriField*> fields;

    explicit AddressDoc(const QByteArray& book = kBook) {
        QFile f(dir.filePath("book.csv"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(book);
        f.close();
        DocumentCore& core = c.paint.Core();
        core.SetTempLatePath(dir.filePath("card.tda"));
        core.SetRecordMainFile(QStringLiteral("./book.csv"));
        core.SetRecordHeader(true);
        // Two fields of the family name (a name and a label that repeats
        // it), the postal code, the address, a joint name and a field that
        // is no address.
        int top = 20;
        for (const auto& [category, name] :
             std::vector<std::pair<int, QString>>{{kFamily, "苗字"},
                                                  {kFamily, "苗字"},
                                                  {kPostal, "郵便番号"},
                                                  {kAddress1, "住所1"},
                                                  {kJoint1, "連名1"},
                                                  {TPriField::kYearCategory, "年"}}) {
            auto field = std::make_unique<TPriField>();
            field->SetCategoryNum(category);
            field->SetCategoryName(name);
            fields.push_back(c.add(std::move(field), QRect(40, top, 200, 30)));
            top += 40;
        }
        // The customer barcode prints what the postal code and address
        // fields print: it is no row of its own and keeps its category.
        auto barcode = std::make_unique<TPriField>();
        barcode->SetCategoryNum(kPostal);
        barcode->SetCategoryName(QStringLiteral("郵便番号"));
        barcode->SetAddressRole(arCustomerBarcode);
        fields.push_back(c.add(std::move(barcode), QRect(40, top, 200, 30)));
    }
    std::vector<int> numbers() const {
        std::vector<int> out;
        for (const TPriField* f : fields)
            out.push_back(f->CategoryNum());
        return out;
    }
};

} // namespace

// OK binds every field of a category to its column in one step; the
// fields keep their categories' names, and one undo takes every binding
// back. From the menu the rows start at what is bound, and a change there
// rebinds.
TEST(AddressColumns, OkBindsEveryFieldOfACategoryAsOneStep) {
    AddressDoc d;
    const std::vector<int> before = d.numbers();
    std::vector<int> listed;
    {
        FormDriver driver([&](QDialog& form) {
            auto& dlg = dynamic_cast<AddressColumnsDlg&>(form);
            for (const auto& [category, column] : dlg.Chosen())
                listed.push_back(category);
            dlg.accept();
        });
        ASSERT_TRUE(d.c.paint.MapAddressColumns(true));
        EXPECT_TRUE(driver.drove());
        EXPECT_FALSE(driver.leftOpen());
    }
    // The categories the document uses, the year not among them.
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()),
              (std::set<int>{kFamily, kPostal, kAddress1, kJoint1}));
    // 姓 is column 1, 〒 column 3, 住所 column 4; no column for 連名1.
    EXPECT_EQ(d.numbers(),
              (std::vector<int>{1, 1, 3, 4, kJoint1, TPriField::kYearCategory, kPostal}));
    EXPECT_EQ(d.fields[0]->CategoryName(), QStringLiteral("苗字"));
    EXPECT_EQ(d.fields[0]->DataString(), QStringLiteral("苗字"));
    EXPECT_FALSE(d.fields[0]->ColumnNameShown());
    EXPECT_EQ(d.c.paint.Core().UndoStack().count(), 1);
    EXPECT_TRUE(d.c.paint.Core().IsModified());

    // From the menu: the rows start at the bindings; choosing another
    // column for the family name rebinds both of its fields.
    std::map<int, int> shown;
    FormDriver again([&](QDialog& form) {
        auto& dlg = dynamic_cast<AddressColumnsDlg&>(form);
        shown = dlg.Chosen();
        QComboBox* family = dlg.Combo(kFamily);
        family->setCurrentIndex(family->findData(2));
        dlg.accept();
    });
    ASSERT_TRUE(d.c.paint.MapAddressColumns(false));
    EXPECT_EQ(shown,
              (std::map<int, int>{{kFamily, 1}, {kPostal, 3}, {kAddress1, 4}, {kJoint1, -1}}));
    EXPECT_EQ(d.numbers(),
              (std::vector<int>{2, 2, 3, 4, kJoint1, TPriField::kYearCategory, kPostal}));

    d.c.paint.Undo();
    EXPECT_EQ(d.numbers(),
              (std::vector<int>{1, 1, 3, 4, kJoint1, TPriField::kYearCategory, kPostal}));
    d.c.paint.Undo();
    EXPECT_EQ(d.numbers(), before);
}

// Cancel changes nothing; a column set back to 「（印刷しない）」 makes the
// fields stand for their category again; a document without address fields
// asks nothing after a file is chosen and says so from the menu.
TEST(AddressColumns, CancelNoneAndDocumentsWithoutAddressFields) {
    {
        AddressDoc d;
        const std::vector<int> before = d.numbers();
        FormDriver driver([](QDialog& form) { form.reject(); });
        EXPECT_FALSE(d.c.paint.MapAddressColumns(true));
        EXPECT_TRUE(driver.drove());
        EXPECT_EQ(d.numbers(), before);
        EXPECT_EQ(d.c.paint.Core().UndoStack().count(), 0);
    }
    {
        AddressDoc d;
        ASSERT_TRUE(d.c.paint.BindAddressColumns({{kFamily, 1}, {kPostal, 3}}));
        ASSERT_TRUE(d.c.paint.BindAddressColumns({{kFamily, -1}}));
        EXPECT_EQ(d.fields[0]->CategoryNum(), kFamily);
        EXPECT_EQ(d.fields[1]->CategoryNum(), kFamily);
        EXPECT_EQ(d.fields[2]->CategoryNum(), 3);
        // Nothing to change: no step.
        EXPECT_FALSE(d.c.paint.BindAddressColumns({{kFamily, -1}}));
        EXPECT_EQ(d.c.paint.Core().UndoStack().count(), 2);
    }
    {
        Canvas c;
        auto field = std::make_unique<TPriField>();
        field->SetCategoryNum(TPriField::kYearCategory);
        field->SetCategoryName(QStringLiteral("年"));
        c.add(std::move(field), QRect(40, 40, 200, 30));
        {
            FormDriver quiet([](QDialog& form) { form.reject(); });
            EXPECT_FALSE(c.paint.MapAddressColumns(true));
            QApplication::processEvents();
            EXPECT_FALSE(quiet.drove());
        }
        QString said;
        FormDriver told([&](QDialog& form) {
            if (auto* box = qobject_cast<QMessageBox*>(&form)) said = box->text();
            form.accept();
        });
        EXPECT_FALSE(c.paint.MapAddressColumns(false));
        EXPECT_EQ(said, QStringLiteral("この文書には宛名のフィールドがありません。"));
    }
}

// Before an address side prints, each record's problems are listed with
// its number and name; with 「印刷しない」 a record without a postal code is
// said to be left out instead, and only the others print.
TEST(AddressNotes, ListEachRecordsProblemsAndTheRecordsLeftOut) {
    const QByteArray book = "氏名,郵便番号\r\n"
                            "山田 太郎,100-0001\r\n"
                            "鈴木 花子,\r\n"
                            "佐藤 一郎,1234-5678\r\n"
                            ",12\r\n"
                            "田中 次郎,〒１００－０００２\r\n";
    const auto file = parse(book, QStringLiteral("book.csv"));
    ASSERT_TRUE(file);
    Canvas c;
    auto name = std::make_unique<TPriField>();
    name->SetCategoryNum(0);
    name->SetCategoryName(QStringLiteral("氏名"));
    name->SetAddressRole(arName);
    c.add(std::move(name), QRect(40, 40, 200, 30));
    auto postal = std::make_unique<TPriField>();
    postal->SetCategoryNum(1);
    postal->SetCategoryName(QStringLiteral("郵便番号"));
    postal->SetAddressRole(arPostalRecipient);
    c.add(std::move(postal), QRect(40, 80, 200, 30));

    // Each record's problems as the address side finds them, after the
    // record's number and name; records 1 and 5 (「〒１００－０００２」 is 7
    // digits) have none.
    auto expected = [&](bool skip) {
        QStringList lines;
        const QStringList who = {"山田 太郎", "鈴木 花子", "佐藤 一郎", "", "田中 次郎"};
        for (int r = 0; r < file->RecordCount(); ++r) {
            const QString head = who[r].isEmpty()
                                     ? QStringLiteral("レコード %1").arg(r + 1)
                                     : QStringLiteral("レコード %1（%2）").arg(r + 1).arg(who[r]);
            if (skip && r == 1) {
                lines << head + QStringLiteral(": 郵便番号がないため印刷しません");
                continue;
            }
            for (const QString& p : AddressProblems(c.paint.Core(), *file, r))
                lines << head + QStringLiteral(": ") + p;
        }
        return lines;
    };
    const QStringList told = (c.paint.SetSkipNoPostal(false), c.paint.AddressNotes(*file));
    EXPECT_EQ(told, expected(false));
    EXPECT_TRUE(told.contains(QStringLiteral("レコード 2（鈴木 花子）: 郵便番号がありません")))
        << told.join('\n').toStdString();
    for (const char* who : {"レコード 3（佐藤 一郎）: 郵便番号が7桁", "レコード 4: 郵便番号が7桁"})
        EXPECT_EQ(told.filter(QString::fromUtf8(who)).size(), 1) << who;
    EXPECT_TRUE(told.filter(QStringLiteral("レコード 1（")).isEmpty());
    EXPECT_TRUE(told.filter(QStringLiteral("レコード 5（")).isEmpty());
    EXPECT_EQ(PrintedRecords(c.paint.Core(), *file, false), (std::vector<int>{0, 1, 2, 3, 4}));

    c.paint.SetSkipNoPostal(true);
    const QStringList skipped = c.paint.AddressNotes(*file);
    EXPECT_EQ(skipped, expected(true));
    EXPECT_TRUE(skipped.filter(QStringLiteral("レコード 2（")).size() == 1);
    const std::vector<int> printed = PrintedRecords(c.paint.Core(), *file, true);
    EXPECT_EQ(printed, (std::vector<int>{0, 2, 3, 4}));
    // What prints is those records, in their order, with their values.
    const TRecordSubset subset(*file, printed);
    ASSERT_EQ(subset.RecordCount(), 4);
    EXPECT_EQ(subset.Value(1, 0, 0), QStringLiteral("佐藤 一郎"));
    EXPECT_EQ(subset.Value(3, 0, 1), QStringLiteral("〒１００－０００２"));
    EXPECT_EQ(subset.Value(4, 0, 0), QString());
    EXPECT_EQ(subset.LineCount(4), -1);

    // A page that is no address side lists nothing and leaves nothing out.
    Canvas plain;
    auto other = std::make_unique<TPriField>();
    other->SetCategoryNum(1);
    other->SetCategoryName(QStringLiteral("郵便番号"));
    other->SetColumnNameShown(true);
    plain.add(std::move(other), QRect(40, 80, 200, 30));
    plain.paint.SetSkipNoPostal(true);
    EXPECT_TRUE(plain.paint.AddressNotes(*file).isEmpty());
    EXPECT_EQ(PrintedRecords(plain.paint.Core(), *file, true).size(), 5u);
}

// Choosing an address book asks nothing about its first line (it always
// names the columns) and goes straight to 宛名の項目; a CSV file is asked.
TEST(AddressColumns, AnAddressBookIsNotAskedWhetherItsFirstLineNamesColumns) {
    struct Case {
        QString name;
        QByteArray bytes;
        bool asked;
    } cases[] = {{"book.vcf", kCard, false}, {"book.csv", kBook, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        AddressDoc d;
        {
            QFile f(d.dir.filePath(c.name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        d.c.paint.Core().SetRecordMainFile(QStringLiteral("./") + c.name);
        bool asked = false;
        {
            FormDriver driver([&](QDialog& form) {
                asked = qobject_cast<QMessageBox*>(&form) != nullptr;
                form.accept();
            });
            d.c.paint.AskRecordHeader(true);
            QApplication::processEvents();
        }
        EXPECT_EQ(asked, c.asked);
    }
}
