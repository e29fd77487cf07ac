#include "merge/RecordFile.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TRecordFile> parse(const QByteArray& bytes, const char* name = "data.csv") {
    QString error;
    auto f = TRecordFile::Parse(bytes, QString::fromLatin1(name), &error);
    EXPECT_TRUE(f) << error.toStdString();
    return f;
}

QStringList line0(const QByteArray& bytes, const char* name = "data.csv") {
    auto f = parse(bytes, name);
    return f ? f->LineValues(0, 0) : QStringList();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(RecordLine, SplittingRules) {
    struct Case {
        const char* name;
        QByteArray line;
        const char* file;
        QStringList values;  // the extra last value included
    } cases[] = {
        {"escaped separator", "a\\,b,c", "d.csv", {"a,b", "c", "c"}},
        {"backslash before another character stays", "a\\b,c", "d.csv", {"a\\b", "c", "c"}},
        {"quotes do not protect separators", "\"x,y\",z", "d.csv", {"x", "y\"", "z", "z"}},
        {"text after the closing quote goes", "\"ab\"cd,e", "d.csv", {"ab", "e", "e"}},
        {"an unclosed quote runs to the end", "\"ab,c", "d.csv", {"ab", "c", "c"}},
        {"closing separator gives an empty extra", "a,b,", "d.csv", {"a", "b", "", ""}},
        {"the extra value keeps the vertical tab", "k,x\vy", "d.csv", {"k", "x\r\ny", "x\vy"}},
        {"tab file", "a,b\tc", "d.TAB", {"a,b", "c", "c"}},
        {"any other extension is tab", "a\tb", "d.txt", {"a", "b", "b"}},
        {"upper-case CSV", "a,b", "D.CSV", {"a", "b", "b"}},
        {"no separator", "\"solo\"", "d.csv", {"solo", "solo"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line0(c.line, c.file), c.values) << c.name;
}

TEST(RecordFile, ConsecutiveEqualKeysMakeOneRecord) {
    auto f = parse("1,a\r\n1,b\n\n2,c\r1,d\n");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->RecordCount(), 3);
    EXPECT_EQ(f->KeyAt(0), "1");
    EXPECT_EQ(f->LineCount(0), 2);
    EXPECT_EQ(f->KeyAt(1), "2");
    EXPECT_EQ(f->KeyAt(2), "1");
    EXPECT_EQ(f->LineCount(2), 1);
    EXPECT_EQ(f->IndexOfKey("1"), 0);
    EXPECT_EQ(f->IndexOfKey("2"), 1);
    EXPECT_EQ(f->LineCountOfKey("1"), 2);
    EXPECT_EQ(f->ValueAt(0, 1, 1), "b");
    EXPECT_EQ(f->ValueAt(2, 0, 1), "d");
    // Columns beyond the real ones read the last value again.
    EXPECT_EQ(f->ValueAt(2, 0, 2), "d");
}

TEST(RecordFile, LookupsOutsideTheDataAreEmptyOrMinusOne) {
    auto f = parse("k,v\n");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->KeyAt(-1), "");
    EXPECT_EQ(f->KeyAt(1), "");
    EXPECT_EQ(f->IndexOfKey("none"), -1);
    EXPECT_EQ(f->LineCountOfKey("none"), -1);
    EXPECT_EQ(f->LineCount(5), -1);
    for (auto [r, l, c] : {std::tuple{1, 0, 0}, {0, 1, 0}, {0, 0, 3}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}})
        EXPECT_EQ(f->ValueAt(r, l, c), "") << r << l << c;
    // Through the interface printing uses, the same.
    const TRecordSource& src = *f;
    EXPECT_EQ(src.RecordCount(), 1);
    EXPECT_EQ(src.Value(0, 0, 1), "v");
    EXPECT_EQ(src.Value(3, 0, 1), "");
}

TEST(RecordFile, KeysAreUnquotedAndCompareAsValues) {
    auto f = parse("\"A\",1\nA,2\n\"A\"x,3\nB\\,C,4\n");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->RecordCount(), 2);
    EXPECT_EQ(f->LineCount(0), 3);
    EXPECT_EQ(f->KeyAt(1), "B,C");
}

TEST(RecordFile, Encodings) {
    const QString text = QStringLiteral("顧客,表示,東京都港区");
    // CP932 with 表 whose second byte is a backslash: it escapes nothing.
    auto sjis = parse(cp932::encode(text) + "\r\n");
    ASSERT_TRUE(sjis);
    EXPECT_EQ(sjis->Encoding(), TTextEncoding::Cp932);
    EXPECT_EQ(sjis->LineValues(0, 0), (QStringList{"顧客", "表示", "東京都港区", "東京都港区"}));
    // UTF-8 with and without a byte order mark.
    for (const QByteArray& bytes : {"\xEF\xBB\xBF" + text.toUtf8(), text.toUtf8()}) {
        auto u = parse(bytes);
        ASSERT_TRUE(u);
        EXPECT_EQ(u->Encoding(), TTextEncoding::Utf8);
        EXPECT_EQ(u->KeyAt(0), QStringLiteral("顧客"));
        EXPECT_EQ(u->ValueAt(0, 0, 2), QStringLiteral("東京都港区"));
    }
    // Plain ASCII stays CP932; half-width kana (valid CP932, not UTF-8) too.
    EXPECT_EQ(DetectTextEncoding("a,b\n"), TTextEncoding::Cp932);
    EXPECT_EQ(DetectTextEncoding(cp932::encode(QStringLiteral("ｱｲｳ,1"))), TTextEncoding::Cp932);
}

TEST(RecordFile, RefusesEmptyBinaryAndOversizedInput) {
    QString error;
    EXPECT_FALSE(TRecordFile::Parse("", "a.csv", &error));
    EXPECT_FALSE(TRecordFile::Parse("\r\n\n\r", "a.csv", &error));
    EXPECT_NE(error.indexOf("no records"), -1);
    EXPECT_FALSE(TRecordFile::Parse(QByteArray("PK\x03\x04\0\0junk", 10), "a.csv", &error));
    EXPECT_NE(error.indexOf("not a text file"), -1);
    QTemporaryDir dir;
    const QString big = dir.filePath("big.csv");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxRecordFileBytes + 1));  // sparse: no disk, no memory
    }
    EXPECT_FALSE(TRecordFile::Load(big, &error));
    EXPECT_NE(error.indexOf("256 MB"), -1) << error.toStdString();
    EXPECT_FALSE(TRecordFile::Load(dir.filePath("missing.csv"), &error));
}

TEST(RecordFile, OneVeryLongLineIsOneValue) {
    QByteArray line(10 * 1024 * 1024, 'x');
    line.prepend("key,");
    auto f = parse(line);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ValueAt(0, 0, 1).size(), 10 * 1024 * 1024);
}

TEST(RecordUnit, LoadsCsvAndTabFilesOfAFolderOnce) {
    QTemporaryDir dir;
    writeFile(dir.filePath("a.csv"), "1,x\n");
    writeFile(dir.filePath("b.TAB"), "1\ty\n");
    writeFile(dir.filePath("c.txt"), "1,z\n");
    writeFile(dir.filePath("empty.csv"), "");
    QDir(dir.path()).mkdir("d.csv");
    TRecordUnit unit;
    unit.LoadFolder(dir.path());
    QStringList names = unit.NameList();
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.csv", "b.TAB"}));
    ASSERT_TRUE(unit.Find("b.TAB"));
    EXPECT_EQ(unit.Find("b.TAB")->ValueAt(0, 0, 1), "y");
    EXPECT_FALSE(unit.Find("B.TAB"));
    EXPECT_FALSE(unit.AddFile(dir.filePath("a.csv")));
    EXPECT_EQ(unit.List().size(), 2u);

    TFieldUnit fields;
    writeFile(dir.filePath("fields.csv"), cp932::encode(QStringLiteral("氏名\r\n住所\r\n")));
    fields.LoadFolder(dir.path());
    QStringList fnames = fields.NameList();
    fnames.sort();
    EXPECT_EQ(fnames, (QStringList{"a.csv", "fields.csv"}));
    for (const TFieldSon& s : fields.List()) {
        if (s.FileName == "fields.csv") {
            EXPECT_EQ(s.Lines, (QStringList{"氏名", "住所"}));
        }
    }
}
