/*
 * Exercises the readers of record and field files. TRecordFile::Parse turns bytes into records,
 * each a run of consecutive lines sharing a key, and each line into values followed by one extra
 * last value; Load does the same from a path, and both return null with an error text when they
 * refuse. TRecordUnit and TFieldUnit load every file of a folder. The cases pin the splitting
 * rules, the choice between CP932 and UTF-8, lookups outside the data, the line, value and byte
 * limits with their exact messages, and how damaged characters become U+FFFD and are counted.
 */
#include "merge/RecordFile.h"
#include "platform/Cp932.h"
#include "platform/Limits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed Parse fails the test without stopping it and prints the error; the null is still
// returned, so callers check it before use.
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

// The separator comes from the extension: comma for ".csv" in any case, tab for every other; a
// backslash escapes only the separator, and quotes only strip a value that starts with one,
// dropping text after the closing quote without protecting separators inside.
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
    // Each expected list ends with the extra value, which repeats the last one but keeps a
    // vertical tab that the value itself turns into CR LF; "a,b," gives an empty last value and so
    // an empty extra.
    for (const Case& c : cases)
        EXPECT_EQ(line0(c.line, c.file), c.values) << c.name;
}

// CR LF, LF and CR all break lines and the blank line is skipped, giving 1,a 1,b 2,c 1,d; the
// first two share key 1 and make record 0, while the later 1 starts record 2, since only
// neighbours join.
TEST(RecordFile, ConsecutiveEqualKeysMakeOneRecord) {
    auto f = parse("1,a\r\n1,b\n\n2,c\r1,d\n");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->RecordCount(), 3);
    EXPECT_EQ(f->KeyAt(0), "1");
    EXPECT_EQ(f->LineCount(0), 2);
    EXPECT_EQ(f->KeyAt(1), "2");
    EXPECT_EQ(f->KeyAt(2), "1");
    EXPECT_EQ(f->LineCount(2), 1);
    // Lookups by key find the first record with it, so key 1 has two lines, not three.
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
    // "k,v" has three values, key, value and extra; out-of-range lookups give an empty string for
    // text and -1 for counts, and column 3 is the first one past the values.
    EXPECT_EQ(f->ValueCount(0, 0), 3);
    for (auto [r, l] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}})
        EXPECT_EQ(f->ValueCount(r, l), -1) << r << l;
    for (auto [r, l, c] : {std::tuple{1, 0, 0}, {0, 1, 0}, {0, 0, 3}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}})
        EXPECT_EQ(f->ValueAt(r, l, c), "") << r << l << c;
    // Through the interface printing uses, the same.
    const TRecordSource& src = *f;
    EXPECT_EQ(src.RecordCount(), 1);
    EXPECT_EQ(src.Value(0, 0, 1), "v");
    // Value on the printing interface gives the same empty string for record 3 of a one-record
    // file.
    EXPECT_EQ(src.Value(3, 0, 1), "");
}

// Keys compare after unquoting, so "\"A\"", A and "\"A\"x" (text after the quote dropped) are one
// key and form one record of three lines; the escaped comma stays inside the key "B,C".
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
        // UTF-8 is found with or without the byte order mark, and the mark does not become part of
        // the first key.
        EXPECT_EQ(u->Encoding(), TTextEncoding::Utf8);
        EXPECT_EQ(u->KeyAt(0), QStringLiteral("顧客"));
        EXPECT_EQ(u->ValueAt(0, 0, 2), QStringLiteral("東京都港区"));
    }
    // Plain ASCII stays CP932; half-width kana (valid CP932, not UTF-8) too.
    EXPECT_EQ(DetectTextEncoding("a,b\n"), TTextEncoding::Cp932);
    EXPECT_EQ(DetectTextEncoding(cp932::encode(QStringLiteral("ｱｲｳ,1"))), TTextEncoding::Cp932);
}

// Input with no lines, or nothing but line breaks, is refused as holding no records; bytes that
// hold zero bytes are refused as not a text file.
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
        ASSERT_TRUE(f.resize(limits::kMaxDataFileBytes + 1)); // sparse: no disk, no memory
    }
    // Load refuses a file one byte over the limit, putting the path at the start of the message.
    EXPECT_FALSE(TRecordFile::Load(big, &error));
    EXPECT_NE(error.indexOf("larger than the limit of 16 MiB"), -1) << error.toStdString();
    EXPECT_TRUE(error.startsWith(big)) << error.toStdString();
    // A file of exactly the limit is read.
    const QString most = dir.filePath("most.csv");
    // "k," plus the limit minus two x's makes exactly the limit, and the value keeps every x.
    writeFile(most, "k," + QByteArray(limits::kMaxDataFileBytes - 2, 'x'));
    auto whole = TRecordFile::Load(most, &error);
    ASSERT_TRUE(whole) << error.toStdString();
    EXPECT_EQ(whole->ValueAt(0, 0, 1).size(), limits::kMaxDataFileBytes - 2);
    EXPECT_FALSE(TRecordFile::Load(dir.filePath("missing.csv"), &error));
}

TEST(RecordFile, OneVeryLongLineIsOneValue) {
    QByteArray line(10 * 1024 * 1024, 'x');
    line.prepend("key,");
    // A single 10 MiB value, under the file's byte limit, is kept whole.
    auto f = parse(line);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ValueAt(0, 0, 1).size(), 10 * 1024 * 1024);
}

TEST(RecordUnit, LoadsTheRecordFilesOfAFolderOnce) {
    QTemporaryDir dir;
    writeFile(dir.filePath("a.csv"), "1,x\n");
    writeFile(dir.filePath("b.TAB"), "1\ty\n");
    writeFile(dir.filePath("c.txt"), "1,z\n");
    writeFile(dir.filePath("e.vcf"), "BEGIN:VCARD\nVERSION:3.0\nN:A;B\nEND:VCARD\n");
    writeFile(dir.filePath("f.xlsx"), "not a workbook");
    writeFile(dir.filePath("g.dat"), "1,z\n");
    writeFile(dir.filePath("empty.csv"), "");
    QDir(dir.path()).mkdir("d.csv");
    TRecordUnit unit;
    // Only a.csv, b.TAB, c.txt and e.vcf are listed; the .xlsx file, the .dat file, the empty csv
    // and the folder named d.csv are left out.
    unit.LoadFolder(dir.path());
    QStringList names = unit.NameList();
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.csv", "b.TAB", "c.txt", "e.vcf"}));
    ASSERT_TRUE(unit.Find("b.TAB"));
    EXPECT_EQ(unit.Find("b.TAB")->ValueAt(0, 0, 1), "y");
    ASSERT_TRUE(unit.Find("c.txt"));
    // c.txt holds a comma but splits at tabs, so its whole line is the key.
    EXPECT_EQ(unit.Find("c.txt")->ValueAt(0, 0, 0), "1,z"); // .txt is tab-separated
    EXPECT_FALSE(unit.Find("B.TAB"));
    // Adding a file that is already loaded returns false and adds no second entry.
    EXPECT_FALSE(unit.AddFile(dir.filePath("a.csv")));
    EXPECT_EQ(unit.List().size(), 4u);

    TFieldUnit fields;
    writeFile(dir.filePath("fields.csv"), cp932::encode(QStringLiteral("氏名\r\n住所\r\n")));
    // The explicit size keeps the zero byte, which the literal alone would end at.
    writeFile(dir.filePath("zero.csv"), QByteArray("氏名\n\0住所\n", 10));
    // Of the same folder only the two .csv files that read are listed as field files, and
    // fields.csv yields its lines without CR and with no damage.
    fields.LoadFolder(dir.path());
    QStringList fnames = fields.NameList();
    fnames.sort();
    EXPECT_EQ(fnames, (QStringList{"a.csv", "fields.csv"}));
    for (const TFieldSon& s : fields.List()) {
        if (s.FileName == "fields.csv") {
            EXPECT_EQ(s.Lines, (QStringList{"氏名", "住所"}));
            EXPECT_EQ(s.DamagedChars, 0);
        }
    }
    // The files left out, each with its reason: the one with a zero byte
    // and the empty one.
    QStringList errors = fields.Errors();
    errors.sort();
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_EQ(errors[0], dir.filePath("empty.csv") + ": the file holds no lines");
    EXPECT_EQ(errors[1], dir.filePath("zero.csv") + ": not a text file (it holds zero bytes)");
}

// ------------------------------------------------------------------ hostile input

namespace {

// n lines, each `line` and a line break.
QByteArray repeated(const QByteArray& line, qint64 n) {
    // Reserves the whole size up front: each of the n copies takes its length plus one for the
    // line feed.
    QByteArray out;
    out.reserve(qsizetype((line.size() + 1) * n));
    for (qint64 i = 0; i < n; ++i)
        out += line + '\n';
    return out;
}

// A line of n values "x" between commas.
QByteArray values(qint64 n) {
    // For n = 3 the buffer is five commas and x is written at 0, 2 and 4, giving "x,x,x".
    QByteArray line(qsizetype(2 * n - 1), ',');
    for (qsizetype i = 0; i < line.size(); i += 2)
        line[i] = 'x';
    return line;
}

// Walks UTF-16 units, stepping over a high surrogate followed by a low one; any other surrogate is
// lone.
bool hasLoneSurrogate(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return true;
    }
    return false;
}

} // namespace

// Each limit is tried at its value and one past it; refusals must match the message exactly, and
// read files must hold the expected line count summed over all records.
TEST(RecordFile, EveryLimitJustUnderIsReadAndJustOverIsRefusedNamingIt) {
    constexpr qint64 kLines = limits::kMaxDataFileLines;
    constexpr qint64 kLineValues = limits::kMaxRecordLineValues;
    constexpr qint64 kValues = limits::kMaxRecordValues;
    // The total must be a whole number of full lines, so "values in all" reaches it exactly and
    // one more "x" goes one over.
    static_assert(kValues % kLineValues == 0);
    const QByteArray fullLine = values(kLineValues);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* refusal; // empty when the file is read
        qint64 lines;        // lines read
        qint64 lastColumn;   // of the last line: the index of its extra value
    } cases[] = {
        {"lines", repeated("k", kLines), "", kLines, 1},
        {"lines, and blank lines that do not count",
         repeated("k", kLines) + "\r\n\n\r" + repeated("", 50), "", kLines, 1},
        {"one line too many", repeated("k", kLines + 1),
         "the file has more than 1048576 lines (the limit for data files)", 0, 0},
        {"values on a line", "k\n" + fullLine, "", 2, kLineValues},
        {"one value too many on line 3", "k\n\n" + fullLine + ",x",
         "line 3 has more than 16384 values (the limit for record files)", 0, 0},
        {"values in all", repeated(fullLine, kValues / kLineValues), "", kValues / kLineValues,
         kLineValues},
        {"one value too many in all", repeated(fullLine, kValues / kLineValues) + "x",
         "the file has more than 4194304 values (the limit for record files)", 0, 0},
        {"bytes", "k," + QByteArray(limits::kMaxDataFileBytes - 2, 'x'), "", 1, 2},
        {"one byte too many", "k," + QByteArray(limits::kMaxDataFileBytes - 1, 'x'),
         "the data is larger than the limit of 16 MiB for data files", 0, 0},
    };
    // Blank lines do not count toward the line limit, but the line number in a refusal does:
    // "k\n\n" puts the too-long line at 3; in the byte cases key, value and extra put lastColumn
    // at 2.
    for (const Case& c : cases) {
        QString error;
        const auto f = TRecordFile::Parse(c.bytes, "limits.csv", &error);
        if (*c.refusal) {
            EXPECT_FALSE(f) << c.name;
            EXPECT_EQ(error, QString::fromLatin1(c.refusal)) << c.name;
            continue;
        }
        ASSERT_TRUE(f) << c.name << ": " << error.toStdString();
        qint64 lines = 0;
        for (int r = 0; r < f->RecordCount(); ++r)
            lines += f->LineCount(r);
        EXPECT_EQ(lines, c.lines) << c.name;
        const int lastRecord = f->RecordCount() - 1;
        const int lastLine = f->LineCount(lastRecord) - 1;
        // The extra value sits at lastColumn, so a line has lastColumn plus one values; "values on
        // a line" has kLineValues values and the extra at index kLineValues.
        EXPECT_EQ(f->LineValues(lastRecord, lastLine).size(), c.lastColumn + 1) << c.name;
        EXPECT_FALSE(f->ValueAt(lastRecord, lastLine, int(c.lastColumn)).isEmpty()) << c.name;
    }
}

// A lead byte that cannot pair with the byte after it becomes one U+FFFD, and that next byte keeps
// its own meaning as separator, quote, line break or character; each such spot adds one to
// DamagedChars.
TEST(RecordFile, ABrokenCp932CharacterTakesNothingAfterItAndReadsAsReplacement) {
    const QString bad(QChar(0xFFFD));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* file;
        QList<QStringList> lines; // of the first record
        int damaged;
    } cases[] = {
        {"lead byte before a comma", "k,\x82,v\n", "d.csv", {{"k", bad, "v", "v"}}, 1},
        {"lead byte before a tab", "k\t\x82\tv\n", "d.tab", {{"k", bad, "v", "v"}}, 1},
        {"lead byte before a closing quote",
         "k,\"a\x82\",v\n",
         "d.csv",
         {{"k", "a" + bad, "v", "v"}},
         1},
        {"lead byte before an opening quote",
         "k,\x82\"a\",v\n",
         "d.csv",
         {{"k", bad + "\"a\"", "v", "v"}},
         1},
        {"lead byte before CR LF",
         "k,\x82\r\nk,w\r\n",
         "d.csv",
         {{"k", bad, bad}, {"k", "w", "w"}},
         1},
        {"lead byte before LF", "k,\xE0\nk,w", "d.csv", {{"k", bad, bad}, {"k", "w", "w"}}, 1},
        {"lead byte at the end of the file", "k,v\x9F", "d.csv", {{"k", "v" + bad, "v" + bad}}, 1},
        {"lead byte as the key", "\x82,v\n", "d.csv", {{bad, "v", "v"}}, 1},
        // 0x85 0x5C is laid out as a character but none has that code: it
        // is one damaged character, and its 0x5C escapes nothing.
        {"pair without a character before a comma",
         "k,\x85\\,v\n",
         "d.csv",
         {{"k", bad, "v", "v"}},
         1},
        {"bytes that are never CP932",
         "k,\x80\xA0,\xFD\xFE\xFF\n",
         "d.csv",
         {{"k", bad + bad, bad + bad + bad, bad + bad + bad}},
         5},
        {"real characters around damage",
         "k,\x82\xA0\x80\x82\xA2\n",
         "d.csv",
         {{"k", QStringLiteral("あ") + bad + QStringLiteral("い"),
           QStringLiteral("あ") + bad + QStringLiteral("い")}},
         1},
        {"an escaped comma still escapes after damage",
         "k,\x82"
         "1\\,b\n",
         "d.csv",
         {{"k", bad + "1,b", bad + "1,b"}},
         1},
        // A lead byte before a letter is a character, as CP932 lays it out.
        {"lead byte before a letter",
         "k,\x82"
         "a,b\n",
         "d.csv",
         {{"k", QStringLiteral("Ｂ"), "b", "b"}},
         0},
    };
    // Before CR LF or LF the line still ends, so the next line keyed k joins the same record; a
    // quote after damage is not at the value's start and stays as text; five bytes never used in
    // CP932 give five replacements.
    for (const Case& c : cases) {
        QString error;
        const auto f = TRecordFile::Parse(c.bytes, QString::fromLatin1(c.file), &error);
        ASSERT_TRUE(f) << c.name << ": " << error.toStdString();
        EXPECT_EQ(f->Encoding(), TTextEncoding::Cp932) << c.name;
        EXPECT_EQ(f->DamagedChars(), c.damaged) << c.name;
        ASSERT_EQ(f->LineCount(0), c.lines.size()) << c.name;
        for (int l = 0; l < c.lines.size(); ++l)
            EXPECT_EQ(f->LineValues(0, l), c.lines[l]) << c.name << " line " << l;
        EXPECT_EQ(f->KeyAt(0), c.lines[0][0]) << c.name;
    }
    // A file without damage says so.
    const auto clean = TRecordFile::Parse(cp932::encode(QStringLiteral("表,示\r\n")), "c.csv");
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->DamagedChars(), 0);
}

// Damage in UTF-8 is also replaced and counted, while a U+FFFD the file holds is just a character;
// the count is only required to be above zero.
TEST(RecordFile, DamagedUtf8ReadsAsReplacementAndIsCounted) {
    const QByteArray bom("\xEF\xBB\xBF");
    // A cut-off three-byte sequence, an encoded surrogate, and U+FFFD the
    // file holds itself (not damage).
    const auto f = TRecordFile::Parse(bom + "k,\xE3\x81,\xED\xA0\x80,\xEF\xBF\xBD\n", "u.csv");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Encoding(), TTextEncoding::Utf8);
    EXPECT_GT(f->DamagedChars(), 0);
    const QStringList line = f->LineValues(0, 0);
    ASSERT_EQ(line.size(), 5);
    for (const QString& v : line)
        EXPECT_FALSE(hasLoneSurrogate(v));
    EXPECT_TRUE(line[1].contains(QChar(0xFFFD)));
    EXPECT_TRUE(line[2].contains(QChar(0xFFFD)));
    EXPECT_EQ(line[3], QString(QChar(0xFFFD)));
    const auto clean = TRecordFile::Parse(bom + "k,\xEF\xBF\xBD\n", "u.csv");
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->DamagedChars(), 0);
}

// Field files keep each line as written, blank ones too; CR, LF and CR LF each end a line, and a
// break at the very end starts no further line.
TEST(FieldFile, LinesAsWrittenWithinTheLimits) {
    const QString bad(QChar(0xFFFD));
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines; // empty when refused
        const char* refusal;
        int damaged;
    } cases[] = {
        {"CP932 with CR LF",
         cp932::encode(QStringLiteral("氏名\r\n住所\r\n")),
         {QStringLiteral("氏名"), QStringLiteral("住所")},
         "",
         0},
        {"blank lines stay, the break at the end starts none",
         "a\n\nb\r\rc\r\n\n",
         {"a", "", "b", "", "c", ""},
         "",
         0},
        {"no break at the end", "a\rb", {"a", "b"}, "", 0},
        {"one blank line", "\n", {""}, "", 0},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBF" + QStringLiteral("氏名\n").toUtf8(),
         {QStringLiteral("氏名")},
         "",
         0},
        {"lead byte before CR LF, before LF and at the end",
         "a\x82\r\nb\xE0\nc\x82",
         {"a" + bad, "b" + bad, "c" + bad},
         "",
         3},
        {"lead byte before CR", "a\x82\rb", {"a" + bad, "b"}, "", 1},
        {"a zero byte", QByteArray("a\nb\0c\n", 7), {}, "not a text file (it holds zero bytes)", 0},
        {"a zero byte at the end",
         QByteArray("a\n\0", 3),
         {},
         "not a text file (it holds zero bytes)",
         0},
        {"nothing", "", {}, "the file holds no lines", 0},
        {"only a byte order mark", "\xEF\xBB\xBF", {}, "the file holds no lines", 0},
        {"one line too many",
         QByteArray(qsizetype(limits::kMaxDataFileLines + 1), '\n'),
         {},
         "the file has more than 1048576 lines (the limit for data files)",
         0},
        {"one byte too many",
         QByteArray(qsizetype(limits::kMaxDataFileBytes + 1), 'x'),
         {},
         "the data is larger than the limit of 16 MiB for data files",
         0},
    };
    // ParseFile fills son from the bytes, taking FileName from the name given; a zero byte
    // anywhere refuses the file, and the line and byte refusals reuse the record-file messages.
    for (const Case& c : cases) {
        TFieldSon son;
        QString error;
        const bool ok = TFieldUnit::ParseFile(c.bytes, "f.csv", son, &error);
        if (*c.refusal) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, QString::fromLatin1(c.refusal)) << c.name;
            continue;
        }
        ASSERT_TRUE(ok) << c.name << ": " << error.toStdString();
        EXPECT_EQ(son.FileName, "f.csv");
        EXPECT_EQ(son.Lines, c.lines) << c.name;
        EXPECT_EQ(son.DamagedChars, c.damaged) << c.name;
    }
    // The most lines and the most bytes a field file may have.
    TFieldSon son;
    QString error;
    // That many bare line feeds make that many blank lines, the most allowed.
    ASSERT_TRUE(TFieldUnit::ParseFile(QByteArray(qsizetype(limits::kMaxDataFileLines), '\n'),
                                      "f.csv", son, &error))
        << error.toStdString();
    EXPECT_EQ(son.Lines.size(), limits::kMaxDataFileLines);
    // The limit in bytes of x with no break is one line.
    ASSERT_TRUE(TFieldUnit::ParseFile(QByteArray(qsizetype(limits::kMaxDataFileBytes), 'x'),
                                      "f.csv", son, &error))
        << error.toStdString();
    EXPECT_EQ(son.Lines.size(), 1);
}
