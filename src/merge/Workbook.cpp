// Workbooks as record sources: the ZIP container through libzip, the XML
// of its parts through QXmlStreamReader. Only what a sheet shows is read:
// no formulas are computed, no number formats beyond whole numbers and
// dates are applied.
#include "merge/RecordFile.h"
#include "merge/RecordSources.h"
#include "platform/Limits.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <vector>
#include <zip.h>

namespace {

using workbook::kMaxPartBytes;
using workbook::kMaxXmlDepth;

// A read-only archive over bytes in memory.
class ZipArchive : public workbook::Parts {
public:
    explicit ZipArchive(const QByteArray& bytes) : bytes_(bytes) {}
    ~ZipArchive() {
        if (zip_) zip_discard(zip_);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool open(QString& why) {
        zip_error_t ze;
        zip_error_init(&ze);
        zip_source_t* source =
            zip_source_buffer_create(bytes_.constData(), zip_uint64_t(bytes_.size()), 0, &ze);
        if (source) {
            zip_ = zip_open_from_source(source, ZIP_RDONLY, &ze);
            if (!zip_) zip_source_free(source);
        }
        if (!zip_) why = QStringLiteral("not a ZIP archive (%1)").arg(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return zip_ != nullptr;
    }

    bool has(const QString& name) const override { return locate(name) >= 0; }

    // The whole part `name`. A part that unpacks to more than
    // kMaxPartBytes is refused before it is inflated when the archive says
    // so, and as soon as it goes beyond what the archive says when it
    // lies, so a small archive can never fill the memory.
    bool read(const QString& name, QByteArray& out, QString& why) override {
        out.clear();
        const zip_int64_t index = locate(name);
        if (index < 0) {
            why = QStringLiteral("the archive has no part %1").arg(name);
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0) {
            why = QStringLiteral("part %1 is damaged (%2)").arg(name, zip_strerror(zip_));
            return false;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            why = QStringLiteral("part %1 is encrypted; save the workbook without a password")
                      .arg(name);
            return false;
        }
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(kMaxPartBytes)) {
            why = QStringLiteral("part %1 unpacks to more than %2 MiB (the limit for workbooks)")
                      .arg(name)
                      .arg(kMaxPartBytes >> 20);
            return false;
        }
        zip_file_t* file = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!file) {
            why = QStringLiteral("part %1 cannot be unpacked (%2)").arg(name, zip_strerror(zip_));
            return false;
        }
        const qint64 declared = qint64(st.size);
        out.reserve(qsizetype(declared));
        char chunk[1 << 16];
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
            if (n < 0) {
                why = QStringLiteral("part %1 is damaged (%2)").arg(name, zip_file_strerror(file));
                ok = false;
                break;
            }
            if (n == 0) break;
            if (out.size() + n > declared) {
                why = QStringLiteral("part %1 unpacks to more than the archive says; the archive "
                                     "is damaged")
                          .arg(name);
                ok = false;
                break;
            }
            out.append(chunk, qsizetype(n));
        }
        zip_fclose(file);
        if (!ok) out.clear();
        return ok;
    }

private:
    zip_int64_t locate(const QString& name) const {
        const QByteArray n = name.toUtf8();
        const zip_int64_t exact = zip_name_locate(zip_, n.constData(), 0);
        return exact >= 0 ? exact : zip_name_locate(zip_, n.constData(), ZIP_FL_NOCASE);
    }
    QByteArray bytes_;
    zip_t* zip_ = nullptr;
};

// QXmlStreamReader with a bound on nesting; elements are matched by their
// local names.
class Xml {
public:
    Xml(const QByteArray& bytes, const QString& part) : reader_(bytes), part_(part) {}

    // The next token; false at the end of the document or on an error.
    bool next() {
        if (reader_.atEnd()) return false;
        const auto t = reader_.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (++depth_ > kMaxXmlDepth) {
                tooDeep_ = true;
                reader_.raiseError(QStringLiteral("too deep"));
                return false;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth_;
        }
        return !reader_.hasError() && t != QXmlStreamReader::Invalid &&
               t != QXmlStreamReader::EndDocument;
    }
    bool isStart(QLatin1StringView name) const {
        return reader_.isStartElement() && reader_.name() == name;
    }
    bool isStart() const { return reader_.isStartElement(); }
    bool isEnd() const { return reader_.isEndElement(); }
    bool isText() const { return reader_.isCharacters(); }
    QStringView text() const { return reader_.text(); }
    QStringView name() const { return reader_.name(); }
    int depth() const { return depth_; }
    // Reads on to the end of the element just started.
    void skip() {
        const int d = depth_;
        while (depth_ >= d && next()) {
        }
    }
    // Reads on while inside the element whose start left the depth at `d`.
    bool inside(int d) { return next() && depth_ >= d; }
    QStringView attribute(QLatin1StringView localName) const {
        for (const QXmlStreamAttribute& a : reader_.attributes())
            if (a.name() == localName) return a.value();
        return {};
    }
    // A namespaced attribute (r:id), whatever its prefix.
    QStringView qualifiedAttribute(QLatin1StringView localName) const {
        for (const QXmlStreamAttribute& a : reader_.attributes())
            if (a.name() == localName && !a.namespaceUri().isEmpty()) return a.value();
        return {};
    }
    bool failed(QString& why) const {
        if (tooDeep_) {
            why = QStringLiteral("part %1 nests its XML deeper than %2 elements")
                      .arg(part_)
                      .arg(kMaxXmlDepth);
            return true;
        }
        if (reader_.hasError()) {
            why = QStringLiteral("part %1 is not well-formed XML (line %2: %3)")
                      .arg(part_)
                      .arg(reader_.lineNumber())
                      .arg(reader_.errorString());
            return true;
        }
        return false;
    }

private:
    QXmlStreamReader reader_;
    QString part_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

QString sheetList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names)
        quoted << QStringLiteral("\"%1\"").arg(n);
    return quoted.join(QStringLiteral(", "));
}

// Which of the sheets `sheet` names: a name first, else a number from 1.
// -1 with a reason when none.
int chooseSheet(const QStringList& names, const QString& sheet, QString& why) {
    if (names.isEmpty()) {
        why = QStringLiteral("the workbook has no sheet");
        return -1;
    }
    if (sheet.isEmpty()) return 0;
    const qsizetype byName = names.indexOf(sheet);
    if (byName >= 0) return int(byName);
    bool ok = false;
    const int number = sheet.toInt(&ok);
    if (ok && number >= 1 && number <= names.size()) return number - 1;
    why = QStringLiteral("the workbook has no sheet \"%1\" (its sheets: %2)")
              .arg(sheet, sheetList(names));
    return -1;
}

// A number as a sheet shows it in its general format: whole numbers
// without a decimal point, others with up to 15 significant digits.
QString showNumber(QStringView v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return v.toString();
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// Line breaks in a value read as those of a CSV value do: CR LF.
QString withCrLf(QString s) {
    if (!s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'))) return s;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

QString limitError(qint64 row) {
    return QStringLiteral("row %1 has more than %2 values (the limit for record files)")
        .arg(row)
        .arg(limits::kMaxRecordLineValues);
}

// ------------------------------------------------------------------ xlsx

// A part named by a relationship, from the folder of the part that names it.
QString resolvePart(const QString& folder, QStringView target) {
    const QString t = target.toString();
    if (t.startsWith(QLatin1Char('/'))) return QDir::cleanPath(t.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? t : folder + QLatin1Char('/') + t);
}

struct Relationship {
    QString Type, Target;
};

bool readRelationships(workbook::Parts& zip, const QString& part, QHash<QString, Relationship>& out,
                       QString& why) {
    QByteArray bytes;
    if (!zip.read(part, bytes, why)) return false;
    Xml xml(bytes, part);
    while (xml.next())
        if (xml.isStart(QLatin1StringView("Relationship")))
            out.insert(xml.attribute(QLatin1StringView("Id")).toString(),
                       {xml.attribute(QLatin1StringView("Type")).toString(),
                        xml.attribute(QLatin1StringView("Target")).toString()});
    return !xml.failed(why);
}

// The text of a rich or plain string (<si>, <is>) just started: its <t>
// runs, without the phonetic guides (<rPh>) that Japanese sheets keep
// beside the text.
QString richText(Xml& xml) {
    QString s;
    const int d = xml.depth();
    bool inT = false;
    while (xml.inside(d)) {
        if (xml.isStart(QLatin1StringView("rPh"))) {
            xml.skip();
        } else if (xml.isStart(QLatin1StringView("t"))) {
            inT = true;
        } else if (xml.isEnd()) {
            if (xml.name() == QLatin1StringView("t")) inT = false;
        } else if (inT && xml.isText()) {
            s += xml.text();
        }
    }
    return s;
}

// Built-in number formats that show a date (ECMA-376 and those of
// Japanese editions).
bool builtInDateFormat(int id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// A format code that shows a date: a year or a day outside quoted text and
// brackets ("m" alone may be minutes).
bool dateFormatCode(QStringView code) {
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            bracket = true;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket) {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('e') ||
                l == QLatin1Char('g'))
                return true;
        }
    }
    return false;
}

// Which cell styles (the s="" of a cell) show a date.
bool readDateStyles(workbook::Parts& zip, const QString& part, std::vector<bool>& dateStyle,
                    QString& why) {
    QByteArray bytes;
    if (!zip.read(part, bytes, why)) return false;
    Xml xml(bytes, part);
    QHash<int, bool> customDate;
    bool inXfs = false;
    while (xml.next()) {
        if (xml.isStart(QLatin1StringView("numFmt"))) {
            customDate.insert(xml.attribute(QLatin1StringView("numFmtId")).toInt(),
                              dateFormatCode(xml.attribute(QLatin1StringView("formatCode"))));
        } else if (xml.isStart(QLatin1StringView("cellXfs"))) {
            inXfs = true;
        } else if (xml.isEnd() && xml.name() == QLatin1StringView("cellXfs")) {
            inXfs = false;
        } else if (inXfs && xml.isStart(QLatin1StringView("xf"))) {
            if (qint64(dateStyle.size()) >= limits::kMaxRecordValues) {
                why = QStringLiteral("part %1 has too many cell styles").arg(part);
                return false;
            }
            const int id = xml.attribute(QLatin1StringView("numFmtId")).toInt();
            dateStyle.push_back(customDate.contains(id) ? customDate.value(id)
                                                        : builtInDateFormat(id));
        }
    }
    return !xml.failed(why);
}

// A serial day number as a date, yyyy/MM/dd; the number as it stands
// when it is no day of years 1900 to 9999. Day 60 is 1900/02/29, which
// never was; the days before it count from one day later.
QString showDate(QStringView v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !(d >= 1 && d < 2958466)) return showNumber(v);
    const qint64 day = qint64(std::floor(d));
    const QDate date =
        day < 61 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

// Column of a cell reference ("C5" is 2), -1 when there is none.
qint64 columnOf(QStringView ref) {
    qint64 col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 0x80; ++i) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > (qint64(1) << 24)) return qint64(1) << 24; // far beyond any sheet
    }
    return i == 0 ? -1 : col - 1;
}

bool readXlsx(workbook::Parts& zip, const QString& sheet, TRecordRows& rows, QString& why) {
    // The workbook part, as the package's relationships name it.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (zip.has(QStringLiteral("_rels/.rels"))) {
        QHash<QString, Relationship> rels;
        if (!readRelationships(zip, QStringLiteral("_rels/.rels"), rels, why)) return false;
        for (const Relationship& r : std::as_const(rels))
            if (r.Type.endsWith(QLatin1String("/officeDocument")))
                workbookPart = resolvePart(QString(), r.Target);
    }
    if (!zip.has(workbookPart)) {
        why = QStringLiteral("not an .xlsx workbook (the archive has no %1)").arg(workbookPart);
        return false;
    }
    const qsizetype slash = workbookPart.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : workbookPart.left(slash);
    const QString relsPart = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
                             QStringLiteral("_rels/") + workbookPart.mid(slash + 1) +
                             QStringLiteral(".rels");

    QStringList names, ids;
    {
        QByteArray bytes;
        if (!zip.read(workbookPart, bytes, why)) return false;
        Xml xml(bytes, workbookPart);
        while (xml.next()) {
            if (xml.isStart(QLatin1StringView("sheet"))) {
                if (names.size() >= 65536) break;
                names << xml.attribute(QLatin1StringView("name")).toString();
                ids << xml.qualifiedAttribute(QLatin1StringView("id")).toString();
            }
        }
        if (xml.failed(why)) return false;
    }
    const int chosen = chooseSheet(names, sheet, why);
    if (chosen < 0) return false;
    QHash<QString, Relationship> rels;
    if (!readRelationships(zip, relsPart, rels, why)) return false;
    QString sheetPart, stringsPart, stylesPart;
    for (const Relationship& r : std::as_const(rels)) {
        if (r.Type.endsWith(QLatin1String("/sharedStrings")))
            stringsPart = resolvePart(folder, r.Target);
        else if (r.Type.endsWith(QLatin1String("/styles")))
            stylesPart = resolvePart(folder, r.Target);
    }
    if (rels.contains(ids[chosen])) sheetPart = resolvePart(folder, rels.value(ids[chosen]).Target);
    if (sheetPart.isEmpty() || !zip.has(sheetPart)) {
        why = QStringLiteral("sheet \"%1\" is not in the workbook").arg(names[chosen]);
        return false;
    }

    std::vector<QString> strings;
    if (!stringsPart.isEmpty() && zip.has(stringsPart)) {
        QByteArray bytes;
        if (!zip.read(stringsPart, bytes, why)) return false;
        Xml xml(bytes, stringsPart);
        while (xml.next()) {
            if (xml.isStart(QLatin1StringView("si"))) {
                if (qint64(strings.size()) >= limits::kMaxRecordValues) {
                    why = QStringLiteral("the workbook has more than %1 strings (the limit for "
                                         "record files)")
                              .arg(limits::kMaxRecordValues);
                    return false;
                }
                strings.push_back(withCrLf(richText(xml)));
            }
        }
        if (xml.failed(why)) return false;
    }
    std::vector<bool> dateStyle;
    if (!stylesPart.isEmpty() && zip.has(stylesPart) &&
        !readDateStyles(zip, stylesPart, dateStyle, why))
        return false;

    QByteArray bytes;
    if (!zip.read(sheetPart, bytes, why)) return false;
    Xml xml(bytes, sheetPart);
    qint64 nextColumn = 0;
    while (xml.next()) {
        if (xml.isStart(QLatin1StringView("row"))) {
            nextColumn = 0;
        } else if (xml.isEnd() && xml.name() == QLatin1StringView("row")) {
            if (!rows.EndRow()) break;
        } else if (xml.isStart(QLatin1StringView("c"))) {
            const qint64 column = columnOf(xml.attribute(QLatin1StringView("r")));
            // A cell names its place; cells left out before it are empty.
            const qint64 empties = column > nextColumn ? column - nextColumn : 0;
            nextColumn += empties + 1;
            const QString type = xml.attribute(QLatin1StringView("t")).toString();
            bool styleOk = false;
            const qint64 style = xml.attribute(QLatin1StringView("s")).toLongLong(&styleOk);
            const bool date = styleOk && style >= 0 && style < qint64(dateStyle.size()) &&
                              dateStyle[size_t(style)];
            QString v, inline_;
            bool haveInline = false;
            const int d = xml.depth();
            while (xml.inside(d)) {
                if (xml.isStart(QLatin1StringView("v"))) {
                    const int vd = xml.depth();
                    while (xml.inside(vd))
                        if (xml.isText()) v += xml.text();
                } else if (xml.isStart(QLatin1StringView("is"))) {
                    inline_ = richText(xml);
                    haveInline = true;
                } else if (xml.isStart()) {
                    xml.skip(); // a formula, or what a later edition adds
                }
            }
            QString value;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qint64 i = v.trimmed().toLongLong(&ok);
                if (!ok || i < 0 || i >= qint64(strings.size())) {
                    why = QStringLiteral("sheet \"%1\" names shared string %2, which the workbook "
                                         "does not have")
                              .arg(names[chosen], v.trimmed().left(20));
                    return false;
                }
                value = strings[size_t(i)];
            } else if (type == QLatin1String("inlineStr")) {
                value = withCrLf(haveInline ? inline_ : v);
            } else if (type == QLatin1String("b")) {
                value = v.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                          : QStringLiteral("FALSE");
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                value = withCrLf(v);
            } else if (type == QLatin1String("d")) {
                const QDate day = QDate::fromString(v.left(10), Qt::ISODate);
                value = day.isValid() ? day.toString(QStringLiteral("yyyy/MM/dd")) : v;
            } else if (!v.isEmpty()) {
                value = date ? showDate(v) : showNumber(v);
            }
            if (!rows.Add(value, empties)) break;
        }
    }
    if (xml.failed(why)) return false;
    if (!rows.Error().isEmpty()) {
        why = rows.Error();
        return false;
    }
    return rows.EndRow() || (why = rows.Error(), false);
}

// ------------------------------------------------------------------ ods

// The longest value a cell may give: as long as a whole record file.
constexpr qint64 kMaxValueChars = limits::kMaxDataFileBytes;

// A repeat count of a row or cell: at least 1.
qint64 repeatOf(QStringView v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok && n > 1 ? std::min(n, qint64(1) << 31) : 1;
}

// The text of a paragraph (<text:p>, <text:h>) just started.
void paragraphText(Xml& xml, QString& s) {
    const int d = xml.depth();
    while (xml.inside(d)) {
        if (xml.isText()) {
            s += xml.text();
        } else if (xml.isStart(QLatin1StringView("s"))) {
            // Spaces as many as it says, but never past what a value may
            // hold: a few bytes of XML must not ask for gigabytes.
            const qint64 room = std::max<qint64>(0, kMaxValueChars + 1 - s.size());
            s += QString(qsizetype(std::min(repeatOf(xml.attribute(QLatin1StringView("c"))), room)),
                         QLatin1Char(' '));
        } else if (xml.isStart(QLatin1StringView("tab"))) {
            s += QLatin1Char('\t');
        } else if (xml.isStart(QLatin1StringView("line-break"))) {
            s += QStringLiteral("\r\n");
        } else if (xml.isStart(QLatin1StringView("annotation")) ||
                   xml.isStart(QLatin1StringView("note")) ||
                   xml.isStart(QLatin1StringView("ruby-text"))) {
            xml.skip(); // comments, notes and reading guides are not the cell's text
        }
    }
}

// The text a cell just started shows: its paragraphs joined by a line
// break, or, for a cell without any, its value by its type.
QString odsCellText(Xml& xml) {
    const QString type = xml.attribute(QLatin1StringView("value-type")).toString();
    QString value;
    if (type == QLatin1String("date"))
        value = xml.attribute(QLatin1StringView("date-value")).toString();
    else if (type == QLatin1String("boolean"))
        value = xml.attribute(QLatin1StringView("boolean-value")).toString();
    else if (type == QLatin1String("time"))
        value = xml.attribute(QLatin1StringView("time-value")).toString();
    else if (type == QLatin1String("string"))
        value = xml.attribute(QLatin1StringView("string-value")).toString();
    else if (!type.isEmpty())
        value = showNumber(xml.attribute(QLatin1StringView("value")));
    QString text;
    bool paragraphs = false;
    const int d = xml.depth();
    while (xml.inside(d)) {
        if (xml.isStart(QLatin1StringView("p")) || xml.isStart(QLatin1StringView("h"))) {
            if (paragraphs) text += QStringLiteral("\r\n");
            paragraphs = true;
            paragraphText(xml, text);
        } else if (xml.isStart()) {
            xml.skip(); // comments, shapes, sub-tables
        }
    }
    if (paragraphs) return text;
    if (type == QLatin1String("date")) {
        const QDate day = QDate::fromString(value.left(10), Qt::ISODate);
        if (day.isValid()) return day.toString(QStringLiteral("yyyy/MM/dd"));
    }
    return value;
}

bool readOds(workbook::Parts& zip, const QString& sheet, TRecordRows& rows, QString& why) {
    // OpenDocument encrypts parts itself, inside a plain archive: the
    // manifest says so, and the part is no XML then.
    if (zip.has(QStringLiteral("META-INF/manifest.xml"))) {
        QByteArray manifest;
        if (!zip.read(QStringLiteral("META-INF/manifest.xml"), manifest, why)) return false;
        if (manifest.contains("encryption-data")) {
            why = QStringLiteral("the workbook is protected by a password; save it without one");
            return false;
        }
    }
    const QString part = QStringLiteral("content.xml");
    if (!zip.has(part)) {
        why = QStringLiteral("not an .ods workbook (the archive has no content.xml)");
        return false;
    }
    QByteArray bytes;
    if (!zip.read(part, bytes, why)) return false;

    // The names first, so that a sheet named "2" wins over the second one.
    QStringList names;
    {
        Xml xml(bytes, part);
        while (xml.next()) {
            if (xml.isStart(QLatin1StringView("table"))) {
                if (names.size() >= 65536) break;
                names << xml.attribute(QLatin1StringView("name")).toString();
                xml.skip();
            }
        }
        if (xml.failed(why)) return false;
    }
    const int chosen = chooseSheet(names, sheet, why);
    if (chosen < 0) return false;

    Xml xml(bytes, part);
    int table = -1;
    while (xml.next()) {
        if (!xml.isStart(QLatin1StringView("table"))) continue;
        if (++table < chosen) {
            xml.skip();
            continue;
        }
        // Rows, also those inside row groups and header rows; sub-tables
        // inside cells are skipped with the cell's other content.
        const int td = xml.depth();
        struct Value {
            qint64 Empties;
            QString Text;
        };
        std::vector<Value> row;
        while (xml.inside(td)) {
            if (!xml.isStart(QLatin1StringView("table-row"))) continue;
            const qint64 repeat =
                repeatOf(xml.attribute(QLatin1StringView("number-rows-repeated")));
            row.clear();
            qint64 empties = 0, columns = 0;
            const int rd = xml.depth();
            while (xml.inside(rd)) {
                const bool covered = xml.isStart(QLatin1StringView("covered-table-cell"));
                if (!covered && !xml.isStart(QLatin1StringView("table-cell"))) {
                    if (xml.isStart()) xml.skip();
                    continue;
                }
                const qint64 times =
                    repeatOf(xml.attribute(QLatin1StringView("number-columns-repeated")));
                // A cell under a merged one shows nothing.
                QString text = odsCellText(xml);
                if (text.size() > kMaxValueChars) {
                    why = QStringLiteral("a cell of row %1 holds more than %2 characters (the "
                                         "limit for a value)")
                              .arg(rows.Rows() + 1)
                              .arg(kMaxValueChars);
                    return false;
                }
                if (covered || text.isEmpty()) {
                    empties += times;
                    continue;
                }
                // Empty cells count only before a value, so the thousand
                // empty columns that end each row cost nothing.
                if (columns + empties + times > limits::kMaxRecordLineValues) {
                    why = limitError(rows.Rows() + 1);
                    return false;
                }
                columns += empties + times;
                for (qint64 k = 0; k < times; ++k) {
                    row.push_back({empties, text});
                    empties = 0;
                }
            }
            // An empty row, however often repeated, gives nothing; a row
            // with values repeats until a limit of record files stops it.
            if (row.empty()) continue;
            for (qint64 r = 0; r < repeat; ++r) {
                for (const Value& v : row)
                    if (!rows.Add(v.Text, v.Empties)) break;
                if (!rows.EndRow()) break;
            }
            if (!rows.Error().isEmpty()) break;
        }
        break;
    }
    if (xml.failed(why)) return false;
    if (!rows.Error().isEmpty()) {
        why = rows.Error();
        return false;
    }
    return true;
}

} // namespace

bool workbook::readRows(Parts& parts, bool ods, const QString& sheet, TRecordRows& rows,
                        QString* error) {
    QString why;
    if (ods ? readOds(parts, sheet, rows, why) : readXlsx(parts, sheet, rows, why)) return true;
    if (error) *error = why;
    return false;
}

bool ReadWorkbookRows(const QByteArray& bytes, bool ods, const QString& sheet, TRecordRows& rows,
                      QString* error) {
    // A workbook saved with a password is no ZIP archive but a compound
    // file, as are the workbooks of old editions (.xls): say which.
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (error)
            *error = QStringLiteral("the workbook is protected by a password or in an old format; "
                                    "save it without a password as .xlsx or .ods");
        return false;
    }
    ZipArchive zip(bytes);
    QString why;
    if (!zip.open(why)) {
        if (error) *error = QStringLiteral("not a workbook: %1").arg(why);
        return false;
    }
    return workbook::readRows(zip, ods, sheet, rows, error);
}
