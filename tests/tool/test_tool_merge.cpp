// Merged printing as a user gets it from velmora-tool: a business card
// sheet filled from a CSV, printed to PDF and read back (text per cell
// with pdftotext, barcodes per cell with zbarimg); the mode edge cases;
// the errors for files that are not there.

#include "platform/AppFolder.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int status;
    QByteArray out, err;
};

ToolRun runTool(const QStringList& args, const QStringList& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    p.setProcessEnvironment(e);
    p.start(applicationFolder() + "velmora-tool", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray runOf(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A4, 2 x 5 cards of 91 x 55 mm, 14 mm left and 11 mm top, no gaps: on
// each card a name, a company line, an EAN-13 from the record and a frame.
const char kCards[] =
    R"({"paper": {"PaperVec": 1, "XSize": 2100, "YSize": 2970, "XObjSize": 910, "YObjSize": 550,
                               "XCount": 2, "YCount": 5, "LeftSpace": 140, "TopSpace": 110},
 "PrintMode": 3,
 "front": {"objects": [
  {"kind": 3, "MmLeft": 20, "MmTop": 20, "MmWidth": 870, "MmHeight": 510},
  {"kind": 2, "MmLeft": 60, "MmTop": 50, "MmWidth": 800, "MmHeight": 80, "CategoryNum": 1,
   "CategoryName": "氏名", "SameFSize": 14},
  {"kind": 2, "MmLeft": 60, "MmTop": 140, "MmWidth": 800, "MmHeight": 60, "CategoryNum": 2,
   "CategoryName": "会社", "SameFSize": 10},
  {"kind": 2, "MmLeft": 60, "MmTop": 230, "MmWidth": 420, "MmHeight": 260, "CategoryNum": 3,
   "CategoryName": "JAN", "FieldState": "fsBarcode"}
 ]}})";

const QStringList kNames = {
    QStringLiteral("佐藤 一郎"), QStringLiteral("鈴木 花子"), QStringLiteral("高橋 健"),
    QStringLiteral("田中 美咲"), QStringLiteral("伊藤 翔"),   QStringLiteral("渡辺 陽子"),
    QStringLiteral("山本 大輔"), QStringLiteral("中村 愛"),   QStringLiteral("小林 誠"),
    QStringLiteral("加藤 結衣"), QStringLiteral("吉田 拓海"), QStringLiteral("山田 桜")};

// The twelve digits of record i and the full code a scanner reads.
QString ean12(int i) {
    return QStringLiteral("4912345%1").arg(10000 + 37 * i, 5, 10, QLatin1Char('0'));
}
QString ean13(int i) {
    const QString d = ean12(i);
    int sum = 0;
    for (int k = 0; k < 12; ++k)
        sum += d[k].digitValue() * (k % 2 ? 3 : 1);
    return d + QString::number((10 - sum % 10) % 10);
}

QString buildCards(const QTemporaryDir& dir, int records) {
    const QString spec = dir.filePath("cards.json"), tda = dir.filePath("cards.tda");
    writeBytes(spec, kCards);
    const ToolRun r = runTool({"build", spec, tda});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QString csv;
    for (int i = 0; i < records; ++i)
        csv += QStringLiteral("%1,%2,会社%3,%4 1 1 1\r\n")
                   .arg(i + 1)
                   .arg(kNames[i % kNames.size()])
                   .arg(i + 1)
                   .arg(ean12(i));
    writeBytes(dir.filePath("cards.csv"), cp932::encode(csv));
    return tda;
}

// The words of every card of a PDF, read once with pdftotext -bbox: page
// (from 1), row and column to the card's words in reading order.
using Cards = QMap<std::tuple<int, int, int>, QString>;

Cards cardTexts(const QString& pdf) {
    const QString xhtml = QString::fromUtf8(runOf("pdftotext", {"-bbox", pdf, "-"}));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    Cards cards;
    const QStringList pages = xhtml.split(QStringLiteral("<page "));
    for (int page = 1; page < pages.size(); ++page) {
        for (const QRegularExpressionMatch& m : word.globalMatch(pages[page])) {
            const double mmX = m.captured(1).toDouble() * 25.4 / 72;
            const double mmY = m.captured(2).toDouble() * 25.4 / 72;
            const auto key = std::make_tuple(page, int((mmY - 11) / 55), int((mmX - 14) / 91));
            QString& text = cards[key];
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + m.captured(3);
        }
    }
    return cards;
}

QString cellText(const Cards& cards, int page, int row, int column) {
    return cards.value(std::make_tuple(page, row, column));
}

} // namespace

TEST(ToolPrintMerge, BusinessCardsGetOneRecordPerCellInOrderInOnePdf) {
    QTemporaryDir dir;
    const QString tda = buildCards(dir, 12);
    const QString pdf = dir.filePath("cards.pdf");
    const ToolRun r = runTool(
        {"print", tda, "--pdf", pdf, "--dpi", "300", "--records", dir.filePath("cards.csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Output to a pipe: no progress line.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QString info = QString::fromUtf8(runOf("pdfinfo", {pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();

    // Every record once, in order, cell after cell: ten on the first sheet,
    // two on the second, the rest of it empty.
    const Cards cards = cardTexts(pdf);
    EXPECT_EQ(cards.size(), 12) << "words outside the cards, or cards missing";
    for (int page = 1; page <= 2; ++page)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 2; ++column) {
                const int i = (page - 1) * 10 + row * 2 + column;
                const QString text = cellText(cards, page, row, column);
                if (i >= 12) {
                    EXPECT_TRUE(text.isEmpty()) << i << ": " << text.toStdString();
                    continue;
                }
                EXPECT_TRUE(text.contains(kNames[i])) << i << ": " << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("会社%1 ").arg(i + 1)))
                    << i << ": " << text.toStdString();
            }

    // Each card's barcode scans as its own record's code.
    QStringList crops, expected;
    for (int page = 1; page <= 2; ++page) {
        const QString base = dir.filePath(QStringLiteral("p%1").arg(page));
        runOf("pdftoppm", {"-r", "200", "-gray", "-png", "-singlefile", "-f", QString::number(page),
                           "-l", QString::number(page), pdf, base});
        const QImage sheet(base + ".png");
        ASSERT_FALSE(sheet.isNull());
        const int cells = page == 1 ? 10 : 2;
        for (int k = 0; k < cells; ++k) {
            const int row = k / 2, column = k % 2;
            const double px = 200 / 25.4;
            const QRect cell(int((14 + 91 * column) * px), int((11 + 55 * row) * px), int(91 * px),
                             int(55 * px));
            const QString crop = dir.filePath(QStringLiteral("c%1_%2.png").arg(page).arg(k));
            ASSERT_TRUE(sheet.copy(cell).save(crop));
            crops << crop;
            expected << QStringLiteral("EAN-13:") + ean13((page - 1) * 10 + k);
        }
    }
    const QStringList scanned = QString::fromUtf8(runOf("zbarimg", QStringList{"-q"} + crops))
                                    .split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(scanned, expected);
}

TEST(ToolPrintMerge, ModeOnePrintsOncePerRecordAndTwoFillsEverySheet) {
    QTemporaryDir dir;
    const QString tda = buildCards(dir, 2);
    // Mode 1: a page per record, printed once, in the first card.
    const QString m1 = dir.filePath("m1.pdf");
    ToolRun r =
        runTool({"print", tda, "--pdf", m1, "--mode", "1", "--records", dir.filePath("cards.csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    Cards cards = cardTexts(m1);
    EXPECT_EQ(cards.keys(), (QList<std::tuple<int, int, int>>{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_TRUE(cellText(cards, 2, 0, 0).contains(kNames[1]));
    // Mode 2 without a record file: one sheet, every card the placeholder.
    const QString m2 = dir.filePath("m2.pdf");
    r = runTool({"print", tda, "--pdf", m2, "--mode", "2"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    cards = cardTexts(m2);
    EXPECT_EQ(cards.size(), 10);
    for (const QString& text : cards)
        EXPECT_TRUE(text.startsWith(QStringLiteral("0000000 0000000"))) << text.toStdString();
}

TEST(ToolPrintMerge, AMissingOrUnreadableFileStopsWithItsName) {
    QTemporaryDir dir;
    const QString tda = buildCards(dir, 2);
    const QString pdf = dir.filePath("never.pdf");
    writeBytes(dir.filePath("bin.csv"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11));
    const QStringList cases[] = {
        {"--records", dir.filePath("missing.csv")},
        {"--records", dir.filePath("bin.csv")},
        {"--records", dir.filePath("cards.csv"), "--mode", "4", "--details",
         dir.filePath("gone.csv")},
    };
    for (const QStringList& extra : cases) {
        const ToolRun r = runTool(QStringList{"print", tda, "--pdf", pdf} + extra);
        EXPECT_EQ(r.status, 1) << extra.join(' ').toStdString();
        const QString file = QFileInfo(extra[extra.size() - 1]).fileName();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(file)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
    // The document names a record file that is nowhere to be found.
    QByteArray spec(kCards);
    spec.replace("\"PrintMode\": 3,",
                 "\"PrintMode\": 3, \"RecordMainFile\": \"どこにもない.csv\",");
    writeBytes(dir.filePath("named.json"), spec);
    ASSERT_EQ(runTool({"build", dir.filePath("named.json"), dir.filePath("named.tda")}).status, 0);
    const ToolRun named = runTool({"print", dir.filePath("named.tda"), "--pdf", pdf});
    EXPECT_EQ(named.status, 1);
    EXPECT_TRUE(QString::fromUtf8(named.err).contains(QStringLiteral("どこにもない.csv")))
        << named.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// A spreadsheet's export starts with the names of its columns: with the
// header setting that line is no card. Ten records fill one sheet of ten
// cards; the names read as a record would start a second sheet.
TEST(ToolPrintMerge, AHeaderLineNamesTheColumnsAndPrintsNoCard) {
    QTemporaryDir dir;
    buildCards(dir, 10);
    QFile plain(dir.filePath("cards.csv"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    writeBytes(dir.filePath("headed.csv"),
               cp932::encode(QStringLiteral("番号,氏名,会社,JAN\r\n")) + plain.readAll());
    const QString headed = dir.filePath("headed.csv");
    // The document names the file and says its first line is names.
    QByteArray spec(kCards);
    spec.replace("\"PrintMode\": 3,",
                 "\"PrintMode\": 3, \"RecordMainFile\": \"headed.csv\", \"RecordHeader\": true,");
    writeBytes(dir.filePath("headed.json"), spec);
    const QString tda = dir.filePath("headed.tda");
    ToolRun r = runTool({"build", dir.filePath("headed.json"), tda});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(runTool({"info", tda}).out.contains("\"RecordHeader\": true"));
    const QString cardsTda = dir.filePath("cards.tda");
    const struct {
        const char* what;
        QStringList args;
        int cards;
    } cases[] = {
        {"--header", {cardsTda, "--mode", "3", "--records", headed, "--header"}, 10},
        {"without", {cardsTda, "--mode", "3", "--records", headed}, 11},
        {"the document's setting", {tda}, 10},
        {"the document's setting, --no-header", {tda, "--no-header"}, 11},
        {"the document's setting, another file", {tda, "--records", headed}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = dir.filePath("out.pdf");
        QFile::remove(pdf);
        r = runTool(QStringList{"print"} + c.args + QStringList{"--pdf", pdf});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QString info = QString::fromUtf8(runOf("pdfinfo", {pdf}));
        EXPECT_TRUE(info.contains(
            QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(c.cards > 10 ? 2 : 1))))
            << info.toStdString();
        const Cards cards = cardTexts(pdf);
        EXPECT_EQ(cards.size(), c.cards);
        const QString first = cellText(cards, 1, 0, 0);
        if (c.cards == 10) {
            EXPECT_TRUE(first.contains(kNames[0])) << first.toStdString();
            EXPECT_TRUE(cellText(cards, 1, 4, 1).contains(kNames[9]));
        } else {
            EXPECT_TRUE(first.contains(QStringLiteral("氏名"))) << first.toStdString();
            EXPECT_TRUE(cellText(cards, 2, 0, 0).contains(kNames[9]));
        }
    }
    // render counts the records the same way.
    const QString png = dir.filePath("one.png");
    r = runTool({"render", cardsTda, png, "--records", headed, "--record", "11", "--header"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("has 10 records, not 11")) << r.err.toStdString();
    r = runTool({"render", cardsTda, png, "--records", headed, "--record", "11"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    r = runTool({"render", cardsTda, png, "--header"});
    EXPECT_EQ(r.status, 2);

    // records: the names as "columns", the records without them.
    r = runTool({"records", headed, "--header"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonObject root = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(root["columns"].toArray(),
              (QJsonArray{QStringLiteral("番号"), QStringLiteral("氏名"), QStringLiteral("会社"),
                          QStringLiteral("JAN")}));
    EXPECT_EQ(root["records"].toArray().size(), 10);
    EXPECT_EQ(root["records"].toArray()[0].toObject()["key"].toString(), "1");
    r = runTool({"records", headed});
    root = QJsonDocument::fromJson(r.out).object();
    EXPECT_FALSE(root.contains("columns"));
    EXPECT_EQ(root["records"].toArray().size(), 11);
    EXPECT_EQ(runTool({"records", headed, "--names"}).status, 2);
}

// A document read from elsewhere must not pick which of the user's files
// get printed: a record file it names outside its own folder is refused
// (there is nobody to ask on the command line) unless given on purpose.
TEST(ToolPrintMerge, ARecordFileTheDocumentNamesOutsideItsFolderIsNotRead) {
    QTemporaryDir dir;
    buildCards(dir, 3); // cards.csv at the top of dir
    ASSERT_TRUE(QDir(dir.path()).mkpath("letters/sub"));
    QFile::copy(dir.filePath("cards.csv"), dir.filePath("letters/sub/cards.csv"));
    const QString pdf = dir.filePath("out.pdf");
    const struct {
        const char* named;
        int status;
    } cases[] = {
        {"sub/cards.csv", 0},     // below the document: its own
        {"../cards.csv", 1},      // up and out of its folder
        {"@ABS@/cards.csv", 1},   // an absolute path elsewhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        QFile::remove(pdf);
        QByteArray spec(kCards);
        const QByteArray named = QByteArray(c.named).replace("@ABS@", dir.path().toUtf8());
        spec.replace("\"PrintMode\": 3,", "\"PrintMode\": 3, \"RecordMainFile\": \"" + named + "\",");
        writeBytes(dir.filePath("letters/named.json"), spec);
        const QString tda = dir.filePath("letters/named.tda");
        ASSERT_EQ(runTool({"build", dir.filePath("letters/named.json"), tda}).status, 0);
        const ToolRun r = runTool({"print", tda, "--pdf", pdf});
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_EQ(QFile::exists(pdf), c.status == 0);
        if (c.status != 0) {
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(dir.filePath("cards.csv")))
                << r.err.toStdString();
        }
        // Named on the command line, the same file is read.
        const ToolRun given = runTool({"print", tda, "--pdf", pdf, "--records", dir.filePath("cards.csv")});
        EXPECT_EQ(given.status, 0) << given.err.toStdString();
    }
}

// A file manager starts the thumbnailer in whatever session it runs: the
// tool works off screen whatever platform the environment names.
TEST(ToolSession, AnyPlatformInTheEnvironmentStillRunsOffScreen) {
    QTemporaryDir dir;
    const QString tda = buildCards(dir, 1);
    for (const char* platform : {"wayland", "xcb", "offscreen"}) {
        SCOPED_TRACE(platform);
        const ToolRun r = runTool({"thumbnail", tda, dir.filePath("t.png"), "--size", "64"},
                                  {QStringLiteral("QT_QPA_PLATFORM=") + platform,
                                   QStringLiteral("DISPLAY="), QStringLiteral("WAYLAND_DISPLAY=")});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // A card of 91 x 55 mm fitted into 64 x 64.
        EXPECT_EQ(QImage(dir.filePath("t.png")).size(), QSize(64, 38)) << r.err.toStdString();
    }
}
