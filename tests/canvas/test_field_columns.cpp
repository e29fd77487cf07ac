// Binding a field to a column of the main record file in the window: the
// chooser's list, the file it offers to choose, the header question, and
// カテゴリ編集 on the canvas.

#include "CanvasFixture.h"
#include "FormDriver.h"

#include "canvas/FieldColumnDlg.h"
#include "merge/RecordFile.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kMeibo = "\xEF\xBB\xBF氏名,住所\r\n山田 太郎,東京都\r\n鈴木 花子,大阪府\r\n";

std::unique_ptr<TRecordFile> parse(const QByteArray& bytes, bool header) {
    return TRecordFile::Parse(bytes, QStringLiteral("meibo.csv"), nullptr,
                              {.HeaderLine = header, .Sheet = {}});
}

} // namespace

TEST(FieldColumnDialog, ListsTheColumnsOrSaysThereIsNoFileAndOffersOne) {
    FieldColumnDlg dlg(QStringLiteral("フィールド追加"), 1);
    auto* ok = dlg.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    // Without a file: the note, the button, only the dates.
    EXPECT_EQ(dlg.Note(), QStringLiteral("レコードファイルが指定されていません"));
    EXPECT_FALSE(dlg.ChooseButton()->isHidden());
    EXPECT_EQ(dlg.Labels(), (QStringList{"年", "月"}));
    EXPECT_FALSE(dlg.Chosen());
    // The button asks for a file; the answer lists its columns by name,
    // and the field's category (column 2) is preselected.
    const auto headed = parse(kMeibo, true);
    int asked = 0;
    dlg.SetFileChooser([&] {
        ++asked;
        dlg.SetFile(headed.get(), QStringLiteral("レコードファイル：meibo.csv（2件）"));
    });
    dlg.ChooseButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dlg.ChooseButton()->isHidden());
    EXPECT_EQ(dlg.Labels(), (QStringList{"氏名 (山田 太郎)", "住所 (東京都)", "年", "月"}));
    ASSERT_TRUE(dlg.Chosen());
    EXPECT_EQ(dlg.Chosen()->CategoryName, QStringLiteral("住所"));
    // Read without the header: 列1, 列2, the names are the sample.
    const auto plain = parse(kMeibo, false);
    dlg.List()->setCurrentRow(0);
    dlg.SetFile(plain.get(), QStringLiteral("meibo.csv"));
    EXPECT_EQ(dlg.Labels(), (QStringList{"列1 (氏名)", "列2 (住所)", "年", "月"}));
    ASSERT_TRUE(dlg.Chosen());
    EXPECT_EQ(dlg.Chosen()->CategoryNum, 0);
    EXPECT_EQ(dlg.Chosen()->CategoryName, QStringLiteral("列1"));
}

TEST(FieldColumnDialog, TheHeaderQuestionShowsTheFirstLineAndItsPreset) {
    const auto file = parse(kMeibo, false);
    for (const bool preset : {true, false}) {
        RecordHeaderBox box(QStringLiteral("meibo.csv"), *file, preset);
        EXPECT_TRUE(box.text().contains(QStringLiteral("氏名, 住所"))) << box.text().toStdString();
        EXPECT_EQ(box.Header(), preset);
        box.checkBox()->click();
        EXPECT_EQ(box.Header(), !preset);
    }
}

// カテゴリ編集 on the canvas: the chooser lists the document's main record
// file by its header names; the field then prints column 1 and shows
// «氏名»; one undo takes it back.
TEST(FieldColumnDialog, EditingAFieldsCategoryBindsItToTheChosenColumn) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("meibo.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kMeibo);
    }
    Canvas c;
    DocumentCore& core = c.paint.Core();
    core.SetTempLatePath(dir.filePath("card.tda"));
    core.SetRecordMainFile(QStringLiteral("./meibo.csv"));
    core.SetRecordHeader(true);
    auto field = std::make_unique<TPriField>();
    field->SetCategoryNum(TPriField::kYearCategory);
    field->SetCategoryName(QStringLiteral("年"));
    TPriField* f = c.add(std::move(field), QRect(100, 100, 200, 40));
    c.click(QPoint(150, 120));
    ASSERT_EQ(c.paint.CurrentObject(), f);
    QStringList listed;
    FormDriver driver([&listed](QDialog& d) {
        auto& dlg = dynamic_cast<FieldColumnDlg&>(d);
        listed = dlg.Labels();
        dlg.List()->setCurrentRow(0);
        dlg.accept();
    });
    ASSERT_TRUE(c.paint.EditFieldCategory());
    EXPECT_TRUE(driver.drove());
    EXPECT_FALSE(driver.leftOpen());
    EXPECT_EQ(listed, (QStringList{"氏名 (山田 太郎)", "住所 (東京都)", "年", "月"}));
    EXPECT_EQ(f->CategoryNum(), 0);
    EXPECT_EQ(f->CategoryName(), QStringLiteral("氏名"));
    EXPECT_TRUE(f->ColumnNameShown());
    EXPECT_EQ(f->DataString(), QStringLiteral("«氏名»"));
    c.paint.Undo();
    EXPECT_EQ(f->CategoryNum(), TPriField::kYearCategory);
    EXPECT_FALSE(f->ColumnNameShown());
    EXPECT_EQ(f->DataString(), QStringLiteral("年"));
}

// The record browser reads the main file afresh for every record it shows:
// past the last record it shows the last, a file that has grown shorter
// since is read as it is now, and a file gone is said and leaves the names.
TEST(RecordBrowser, ShowsRecordsOfTheFileAsItIsNowAndTheNamesWhenItIsGone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("meibo.csv");
    auto write = [&path](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write(kMeibo);
    Canvas c;
    DocumentCore& core = c.paint.Core();
    core.SetTempLatePath(dir.filePath("card.tda"));
    core.SetRecordMainFile(QStringLiteral("./meibo.csv"));
    core.SetRecordHeader(true);
    const struct {
        const char* what;
        QByteArray file;
        int asked, shown, count;
    } cases[] = {
        {"the second of two", kMeibo, 1, 1, 2},
        {"past the last: the last", kMeibo, 5, 1, 2},
        {"the first line is names, not a record", kMeibo, 0, 0, 2},
        {"grown shorter since", "\xEF\xBB\xBF氏名,住所\r\n山田 太郎,東京都\r\n", 1, 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        write(k.file);
        EXPECT_TRUE(c.paint.BrowseRecord(k.asked));
        EXPECT_EQ(c.paint.BrowsedRecord(), k.shown);
        EXPECT_EQ(c.paint.BrowsedCount(), k.count);
    }
    QFile::remove(path);
    QString said;
    FormDriver driver([&said](QDialog& box) {
        said = static_cast<QMessageBox&>(box).text();
        box.accept();
    });
    EXPECT_FALSE(c.paint.BrowseRecord(0));
    EXPECT_TRUE(driver.drove());
    EXPECT_TRUE(said.contains(QStringLiteral("meibo.csv"))) << said.toStdString();
    EXPECT_EQ(c.paint.BrowsedRecord(), -1);
    EXPECT_EQ(c.paint.BrowsedCount(), 0);
    EXPECT_TRUE(c.paint.BrowseRecord(-1));
    EXPECT_FALSE(core.IsModified());
}
