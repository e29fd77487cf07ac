// The address side through velmora-tool as a template author and a user
// meet it: a はがき built from JSON with address fields, printed card by
// card from an address book, read back with pdftotext.

#include "ToolRun.h"
#include "platform/AppFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A vCard address book's columns: 姓 0, 名 1, 表示名 4, 郵便番号 8, 住所1 9,
// 住所2 10.
const char kCard[] = R"({"paper": {"PaperVec": 1, "XSize": 1000, "YSize": 1480,
   "XObjSize": 1000, "YObjSize": 1480, "XCount": 1, "YCount": 1},
 "PrintMode": 2,
 "front": {"objects": [
  {"kind": 2, "MmLeft": 440, "MmTop": 120, "MmWidth": 480, "MmHeight": 80, "CategoryNum": 8,
   "CategoryName": "郵便番号", "AddressRole": "arPostalRecipient"},
  {"kind": 2, "MmLeft": 760, "MmTop": 300, "MmWidth": 140, "MmHeight": 900, "CategoryNum": 9,
   "CategoryName": "住所1", "SameFSize": 16, "FontAngle": "faLong", "AddressRole": "arAddress",
   "AddressHyphen": "ahNo"},
  {"kind": 2, "MmLeft": 620, "MmTop": 500, "MmWidth": 120, "MmHeight": 700, "CategoryNum": 10,
   "CategoryName": "住所2", "SameFSize": 12, "FontAngle": "faLong", "AddressRole": "arAddress"},
  {"kind": 2, "MmLeft": 420, "MmTop": 300, "MmWidth": 160, "MmHeight": 1000, "CategoryNum": 4,
   "CategoryName": "表示名", "SameFSize": 24, "FontAngle": "faLong", "AddressRole": "arName"},
  {"kind": 2, "MmLeft": 50, "MmTop": 1350, "MmWidth": 900, "MmHeight": 80,
   "CategoryName": "バーコード", "AddressRole": "arCustomerBarcode"}
 ]}})";

const char kBook[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nFN:山田 太郎\r\n"
                     "ADR;TYPE=HOME:;中央ビル201;東京都千代田区霞が関1-2-3;;;100-0013;\r\n"
                     "END:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:佐藤;一;;;\r\nFN:佐藤 一\r\n"
                     "ADR;TYPE=HOME:;;大阪府大阪市北区梅田3-1-1;;;530-0001;\r\nEND:VCARD\r\n"
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:鈴木;健;;;\r\nFN:鈴木 健\r\n"
                     "ADR;TYPE=HOME:;;北海道札幌市中央区大通西4-1;;;;\r\nEND:VCARD\r\n";

QString pageText(const QString& pdf, int page) {
    QProcess p;
    p.start("pdftotext",
            {"-raw", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression("\\s"));
}

} // namespace

TEST(ToolAddress, AHagakiBuiltFromJsonPrintsEachCardsAddressVertically) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString spec = dir.filePath("card.json"), tda = dir.filePath("card.tda");
    const QString book = dir.filePath("book.vcf"), pdf = dir.filePath("cards.pdf");
    writeBytes(spec, kCard);
    writeBytes(book, kBook);
    ToolRun r = runTool({"build", spec, tda});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    // info gives back what was built.
    r = runTool({"info", tda});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject second = QJsonDocument::fromJson(r.out)["front"]["objects"][1].toObject();
    EXPECT_EQ(second["AddressRole"].toString(), "arAddress");
    EXPECT_EQ(second["AddressHyphen"].toString(), "ahNo");

    r = runTool({"print", tda, "--pdf", pdf, "--records", book});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList wants[] = {
        {"山田太郎様", "東京都千代田区霞が関一の二の三", "中央ビル二〇一"},
        {"佐藤一様", "大阪府大阪市北区梅田三の一の一"},
        // No postal code: the card still prints, its address too.
        {"鈴木健様", "北海道札幌市中央区大通西四の一"},
    };
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = pageText(pdf, page);
        for (const QString& want : wants[page - 1])
            EXPECT_TRUE(text.contains(want)) << want.toStdString() << " in " << text.toStdString();
        // No Arabic numbers of the address are left.
        EXPECT_FALSE(text.contains(QRegularExpression("[0-9]-[0-9]"))) << text.toStdString();
    }
}
