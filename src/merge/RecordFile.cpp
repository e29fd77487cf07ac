#include "merge/RecordFile.h"

#include "merge/AddressRules.h"
#include "merge/RecordSources.h"
#include "platform/Cp932.h"
#include "platform/Limits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>

namespace {

bool validUtf8(QByteArrayView s, qsizetype from, bool& nonAscii, bool& wide) {
    nonAscii = wide = false;
    const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = from; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int more;
        unsigned min;
        unsigned cp;
        if ((b & 0xE0) == 0xC0) more = 1, min = 0x80, cp = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) more = 2, min = 0x800, cp = b & 0x0F, wide = true;
        else if ((b & 0xF8) == 0xF0) more = 3, min = 0x10000, cp = b & 0x07, wide = true;
        else return false;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

// Every byte or pair of bytes is a character that CP932 has.
bool validCp932(const QByteArray& s, qsizetype from) {
    return cp932::countDamaged(QByteArrayView(s).sliced(from)) == 0;
}

constexpr char kBom[] = "\xEF\xBB\xBF";

QString unescapeSeparators(QString s, QChar sep) {
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i] == sep && s[i - 1] == QLatin1Char('\\')) s.remove(--i, 1);
    return s;
}

QString tooLarge(const QString& what) {
    return QStringLiteral("%1 is larger than the limit of %2 MiB for data files")
        .arg(what)
        .arg(limits::kMaxDataFileBytes >> 20);
}

QString tooManyLines() {
    return QStringLiteral("the file has more than %1 lines (the limit for data files)")
        .arg(limits::kMaxDataFileLines);
}

bool readWhole(const QString& path, QByteArray& out, QString* error) {
    // The shared reader takes only a regular file and never waits on a pipe
    // put in its place; the messages stay those of data files.
    QString why;
    switch (limits::readRegularFile(path, limits::kMaxDataFileBytes, out, &why)) {
    case limits::FileProblem::None:
        return true;
    case limits::FileProblem::NotRegular:
        why = QStringLiteral("%1: not a file").arg(path);
        break;
    case limits::FileProblem::TooLarge:
        why = QStringLiteral("%1: %2").arg(path, tooLarge(QStringLiteral("the file")));
        break;
    case limits::FileProblem::Missing:
    case limits::FileProblem::Unreadable:
        break;
    }
    if (error) *error = why;
    return false;
}

// Calls line(start, end, number) for each line of p[from, n) that holds
// anything; `number` counts from 1 as an editor does. A line ends at CR LF,
// CR or LF. False as soon as `line` says so.
template <typename Line>
bool forEachLine(const unsigned char* p, quint32 from, quint32 n, Line&& line) {
    quint32 number = 1;
    for (quint32 i = from; i < n; ++number) {
        quint32 end = i;
        while (end < n && p[end] != '\n' && p[end] != '\r')
            ++end;
        if (end > i && !line(i, end, number)) return false;
        i = end < n && p[end] == '\r' && end + 1 < n && p[end + 1] == '\n' ? end + 2
                                                                           : std::min(n, end + 1);
    }
    return true;
}

// Cuts one line of a record file p[from, end) at its separators; a
// separator after a backslash belongs to the value. In CP932 text the
// second byte of a character is never taken for a separator or a
// backslash, and a lead byte without its trail byte takes nothing with it
// (cp932::charLength), as the values are decoded later. cut(start, stop,
// escaped) is called for each value but the last; returns where the last
// one starts, `escaped` whether it holds escaped separators.
template <typename Cut>
quint32 cutLine(const unsigned char* p, quint32 from, quint32 end, bool cp932, unsigned char sep,
                bool& escaped, Cut&& cut) {
    quint32 start = from;
    bool backslash = false;
    escaped = false;
    for (quint32 k = from; k < end; ++k) {
        const unsigned char b = p[k];
        if (cp932 && b >= 0x80 && cp932::charLength(p + k, end - k) == 2) {
            ++k;
            backslash = false;
            continue;
        }
        if (b == sep) {
            if (backslash) {
                escaped = true;
            } else {
                cut(start, k, escaped);
                start = k + 1;
                escaped = false;
            }
            backslash = false;
            continue;
        }
        backslash = b == '\\';
    }
    return start;
}

} // namespace

TTextEncoding DetectTextEncoding(const QByteArray& bytes, int* bomLength) {
    if (bomLength) *bomLength = 0;
    if (bytes.startsWith(kBom)) {
        if (bomLength) *bomLength = 3;
        return TTextEncoding::Utf8;
    }
    bool nonAscii = false, wide = false;
    if (!validUtf8(bytes, 0, nonAscii, wide) || !nonAscii) return TTextEncoding::Cp932;
    // Japanese text in UTF-8 (three-byte sequences all through the file)
    // often happens to pair up as CP932 bytes too, into text no one wrote;
    // a CP932 file, whose kanji have trail bytes below 0x80 or two-byte
    // lead bytes, is practically never valid UTF-8 with such sequences.
    if (wide || !validCp932(bytes, 0)) return TTextEncoding::Utf8;
    return TTextEncoding::Cp932;
}

QString DecodeText(QByteArrayView bytes, TTextEncoding encoding) {
    return encoding == TTextEncoding::Utf8 ? QString::fromUtf8(bytes) : cp932::decodeData(bytes);
}

qsizetype CountDamaged(QByteArrayView bytes, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Cp932) return cp932::countDamaged(bytes);
    bool nonAscii, wide;
    if (validUtf8(bytes, 0, nonAscii, wide)) return 0;
    // Qt puts U+FFFD in for what is not UTF-8; those the file wrote itself
    // (EF BF BD, which no broken sequence can take in) do not count.
    const qsizetype replaced = QString::fromUtf8(bytes).count(QChar(QChar::ReplacementCharacter));
    qsizetype written = 0;
    for (qsizetype at = 0; (at = bytes.indexOf("\xEF\xBF\xBD", at)) >= 0; at += 3)
        ++written;
    return replaced - written;
}

// ------------------------------------------------------------------ TRecordFile

QChar TRecordFile::SeparatorFor(const QString& fileName) {
    return QFileInfo(fileName).suffix().toUpper() == QLatin1String("CSV") ? QLatin1Char(',')
                                                                          : QLatin1Char('\t');
}

TRecordFile::SourceKind TRecordFile::SourceKindFor(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    if (suffix == QLatin1String("ODS")) return SourceKind::Ods;
    if (suffix == QLatin1String("XLSX")) return SourceKind::Xlsx;
    if (suffix == QLatin1String("VCF")) return SourceKind::VCard;
    return SourceKind::Text;
}

std::unique_ptr<TRecordFile> TRecordFile::Load(const QString& path, QString* error,
                                               TRecordReadOptions options) {
    QByteArray bytes;
    if (!readWhole(path, bytes, error)) return nullptr;
    auto file = Parse(bytes, QFileInfo(path).fileName(), error, options);
    if (!file && error) *error = QStringLiteral("%1: %2").arg(path, *error);
    return file;
}

std::unique_ptr<TRecordFile> TRecordFile::Parse(const QByteArray& bytes, const QString& fileName,
                                                QString* error, TRecordReadOptions options) {
    const QString& sheet = options.Sheet;
    auto fail = [error](const QString& why) -> std::unique_ptr<TRecordFile> {
        if (error) *error = why;
        return nullptr;
    };
    const SourceKind kind = SourceKindFor(fileName);
    if (!sheet.isEmpty() && kind != SourceKind::Ods && kind != SourceKind::Xlsx)
        return fail(QStringLiteral("only a workbook (.ods, .xlsx) has sheets to choose from"));
    if (kind == SourceKind::Text) return parseText(bytes, fileName, error, options.HeaderLine);
    if (bytes.size() > limits::kMaxDataFileBytes) return fail(tooLarge(QStringLiteral("the data")));
    TRecordRows rows;
    QString why;
    if (kind == SourceKind::VCard) {
        qsizetype damaged = 0;
        if (!ReadVCardRows(bytes, rows, &why, &damaged)) return fail(why);
        auto file = FromRows(std::move(rows), fileName, true, true, error);
        if (file) file->damaged_ = damaged;
        return file;
    }
    if (!ReadWorkbookRows(bytes, kind == SourceKind::Ods, sheet, rows, &why)) return fail(why);
    return FromRows(std::move(rows), fileName, false, false, error, options.HeaderLine);
}

std::unique_ptr<TRecordFile> TRecordFile::FromRows(TRecordRows&& rows, const QString& fileName,
                                                   bool rowPerRecord, bool namedColumns,
                                                   QString* error, bool headerLine) {
    if (!rows.error_.isEmpty()) {
        if (error) *error = rows.error_;
        return nullptr;
    }
    if (rows.valueEnd_.size() > rows.rowFirst_ && !rows.EndRow()) {
        if (error) *error = rows.error_;
        return nullptr;
    }
    if (rows.rowStart_.empty()) {
        if (error) *error = QStringLiteral("the file holds no records");
        return nullptr;
    }
    std::unique_ptr<TRecordFile> f(new TRecordFile);
    f->fileName_ = fileName;
    f->separator_ = SeparatorFor(fileName);
    f->encoding_ = TTextEncoding::Utf8;
    f->namedColumns_ = namedColumns;
    f->header_ = namedColumns || headerLine;
    f->text_ = std::move(rows.text_);
    const size_t lines = rows.rowStart_.size();
    const size_t values = rows.valueEnd_.size();
    // Each line keeps its values and, as a line of a CSV file does, one
    // more: empty, as after a closing separator. A sheet shows its cells
    // after the last value empty, and the columns of an address book are
    // fixed: none of them may read a neighbour's value again.
    f->cells_.reserve(values + lines);
    f->lineStart_.reserve(lines + 1);
    f->records_.reserve(lines);
    auto cellOf = [&](size_t v) {
        const quint32 from = v == 0 ? 0 : rows.valueEnd_[v - 1];
        return Cell{from, rows.valueEnd_[v] - from, 0};
    };
    for (size_t l = 0; l < lines; ++l) {
        const size_t first = rows.rowStart_[l];
        const size_t end = l + 1 < lines ? rows.rowStart_[l + 1] : values;
        const quint32 firstCell = quint32(f->cells_.size());
        for (size_t v = first; v < end; ++v)
            f->cells_.push_back(cellOf(v));
        f->cells_.push_back({f->cells_.back().Pos + f->cells_.back().Len, 0, 0});
        f->lineStart_.push_back(firstCell);
        // The line of names keeps its values for ColumnNames() but is no
        // record.
        if (f->header_ && l == 0) continue;
        const Cell key = f->cells_[firstCell];
        const QByteArrayView k(f->text_.constData() + key.Pos, key.Len);
        const bool same = !rowPerRecord && !f->records_.empty() &&
                          k == QByteArrayView(f->text_.constData() + f->records_.back().KeyCell.Pos,
                                              f->records_.back().KeyCell.Len);
        if (!same) f->records_.push_back({key, quint32(f->lineStart_.size() - 1), 0});
        ++f->records_.back().Lines;
    }
    f->lineStart_.push_back(quint32(f->cells_.size()));
    f->records_.shrink_to_fit();
    rows.valueEnd_ = {};
    rows.rowStart_ = {};
    return f;
}

// ------------------------------------------------------------------ TRecordRows

bool TRecordRows::fail(const QString& why) {
    if (error_.isEmpty()) error_ = why;
    return false;
}

bool TRecordRows::Add(QStringView value, qint64 empties) {
    if (!error_.isEmpty()) return false;
    // Empty values are only counted until a value follows them: those at
    // the end of a row go, however many a sheet repeats.
    pending_ += empties;
    if (value.isEmpty()) {
        ++pending_;
        return true;
    }
    const qint64 here = qint64(rowKept_) + pending_ + 1;
    if (here > limits::kMaxRecordLineValues)
        return fail(QStringLiteral("row %1 has more than %2 values (the limit for record files)")
                        .arg(Rows() + 1)
                        .arg(limits::kMaxRecordLineValues));
    if (kept_ + here > limits::kMaxRecordValues)
        return fail(QStringLiteral("the file has more than %1 values (the limit for record files)")
                        .arg(limits::kMaxRecordValues));
    const QByteArray utf8 = value.toUtf8();
    if (qint64(text_.size()) + utf8.size() > kMaxRowsTextBytes)
        return fail(QStringLiteral("the values hold more than %1 MiB of text (the limit for "
                                   "record files)")
                        .arg(kMaxRowsTextBytes >> 20));
    // The empty values before it, and those held back since the last
    // value that was not empty.
    const quint32 end = quint32(text_.size());
    valueEnd_.resize(size_t(rowFirst_) + size_t(here - 1), end);
    text_ += utf8;
    valueEnd_.push_back(quint32(text_.size()));
    rowKept_ = quint32(here);
    pending_ = 0;
    return true;
}

bool TRecordRows::EndRow() {
    if (!error_.isEmpty()) return false;
    pending_ = 0;
    if (rowKept_ == 0) return true; // nothing but empty values: no row
    if (Rows() >= limits::kMaxDataFileLines)
        return fail(QStringLiteral("the file has more than %1 rows (the limit for data files)")
                        .arg(limits::kMaxDataFileLines));
    rowStart_.push_back(rowFirst_);
    kept_ += rowKept_;
    rowFirst_ = quint32(valueEnd_.size());
    rowKept_ = 0;
    return true;
}

std::unique_ptr<TRecordFile> TRecordFile::parseText(const QByteArray& bytes,
                                                    const QString& fileName, QString* error,
                                                    bool headerLine) {
    auto fail = [error](const QString& why) -> std::unique_ptr<TRecordFile> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() > limits::kMaxDataFileBytes) return fail(tooLarge(QStringLiteral("the data")));
    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return fail(QStringLiteral("not a text file (it holds zero bytes)"));

    int bom = 0;
    const TTextEncoding encoding = DetectTextEncoding(bytes, &bom);
    const bool cp932 = encoding == TTextEncoding::Cp932;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const quint32 n = quint32(bytes.size());
    const QChar separator = SeparatorFor(fileName);
    const unsigned char sep = uchar(separator.toLatin1());

    // Counted first, against the limits, so that the tables below are
    // sized once: growing them would briefly hold them twice over.
    qint64 lines = 0, values = 0;
    QString why;
    forEachLine(p, quint32(bom), n, [&](quint32 from, quint32 end, quint32 number) {
        qint64 here = 1;
        bool escaped;
        cutLine(p, from, end, cp932, sep, escaped, [&](quint32, quint32, bool) { ++here; });
        if (++lines > limits::kMaxDataFileLines) {
            why = tooManyLines();
            return false;
        }
        if (here > limits::kMaxRecordLineValues) {
            why = QStringLiteral("line %1 has more than %2 values (the limit for record files)")
                      .arg(number)
                      .arg(limits::kMaxRecordLineValues);
            return false;
        }
        values += here;
        if (values > limits::kMaxRecordValues) {
            why = QStringLiteral("the file has more than %1 values (the limit for record files)")
                      .arg(limits::kMaxRecordValues);
            return false;
        }
        return true;
    });
    if (!why.isEmpty()) return fail(why);
    if (lines == 0) return fail(QStringLiteral("the file holds no records"));

    std::unique_ptr<TRecordFile> f(new TRecordFile);
    f->fileName_ = fileName;
    f->separator_ = separator;
    f->encoding_ = encoding;
    f->header_ = headerLine;
    f->damaged_ = CountDamaged(QByteArrayView(bytes).sliced(bom), encoding);
    f->text_ = bytes;
    // Each line keeps its values and the extra one after them.
    f->cells_.reserve(size_t(values + lines));
    f->lineStart_.reserve(size_t(lines + 1));
    f->records_.reserve(size_t(lines));

    QByteArray previousKey, scratch;
    bool havePrevious = false;
    // The key as compared: unquoted, escaped separators as plain ones. Most
    // keys are compared as they stand in the text, without a copy.
    auto keyBytes = [&](const Cell& c) -> QByteArrayView {
        const QByteArrayView k(bytes.constData() + c.Pos, c.Len);
        const bool unquote = (c.Flags & kUnquote) && k.startsWith('"');
        if (!(c.Flags & kUnescape) && !unquote) return k;
        scratch = k.toByteArray();
        if (c.Flags & kUnescape) {
            for (qsizetype i = 1; i < scratch.size(); ++i)
                if (uchar(scratch[i]) == sep && scratch[i - 1] == '\\') scratch.remove(--i, 1);
        }
        if (unquote && scratch.startsWith('"')) {
            const qsizetype close = scratch.indexOf('"', 1);
            scratch = close < 0 ? scratch.mid(1) : scratch.mid(1, close - 1);
        }
        return scratch;
    };

    forEachLine(p, quint32(bom), n, [&](quint32 i, quint32 end, quint32) {
        const quint32 firstCell = quint32(f->cells_.size());
        bool escaped = false, anySeparator = false;
        const quint32 start =
            cutLine(p, i, end, cp932, sep, escaped, [&](quint32 from, quint32 stop, bool esc) {
                f->cells_.push_back(
                    {from, stop - from, quint8(kUnquote | kVerticalTab | (esc ? kUnescape : 0))});
                anySeparator = true;
            });
        const quint8 esc = escaped ? kUnescape : 0;
        f->cells_.push_back({start, end - start, quint8(kUnquote | kVerticalTab | esc)});
        // One more value after the last: columns beyond the real ones
        // read the last value again, or nothing after a closing
        // separator.
        if (start == end && anySeparator)
            f->cells_.push_back({end, 0, 0});
        else
            f->cells_.push_back({start, end - start, quint8(kUnquote | esc)});
        f->lineStart_.push_back(firstCell);
        // The header line keeps its values for ColumnNames() but is no
        // record, so it neither prints nor starts the first key.
        if (f->header_ && f->lineStart_.size() == 1) return true;

        Cell key = f->cells_[firstCell];
        if (!anySeparator) key = {i, end - i, 0}; // the whole line, as written
        const QByteArrayView k = keyBytes(key);
        if (!havePrevious || k != QByteArrayView(previousKey)) {
            f->records_.push_back({key, quint32(f->lineStart_.size() - 1), 0});
            previousKey = k.toByteArray();
            havePrevious = true;
        }
        ++f->records_.back().Lines;
        return true;
    });
    f->lineStart_.push_back(quint32(f->cells_.size()));
    // Lines of one key share a record; what was set aside for more goes.
    f->records_.shrink_to_fit();
    return f;
}

QString TRecordFile::cellText(const Cell& c) const {
    QString s = DecodeText(QByteArrayView(text_.constData() + c.Pos, c.Len), encoding_);
    if (c.Flags & kUnescape) s = unescapeSeparators(std::move(s), separator_);
    if ((c.Flags & kUnquote) && s.startsWith(QLatin1Char('"'))) {
        const qsizetype close = s.indexOf(QLatin1Char('"'), 1);
        s = close < 0 ? s.mid(1) : s.mid(1, close - 1);
    }
    if (c.Flags & kVerticalTab) s.replace(QLatin1Char('\v'), QStringLiteral("\r\n"));
    return s;
}

QString TRecordFile::KeyAt(int record) const {
    if (record < 0 || record >= RecordCount()) return {};
    return cellText(records_[size_t(record)].KeyCell);
}

int TRecordFile::IndexOfKey(const QString& key) const {
    if (!keyIndex_) {
        keyIndex_.emplace();
        keyIndex_->reserve(RecordCount());
        // Walked backwards so that the first record of a key is the one kept.
        for (int r = RecordCount() - 1; r >= 0; --r) keyIndex_->insert(KeyAt(r), r);
    }
    return keyIndex_->value(key, -1);
}

int TRecordFile::LineCountOfKey(const QString& key) const {
    const int r = IndexOfKey(key);
    return r < 0 ? -1 : LineCount(r);
}

const TAddressRules* TRecordFile::AddressRules() const {
    return &RecordAddressRules();
}

int TRecordFile::LineCount(int record) const {
    if (record < 0 || record >= RecordCount()) return -1;
    return int(records_[size_t(record)].Lines);
}

QString TRecordFile::ValueAt(int record, int line, int column) const {
    if (record < 0 || record >= RecordCount() || line < 0 || column < 0) return {};
    const RecordSpan& r = records_[size_t(record)];
    if (quint32(line) >= r.Lines) return {};
    const quint32 l = r.FirstLine + quint32(line);
    const quint32 first = lineStart_[l], last = lineStart_[l + 1];
    if (quint32(column) >= last - first) return {};
    return cellText(cells_[first + quint32(column)]);
}

QStringList TRecordFile::LineValues(int record, int line) const {
    QStringList out;
    if (record < 0 || record >= RecordCount() || line < 0) return out;
    const RecordSpan& r = records_[size_t(record)];
    if (quint32(line) >= r.Lines) return out;
    const quint32 l = r.FirstLine + quint32(line);
    for (quint32 c = lineStart_[l]; c < lineStart_[l + 1]; ++c) out << cellText(cells_[c]);
    return out;
}

int TRecordFile::ValueCount(int record, int line) const {
    if (record < 0 || record >= RecordCount() || line < 0) return -1;
    const RecordSpan& r = records_[size_t(record)];
    if (quint32(line) >= r.Lines) return -1;
    const quint32 l = r.FirstLine + quint32(line);
    return int(lineStart_[l + 1] - lineStart_[l]);
}

QStringList TRecordFile::TextLine(int line) const {
    QStringList out;
    if (line < 0 || line >= TextLineCount()) return out;
    // The last cell of a line is the extra value, not a column.
    for (quint32 c = lineStart_[size_t(line)]; c + 1 < lineStart_[size_t(line) + 1]; ++c)
        out << cellText(cells_[c]);
    return out;
}

TKeyUnit TRecordFile::Record(int record) const {
    TKeyUnit u;
    u.Key = KeyAt(record);
    for (int l = 0; l < LineCount(record); ++l) u.Lines.push_back(LineValues(record, l));
    return u;
}

// ------------------------------------------------------------------ header guess

namespace {

// A value a spreadsheet writes for a number, an amount, a telephone or
// postal number, or a date: digits with the signs, separators and date
// words such values carry, and no other letter.
bool looksLikeNumberOrDate(const QString& value) {
    const QString v = value.trimmed();
    bool digit = false;
    for (const QChar c : v) {
        if (c.isDigit()) {
            digit = true;
            continue;
        }
        static const QString kAllowed = QStringLiteral("+-.,/:()#%$¥￥ 　年月日時分秒－ー．，／：");
        if (!kAllowed.contains(c)) return false;
    }
    return digit;
}

} // namespace

bool LooksLikeHeader(const TRecordFile& file) {
    if (file.TextLineCount() < 2) return false;
    const QStringList names = file.TextLine(0);
    if (names.isEmpty()) return false;
    for (const QString& n : names)
        if (n.trimmed().isEmpty() || looksLikeNumberOrDate(n)) return false;
    auto hasNumber = [&file](int line) {
        const QStringList values = file.TextLine(line);
        return std::any_of(values.begin(), values.end(), looksLikeNumberOrDate);
    };
    if (hasNumber(1)) return true;
    if (QSet<QString>(names.begin(), names.end()).size() != names.size()) return false;
    // A few lines tell enough; a file of a million lines is not read whole
    // for a guess.
    constexpr int kLinesLooked = 20;
    for (int l = 2; l < std::min(file.TextLineCount(), kLinesLooked); ++l)
        if (hasNumber(l)) return true;
    return false;
}

// ------------------------------------------------------------------ collections

namespace {
QFileInfoList filesOf(const QString& folder, const QStringList& suffixes) {
    QFileInfoList out;
    for (const QFileInfo& fi :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (suffixes.contains(fi.suffix().toUpper())) out << fi;
    return out;
}
} // namespace

void TRecordUnit::LoadFolder(const QString& folder) {
    static const QStringList kinds = {QStringLiteral("CSV"),  QStringLiteral("TAB"),
                                      QStringLiteral("TXT"),  QStringLiteral("ODS"),
                                      QStringLiteral("XLSX"), QStringLiteral("VCF")};
    for (const QFileInfo& fi : filesOf(folder, kinds))
        AddFile(fi.filePath());
}

bool TRecordUnit::AddFile(const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    if (names_.contains(name)) {
        if (error) *error = QStringLiteral("%1 is loaded already").arg(name);
        return false;
    }
    auto file = TRecordFile::Load(path, error);
    if (!file) return false;
    list_.push_back(std::move(file));
    names_ << name;
    return true;
}

const TRecordFile* TRecordUnit::Find(const QString& fileName) const {
    const qsizetype i = names_.indexOf(fileName);
    return i < 0 ? nullptr : list_[size_t(i)].get();
}

bool TFieldUnit::ParseFile(const QByteArray& bytes, const QString& fileName, TFieldSon& out,
                           QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() > limits::kMaxDataFileBytes) return fail(tooLarge(QStringLiteral("the data")));
    // A zero byte is no text; cutting the file there would lose the rest
    // without a word.
    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return fail(QStringLiteral("not a text file (it holds zero bytes)"));
    int bom = 0;
    const TTextEncoding encoding = DetectTextEncoding(bytes, &bom);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Where each line starts and ends, counted before any is decoded. CR
    // and LF are never part of a CP932 character (cp932::charLength), so
    // cutting the bytes cuts the text where its decoded form would be cut.
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    for (qsizetype i = bom; i < n;) {
        qsizetype end = i;
        while (end < n && p[end] != '\n' && p[end] != '\r')
            ++end;
        if (qint64(spans.size()) >= limits::kMaxDataFileLines) return fail(tooManyLines());
        spans.emplace_back(i, end);
        i = end < n && p[end] == '\r' && end + 1 < n && p[end + 1] == '\n' ? end + 2 : end + 1;
        // The break that ends the file starts no line.
    }
    if (spans.empty()) return fail(QStringLiteral("the file holds no lines"));
    TFieldSon son;
    son.FileName = fileName;
    son.Lines.reserve(qsizetype(spans.size()));
    for (const auto& [from, end] : spans)
        son.Lines << DecodeText(QByteArrayView(bytes).sliced(from, end - from), encoding);
    son.DamagedChars = CountDamaged(QByteArrayView(bytes).sliced(bom), encoding);
    out = std::move(son);
    return true;
}

void TFieldUnit::LoadFolder(const QString& folder) {
    for (const QFileInfo& fi : filesOf(folder, {QStringLiteral("CSV")})) {
        QByteArray bytes;
        QString why;
        TFieldSon son;
        if (!readWhole(fi.filePath(), bytes, &why)) {
            errors_ << why;
            continue;
        }
        if (!ParseFile(bytes, fi.fileName(), son, &why)) {
            errors_ << QStringLiteral("%1: %2").arg(fi.filePath(), why);
            continue;
        }
        list_.push_back(std::move(son));
        names_ << fi.fileName();
    }
}
