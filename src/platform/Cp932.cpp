#include "platform/Cp932.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace {

// iconv descriptors are costly to open, so one of each direction is kept.
// They are plain statics behind a lock, not thread_local: a thread-local
// object with a destructor would pin a loadable module that links this
// code in memory until the thread ends.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-8");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of in as possible into out. Returns the number of
    // input bytes consumed; stops at the first unconvertible unit.
    size_t run(const char* in, size_t inLen, QByteArray& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLen;
        qsizetype used = out.size();
        out.resize(used + static_cast<qsizetype>(inLen * 2 + 16));
        for (;;) {
            char* dst = out.data() + used;
            size_t dstLeft = static_cast<size_t>(out.size() - used);
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = dst - out.data();
            if (r == static_cast<size_t>(-1) && errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            break;
        }
        out.resize(used);
        return inLen - srcLeft;
    }

private:
    iconv_t cd_;
};

// Bytes that are not CP932 are kept as the lone surrogates U+DC80..U+DCFF
// (the "surrogate escape" convention), so a string read from a file and
// written back gives the same bytes even where the file was damaged.
constexpr char16_t kEscapeBase = 0xDC00;

bool isEscape(const QString& s, qsizetype i) {
    const char16_t c = s[i].unicode();
    if (c < 0xDC80 || c > 0xDCFF) return false;
    return i == 0 || !QChar::isHighSurrogate(s[i - 1].unicode());
}

// What every character of CP932 reads as, asked of iconv once: the
// lenient decoder then needs no call per character and cannot disagree
// with charLength() about where a character ends.
constexpr char16_t kNone = 0xFFFF; // a noncharacter, never a CP932 one
constexpr char16_t kReplacement = 0xFFFD;

struct Table {
    char16_t single[256];
    char16_t pair[65536]; // lead << 8 | trail
};

const Table& table() {
    static const Table* const t = [] {
        auto* made = new Table;
        std::fill(std::begin(made->single), std::end(made->single), kNone);
        std::fill(std::begin(made->pair), std::end(made->pair), kNone);
        Converter conv("UTF-8", "CP932");
        QByteArray utf8;
        // One character of `len` bytes; kNone unless iconv takes all of
        // them for exactly one character of the basic plane.
        auto one = [&](const char* in, size_t len) -> char16_t {
            utf8.clear();
            if (conv.run(in, len, utf8) != len) return kNone;
            const QString s = QString::fromUtf8(utf8);
            if (s.size() != 1 || s[0].isSurrogate()) return kNone;
            return s[0].unicode();
        };
        for (int b = 0; b < 0x80; ++b)
            made->single[b] = char16_t(b);
        for (int b = 0x80; b < 0x100; ++b) {
            if (cp932::isLeadByte(uchar(b))) continue;
            const char c = char(b);
            made->single[b] = one(&c, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!cp932::isLeadByte(uchar(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!cp932::isTrailByte(uchar(trail))) continue;
                const char c[2] = {char(lead), char(trail)};
                made->pair[lead << 8 | trail] = one(c, 2);
            }
        }
        return made;
    }();
    return *t;
}

} // namespace

namespace cp932 {

QString decodeData(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    if (i == n) return QString::fromLatin1(bytes.data(), n);
    const Table& t = table();
    // Never more characters than bytes.
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype k = 0; k < i; ++k)
        *d++ = p[k];
    while (i < n) {
        const unsigned char b = p[i];
        char16_t c;
        if (b < 0x80) {
            c = b;
            ++i;
        } else if (charLength(p + i, n - i) == 2) {
            c = t.pair[b << 8 | p[i + 1]];
            i += 2;
        } else {
            c = t.single[b];
            ++i;
        }
        *d++ = c == kNone ? kReplacement : c;
    }
    out.truncate(d - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

qsizetype countDamaged(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    const Table* t = nullptr;
    qsizetype damaged = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (!t) t = &table();
        const int len = charLength(p + i, n - i);
        damaged += (len == 2 ? t->pair[b << 8 | p[i + 1]] : t->single[b]) == kNone;
        i += len;
    }
    return damaged;
}

QString decode(QByteArrayView bytes) {
    if (bytes.isEmpty()) return {};
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii) return QString::fromLatin1(bytes.data(), bytes.size());
    static std::mutex lock;
    static Converter conv("UTF-8", "CP932");
    std::lock_guard<std::mutex> guard(lock);
    QString result;
    QByteArray utf8;
    size_t pos = 0;
    const size_t n = static_cast<size_t>(bytes.size());
    while (pos < n) {
        pos += conv.run(bytes.data() + pos, n - pos, utf8);
        if (pos < n) {
            result += QString::fromUtf8(utf8);
            utf8.clear();
            result += QChar(static_cast<char16_t>(kEscapeBase | static_cast<unsigned char>(bytes[pos])));
            ++pos;
        }
    }
    result += QString::fromUtf8(utf8);
    return result;
}

QByteArray encode(const QString& text) {
    if (text.isEmpty()) return {};
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii) return text.toLatin1();
    static std::mutex lock;
    static Converter conv("CP932", "UTF-8");
    std::lock_guard<std::mutex> guard(lock);
    QByteArray out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (isEscape(text, i)) {
            out.append(static_cast<char>(text[i].unicode() & 0xFF));
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && !isEscape(text, j)) ++j;
        // Each character on its own where the run has one without a CP932
        // form, so only that one becomes '?'.
        const QByteArray utf8 = text.mid(i, j - i).toUtf8();
        size_t pos = 0;
        const size_t len = static_cast<size_t>(utf8.size());
        while (pos < len) {
            pos += conv.run(utf8.constData() + pos, len - pos, out);
            if (pos < len) {
                out.append('?');
                const unsigned char c = static_cast<unsigned char>(utf8[static_cast<qsizetype>(pos)]);
                pos += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            }
        }
        i = j;
    }
    return out;
}

QString decodeText(QByteArrayView bytes) {
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(QByteArrayView(kBom, 3))) bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return decode(bytes);
}

} // namespace cp932
