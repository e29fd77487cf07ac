// What the print preview says of a record on the address side: each
// problem that would print wrong, in a line of its own, looked up through
// the record file as printing reads it.

#include "document/AddressRecord.h"
#include "document/DocumentCore.h"
#include "merge/RecordFile.h"
#include "objects/PriField.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void addField(DocumentCore& doc, TAddressRole role, int column, const QString& name, QRect mm,
              bool vertical) {
    auto f = std::make_unique<TPriField>();
    f->SetMmLeft(mm.x());
    f->SetMmTop(mm.y());
    f->SetMmWidth(mm.width());
    f->SetMmHeight(mm.height());
    f->SetSameFSize(16);
    TFont font;
    font.Name = QStringLiteral("ＭＳ 明朝");
    f->SetFont(font);
    if (vertical) f->SetFontAngle(faLong);
    f->SetCategoryNum(column);
    f->SetCategoryName(name);
    f->SetAddressRole(role);
    doc.AppendObject(std::move(f));
}

std::unique_ptr<TRecordFile> load(const QTemporaryDir& dir, const QString& csv) {
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" + csv.toUtf8());
    f.close();
    QString error;
    auto file = TRecordFile::Load(path, &error, {.HeaderLine = true, .Sheet = {}});
    EXPECT_TRUE(file) << error.toStdString();
    return file;
}

} // namespace

TEST(AddressProblems, EachRecordSaysWhatWouldPrintWrong) {
    QTemporaryDir dir;
    DocumentCore doc;
    addField(doc, arPostalRecipient, 2, QStringLiteral("郵便番号"), {440, 120, 480, 80}, false);
    addField(doc, arAddress, 3, QStringLiteral("住所1"), {750, 300, 150, 700}, true);
    addField(doc, arName, 1, QStringLiteral("氏名"), {420, 300, 160, 1000}, true);
    addField(doc, arCustomerBarcode, -1, QStringLiteral("バーコード"), {50, 1350, 900, 80}, false);
    const QString longAddress = QStringLiteral("東京都千代田区霞が関一丁目二番三号").repeated(20);
    struct Case {
        QString name, postal, address;
        // A part of each line the preview must show, in order; none: no line.
        QStringList says;
    } cases[] = {
        {"山田 太郎", "100-0013", "東京都千代田区霞が関1-2-3", {}},
        {"山田 太郎",
         "",
         "東京都千代田区霞が関1-2-3",
         {"郵便番号がありません", "カスタマバーコード"}},
        {"山田 太郎",
         "1000-0013",
         "東京都千代田区霞が関1-2-3",
         {"郵便番号が7桁の数字ではありません: 1000-0013", "カスタマバーコード"}},
        {"山田 太郎", "1000013", longAddress, {"住所1が長すぎて枠に収まりません"}},
        {"山田 😀",
         "1000013",
         "東京都千代田区霞が関1-2-3",
         {"氏名にフォントにない文字があります: 😀"}},
    };
    // A number first: lines of the same first value would be one record.
    QString csv = QStringLiteral("番号,氏名,郵便番号,住所1\r\n");
    int number = 0;
    for (const Case& c : cases)
        csv += QStringList{QString::number(++number), c.name, c.postal, c.address}.join(',') +
               QStringLiteral("\r\n");
    const auto data = load(dir, csv);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->RecordCount(), int(std::size(cases)));
    for (int r = 0; r < data->RecordCount(); ++r) {
        SCOPED_TRACE(r);
        const QStringList got = AddressProblems(doc, *data, r);
        ASSERT_EQ(got.size(), cases[r].says.size()) << got.join('\n').toStdString();
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].contains(cases[r].says[i])) << got[i].toStdString();
    }
    // Asking changes nothing in the document: its fields keep their names.
    for (const auto& o : doc.ObjectList()) {
        const auto& f = static_cast<const TPriField&>(*o);
        EXPECT_EQ(f.DataString(), f.CategoryName());
        EXPECT_EQ(f.SameFSize(), 16);
    }
}

TEST(AddressProblems, APageWithoutAddressFieldsHasNone) {
    QTemporaryDir dir;
    DocumentCore doc;
    addField(doc, arNone, 1, QStringLiteral("郵便番号"), {440, 120, 480, 80}, false);
    const auto data = load(dir, QStringLiteral("氏名,郵便番号\r\n山田,\r\n"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(AddressProblems(doc, *data, 0).isEmpty());
}
