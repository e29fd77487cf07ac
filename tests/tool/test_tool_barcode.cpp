// Barcode fields through the whole print path: a document built with a
// field's size, printed to PDF at 300, 600 and 1200 dpi, rasterised by
// poppler at the same resolution and read back with zbarimg; the module
// and the quiet zone measured in the dots a user's printer would get.

#include "platform/AppFolder.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

int runStatus(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    return p.exitCode();
}

// A 100 x 60 mm page: a grey box, and over it an EAN-13 field of 70 x 45 mm
// printed at 150 %, so 0.495 mm a module.
const char kSpec[] = R"({"paper": {"XObjSize": 1000, "YObjSize": 600, "XSize": 1000, "YSize": 600,
                               "XCount": 1, "YCount": 1, "PaperVec": 1},
 "front": {"objects": [
  {"kind": 3, "MmLeft": 20, "MmTop": 20, "MmWidth": 960, "MmHeight": 560,
   "Shape": "RectAngle", "TransParent": false, "Brush": {"Color": 8421504},
   "Pen": {"Color": 8421504}},
  {"kind": 2, "MmLeft": 150, "MmTop": 75, "MmWidth": 700, "MmHeight": 450, "CategoryNum": 1,
   "CategoryName": "JAN", "FieldState": "fsBarcode", "BarcodeMagnification": 150}
 ]}})";

} // namespace

TEST(ToolBarcode, AMagnifiedEanPrintsItsModuleAndQuietZoneAtEveryResolution) {
    QTemporaryDir dir;
    const QString tool = applicationFolder() + "velmora-tool";
    const QString spec = dir.filePath("ean.json"), tda = dir.filePath("ean.tda");
    {
        QFile f(spec);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSpec);
    }
    ASSERT_EQ(runStatus(tool, {"build", spec, tda}), 0);
    // The size is part of the document as `info` shows it.
    QByteArray info;
    ASSERT_EQ(runStatus(tool, {"info", tda}, &info), 0);
    const QJsonArray objects =
        QJsonDocument::fromJson(info).object()["front"].toObject()["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[1].toObject()["BarcodeMagnification"].toInt(), 150);
    QFile records(dir.filePath("r.csv"));
    ASSERT_TRUE(records.open(QIODevice::WriteOnly));
    records.write("1,490123456789 1 1 1\r\n");
    records.close();
    for (const int dpi : {300, 600, 1200}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(dpi));
        ASSERT_EQ(runStatus(tool, {"print", tda, "--pdf", pdf, "--dpi", QString::number(dpi),
                                   "--records", records.fileName(), "--record", "1"}),
                  0);
        const QString base = dir.filePath(QStringLiteral("p%1").arg(dpi));
        ASSERT_EQ(runStatus("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", pdf,
                                         base}),
                  0);
        QByteArray scanned;
        runStatus("zbarimg", {"-q", base + ".pgm"}, &scanned);
        EXPECT_EQ(scanned.trimmed(), "EAN-13:4901234567894");
        const QImage img(base + ".pgm");
        ASSERT_FALSE(img.isNull());
        // Across the middle of the field: grey box, white quiet zone, bars.
        const double k = dpi / 25.4;
        const int y = int(30 * k);
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 64) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GT(first, 0);
        // 95 modules from the first bar to the last: whole dots each.
        const int span = last + 1 - first;
        EXPECT_EQ(span % 95, 0) << span;
        const double module = span / 95.0;
        EXPECT_LE(std::abs(module - 0.495 * k), 1.0) << module << " dots";
        int quiet = 0;
        for (int x = first - 1; x >= 0 && qGray(img.pixel(x, y)) > 240; --x) ++quiet;
        EXPECT_NEAR(quiet, 11 * module, 1.0);
        // Left of the quiet zone, the grey box the white ground covers.
        const int grey = qGray(img.pixel(first - quiet - 2, y));
        EXPECT_GT(grey, 64);
        EXPECT_LT(grey, 200);
    }
}

// A label with an EAN-13 field and a QR field that set their kind
// themselves, so a record holds only the code, and a field of an older
// document whose value still names its kind in four parts; printed to PDF
// and read back from poppler's picture by zbarimg, as a user would check
// a print.
TEST(ToolBarcode, FieldsWithTheirOwnSettingsAndAFourPartValuePrintReadably) {
    const char spec[] = R"({"paper": {"XObjSize": 2000, "YObjSize": 1200, "XSize": 2000,
                                    "YSize": 1200, "XCount": 1, "YCount": 1, "PaperVec": 1},
 "front": {"objects": [
  {"kind": 2, "MmLeft": 50, "MmTop": 50, "MmWidth": 700, "MmHeight": 450, "CategoryNum": 1,
   "CategoryName": "JAN", "FieldState": "fsBarcode", "BarcodeKind": "bkEan13",
   "BarcodeCheck": true, "BarcodeText": true},
  {"kind": 2, "MmLeft": 900, "MmTop": 50, "MmWidth": 400, "MmHeight": 400, "CategoryNum": 2,
   "CategoryName": "URL", "FieldState": "fsBarcode", "BarcodeKind": "bkQr"},
  {"kind": 2, "MmLeft": 50, "MmTop": 650, "MmWidth": 450, "MmHeight": 350, "CategoryNum": 3,
   "CategoryName": "OLD", "FieldState": "fsBarcode"}
 ]}})";
    QTemporaryDir dir;
    const QString tool = applicationFolder() + "velmora-tool";
    const QString specFile = dir.filePath("two.json"), tda = dir.filePath("two.tda");
    {
        QFile f(specFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(spec);
    }
    ASSERT_EQ(runStatus(tool, {"build", specFile, tda}), 0);
    QByteArray info;
    ASSERT_EQ(runStatus(tool, {"info", tda}, &info), 0);
    const QJsonArray objects =
        QJsonDocument::fromJson(info).object()["front"].toObject()["objects"].toArray();
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects[0].toObject()["BarcodeKind"].toString(), "bkEan13");
    EXPECT_EQ(objects[1].toObject()["BarcodeKind"].toString(), "bkQr");
    EXPECT_EQ(objects[2].toObject()["BarcodeKind"].toString(), "bkNone");
    QFile records(dir.filePath("r.csv"));
    ASSERT_TRUE(records.open(QIODevice::WriteOnly));
    records.write("1,490123456789,https://example.jp/velmora?id=42&k=a b,4901234 0 1 1\r\n");
    records.close();
    const QString pdf = dir.filePath("p.pdf");
    ASSERT_EQ(runStatus(tool, {"print", tda, "--pdf", pdf, "--dpi", "600", "--records",
                               records.fileName(), "--record", "1"}),
              0);
    const QString base = dir.filePath("p");
    ASSERT_EQ(runStatus("pdftoppm", {"-r", "600", "-gray", "-singlefile", pdf, base}), 0);
    QByteArray scanned;
    runStatus("zbarimg", {"-q", base + ".pgm"}, &scanned);
    QList<QByteArray> lines = scanned.trimmed().split('\n');
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<QByteArray>{"EAN-13:4901234567894", "EAN-8:49012347",
                                        "QR-Code:https://example.jp/velmora?id=42&k=a b"}))
        << scanned.toStdString();
}
