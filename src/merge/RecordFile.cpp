#include "merge/RecordFile.h"

#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>

namespace {

bool isCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isCp932Trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

bool validUtf8(const QByteArray& s, qsizetype from, bool& nonAscii, bool& wide) {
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

// Every byte pair is a CP932 character and iconv knows all of them.
bool validCp932(const QByteArray& s, qsizetype from) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = from; i < n; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!isCp932Lead(b) || i + 1 >= n || !isCp932Trail(p[i + 1])) return false;
        ++i;
    }
    // The layout is right; codes that no character has come back from the
    // decoder as escaped bytes.
    const QString text = cp932::decode(QByteArrayView(s).sliced(from));
    for (QChar c : text)
        if (c.unicode() >= 0xDC00 && c.unicode() <= 0xDCFF)
            return false;
    return true;
}

constexpr char kBom[] = "\xEF\xBB\xBF";

QString unescapeSeparators(QString s, QChar sep) {
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i] == sep && s[i - 1] == QLatin1Char('\\')) s.remove(--i, 1);
    return s;
}

bool readWhole(const QString& path, QByteArray& out, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile f(path);
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("%1: not a file").arg(path));
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("%1: %2").arg(path, f.errorString()));
    if (f.size() > kMaxRecordFileBytes)
        return fail(QStringLiteral("%1: the file is larger than the limit of %2 MB for data files")
                        .arg(path)
                        .arg(kMaxRecordFileBytes / (1024 * 1024)));
    // Read in pieces: a file that grows while it is read, or reports no
    // size, still stops at the limit.
    out.clear();
    out.reserve(f.size());
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(piece.data(), piece.size());
        if (n < 0) return fail(QStringLiteral("%1: %2").arg(path, f.errorString()));
        if (n == 0) break;
        out.append(piece.constData(), n);
        if (out.size() > kMaxRecordFileBytes)
            return fail(
                QStringLiteral("%1: the file is larger than the limit of %2 MB for data files")
                    .arg(path)
                    .arg(kMaxRecordFileBytes / (1024 * 1024)));
    }
    return true;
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
    return encoding == TTextEncoding::Utf8 ? QString::fromUtf8(bytes) : cp932::decode(bytes);
}

// ------------------------------------------------------------------ TRecordFile

QChar TRecordFile::SeparatorFor(const QString& fileName) {
    return QFileInfo(fileName).suffix().toUpper() == QLatin1String("CSV") ? QLatin1Char(',')
                                                                          : QLatin1Char('\t');
}

std::unique_ptr<TRecordFile> TRecordFile::Load(const QString& path, QString* error) {
    QByteArray bytes;
    if (!readWhole(path, bytes, error)) return nullptr;
    auto file = Parse(bytes, QFileInfo(path).fileName(), error);
    if (!file && error) *error = QStringLiteral("%1: %2").arg(path, *error);
    return file;
}

std::unique_ptr<TRecordFile> TRecordFile::Parse(const QByteArray& bytes, const QString& fileName,
                                                QString* error) {
    auto fail = [error](const QString& why) -> std::unique_ptr<TRecordFile> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() > kMaxRecordFileBytes)
        return fail(QStringLiteral("the data is larger than the limit of %1 MB for data files")
                        .arg(kMaxRecordFileBytes / (1024 * 1024)));
    if (std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return fail(QStringLiteral("not a text file (it holds zero bytes)"));

    std::unique_ptr<TRecordFile> f(new TRecordFile);
    f->fileName_ = fileName;
    f->separator_ = SeparatorFor(fileName);
    int bom = 0;
    f->encoding_ = DetectTextEncoding(bytes, &bom);
    f->text_ = bytes;
    const bool cp932 = f->encoding_ == TTextEncoding::Cp932;
    const auto* p = reinterpret_cast<const unsigned char*>(f->text_.constData());
    const quint32 n = quint32(f->text_.size());
    const unsigned char sep = f->separator_.toLatin1();

    QByteArray previousKey;
    bool havePrevious = false;
    // The key as compared: unquoted, escaped separators as plain ones.
    auto keyBytes = [&](const Cell& c) {
        QByteArray k(f->text_.constData() + c.Pos, c.Len);
        if (c.Flags & kUnescape) {
            for (qsizetype i = 1; i < k.size(); ++i)
                if (uchar(k[i]) == sep && k[i - 1] == '\\') k.remove(--i, 1);
        }
        if ((c.Flags & kUnquote) && k.startsWith('"')) {
            const qsizetype close = k.indexOf('"', 1);
            k = close < 0 ? k.mid(1) : k.mid(1, close - 1);
        }
        return k;
    };

    quint32 i = quint32(bom);
    while (i < n) {
        quint32 end = i;
        while (end < n && p[end] != '\n' && p[end] != '\r') ++end;
        const quint32 next = end < n && p[end] == '\r' && end + 1 < n && p[end + 1] == '\n'
                                 ? end + 2
                                 : std::min(n, end + 1);
        if (end > i) {
            const quint32 firstCell = quint32(f->cells_.size());
            quint32 start = i;
            bool backslash = false, escaped = false, anySeparator = false;
            for (quint32 k = i; k < end; ++k) {
                const unsigned char b = p[k];
                if (cp932 && isCp932Lead(b) && k + 1 < end) {
                    ++k;
                    backslash = false;
                    continue;
                }
                if (b == sep) {
                    if (backslash) {
                        escaped = true;
                    } else {
                        f->cells_.push_back({start, k - start,
                                             quint8(kUnquote | kVerticalTab | (escaped ? kUnescape : 0))});
                        start = k + 1;
                        escaped = false;
                        anySeparator = true;
                    }
                    backslash = false;
                    continue;
                }
                backslash = b == '\\';
            }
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

            Cell key = f->cells_[firstCell];
            if (!anySeparator) key = {i, end - i, 0};  // the whole line, as written
            const QByteArray k = keyBytes(key);
            if (!havePrevious || k != previousKey) {
                f->records_.push_back({key, quint32(f->lineStart_.size() - 1), 0});
                previousKey = k;
                havePrevious = true;
            }
            ++f->records_.back().Lines;
        }
        i = next;
    }
    f->lineStart_.push_back(quint32(f->cells_.size()));
    if (f->records_.empty()) return fail(QStringLiteral("the file holds no records"));
    f->cells_.shrink_to_fit();
    f->lineStart_.shrink_to_fit();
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

TKeyUnit TRecordFile::Record(int record) const {
    TKeyUnit u;
    u.Key = KeyAt(record);
    for (int l = 0; l < LineCount(record); ++l) u.Lines.push_back(LineValues(record, l));
    return u;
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
    for (const QFileInfo& fi : filesOf(folder, {QStringLiteral("CSV"), QStringLiteral("TAB")}))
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

void TFieldUnit::LoadFolder(const QString& folder) {
    for (const QFileInfo& fi : filesOf(folder, {QStringLiteral("CSV")})) {
        QByteArray bytes;
        if (!readWhole(fi.filePath(), bytes, nullptr)) continue;
        int bom = 0;
        const TTextEncoding enc = DetectTextEncoding(bytes, &bom);
        const QString text = DecodeText(QByteArrayView(bytes).sliced(bom), enc);
        QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        if (lines.isEmpty()) continue;
        list_.push_back({fi.fileName(), lines});
        names_ << fi.fileName();
    }
}
