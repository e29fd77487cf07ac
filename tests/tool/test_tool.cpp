#include "ToolRun.h"
#include "../document/DocFixture.h"

#include "merge/RecordFile.h"
#include "platform/AppFolder.h"
#include "platform/Cp932.h"
#include "platform/Limits.h"
#include "platform/Paths.h"
#include "platform/codecs/Codecs.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(ToolInfo, PrintsTheWholeDocumentAsJson) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rich.tda");
    DocumentCore doc;
    fillRichDocument(doc);
    ASSERT_TRUE(doc.SaveTempLateFile(path, 0));

    const ToolRun r = runTool({"info", path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(root["version"].toInt(), 6);
    EXPECT_EQ(root["saveForm"].toInt(), 0);
    EXPECT_EQ(root["paper"].toObject()["XObjSize"].toInt(), 2100);
    EXPECT_EQ(root["paper"].toObject()["CateGoryNum"].toInt(), -3);
    EXPECT_EQ(root["RecordMainFile"].toString(), QStringLiteral("住所録.csv"));
    const QJsonObject front = root["front"].toObject();
    EXPECT_TRUE(front["background"].toObject()["present"].toBool());
    EXPECT_FALSE(front["background"].toObject()["shown"].toBool());
    EXPECT_EQ(front["background"].toObject()["width"].toInt(), 64);
    EXPECT_FALSE(root["back"].toObject()["background"].toObject().contains("shown"));
    const QJsonArray objects = front["objects"].toArray();
    ASSERT_EQ(objects.size(), 7);
    const QJsonObject label = objects[0].toObject();
    EXPECT_EQ(label["kind"].toInt(), 0);
    EXPECT_EQ(label["class"].toString(), "TPriLabel");
    EXPECT_EQ(label["SidePos"].toString(), "psRyoutan");
    EXPECT_EQ(label["FontAngle"].toString(), "faLong");
    EXPECT_TRUE(label["LockCheck"].toBool());
    EXPECT_EQ(label["Color"].toInteger(), 0x00FFEEDD);
    EXPECT_EQ(label["DataString"].toString(), QStringLiteral("二〇二六年\r\n謹賀新年（令和八年）"));
    const QJsonObject image = objects[1].toObject();
    EXPECT_EQ(image["BaseBmp"].toObject()["ImageType"].toString(), "imPng");
    EXPECT_EQ(image["BaseBmp"].toObject()["width"].toInt(), 20);
    EXPECT_FALSE(image["PrintCheck"].toBool());
    EXPECT_EQ(objects[3].toObject()["Shape"].toString(), "RoundRect");
    EXPECT_EQ(objects[6].toObject()["CarenType"].toString(), "caSide");
    EXPECT_EQ(objects[6].toObject()["class"].toString(), "TPriCarendar");
}

TEST(ToolInfo, RefusesWhatItCannotReadWithOneLineAndStatusOne) {
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.tda");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xD1\xFF\0\0\x07\0\0\0\0\0\0\0", 12);
    f.close();
    for (const QString& path : {junk, dir.filePath("missing.tda")}) {
        const ToolRun r = runTool({"info", path});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_EQ(runTool({"frobnicate"}).status, 2);
    EXPECT_EQ(runTool({"help"}).status, 0);
}

TEST(ToolRender, DrawsThePageAtAZoomAndAsPrinted) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rich.tda");
    DocumentCore doc;
    fillRichDocument(doc);
    ASSERT_TRUE(doc.SaveTempLateFile(path, 0));
    struct Case {
        QStringList extra;
        QSize size;
    } cases[] = {
        {{}, {793, 1122}},
        {{"--zoom", "200"}, {1586, 2244}},
        {{"--zoom", "fit", "--fit-size", "800x600"}, {2100 * 600 / 2970, 595}},
        {{"--print-dpi", "300", "--year", "2027", "--month", "4"}, {2480, 3507}},
    };
    for (const Case& c : cases) {
        const QString out = dir.filePath("page.png");
        QFile::remove(out);
        const ToolRun r = runTool(QStringList{"render", path, out} + c.extra);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QImage img(out);
        EXPECT_EQ(img.size(), c.size) << c.extra.join(' ').toStdString();
        // Something was drawn: the page is not blank.
        bool ink = false;
        for (int y = 0; y < img.height() && !ink; y += 3)
            for (int x = 0; x < img.width() && !ink; x += 3) ink = img.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(ink);
    }
    for (const QStringList& bad : {QStringList{"--zoom", "150"}, QStringList{"--year", "2026"},
                                   QStringList{"--print-dpi", "abc"}}) {
        const ToolRun r = runTool(QStringList{"render", path, dir.filePath("x.png")} + bad);
        EXPECT_EQ(r.status, 2) << bad.join(' ').toStdString();
    }
    EXPECT_EQ(runTool({"render", dir.filePath("missing.tda"), dir.filePath("x.png")}).status, 1);
}

namespace {

QString firstTemplate(const char* folder) {
    const QStringList found =
        QDir(applicationFolder() + "Template/" + folder).entryList({"*.tda"}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : applicationFolder() + "Template/" + folder + "/" + found.first();
}

QByteArray runOf(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    return p.readAllStandardOutput();
}

} // namespace

TEST(ToolPrint, PrintsACalendarIntoAPdfOfItsPaper) {
    const QString tda = firstTemplate("A4");
    ASSERT_FALSE(tda.isEmpty());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const ToolRun r = runTool({"print", tda, "--pdf", pdf, "--year", "2027", "--month", "4", "--dpi", "300"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray info = runOf("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains("Pages:           1")) << info.toStdString();
    EXPECT_TRUE(info.contains("595.276 x 841.89 pts")) << info.toStdString(); // A4 in points
    const QString title = QStringLiteral("Title:           ") + QFileInfo(tda).completeBaseName();
    EXPECT_TRUE(QString::fromUtf8(info).contains(title)) << info.toStdString();
    // The calendar's text is text in the PDF: the days of April 2027 end at 30.
    const QString text = QString::fromUtf8(runOf("pdftotext", {pdf, "-"}));
    EXPECT_TRUE(text.contains("30")) << text.toStdString();
    EXPECT_FALSE(text.contains("31")) << text.toStdString();
}

TEST(ToolPrint, TwelveMonthsOfThePhotoTemplateWithAPictureEachInOnePdf) {
    const QString tda = applicationFolder() + QStringLiteral("Template/A4/壁掛け_写真.tda");
    ASSERT_TRUE(QFileInfo::exists(tda));
    QTemporaryDir dir;
    const QString photos = dir.filePath("photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    // Twelve pictures of clearly different colours, numbered as a camera
    // folder might be.
    auto colourOf = [](int n) { return QColor::fromHsv((n - 1) * 30, 255, 220).rgb(); };
    for (int n = 1; n <= 12; ++n) {
        QImage img(160, 120, QImage::Format_RGB32);
        img.fill(colourOf(n));
        ASSERT_TRUE(img.save(photos + QStringLiteral("/IMG_%1.png").arg(n, 2, 10, QLatin1Char('0'))));
    }
    const QString pdf = dir.filePath("year.pdf");
    const ToolRun r = runTool({"print", tda, "--pdf", pdf, "--year", "2027", "--month", "1",
                               "--months", "12", "--monthly-folder", photos, "--dpi", "300"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray info = runOf("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains("Pages:           12")) << info.toStdString();
    const int lastDay[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // One run of each reader for the whole file: pages end at form feeds,
    // rasters are p-01.png ... p-12.png.
    const QStringList pages =
        QString::fromUtf8(runOf("pdftotext", {pdf, "-"})).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 12);
    runOf("pdftoppm", {"-r", "20", "-png", pdf, dir.filePath("p")});
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const QString& text = pages[n - 1];
        EXPECT_TRUE(text.contains(QStringLiteral("%1月").arg(n))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(lastDay[n - 1]))) << text.toStdString();
        if (lastDay[n - 1] < 31) {
            EXPECT_FALSE(text.contains(QString::number(lastDay[n - 1] + 1))) << text.toStdString();
        }
        // The middle of the photo frame shows this month's picture.
        const QImage raster(dir.filePath(QStringLiteral("p-%1.png").arg(n, 2, 10, QLatin1Char('0'))));
        ASSERT_FALSE(raster.isNull());
        // The frame: 10 mm from the top-left, 190 x 142.5 mm.
        const QPoint centre(int(105 / 25.4 * 20), int(81 / 25.4 * 20));
        const QColor got = raster.pixelColor(centre), want = QColor(colourOf(n));
        EXPECT_NEAR(got.red(), want.red(), 24);
        EXPECT_NEAR(got.green(), want.green(), 24);
        EXPECT_NEAR(got.blue(), want.blue(), 24);
    }
}

TEST(ToolPrint, RefusesBadRequestsWithAReason) {
    const QString tda = firstTemplate("A4");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{"print", tda}, 2},
        {{"print", tda, "--pdf", pdf, "--printer", "x"}, 2},
        {{"print", tda, "--pdf", pdf, "--year", "2027"}, 2},
        {{"print", tda, "--pdf", pdf, "--copies", "0"}, 2},
        {{"print", tda, "--pdf", pdf, "--dpi", "700"}, 1},
        {{"print", tda, "--pdf", pdf, "--copies", "2"}, 1},
        {{"print", dir.filePath("missing.tda"), "--pdf", pdf}, 1},
        {{"print", tda, "--pdf", dir.filePath("no/such/folder/out.pdf")}, 1},
        {{"print", tda, "--pdf", pdf, "--months", "0"}, 2},
        {{"print", tda, "--pdf", pdf, "--months", "25"}, 2},
        {{"print", tda, "--pdf", pdf, "--months", "2", "--monthly-folder", dir.filePath("none")}, 2},
        // A run of months prints the page itself, never records.
        {{"print", tda, "--pdf", pdf, "--months", "2", "--mode", "1"}, 2},
        {{"print", tda, "--pdf", pdf, "--months", "2", "--records", dir.filePath("r.csv")}, 2},
        {{"print", tda, "--pdf", pdf, "--months", "2", "--details", dir.filePath("d.csv")}, 2},
        {{"print", tda, "--pdf", pdf, "--monthly-folder", dir.path()}, 2},
    };
    for (const auto& c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(ToolArguments, AValueOutOfItsRangeSaysWhatIsAllowed) {
    const QString tda = firstTemplate("A4");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf"), png = dir.filePath("out.png");
    const QString missing = dir.filePath("no such folder");
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"render", tda, png, "--year", "2027", "--month", "13"},
         R"(render: --month must be 1 to 12, not "13")"},
        {{"render", tda, png, "--year", "2027", "--month", "0"},
         R"(render: --month must be 1 to 12, not "0")"},
        {{"render", tda, png, "--png-level", "10"},
         R"(render: --png-level must be 0 to 9, not "10")"},
        {{"render", tda, png, "--png-level", "-1"},
         R"(render: --png-level must be 0 to 9, not "-1")"},
        {{"render", tda, png, "--year", "0", "--month", "1"},
         R"(render: --year must be 1 to 9999, not "0")"},
        {{"render", tda, png, "--fit-size", "800x0"},
         R"(render: --fit-size must be WIDTHxHEIGHT, each 1 to 32767, not "800x0")"},
        {{"render", tda, png, "--records", "r.csv", "--record", "0"},
         R"(render: --record must be 1 or more, not "0")"},
        {{"print", tda, "--pdf", pdf, "--months", "25"},
         R"(print: --months must be 1 to 24, not "25")"},
        {{"print", tda, "--pdf", pdf, "--months", "0"},
         R"(print: --months must be 1 to 24, not "0")"},
        {{"print", tda, "--pdf", pdf, "--year", "10000", "--month", "1"},
         R"(print: --year must be 1 to 9999, not "10000")"},
        {{"print", tda, "--pdf", pdf, "--year", "2027", "--month", "twelve"},
         R"(print: --month must be 1 to 12, not "twelve")"},
        {{"print", tda, "--pdf", pdf, "--copies", "1000"},
         R"(print: --copies must be 1 to 999, not "1000")"},
        {{"print", tda, "--pdf", pdf, "--months", "2", "--monthly-folder", missing},
         QStringLiteral("print: --monthly-folder must be an existing folder, not \"%1\"")
             .arg(missing)},
        {{"calibrate", "--pdf", pdf, "--dpi", "71"},
         R"(calibrate: --dpi must be 72 to 2400, not "71")"},
        {{"thumbnail", tda, png, "--size", "4096"},
         R"(thumbnail: --size must be 8 to 2048, not "4096")"},
        // What is no range stays a bad argument.
        {{"render", tda, png, "--frobnicate"}, R"(render: bad argument "--frobnicate")"},
    };
    for (const auto& c : cases) {
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.status, 2) << c.args.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(r.err), "velmora-tool: " + c.message + "\n")
            << c.args.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(png));
}

// ------------------------------------------------------------------ records

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A label with a name, an amount, a difference, an EAN-13 and a QR field.
const char kFieldLabel[] = R"({"paper": {"XObjSize": 1000, "YObjSize": 1000, "XSize": 1000, "YSize": 1000,
                               "XCount": 1, "YCount": 1},
 "front": {"objects": [
  {"kind": 2, "MmLeft": 60, "MmTop": 40, "MmWidth": 880, "MmHeight": 100, "CategoryNum": 1,
   "CategoryName": "氏名", "SameFSize": 16},
  {"kind": 2, "MmLeft": 60, "MmTop": 160, "MmWidth": 880, "MmHeight": 80, "CategoryNum": 2,
   "CategoryName": "金額", "SameFSize": 12,
   "FieldPStyle": {"ThreeDevideCheck": true, "DecimalCheck": true, "Decimalcount": 2,
                   "FirstAddCheck": true, "LastAddCheck": true}},
  {"kind": 2, "MmLeft": 60, "MmTop": 260, "MmWidth": 880, "MmHeight": 80, "CategoryNum": 3,
   "CategoryName": "差額", "SameFSize": 12, "FieldPStyle": {"ThreeDevideCheck": true, "MinusCheck": true}},
  {"kind": 2, "MmLeft": 60, "MmTop": 400, "MmWidth": 450, "MmHeight": 300, "CategoryNum": 4,
   "CategoryName": "JAN", "FieldState": "fsBarcode"},
  {"kind": 2, "MmLeft": 600, "MmTop": 400, "MmWidth": 300, "MmHeight": 300, "CategoryNum": 5,
   "CategoryName": "QR", "FieldState": "fsBarcode"}
 ]}})";

QString buildFieldLabel(const QTemporaryDir& dir) {
    const QString spec = dir.filePath("label.json"), tda = dir.filePath("label.tda");
    writeBytes(spec, kFieldLabel);
    const ToolRun r = runTool({"build", spec, tda});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    writeBytes(dir.filePath("data.csv"),
               cp932::encode(QStringLiteral("1,山田 太郎,1234567.891,-5000,490123456789 1 1 1,"
                                            "https://example.jp/a?id=1 qr 0 0\r\n"
                                            "2,佐藤 花子,12,250,4901234 0 1 1,A123B 3 1 1\r\n")));
    return tda;
}

QStringList zbarimg(const QString& png) {
    QStringList out = QString::fromUtf8(runOf("zbarimg", {"-q", png})).split('\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}

} // namespace

TEST(ToolRecords, PrintsHowTheFileIsReadAsJson) {
    QTemporaryDir dir;
    const QString csv = dir.filePath("住所.csv"), utf = dir.filePath("utf.TAB");
    writeBytes(csv, cp932::encode(QStringLiteral("1,表\\,示,\"x,y\",z\r\n1,b\v2,\r\n\r\n2,c\n1,d")));
    writeBytes(utf, "\xEF\xBB\xBF" + QStringLiteral("キー\t値\n").toUtf8());
    ToolRun r = runTool({"records", csv});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonObject root = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(root["encoding"].toString(), "CP932");
    const QJsonArray records = root["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toObject()["key"].toString(), "1");
    const QJsonArray lines = records[0].toObject()["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toArray().toVariantList(),
              (QVariantList{"1", QStringLiteral("表,示"), "x", "y\"", "z", "z"}));
    EXPECT_EQ(lines[1].toArray().toVariantList(), (QVariantList{"1", "b\r\n2", "", ""}));
    EXPECT_EQ(records[2].toObject()["key"].toString(), "1");

    r = runTool({"records", utf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    root = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(root["encoding"].toString(), "UTF-8");
    EXPECT_EQ(root["records"].toArray()[0].toObject()["key"].toString(), QStringLiteral("キー"));

    writeBytes(dir.filePath("bin.csv"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
    for (const QString& bad : {dir.filePath("bin.csv"), dir.filePath("missing.csv")}) {
        r = runTool({"records", bad});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

namespace {

// The records of a file as one JSON document, built whole: what the tool
// printed before it wrote its output as it goes.
QByteArray recordsAsOneDocument(const QByteArray& bytes, const QString& name) {
    const auto data = TRecordFile::Parse(bytes, name);
    EXPECT_TRUE(data);
    if (!data) return {};
    QJsonArray list;
    for (int r = 0; r < data->RecordCount(); ++r) {
        const TKeyUnit unit = data->Record(r);
        QJsonArray lines;
        for (const QStringList& values : unit.Lines)
            lines.append(QJsonArray::fromStringList(values));
        list.append(QJsonObject{{"key", unit.Key}, {"lines", lines}});
    }
    QJsonObject root{{"file", name},
                     {"namedColumns", data->HasNamedColumns()},
                     {"encoding", data->Encoding() == TTextEncoding::Utf8 ? "UTF-8" : "CP932"},
                     {"separator", QString(TRecordFile::SeparatorFor(name))},
                     {"records", list}};
    // A file whose first line names the columns (an address book) shows them.
    if (data->HasHeaderLine()) root.insert("columns", QJsonArray::fromStringList(data->ColumnNames()));
    return QJsonDocument(root).toJson();
}

} // namespace

TEST(ToolRecords, WritesTheSameJsonAsAWholeDocumentWould) {
    QTemporaryDir dir;
    // Everything JSON escapes, Japanese text, a character beyond the basic
    // plane, records of one and of several lines, a line without separators.
    const QString text =
        QStringLiteral("1,\"引用\"符,back\\slash\\,表示,\x01\x08\x0C\x1F\x7F,a\vb,×±§\r\n"
                       "1,続き\r\n"
                       "ひとつだけ\r\n"
                       "2,末尾,\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"住所.csv", cp932::encode(text)},
        {"utf.TAB", "\xEF\xBB\xBF" + QString(text).replace(',', '\t').toUtf8() +
                        QStringLiteral("3\t😀\t\"\n").toUtf8()},
        {"one.csv", "x"},
        {"cards.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:例;一\r\nNOTE:\"引用\"\\n改行\r\nEND:"
                      "VCARD\r\n"},
    };
    for (const auto& f : files) {
        const QString path = dir.filePath(QString::fromUtf8(f.name));
        writeBytes(path, f.bytes);
        const ToolRun r = runTool({"records", path});
        ASSERT_EQ(r.status, 0) << f.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << f.name << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, recordsAsOneDocument(f.bytes, QString::fromUtf8(f.name))) << f.name;
    }
}

namespace {

// The lines of a record file as `records` prints them, each without the
// extra value after its last one (a CSV line repeats its last value there,
// a workbook's is empty).
QList<QStringList> recordLines(const QByteArray& json) {
    QList<QStringList> out;
    for (const QJsonValue r : QJsonDocument::fromJson(json)["records"].toArray())
        for (const QJsonValue l : r.toObject()["lines"].toArray()) {
            QStringList values;
            for (const QJsonValue v : l.toArray())
                values << v.toString();
            values.removeLast();
            out << values;
        }
    return out;
}

bool ean13(const QString& code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

} // namespace

// The sample files of recordfile/, found by their bare names as the README
// gives them: every form of the staff list reads the same, and the address
// book as cards names the same people at the same postal codes.
TEST(ToolRecords, TheSampleFilesReadAlikeInEveryForm) {
    QMap<QString, QList<QStringList>> read;
    QMap<QString, QStringList> columns;
    for (const char* name : {"名簿.csv", "名簿_見出し付き.csv", "名簿.xlsx", "名簿.ods",
                             "住所録.csv", "住所録_見出し付き.csv", "住所録.vcf"}) {
        const ToolRun r = runTool({"records", QString::fromUtf8(name)});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << name << ": " << r.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(r.out)["namedColumns"].toBool(),
                  QByteArray(name).endsWith(".vcf"))
            << name;
        read[QString::fromUtf8(name)] = recordLines(r.out);
        for (const QJsonValue& v : QJsonDocument::fromJson(r.out)["columns"].toArray())
            columns[QString::fromUtf8(name)] << v.toString();
    }
    const QList<QStringList> staff = read["名簿_見出し付き.csv"];
    ASSERT_EQ(staff.size(), 13);
    EXPECT_EQ(staff[0], (QStringList{"社員番号", "氏名", "氏名よみ", "部署", "役職", "電話",
                                     "メール", "JAN", "URL"}));
    EXPECT_EQ(read["名簿.xlsx"], staff);
    EXPECT_EQ(read["名簿.ods"], staff);
    EXPECT_EQ(read["名簿.csv"], staff.mid(1));
    for (const QStringList& person : staff.mid(1))
        EXPECT_TRUE(ean13(person[7])) << person[7].toStdString();

    const QList<QStringList> people = read["住所録_見出し付き.csv"];
    ASSERT_EQ(people.size(), 9);
    EXPECT_EQ(read["住所録.csv"], people.mid(1));
    // An address book's line of names is no record: it comes as "columns".
    const QList<QStringList> cards = read["住所録.vcf"];
    ASSERT_EQ(cards.size(), people.size() - 1);
    const QStringList cardColumns = columns["住所録.vcf"];
    ASSERT_FALSE(cardColumns.isEmpty());
    const qsizetype name = people[0].indexOf("氏名"), postal = people[0].indexOf("郵便番号");
    for (qsizetype i = 1; i < people.size(); ++i) {
        EXPECT_EQ(cards[i - 1][0] + " " + cards[i - 1][1], people[i][name]);
        EXPECT_EQ(cards[i - 1][cardColumns.indexOf("郵便番号")], people[i][postal]);
    }
}

TEST(ToolRecords, SheetChoosesTheSheetOfAWorkbookOnly) {
    QTemporaryDir dir;
    ToolRun r = runTool({"records", "名簿.xlsx", "--sheet", "名簿"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    r = runTool({"records", "名簿.ods", "--sheet", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.err.endsWith("名簿.ods: the workbook has no sheet \"2\" (its sheets: \"名簿\")\n"))
        << r.err.toStdString();
    r = runTool({"records", "住所録.csv", "--sheet", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.endsWith(": only a workbook (.ods, .xlsx) has sheets to choose from\n"))
        << r.err.toStdString();
    r = runTool({"records", "名簿.xlsx", "--sheet"});
    EXPECT_EQ(r.status, 2);
    const QString tda = buildFieldLabel(dir);
    r = runTool({"print", tda, "--pdf", dir.filePath("o.pdf"), "--mode", "0", "--sheet", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora-tool: print: --sheet picks a sheet of the main record file, which "
                     "mode 0 does not read\n");
    r = runTool({"render", tda, dir.filePath("p.png"), "--sheet", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora-tool: render: --sheet needs --records\n");
    r = runTool({"render", tda, dir.filePath("p.png"), "--records", "名簿.xlsx", "--record", "2",
                 "--sheet", "名簿"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

TEST(ToolRecords, DamagedTextIsReplacedAndSaidOnceAndLimitsRefuseTheFile) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged.csv");
    writeBytes(damaged, "k,\x82,v\r\nk,\x85\\,w\x82");
    ToolRun r = runTool({"records", damaged});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "velmora-tool: records: " + damaged.toUtf8() +
                         ": 3 characters are not CP932 text; they read as U+FFFD\n");
    EXPECT_FALSE(r.out.toLower().contains("\\udc")) << r.out.toStdString();
    const QJsonArray lines =
        QJsonDocument::fromJson(r.out)["records"].toArray()[0].toObject()["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    const QString bad(QChar(0xFFFD));
    EXPECT_EQ(lines[0].toArray().toVariantList(), (QVariantList{"k", bad, "v", "v"}));
    EXPECT_EQ(lines[1].toArray().toVariantList(), (QVariantList{"k", bad, "w" + bad, "w" + bad}));

    QByteArray manyLines;
    for (qint64 i = 0; i <= limits::kMaxDataFileLines; ++i)
        manyLines += "k\n";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } refused[] = {
        {"lines.csv", manyLines, "the file has more than 1048576 lines (the limit for data files)"},
        {"values.csv", "k\n" + QByteArray(int(limits::kMaxRecordLineValues), ','),
         "line 2 has more than 16384 values (the limit for record files)"},
        {"zero.csv", QByteArray("k,\0", 3), "not a text file (it holds zero bytes)"},
    };
    for (const auto& c : refused) {
        const QString path = dir.filePath(c.name);
        writeBytes(path, c.bytes);
        r = runTool({"records", path});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
        EXPECT_EQ(r.err, "velmora-tool: records: " + path.toUtf8() + ": " + c.reason + "\n");
    }
}

TEST(ToolRender, FillsFieldsFromARecordAndTheBarcodesScan) {
    QTemporaryDir dir;
    const QString tda = buildFieldLabel(dir);
    const QString png = dir.filePath("r2.png");
    const ToolRun r = runTool({"render", tda, png, "--print-dpi", "300", "--records",
                               dir.filePath("data.csv"), "--record", "2"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(zbarimg(png), (QStringList{"Codabar:A1239B", "EAN-8:49012347"}));
    // A record past the end is refused with the count.
    const ToolRun past = runTool({"render", tda, png, "--records", dir.filePath("data.csv"),
                                  "--record", "3"});
    EXPECT_EQ(past.status, 1);
    EXPECT_TRUE(past.err.contains("has 2 records")) << past.err.toStdString();
}

TEST(ToolPrint, BarcodeFieldsAreVectorBarsInThePdfAndScan) {
    QTemporaryDir dir;
    const QString tda = buildFieldLabel(dir);
    const QString pdf = dir.filePath("r1.pdf");
    const ToolRun r = runTool({"print", tda, "--pdf", pdf, "--dpi", "600", "--records",
                               dir.filePath("data.csv"), "--record", "1"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // No picture at all: the bars are filled rectangles.
    const QStringList images =
        QString::fromUtf8(runOf("pdfimages", {"-list", pdf})).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2) << images.join('\n').toStdString();
    // -layout: without it a dash at the end of a line is taken for a hyphen.
    const QString text = QString::fromUtf8(runOf("pdftotext", {"-layout", pdf, "-"}));
    EXPECT_TRUE(text.contains(QStringLiteral("1,234,567.89-"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("▲5,000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("山田"))) << text.toStdString();
    runOf("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, dir.filePath("page")});
    EXPECT_EQ(zbarimg(dir.filePath("page.png")),
              (QStringList{"EAN-13:4901234567894", "QR-Code:https://example.jp/a?id=1"}));
}

namespace {

// Dark dots of column x between rows y0 and y1 of a one-bit raster.
int darkInColumn(const QImage& img, int x, int y0, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        n += qGray(img.pixel(x, y)) < 128;
    return n;
}

} // namespace

TEST(ToolCalibrate, CrosshairsMarkEveryCellCornerAndFollowTheShift) {
    // The 12-label A4 sheet of the shipped list (first maker, fifth paper):
    // 2 x 6 labels of 86.4 x 42.3 mm from 18.6 / 21.6 mm.
    QTemporaryDir dir;
    for (const int right : {0, 2}) {
        const QString pdf = dir.filePath(QStringLiteral("cal%1.pdf").arg(right));
        const ToolRun r = runTool({"calibrate", "--pdf", pdf, "--maker", "0", "--paper", "4",
                                   "--dpi", "300", "--right", QString::number(right)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QString base = dir.filePath(QStringLiteral("cal%1").arg(right));
        runOf("pdftoppm", {"-r", "300", "-mono", "-singlefile", pdf, base});
        const QImage img(base + ".pbm");
        ASSERT_FALSE(img.isNull());
        const double k = 300 / 254.0;
        for (int row = 0; row <= 6; ++row)
            for (int col = 0; col <= 2; ++col) {
                const double x = (186 + col * 864 + right * 10) * k, y = (216 + row * 423) * k;
                // The vertical hair runs 3 mm above and below the corner: look
                // beside the corner, clear of the cell outline's own line, in
                // the dot column nearest the corner.
                int best = 0;
                for (int dx = -1; dx <= 1; ++dx)
                    best = std::max(best, darkInColumn(img, int(std::lround(x)) + dx,
                                                       int(y - 28 * k), int(y - 10 * k)));
                EXPECT_GE(best, int(15 * k)) << "corner " << row << "," << col << " shift " << right;
            }
    }
}

TEST(ToolCalibrate, RefusesAPaperTheListDoesNotHave) {
    QTemporaryDir dir;
    const ToolRun r =
        runTool({"calibrate", "--pdf", dir.filePath("x.pdf"), "--maker", "999", "--paper", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("carddata.cdd")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

namespace {

bool isFifo(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

// A device or a pipe named as the output is written to, not replaced by a
// regular file (run as root, a rename over /dev/null would destroy it).
TEST(ToolOutput, APipeAsTheOutputIsWrittenToAndStaysAPipe) {
    const QString tda = firstTemplate("A4");
    ASSERT_FALSE(tda.isEmpty());
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList& args : {QStringList{"print", tda, "--pdf", fifo},
                                    QStringList{"build", "-", fifo}}) {
        // The reader writes into a file: a pipe back to the test would fill
        // up while the test waits for the tool.
        const QString received = dir.filePath("received");
        QProcess reader;
        reader.setStandardOutputFile(received);
        reader.start("cat", {fifo});
        ASSERT_TRUE(reader.waitForStarted());
        QStringList run = args;
        QString spec;
        if (args[0] == "build") {
            spec = dir.filePath("spec.json");
            QFile f(spec);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(R"({"paper": {"XSize": 1000, "YSize": 1480, "XObjSize": 1000, "YObjSize": 1480}})");
            f.close();
            run[1] = spec;
        }
        const ToolRun r = runTool(run);
        ASSERT_TRUE(reader.waitForFinished(30000));
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        QFile in(received);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray got = in.readAll();
        if (args[0] == "print")
            EXPECT_TRUE(got.startsWith("%PDF")) << got.left(20).toStdString();
        else
            EXPECT_GT(got.size(), 64);
        EXPECT_TRUE(isFifo(fifo)) << args[0].toStdString();
    }
    // A folder is refused with a reason, never replaced.
    const ToolRun r = runTool({"print", tda, "--pdf", dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("folder")) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// A write that fails (a full disk, here the file size limit) fails the
// print with a reason; the file that was there stays as it was and no
// truncated PDF is left behind.
TEST(ToolOutput, AFailedWriteOfThePdfIsAnErrorAndKeepsTheOldFile) {
    const QString tda = firstTemplate("A4");
    ASSERT_FALSE(tda.isEmpty());
    QTemporaryDir dir;
    const QString old = dir.filePath("old.pdf");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the previous file");
    }
    for (const QString& out : {old, dir.filePath("new.pdf")}) {
        QProcess p;
        // SIGXFSZ ignored: the write fails with EFBIG instead of killing.
        p.start("bash", {"-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"",
                         applicationFolder() + "velmora-tool", "print", tda, "--pdf", out, "--dpi",
                         "600"});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QFileInfo(out).fileName().toUtf8())) << err.toStdString();
    }
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the previous file"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.pdf"});
}

// A picture whose header is sound but whose data breaks off: the document
// opens (info), and render and print fail naming the picture instead of
// writing a page without it.
TEST(ToolPictures, ABrokenPictureStopsRenderAndPrintWithItsReason) {
    QTemporaryDir dir;
    const QByteArray good = codec::encodeJpeg(gradientPicture(320, 240), 80);
    const QString jpg = dir.filePath("broken.jpg");
    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good.left(good.size() / 2));
    }
    DocumentCore doc;
    TPriPaper& paper = doc.PrintPaper();
    paper.SetPaperVec(1);
    paper.SetXSize(2100);
    paper.SetYSize(2970);
    paper.SetXCount(1);
    paper.SetYCount(1);
    paper.SetXObjSize(2100);
    paper.SetYObjSize(2970);
    auto image = std::make_unique<TPriImage>();
    ASSERT_TRUE(image->LoadPictureFile(jpg));
    image->SetMmLeft(100);
    image->SetMmTop(100);
    image->SetMmWidth(500);
    image->SetMmHeight(400);
    doc.TopObjectList().push_back(std::move(image));
    const QString tda = dir.filePath("broken.tda");
    ASSERT_TRUE(doc.SaveTempLateFile(tda, 0));

    EXPECT_EQ(runTool({"info", tda}).status, 0);
    const QString png = dir.filePath("page.png"), pdf = dir.filePath("page.pdf");
    for (const QStringList& args :
         {QStringList{"render", tda, png}, QStringList{"render", tda, png, "--print-dpi", "150"},
          QStringList{"print", tda, "--pdf", pdf}}) {
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("damaged")) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_FALSE(QFile::exists(pdf));
}

// The PNG level changes the file, never the pixels.
TEST(ToolRender, PngLevelKeepsThePixels) {
    QTemporaryDir dir;
    const QString tda = dir.filePath("rich.tda");
    DocumentCore doc;
    fillRichDocument(doc);
    ASSERT_TRUE(doc.SaveTempLateFile(tda, 0));
    QImage first;
    for (const char* level : {"0", "1", "9"}) {
        const QString png = dir.filePath(QStringLiteral("p%1.png").arg(level));
        const ToolRun r = runTool({"render", tda, png, "--png-level", level});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull());
        if (first.isNull()) first = img;
        EXPECT_EQ(img, first) << level;
    }
    EXPECT_EQ(runTool({"render", tda, dir.filePath("x.png"), "--png-level", "10"}).status, 2);
}

// --help names the card paper list and the history where this tool finds
// them, worked out as the commands do (the build folder here, the
// installed places when installed).
TEST(ToolHelp, NamesTheFilesWhereTheToolFindsThem) {
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"help"}, QStringList{}}) {
        const ToolRun r = runTool(args);
        const QString text = QString::fromUtf8(args.isEmpty() ? r.err : r.out);
        EXPECT_TRUE(text.startsWith("usage: velmora-tool")) << text.toStdString();
        EXPECT_TRUE(text.contains(paths::cardPaperFile())) << text.toStdString();
        EXPECT_TRUE(text.contains(paths::historyDatabase())) << text.toStdString();
        EXPECT_FALSE(text.contains('{')) << "a placeholder left unfilled";
    }
}
