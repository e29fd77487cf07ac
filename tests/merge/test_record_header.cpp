// A header line of a record file (「1行目は項目名」), the guess that
// presets it, and the list that binds a field to a column.

#include "document/DocumentCore.h"
#include "merge/FieldColumns.h"
#include "merge/PrintRecords.h"
#include "merge/RecordFile.h"
#include "objects/PriField.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

std::unique_ptr<TRecordFile> parse(const QByteArray& bytes, bool header,
                                   const char* name = "data.csv") {
    QString error;
    auto f = TRecordFile::Parse(bytes, QString::fromLatin1(name), &error,
                                {.HeaderLine = header, .Sheet = {}});
    EXPECT_TRUE(f) << error.toStdString();
    return f;
}

QStringList keys(const TRecordFile& f) {
    QStringList out;
    for (int r = 0; r < f.RecordCount(); ++r)
        out << f.KeyAt(r);
    return out;
}

const QByteArray kAddresses = "氏名,郵便番号,住所\r\n"
                              "山田 太郎,100-0001,東京都千代田区\r\n"
                              "鈴木 花子,530-0001,大阪市北区\r\n"
                              "佐藤 健,060-0001,札幌市中央区\r\n";

} // namespace

TEST(RecordHeader, TheFirstLineNamesTheColumnsAndIsNoRecord) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool header;
        QStringList keys;
        QStringList columns;
    } cases[] = {
        {"off: the names are the first record",
         kAddresses,
         false,
         {"氏名", "山田 太郎", "鈴木 花子", "佐藤 健"},
         {}},
        {"on",
         kAddresses,
         true,
         {"山田 太郎", "鈴木 花子", "佐藤 健"},
         {"氏名", "郵便番号", "住所"}},
        // Blank lines before it are no line of the file; the header is the
        // first line that holds anything.
        {"on after blank lines",
         "\r\n\nID,品名\n1,a\n1,b\n2,c\n",
         true,
         {"1", "2"},
         {"ID", "品名"}},
        // A data line whose key is the header's first name is still a record
        // of its own: the header never joins the lines of a key.
        {"a first key equal to the first name", "ID,v\nID,w\n", true, {"ID"}, {"ID", "v"}},
        {"a closing separator names no extra column", "a,b,\n1,2,\n", true, {"1"}, {"a", "b", ""}},
        {"the header alone: no record", "氏名,住所\n", true, {}, {"氏名", "住所"}},
        {"tab file", "名前\t年齢\n山田\t30\n", true, {"山田"}, {"名前", "年齢"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* name = QByteArray(c.what).startsWith("tab") ? "data.txt" : "data.csv";
        auto f = parse(c.bytes, c.header, name);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->HasHeaderLine(), c.header);
        EXPECT_EQ(keys(*f), c.keys);
        EXPECT_EQ(f->ColumnNames(), c.columns);
    }
    // The values of a record are its own, never the header's.
    auto f = parse(kAddresses, true);
    EXPECT_EQ(f->ValueAt(0, 0, 1), "100-0001");
    EXPECT_EQ(f->ValueAt(2, 0, 2), "札幌市中央区");
    EXPECT_EQ(f->ValueAt(3, 0, 0), "");
    EXPECT_EQ(f->TextLineCount(), 4);
    EXPECT_EQ(f->TextLine(0), (QStringList{"氏名", "郵便番号", "住所"}));
}

TEST(RecordHeader, LooksLikeHeaderGuessesOnlyFromWhatTheLinesHold) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool header;
    } cases[] = {
        {"a real header", kAddresses, true},
        {"numbers only", "1,2,3\n4,5,6\n7,8,9\n", false},
        {"a name list without header", "山田 太郎,東京都\n鈴木 花子,大阪府\n佐藤 健,北海道\n",
         false},
        {"a single line", "氏名,住所\n", false},
        {"a first line with a number", "山田,03-1234-5678\n鈴木,06-1234-5678\n", false},
        {"a first line with an empty name", "氏名,,住所\n山田,100-0001,東京\n", false},
        {"a date in a later line, names unique", "氏名,誕生日\n山田,不明\n鈴木,2001/4/1\n", true},
        {"a date in a later line, names repeated", "氏名,氏名\n山田,不明\n鈴木,2001/4/1\n", false},
        {"an amount in the second line", "品名,品名,金額\nりんご,赤,¥1,200\n", true},
        {"a Japanese date", "名前,日付\n山田,2024年1月2日\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = parse(c.bytes, false);
        ASSERT_TRUE(f);
        EXPECT_EQ(LooksLikeHeader(*f), c.header);
        // Read with the header on, the guess is the same: it looks at the
        // file, not at its records.
        auto withHeader = parse(c.bytes, true);
        EXPECT_EQ(LooksLikeHeader(*withHeader), c.header);
    }
}

TEST(RecordHeader, LoadPrintRecordsReadsTheMainFilesHeaderByTheDocumentsSetting) {
    QTemporaryDir dir;
    const QString doc = dir.filePath("cards/cards.tda");
    writeFile(dir.filePath("cards/meibo-h.csv"), kAddresses);
    writeFile(dir.filePath("cards/detail-h.csv"), "氏名,品\n山田 太郎,A\n山田 太郎,B\n");
    struct Case {
        int mode;
        bool header;
        int records;
        QString firstKey;
    } cases[] = {
        {3, false, 4, "氏名"},     {3, true, 3, "山田 太郎"}, {1, true, 3, "山田 太郎"},
        {4, true, 3, "山田 太郎"}, {2, false, 4, "氏名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " header " << c.header);
        DocumentCore core;
        core.SetTempLatePath(doc);
        core.SetRecordMainFile("meibo-h.csv");
        core.SetRecordMeisaiFile("detail-h.csv");
        core.SetRecordHeader(c.header);
        TPrintRecordFiles files;
        QString why;
        ASSERT_TRUE(LoadPrintRecords(core, c.mode, QString(), QString(), files, &why))
            << why.toStdString();
        ASSERT_TRUE(files.Main);
        EXPECT_EQ(files.Main->RecordCount(), c.records);
        EXPECT_EQ(files.Main->KeyAt(0), c.firstKey);
        if (ModeUsesDetailFile(c.mode)) {
            // The detail file is read as it stands: its lines are found by
            // key, and its first line is a key no record has.
            ASSERT_TRUE(files.Detail);
            EXPECT_FALSE(files.Detail->HasHeaderLine());
            EXPECT_EQ(files.Detail->LineCountOfKey("山田 太郎"), 2);
        }
        // A caller may decide for itself (the tool's --header/--no-header).
        ASSERT_TRUE(LoadPrintRecords(core, c.mode, QString(), QString(), !c.header, files, &why));
        EXPECT_EQ(files.Main->RecordCount(), c.header ? 4 : 3);
    }
}

TEST(FieldColumns, TheChooserListsColumnsWithASampleThenTheDates) {
    auto label = [](const std::vector<TFieldColumnChoice>& list) {
        QStringList out;
        for (const auto& c : list)
            out << c.Label;
        return out;
    };
    // Without a header: 列1, 列2 ... with the first record's values.
    auto plain = parse("山田 太郎,100-0001,東京都\n鈴木,530-0001,大阪\n", false);
    std::vector<TFieldColumnChoice> list = FieldColumnChoices(plain.get());
    EXPECT_EQ(label(list),
              (QStringList{"列1 (山田 太郎)", "列2 (100-0001)", "列3 (東京都)", "年", "月"}));
    // With one: its names, the sample from the first record, not the header.
    auto named = parse(kAddresses, true);
    list = FieldColumnChoices(named.get());
    EXPECT_EQ(label(list), (QStringList{"氏名 (山田 太郎)", "郵便番号 (100-0001)",
                                        "住所 (東京都千代田区)", "年", "月"}));
    // Column k (from 1) is category k - 1, named as listed without its
    // sample; the dates keep their categories.
    ASSERT_EQ(list.size(), 5u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(list[size_t(k)].CategoryNum, k);
    EXPECT_EQ(list[0].CategoryName, "氏名");
    EXPECT_EQ(list[3].CategoryNum, TPriField::kYearCategory);
    EXPECT_EQ(list[4].CategoryNum, TPriField::kMonthCategory);
    // An empty name or sample, a name beyond the header, a long value over
    // two lines, and no record at all.
    auto odd = parse("氏名,\n,x,y,"
                     "とても長い備考の欄で一覧には収まりきらないほどの文章が書いてある\vその次\n",
                     true);
    list = FieldColumnChoices(odd.get());
    EXPECT_EQ(label(list),
              (QStringList{"氏名", "列2 (x)", "列3 (y)",
                           QString("列4 (とても長い備考の欄で一覧には収まりきらないほど") +
                               QChar(0x2026) + ")",
                           "年", "月"}));
    auto headerOnly = parse("氏名,住所\n", true);
    EXPECT_EQ(label(FieldColumnChoices(headerOnly.get())),
              (QStringList{"氏名", "住所", "年", "月"}));
    // No main record file: only the dates.
    EXPECT_EQ(label(FieldColumnChoices(nullptr)), (QStringList{"年", "月"}));
}

TEST(FieldColumns, AChosenFileIsNamedSoThatItIsFoundAgain) {
    QTemporaryDir dir;
    const QString doc = dir.filePath("docs/card.tda");
    writeFile(dir.filePath("docs/beside.csv"), "1,a\n");
    writeFile(dir.filePath("docs/data/below.csv"), "1,a\n");
    writeFile(dir.filePath("elsewhere/far.csv"), "1,a\n");
    const struct {
        QString path;
        QString name;
    } cases[] = {
        {dir.filePath("docs/beside.csv"), "./beside.csv"},
        {dir.filePath("docs/data/below.csv"), "data/below.csv"},
        {dir.filePath("elsewhere/far.csv"), dir.filePath("elsewhere/far.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString name = RecordFileName(c.path, doc);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(QFileInfo(FindRecordFile(name, doc)).canonicalFilePath(),
                  QFileInfo(c.path).canonicalFilePath());
    }
    // A document without a file yet keeps the whole path.
    EXPECT_EQ(RecordFileName(dir.filePath("docs/beside.csv"), QString()),
              dir.filePath("docs/beside.csv"));
}
