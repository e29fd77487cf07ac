// Workbooks and address books as record files: the same records as the
// same data in CSV, and hostile files refused with a reason.
#include "merge/RecordFile.h"
#include "merge/RecordSources.h"
#include "platform/Cp932.h"
#include "platform/Limits.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// One entry of a test archive: the path it gets inside the ZIP and the bytes it unpacks to.
struct Part {
    QString Name;
    QByteArray Bytes;
};

// A ZIP archive of the parts, made with libzip as an office program would.
QByteArray makeZip(const std::vector<Part>& parts) {
    // The error record is set up before any libzip call can report into it and is released only
    // after the buffer has been read back, at the end.
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty, growable in-memory source, so the archive is written to memory and never to disk.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    // zip_close releases the source it wrote to, so this extra reference keeps the buffer alive
    // for the read-back below; the zip_source_free at the end drops it.
    zip_source_keep(buffer);
    // ZIP_TRUNCATE starts an empty archive inside the buffer.
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    EXPECT_TRUE(z);
    for (const Part& p : parts) {
        // The source points at the part's bytes without taking ownership (freep 0), so the bytes
        // of parts must outlive zip_close, which they do because parts is held by the caller.
        zip_source_t* s =
            zip_source_buffer(z, p.Bytes.constData(), zip_uint64_t(p.Bytes.size()), 0);
        // Names are added as UTF-8 with the matching flag so names like 名簿 survive; a negative
        // index means the part was not added.
        EXPECT_GE(zip_file_add(z, p.Name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    // Only closing writes the central directory, so the bytes in the buffer are a complete archive
    // only after this call.
    EXPECT_EQ(zip_close(z), 0);
    QByteArray out;
    // The kept source is reopened for reading from its first byte.
    EXPECT_EQ(zip_source_open(buffer), 0);
    char chunk[4096];
    // Reads in chunks of 4096 bytes; the loop stops at 0 (end) or -1 (error).
    for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
        out.append(chunk, qsizetype(n));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&ze);
    return out;
}

// toHtmlEscaped covers &, <, > and the double quote; CR LF becomes character references because an
// XML parser turns a literal CR LF into a single LF, and the records must keep "\r\n" to match the
// CSV.
QByteArray xmlEscape(const QString& s) {
    return s.toHtmlEscaped().replace(QLatin1String("\r\n"), QLatin1String("&#13;&#10;")).toUtf8();
}

// Both the namespace of the r: prefix and the stem of every relationship type (worksheet,
// sharedStrings, officeDocument, styles).
const char kRels[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An .xlsx of sheets of rows; every text goes through the shared strings.
QByteArray makeXlsx(const std::vector<std::pair<QString, std::vector<QStringList>>>& sheets) {
    QByteArray workbook = QByteArray("<workbook xmlns:r=\"") + kRels + "\"><sheets>";
    QByteArray rels = "<Relationships>";
    QByteArray strings = "<sst>";
    std::vector<Part> parts;
    // One running index into the shared strings for every sheet: each non-empty cell takes the
    // next number, and its <si> is appended in the same order, so the <v> of a cell names its own
    // text.
    int count = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Sheets are numbered from 1, and the number is reused for sheetId, the relationship id
        // and the part name: the second sheet is rId2, worksheets/sheet2.xml.
        const QByteArray n = QByteArray::number(qsizetype(i + 1));
        workbook += "<sheet name=\"" + xmlEscape(sheets[i].first) + "\" sheetId=\"" + n +
                    "\" r:id=\"rId" + n + "\"/>";
        // The target is relative to xl/, where the relationships of workbook.xml live.
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRels +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        QByteArray sheet = "<worksheet><sheetData>";
        // Row numbers start at 1 and go up with every row, even a row whose cells are all empty.
        int r = 0;
        for (const QStringList& row : sheets[i].second) {
            sheet += "<row r=\"" + QByteArray::number(++r) + "\">";
            for (qsizetype c = 0; c < row.size(); ++c) {
                const QString& v = row[c];
                // Skipping the cell keeps the next cell's reference (column letter), so a gap in
                // the middle stays a gap when read back.
                if (v.isEmpty()) continue; // left out, as office programs do
                // The column is one letter, 'A' + c, so a row given here holds at most 26 values;
                // the reference joins that letter to the row number, e.g. C2.
                sheet += "<c t=\"s\" r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r) +
                         "\"><v>" + QByteArray::number(count++) + "</v></c>";
                strings += "<si><t xml:space=\"preserve\">" + xmlEscape(v) + "</t></si>";
            }
            sheet += "</row>";
        }
        // Each sheet becomes its own part, named after the sheet's number.
        parts.push_back({"xl/worksheets/sheet" + n + ".xml", sheet + "</sheetData></worksheet>"});
    }
    // The shared strings use the id rS, which can never clash with the rIdN of a sheet.
    rels += QByteArray("<Relationship Id=\"rS\" Type=\"") + kRels +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    parts.push_back({"xl/workbook.xml", workbook + "</sheets></workbook>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back({"xl/sharedStrings.xml", strings + "</sst>"});
    return makeZip(parts);
}

// Wraps the tables in the content.xml document of an OpenDocument spreadsheet, declaring the
// office, table and text namespaces the readers look up.
QByteArray odsContent(const QByteArray& tables) {
    return "<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
           "<office:spreadsheet>" +
           tables + "</office:spreadsheet></office:body></office:document-content>";
}

// An .ods here is two parts only: mimetype, stored first with the spreadsheet type, then
// content.xml.
QByteArray makeOdsOf(const QByteArray& tables) {
    return makeZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"content.xml", odsContent(tables)}});
}

// An .ods of sheets of rows, each row ending as a real one does: a
// thousand empty columns repeated.
QByteArray makeOds(const std::vector<std::pair<QString, std::vector<QStringList>>>& sheets) {
    QByteArray tables;
    for (const auto& [name, rows] : sheets) {
        tables += "<table:table table:name=\"" + xmlEscape(name) + "\">";
        for (const QStringList& row : rows) {
            tables += "<table:table-row>";
            for (const QString& v : row) {
                // An empty value is still an empty cell, unlike in makeXlsx, so the later cells
                // keep their columns.
                if (v.isEmpty()) {
                    tables += "<table:table-cell/>";
                    continue;
                }
                tables += "<table:table-cell office:value-type=\"string\">";
                // A value with line breaks becomes one paragraph per line; the reader joins
                // paragraphs with CR LF, which gives back the value as the CSV holds it.
                for (const QString& p : v.split(QStringLiteral("\r\n")))
                    tables += "<text:p>" + xmlEscape(p) + "</text:p>";
                tables += "</table:table-cell>";
            }
            // Each row ends with 1000 repeated empty columns; the reader must not count them as
            // values, or the row would no longer match the CSV line.
            tables +=
                "<table:table-cell table:number-columns-repeated=\"1000\"/></table:table-row>";
        }
        // The trailing block of 1048000 rows of 1024 empty cells would be over a billion values if
        // expanded; the reader must drop trailing empty rows and cells, or the limits of 1048576
        // rows and 4194304 values would refuse a normal file.
        tables += "<table:table-row table:number-rows-repeated=\"1048000\">"
                  "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
                  "</table:table>";
    }
    return makeOdsOf(tables);
}

// The header is always off here and an empty sheet means the first one; EXPECT, not ASSERT, lets
// the caller see a null result and stop the test itself.
std::unique_ptr<TRecordFile> parse(const QByteArray& bytes, const QString& name,
                                   const QString& sheet = {}) {
    QString error;
    auto f = TRecordFile::Parse(bytes, name, &error, {.HeaderLine = false, .Sheet = sheet});
    EXPECT_TRUE(f) << name.toStdString() << ": " << error.toStdString();
    return f;
}

// The counterpart of parse: reading must fail, and the reason is returned for an exact comparison.
QString refusal(const QByteArray& bytes, const QString& name, const QString& sheet = {}) {
    QString error;
    auto f = TRecordFile::Parse(bytes, name, &error, {.HeaderLine = false, .Sheet = sheet});
    EXPECT_FALSE(f) << name.toStdString();
    return error;
}

// Every record, line and value of two files, the extra value after a
// line's last one left aside (a CSV line without a closing separator
// repeats its last value there).
void expectSameRecords(const TRecordFile& a, const TRecordFile& b, const char* what) {
    // Records must line up one for one, by key and by line count, before any values are compared.
    ASSERT_EQ(a.RecordCount(), b.RecordCount()) << what;
    for (int r = 0; r < a.RecordCount(); ++r) {
        EXPECT_EQ(a.KeyAt(r), b.KeyAt(r)) << what << " record " << r;
        ASSERT_EQ(a.LineCount(r), b.LineCount(r)) << what << " record " << r;
        for (int l = 0; l < a.LineCount(r); ++l) {
            // LineValues gives every value of one line of a record, plus one extra entry after the
            // last.
            QStringList va = a.LineValues(r, l), vb = b.LineValues(r, l);
            va.removeLast();
            vb.removeLast();
            EXPECT_EQ(va, vb) << what << " record " << r << " line " << l;
        }
    }
}

// Rows that CSV can hold, Japanese text, a record of two lines (same key),
// an empty value in the middle, a value with a line break.
const std::vector<QStringList> kRows = {
    {"番号", "氏名", "部署", "メモ"},
    {"1", "例田 一郎", "総務", "一行目\r\n二行目"},
    {"1", "例田 一郎", "", "二件目"},
    {"2", "見本 花子", "営業", "x"},
};

// A line break inside a value is written as \v, which the CSV reader turns back into CR LF; that
// is why the workbooks, which keep "\r\n", give the same values.
QByteArray csvOf(const std::vector<QStringList>& rows) {
    QString text;
    for (const QStringList& r : rows)
        text += QStringList(r)
                    .replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\v"))
                    .join(QLatin1Char(',')) +
                QStringLiteral("\r\n");
    // The text is encoded as CP932, so the CSV reader is also tested on Japanese bytes that are
    // not UTF-8.
    return cp932::encode(text);
}

} // namespace

TEST(RecordSources, WorkbooksGiveTheRecordsOfTheSameDataInCsv) {
    // With the header off, the row of names is read as a record whose key is 番号.
    const auto csv = parse(csvOf(kRows), QStringLiteral("data.csv"));
    ASSERT_TRUE(csv);
    ASSERT_EQ(csv->RecordCount(), 3); // the header, key 1 of two lines, key 2
    // A second sheet, put first or last, so each case shows that the right sheet was chosen.
    const std::vector<QStringList> other = {{"別", "シート"}};
    const struct {
        const char* what;
        QByteArray bytes;
        const char* name;
        QString sheet;
    } cases[] = {
        {"xlsx", makeXlsx({{"名簿", kRows}, {"別", other}}), "d.xlsx", {}},
        {"xlsx by name", makeXlsx({{"別", other}, {"名簿", kRows}}), "d.XLSX", "名簿"},
        {"xlsx by number", makeXlsx({{"別", other}, {"名簿", kRows}}), "d.xlsx", "2"},
        {"ods", makeOds({{"名簿", kRows}, {"別", other}}), "d.ods", {}},
        {"ods by name", makeOds({{"別", other}, {"名簿", kRows}}), "d.ods", "名簿"},
        {"ods by number", makeOds({{"別", other}, {"名簿", kRows}}), "d.ods", "2"},
    };
    // Each of the six workbooks must give the same records as the CSV, whether its sheet is found
    // by place, by name or by number.
    for (const auto& c : cases) {
        const auto book = parse(c.bytes, QString::fromLatin1(c.name), c.sheet);
        ASSERT_TRUE(book) << c.what;
        expectSameRecords(*csv, *book, c.what);
        // Workbook columns have no names of their own, unlike a vCard file, whose columns are
        // fixed.
        EXPECT_FALSE(book->HasNamedColumns()) << c.what;
        // Columns after a row's last value are empty, never its last value
        // again.
        EXPECT_EQ(book->ValueAt(2, 0, 4), "") << c.what;
        EXPECT_EQ(book->ValueAt(2, 0, 3), "x") << c.what;
    }
}

// "2" picks the sheet named "2" even though it is third, "3" picks the third sheet by place, and
// no sheet picks the first. "4" is past the three sheets and "0" is before the first, so both are
// refused with the names listed in workbook order.
TEST(RecordSources, ASheetNamedByANumberWinsOverThatPlace) {
    const std::vector<QStringList> a = {{"a"}}, b = {{"b"}}, c = {{"c"}};
    for (const char* name : {"d.xlsx", "d.ods"}) {
        const QString n = QString::fromLatin1(name);
        const QByteArray bytes = n.endsWith("xlsx") ? makeXlsx({{"x", a}, {"y", b}, {"2", c}})
                                                    : makeOds({{"x", a}, {"y", b}, {"2", c}});
        auto f = parse(bytes, n, "2");
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->KeyAt(0), "c") << name;
        f = parse(bytes, n, "3");
        ASSERT_TRUE(f);
        EXPECT_EQ(f->KeyAt(0), "c");
        f = parse(bytes, n);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->KeyAt(0), "a");
        EXPECT_EQ(refusal(bytes, n, "4"),
                  "the workbook has no sheet \"4\" (its sheets: \"x\", \"y\", \"2\")");
        EXPECT_EQ(refusal(bytes, n, "0"),
                  "the workbook has no sheet \"0\" (its sheets: \"x\", \"y\", \"2\")");
    }
    // A sheet given for a CSV file is refused, not ignored.
    EXPECT_EQ(refusal("a,b\n", "d.csv", "1"), "only a workbook (.ods, .xlsx) has sheets to "
                                              "choose from");
}

// Quotes mean something in CSV only: a CSV value that starts with a quote
// ends at the next one, a cell of a workbook or a note of a card keeps
// every character.
TEST(RecordSources, QuotesAreTextOutsideCsv) {
    const QString value = QStringLiteral("\"a\"b\"c");
    // In CSV the leading quote opens a quoted value that ends at the next quote, so column 1 holds
    // only a.
    EXPECT_EQ(parse(cp932::encode("k," + value), "d.csv")->ValueAt(0, 0, 1), "a");
    EXPECT_EQ(parse(makeXlsx({{"s", {{"k", value}}}}), "d.xlsx")->ValueAt(0, 0, 1), value);
    EXPECT_EQ(parse(makeOds({{"s", {{"k", value}}}}), "d.ods")->ValueAt(0, 0, 1), value);
    const auto card =
        parse("BEGIN:VCARD\r\nVERSION:3.0\r\nN:k\r\nNOTE:" + value.toUtf8() + "\r\nEND:VCARD\r\n",
              "a.vcf");
    ASSERT_TRUE(card);
    // The NOTE line of the card lands in the メモ column, found by its place in VCardColumns.
    EXPECT_EQ(card->ValueAt(0, 0, int(VCardColumns().indexOf("メモ"))), value);
}

// One sheet with cells of each kind: shared, inline and formula text, a boolean, an error, and
// numbers with and without a date style; row 5 follows row 1 with nothing between them.
TEST(RecordSources, XlsxCellsAsTheSheetShowsThem) {
    const QByteArray sheet =
        "<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"5\"><c r=\"A5\"><v>4901234567894</v></c><c r=\"B5\"><v>2.50</v></c>"
        "<c r=\"C5\" s=\"1\"><v>46388</v></c><c r=\"D5\" t=\"b\"><v>1</v></c>"
        "<c r=\"E5\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
        "<c r=\"F5\" t=\"str\"><f>A1</f><v>計算</v></c><c r=\"G5\" s=\"2\"><v>46388</v></c>"
        "<c r=\"H5\"><v>-3</v></c><c r=\"I5\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"J5\" s=\"3\"><v>46388.5</v></c></row>"
        "</sheetData></worksheet>";
    // The second shared string is rich text: its runs join to 例田 一郎 (the preserved leading space
    // kept), and the reading in rPh is left out.
    const QByteArray strings =
        "<sst><si><t>氏名</t></si><si><r><t>例田</t></r><r><t xml:space=\"preserve\"> 一郎</t>"
        "</r><rPh sb=\"0\" eb=\"2\"><t>レイダ</t></rPh></si></sst>";
    // Styles pick a format by their place in cellXfs: s="1" is built-in 14, a date; s="2" is
    // built-in 3, a number with separators; s="3" is the custom 164, a year-month-day pattern.
    const QByteArray styles = "<styleSheet><numFmts><numFmt numFmtId=\"164\" "
                              "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                              "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
                              "<xf numFmtId=\"3\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    // Built by hand to reach the reader's path handling: the package relationship names
    // /xl/workbook.xml with a leading slash, and the styles target ../xl/styles.xml, which must
    // resolve back to xl/styles.xml.
    const QByteArray bytes = makeZip(
        {{"_rels/.rels", QByteArray("<Relationships><Relationship Id=\"r\" Type=\"") + kRels +
                             "/officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml", QByteArray("<workbook xmlns:r=\"") + kRels +
                                 "\"><sheets><sheet name=\"s\" r:id=\"a\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          QByteArray("<Relationships><Relationship Id=\"a\" Type=\"") + kRels +
              "/worksheet\" Target=\"worksheets/s.xml\"/><Relationship Id=\"b\" Type=\"" + kRels +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"c\" Type=\"" +
              kRels + "/styles\" Target=\"../xl/styles.xml\"/></Relationships>"},
         {"xl/worksheets/s.xml", sheet},
         {"xl/sharedStrings.xml", strings},
         {"xl/styles.xml", styles}});
    const auto f = parse(bytes, "d.xlsx");
    ASSERT_TRUE(f);
    // Rows 2 to 4 are not in the sheet, so they make no records.
    ASSERT_EQ(f->RecordCount(), 2); // the rows between are empty
    QStringList first = f->LineValues(0, 0), second = f->LineValues(1, 0);
    // B1 has no cell, so it reads as empty between A1 and C1; the final "" is the extra entry
    // after the last value.
    EXPECT_EQ(first, (QStringList{"氏名", "", "例田 一郎", ""}));
    // Serial 46388 counts days, so with date styles 1 and 3 it shows as 2027/01/01, and J5's .5
    // (half a day) is dropped. Style 2 leaves 46388 bare, the number 2.50 shows as 2.5, the
    // boolean 1 as TRUE, inline runs join, a formula gives its cached text and an error its code.
    EXPECT_EQ(second, (QStringList{"4901234567894", "2.5", "2027/01/01", "TRUE", "inline", "計算",
                                   "46388", "-3", "#N/A", "2027/01/01", ""}));
}

// Header rows are read as ordinary rows, and a cell's annotation is not part of its text. The
// second row is repeated twice, and its first cell twice across; a spanned cell is followed by a
// covered cell whose text is dropped. The final row of 16384 empty cells, repeated 1048000 times,
// must be skipped.
TEST(RecordSources, OdsCellsAsTheSheetShowsThem) {
    const QByteArray table =
        "<table:table table:name=\"s\"><table:table-header-rows><table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>見出し</text:p>"
        "<office:annotation><text:p>コメント</text:p></office:annotation></table:table-cell>"
        "</table:table-row></table:table-header-rows>"
        "<table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" "
        "office:value=\"12\"><text:p>12</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\">"
        "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c</text:p><text:p><text:span>二</text:span>"
        "行<text:line-break/>目</text:p></table:table-cell><table:covered-table-cell>"
        "<text:p>隠れ</text:p></table:covered-table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"3.0\"/>"
        "<table:table-cell office:value-type=\"date\" office:date-value=\"2027-01-02\"/>"
        "<table:table-cell office:value-type=\"currency\" office:value=\"1000\">"
        "<text:p>¥1,000</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row></table:table>";
    const auto f = parse(makeOdsOf(table), "d.ods");
    ASSERT_TRUE(f);
    // The header row is a record of key 見出し, and the repeated row makes one record of key 12.
    ASSERT_EQ(f->RecordCount(), 2);
    EXPECT_EQ(f->LineValues(0, 0), (QStringList{"見出し", ""}));
    // The repeated row gives two lines of the same key 12 in one record.
    ASSERT_EQ(f->LineCount(1), 2); // the repeated row, one key
    // Both lines hold the same values. text:s c="3" gives three spaces, text:tab a tab, and
    // paragraphs and line breaks CR LF. A bare float 3.0 shows as 3, a date as 2027/01/02, and a
    // currency its shown text.
    for (int l = 0; l < 2; ++l)
        EXPECT_EQ(f->LineValues(1, l), (QStringList{"12", "12", "a   b\tc\r\n二行\r\n目", "", "3",
                                                    "2027/01/02", "¥1,000", ""}));
}

TEST(RecordSources, HostileWorkbooksAreRefusedWithAReason) {
    const QByteArray good = makeXlsx({{"s", {{"a"}}}});
    // declaredHuge is a valid archive whose sizes are raised past the limit; declaredSmall holds a
    // content.xml of over 4000 bytes but is made to say 100.
    QByteArray declaredHuge = good,
               declaredSmall = makeZip(
                   {{"content.xml",
                     odsContent("<table:table table:name=\"s\"><table:table-row><table:table-cell "
                                "office:value-type=\"string\"><text:p>" +
                                QByteArray(4000, 'x') +
                                "</text:p></table:table-cell></table:table-row></table:table>")}});
    // The central directory says what each part unpacks to (offset 24).
    auto patchSizes = [](QByteArray& zipBytes, quint32 size) {
        // Each central directory entry starts with PK\x01\x02; its four size bytes are written
        // lowest first, so 100 becomes 64 00 00 00 in hex. The local headers are left as they
        // were.
        for (qsizetype at = 0; (at = zipBytes.indexOf("PK\x01\x02", at)) >= 0; at += 4)
            for (int k = 0; k < 4; ++k)
                zipBytes[at + 24 + k] = char(size >> (8 * k));
    };
    // One byte past the part limit, which the message gives as 64 MiB; workbook.xml is the part
    // named in the refusal.
    patchSizes(declaredHuge, quint32(workbook::kMaxPartBytes + 1));
    patchSizes(declaredSmall, 100);
    // 300 nested spans go past the limit of 256 levels; the depth check refuses the part before
    // the unclosed tags could make it ill-formed.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<text:span>";
    const QByteArray deepOds = makeOdsOf("<table:table table:name=\"s\"><table:table-row>"
                                         "<table:table-cell><text:p>" +
                                         deep +
                                         "</text:p></table:table-cell></table:table-row>"
                                         "</table:table>");
    // 2000000 repeats of a row that holds a value, past the limit of 1048576 rows.
    const QByteArray rowBomb = makeOdsOf(
        "<table:table table:name=\"s\"><table:table-row table:number-rows-repeated=\"2000000\">"
        "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
        "</table:table-row></table:table>");
    // 16385 repeats of one cell, one past the limit of 16384 values in a row.
    const QByteArray columnBomb = makeOdsOf(
        "<table:table table:name=\"s\"><table:table-row><table:table-cell "
        "table:number-columns-repeated=\"16385\" office:value-type=\"string\"><text:p>x</text:p>"
        "</table:table-cell></table:table-row></table:table>");
    // Each limit holds alone, 1000 rows and 16384 columns, but together they make 16384000 values,
    // past the limit of 4194304.
    const QByteArray valuesBomb = makeOdsOf(
        "<table:table table:name=\"s\"><table:table-row table:number-rows-repeated=\"1000\">"
        "<table:table-cell table:number-columns-repeated=\"16384\" office:value-type=\"string\">"
        "<text:p>x</text:p></table:table-cell></table:table-row></table:table>");
    // 300 runs of 65536 spaces make 19660800 characters in one cell, past the limit of 16777216.
    QByteArray spaces;
    for (int i = 0; i < 300; ++i)
        spaces += "<text:s text:c=\"65536\"/>";
    const QByteArray spaceBomb =
        makeOdsOf("<table:table table:name=\"s\"><table:table-row><table:table-cell><text:p>" +
                  spaces + "</text:p></table:table-cell></table:table-row></table:table>");
    // XFE is column 16385 (X = 24, F = 6, E = 5: 24·676 + 6·26 + 5), one past XFD; the
    // relationship has no Type, and the sheet is still found by its id.
    const QByteArray farColumn = makeZip(
        {{"xl/workbook.xml", QByteArray("<workbook xmlns:r=\"") + kRels +
                                 "\"><sheets><sheet name=\"s\" r:id=\"a\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", QByteArray("<Relationships><Relationship Id=\"a\" "
                                                   "Target=\"s.xml\"/></Relationships>")},
         {"xl/s.xml", "<worksheet><sheetData><row><c r=\"XFE1\" t=\"inlineStr\"><is><t>x</t>"
                      "</is></c></row></sheetData></worksheet>"}});
    // The file name's extension, not the bytes, picks the reader: an .ods archive named .xlsx is
    // refused for lacking xl/workbook.xml.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* name;
        QString message;
    } cases[] = {
        {"not a zip", "name,address\n", "d.xlsx",
         "not a workbook: not a ZIP archive (Not a zip archive)"},
        {"encrypted or old", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(600, 0),
         "d.xlsx",
         "the workbook is protected by a password or in an old format; save it without a "
         "password as .xlsx or .ods"},
        {"an xlsx without its workbook", makeZip({{"a.txt", "x"}}), "d.xlsx",
         "not an .xlsx workbook (the archive has no xl/workbook.xml)"},
        {"an ods without content", makeZip({{"mimetype", "x"}}), "d.ods",
         "not an .ods workbook (the archive has no content.xml)"},
        {"an ods read as xlsx", makeOds({{"s", {{"a"}}}}), "d.xlsx",
         "not an .xlsx workbook (the archive has no xl/workbook.xml)"},
        {"a sheet the archive lacks",
         makeZip({{"xl/workbook.xml", QByteArray("<workbook xmlns:r=\"") + kRels +
                                          "\"><sheets><sheet name=\"s\" r:id=\"a\"/>"
                                          "</sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels",
                   "<Relationships><Relationship Id=\"a\" Target=\"gone.xml\"/></Relationships>"}}),
         "d.xlsx", "sheet \"s\" is not in the workbook"},
        {"a part declared beyond the limit", declaredHuge, "d.xlsx",
         "part xl/workbook.xml unpacks to more than 64 MiB (the limit for workbooks)"},
        {"a part larger than declared", declaredSmall, "d.ods",
         "part content.xml unpacks to more than the archive says; the archive is damaged"},
        {"deep XML", deepOds, "d.ods", "part content.xml nests its XML deeper than 256 elements"},
        {"broken XML", makeOdsOf("<table:table><table:table-row>"), "d.ods",
         "part content.xml is not well-formed XML (line 1: Opening and ending tag mismatch.)"},
        {"a row repeated beyond the rows", rowBomb, "d.ods",
         "the file has more than 1048576 rows (the limit for data files)"},
        {"a cell repeated beyond the columns", columnBomb, "d.ods",
         "row 1 has more than 16384 values (the limit for record files)"},
        {"rows beyond the values", valuesBomb, "d.ods",
         "the file has more than 4194304 values (the limit for record files)"},
        {"spaces beyond a value", spaceBomb, "d.ods",
         "a cell of row 1 holds more than 16777216 characters (the limit for a value)"},
        {"a column beyond the columns", farColumn, "d.xlsx",
         "row 1 has more than 16384 values (the limit for record files)"},
        {"a password-protected ods",
         makeZip({{"META-INF/manifest.xml", "<manifest:encryption-data/>"},
                  {"content.xml", "\x01\x02"}}),
         "d.ods", "the workbook is protected by a password; save it without one"},
        {"a shared string that is not there",
         makeZip({{"xl/workbook.xml", QByteArray("<workbook xmlns:r=\"") + kRels +
                                          "\"><sheets><sheet name=\"s\" r:id=\"a\"/>"
                                          "</sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels",
                   "<Relationships><Relationship Id=\"a\" Target=\"s.xml\"/></Relationships>"},
                  {"xl/s.xml", "<worksheet><sheetData><row><c t=\"s\"><v>7</v></c></row>"
                               "</sheetData></worksheet>"}}),
         "d.xlsx", "sheet \"s\" names shared string 7, which the workbook does not have"},
        {"no rows", makeOds({{"s", {}}}), "d.ods", "the file holds no records"},
        {"no sheet", makeOdsOf(""), "d.ods", "the workbook has no sheet"},
    };
    // Every message is compared in full, so a change of wording or of the order of checks fails
    // here.
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.bytes, QString::fromLatin1(c.name)), c.message) << c.what;
}

// Reads a workbook through the file path and through a folder, with the sheet chosen by its name.
TEST(RecordSources, WorkbooksOnDiskAndInTheFolderListing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("名簿.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(makeXlsx({{"a", {{"1", "x"}}}, {"b", {{"2", "y"}}}}));
    }
    QString error;
    auto f = TRecordFile::Load(path, &error, {.HeaderLine = false, .Sheet = "b"});
    ASSERT_TRUE(f) << error.toStdString();
    // FileName gives the bare name, not the path it was loaded from.
    EXPECT_EQ(f->FileName(), "名簿.xlsx");
    EXPECT_EQ(f->ValueAt(0, 0, 1), "y");
    EXPECT_FALSE(TRecordFile::Load(path, &error, {.HeaderLine = false, .Sheet = "c"}));
    // An error from Load is the path, a colon and space, then the reason Parse would give.
    EXPECT_EQ(error, path + ": the workbook has no sheet \"c\" (its sheets: \"a\", \"b\")");
    // A folder listing uses no sheet choice, so the workbook found there reads its first sheet, a.
    TRecordUnit unit;
    unit.LoadFolder(dir.path());
    ASSERT_TRUE(unit.Find("名簿.xlsx"));
    EXPECT_EQ(unit.Find("名簿.xlsx")->ValueAt(0, 0, 1), "x");
}

// ------------------------------------------------------------------ vCard

namespace {

// Quoted-printable of every byte, safe or not, as =XX in upper-case hex: a byte of 0x8E gives
// "=8E".
QString qp(const QByteArray& bytes) {
    QString s;
    for (const char b : bytes)
        s += QStringLiteral("=%1").arg(uchar(b), 2, 16, QChar('0')).toUpper();
    return s;
}

// A card's values by column name, the empty ones left out.
QMap<QString, QString> cardValues(const TRecordFile& f, int record) {
    QMap<QString, QString> out;
    for (int c = 0; c < VCardColumns().size(); ++c)
        if (!f.ValueAt(record, 0, c).isEmpty()) out[VCardColumns()[c]] = f.ValueAt(record, 0, c);
    return out;
}

} // namespace

TEST(VCard, CardsAsRowsUnderTheColumnNames) {
    // Each full-width character here is two CP932 bytes, so the 21 characters of left(21) are
    // seven bytes, and the soft break falls inside a character; the reader must join the lines
    // before it decodes them.
    const QByteArray address = cp932::encode(QStringLiteral("例県例市例町１－２－３"));
    const QString qpAddress = qp(address);
    const struct {
        const char* what;
        QByteArray bytes;
        QMap<QString, QString> values;
    } cases[] = {
        {"3.0: folded lines, escapes, readings, a grouped address",
         QByteArray(
             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:例田;一郎;;;\r\nFN:例田\r\n  一郎\r\n"
             "X-PHONETIC-LAST-NAME:れいだ\r\nX-PHONETIC-FIRST-NAME:いちろう\r\n"
             "ORG:例商事\\, 株式会社;営業部;一課\r\nTITLE:課長\\;代理\r\n"
             "item1.ADR;TYPE=WORK:;例ビル5F;例町1-2;例市;例県;123-4567;日本\r\n"
             "item1.X-ABLabel:会社\r\nNOTE:一行目\\n二行目\\\\です。長い行を\r\n\t折り返す\r\n"
             "BDAY:1980-01-02\r\nURL:https://example.com/\r\nEND:VCARD\r\n"),
         {{"姓", "例田"},
          {"名", "一郎"},
          {"表示名", "例田 一郎"},
          {"姓よみ", "れいだ"},
          {"名よみ", "いちろう"},
          {"会社", "例商事, 株式会社"},
          {"部署", "営業部 一課"},
          {"役職", "課長;代理"},
          {"郵便番号", "123-4567"},
          {"住所1", "例県例市例町1-2"},
          {"住所2", "例ビル5F"},
          {"国", "日本"},
          {"勤務先郵便番号", "123-4567"},
          {"勤務先住所1", "例県例市例町1-2"},
          {"勤務先住所2", "例ビル5F"},
          {"メモ", "一行目\r\n二行目\\です。長い行を折り返す"},
          {"誕生日", "1980/01/02"},
          {"URL", "https://example.com/"}}},
        {"2.1: quoted-printable soft breaks in CP932, the reading of the name, bare types",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:" +
             cp932::encode(QStringLiteral("見本;花子")) +
             "\r\nSOUND;X-IRMC-N;CHARSET=SHIFT_JIS:" + cp932::encode(QStringLiteral("ﾐﾎﾝ;ﾊﾅｺ;;;")) +
             "\r\nADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;;" +
             qpAddress.left(21).toLatin1() + "=\r\n" + qpAddress.mid(21).toLatin1() +
             ";;;100-0001;\r\nTEL;CELL:090-0000-0001\r\nTEL;HOME;VOICE:03-0000-0001\r\n"
             "TEL;WORK;FAX:03-0000-0002\r\nBDAY:19991231\r\nEND:VCARD\r\n",
         {{"姓", "見本"},
          {"名", "花子"},
          {"表示名", "見本 花子"},
          {"姓よみ", "ﾐﾎﾝ"},
          {"名よみ", "ﾊﾅｺ"},
          {"郵便番号", "100-0001"},
          {"住所1", "例県例市例町１－２－３"},
          {"自宅郵便番号", "100-0001"},
          {"自宅住所1", "例県例市例町１－２－３"},
          {"電話", "03-0000-0001"},
          {"自宅電話", "03-0000-0001"},
          {"携帯", "090-0000-0001"},
          {"FAX", "03-0000-0002"},
          {"誕生日", "1999/12/31"}}},
        {"2.1 without a character set in a CP932 file",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + cp932::encode(QStringLiteral("表示;ソ")) +
             "\r\nNOTE:" + cp932::encode(QStringLiteral("ソ\\;能")) + "\r\nEND:VCARD\r\n",
         {{"姓", "表示"}, {"名", "ソ"}, {"表示名", "表示 ソ"}, {"メモ", "ソ;能"}}},
        {"4.0: two addresses, the preferred one first; two phones; URIs",
         "BEGIN:VCARD\nVERSION:4.0\nN;SORT-AS=\"れい,はなこ\":例;花子;;;\n"
         "ADR;TYPE=home:;;自宅町1;自宅市;自宅県;111-1111;\n"
         "ADR;TYPE=\"work,pref\":;;会社町2;会社市;会社県;222-2222;\n"
         "TEL;VALUE=uri;TYPE=\"cell\":tel:+81-90-0000-0003\n"
         "TEL;VALUE=uri;TYPE=work;PREF=1:tel:+81-3-0000-0004\n"
         "EMAIL;TYPE=home:a@example.com\nEMAIL;PREF=1:b@example.com\nBDAY:--0315\nEND:VCARD\n",
         {{"姓", "例"},
          {"名", "花子"},
          {"表示名", "例 花子"},
          {"姓よみ", "れい"},
          {"名よみ", "はなこ"},
          {"郵便番号", "222-2222"},
          {"住所1", "会社県会社市会社町2"},
          {"自宅郵便番号", "111-1111"},
          {"自宅住所1", "自宅県自宅市自宅町1"},
          {"勤務先郵便番号", "222-2222"},
          {"勤務先住所1", "会社県会社市会社町2"},
          {"携帯", "+81-90-0000-0003"},
          {"電話", "+81-3-0000-0004"},
          {"勤務先電話", "+81-3-0000-0004"},
          {"メール", "b@example.com"},
          {"誕生日", "03/15"}}},
        {"two addresses without preference: home fills the address",
         "BEGIN:VCARD\nVERSION:3.0\nN:例;太郎\nADR;TYPE=WORK:;;w;;;2;\nADR;TYPE=HOME:;;h;;;1;\n"
         "SORT-STRING:れい\nEND:VCARD\n",
         {{"姓", "例"},
          {"名", "太郎"},
          {"表示名", "例 太郎"},
          {"姓よみ", "れい"},
          {"郵便番号", "1"},
          {"住所1", "h"},
          {"自宅郵便番号", "1"},
          {"自宅住所1", "h"},
          {"勤務先郵便番号", "2"},
          {"勤務先住所1", "w"}}},
        {"a UTF-8 card with a byte order mark and an agent card inside",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\nVERSION:3.0\nFN:表示だけ\nAGENT:BEGIN:VCARD\n"
         "BEGIN:VCARD\nFN:代理\nEND:VCARD\nTEL:1\nEND:VCARD\n",
         {{"表示名", "表示だけ"}, {"電話", "1"}}},
    };
    // Parse without options: a vCard file is read by its own rules.
    for (const auto& c : cases) {
        QString error;
        const auto f = TRecordFile::Parse(c.bytes, "a.vcf", &error);
        ASSERT_TRUE(f) << c.what << ": " << error.toStdString();
        // A vCard file has fixed named columns, unlike a workbook.
        EXPECT_TRUE(f->HasNamedColumns());
        // The line of names is no record: one card, one record.
        ASSERT_EQ(f->RecordCount(), 1) << c.what;
        // The column names begin with VCardColumns, in that order.
        EXPECT_EQ(f->ColumnNames().mid(0, VCardColumns().size()), VCardColumns()) << c.what;
        EXPECT_EQ(cardValues(*f, 0), c.values) << c.what;
        // No case may damage a character, including the CP932 and quoted-printable cards.
        EXPECT_EQ(f->DamagedChars(), 0) << c.what;
    }
}

TEST(VCard, ARecordACardAndRefusals) {
    // Two cards of the same family name stay two records, unlike CSV lines
    // of the same key.
    const QByteArray two = "BEGIN:VCARD\nVERSION:3.0\nN:例;一\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nN:例;二\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nN:例;三\n";
    // The extension is matched without regard to case.
    const auto f = parse(two, "a.VCF");
    ASSERT_TRUE(f);
    // Two cards and the one left open; the empty one gives none, and the
    // line of names is no record.
    ASSERT_EQ(f->RecordCount(), 3);
    // The key of a card is its family name.
    EXPECT_EQ(f->KeyAt(0), "例");
    // Column 1 holds the second part of N, so the two cards of key 例 are told apart there.
    EXPECT_EQ(f->ValueAt(1, 0, 1), "二");
    EXPECT_EQ(f->ValueAt(2, 0, 1), "三");
    // A card is always one line, even when another card has the same key.
    EXPECT_EQ(f->LineCount(0), 1);

    EXPECT_EQ(refusal("name,address\n", "a.vcf"), "not a vCard file (it holds no BEGIN:VCARD)");
    // Empty input is refused with the same reason as text that is not a vCard.
    EXPECT_EQ(refusal("", "a.vcf"), "not a vCard file (it holds no BEGIN:VCARD)");
    // One byte past the data file limit is refused for its size alone, before any card is looked
    // for.
    EXPECT_EQ(refusal(QByteArray(limits::kMaxDataFileBytes + 1, ' '), "a.vcf"),
              "the data is larger than the limit of 16 MiB for data files");
    // Damaged text is counted as in a CSV file.
    const auto damaged = parse("BEGIN:VCARD\nVERSION:3.0\nFN:a\xFF\xFE"
                               "b\nEND:VCARD\n",
                               "a.vcf");
    ASSERT_TRUE(damaged);
    // Each of the two bytes that do not decode counts as one damaged character, and the card is
    // still read.
    EXPECT_EQ(damaged->DamagedChars(), 2);
}
