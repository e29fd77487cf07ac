#include "merge/AddressText.h"

#include <algorithm>
#include <vector>

namespace {

using Text = std::vector<char32_t>;

Text toText(const QString& s) {
    const QList<uint> u = s.toUcs4();
    return Text(u.begin(), u.end());
}

QString fromText(const Text& t, size_t from, size_t to) {
    QString out;
    for (size_t i = from; i < to; ++i)
        out += QString::fromUcs4(&t[i], 1);
    return out;
}

bool isDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９');
}
int digitValue(char32_t c) {
    return c <= U'9' ? int(c - U'0') : int(c - U'０');
}

bool isAsciiLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}
bool isLetter(char32_t c) {
    return isAsciiLetter(c) || (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ');
}

// Hyphens and the dashes people type for them in addresses. The long
// vowel mark 「ー」 is one only right after a digit (see isNumberHyphen).
bool isHyphenLike(char32_t c) {
    switch (c) {
    case U'-':
    case U'－':
    case U'‐':
    case U'‑':
    case U'‒':
    case U'–':
    case U'—':
    case U'―':
    case U'−':
    case U'ｰ':
        return true;
    default:
        return false;
    }
}

bool isSpace(char32_t c) {
    return c == U' ' || c == U'　' || c == U'\t';
}

bool isKanjiNumeral(char32_t c) {
    return std::u32string_view(U"〇一二三四五六七八九十百千").find(c) != std::u32string_view::npos;
}

// Words that end a number of an address: 丁目, 丁, 番地, 番, 号, 地割, 線.
// The length of the one at `i`, or 0.
size_t markerAt(const Text& t, size_t i) {
    static const std::u32string_view kMarkers[] = {U"丁目", U"番地", U"地割", U"丁",
                                                   U"番",   U"号",   U"線"};
    for (std::u32string_view m : kMarkers) {
        if (i + m.size() <= t.size() && std::equal(m.begin(), m.end(), t.begin() + long(i)))
            return m.size();
    }
    return 0;
}

// A hyphen at `i` that joins two parts of a number: after a digit (or
// after 丁目, 番地 and the like, as in 「3丁目-20」) and before a digit or a
// letter (「2-B」).
bool isNumberHyphen(const Text& t, size_t i) {
    const char32_t c = t[i];
    const bool prevDigit = i > 0 && isDigit(t[i - 1]);
    if (c == U'ー') {
        if (!prevDigit) return false;
    } else if (!isHyphenLike(c)) {
        return false;
    }
    if (i + 1 >= t.size() || !(isDigit(t[i + 1]) || isLetter(t[i + 1]))) return false;
    if (prevDigit) return true;
    if (i == 0) return false;
    const char32_t p = t[i - 1];
    return p == U'目' || p == U'地' || p == U'番' || p == U'号' || p == U'丁';
}

const char32_t kKanjiDigit[] = U"〇一二三四五六七八九";

QString digitByDigit(const std::vector<int>& digits) {
    QString out;
    for (int d : digits)
        out += QString::fromUcs4(&kKanjiDigit[d], 1);
    return out;
}

// 0 < n < 10000 as 千百十 numerals, a 一 before 千, 百 and 十 left out.
QString positionalGroup(int n) {
    static const char32_t kUnits[] = {U'千', U'百', U'十'};
    static const int kValues[] = {1000, 100, 10};
    QString out;
    for (int k = 0; k < 3; ++k) {
        const int d = n / kValues[k];
        n %= kValues[k];
        if (d == 0) continue;
        if (d > 1) out += QString::fromUcs4(&kKanjiDigit[d], 1);
        out += QString::fromUcs4(&kUnits[k], 1);
    }
    if (n > 0) out += QString::fromUcs4(&kKanjiDigit[n], 1);
    return out;
}

QString positional(const std::vector<int>& digits) {
    // A number with leading zeros (a room 「0203」) or beyond 万 is read
    // digit by digit, as it is written.
    if (digits.size() > 8 || (digits.size() > 1 && digits.front() == 0))
        return digitByDigit(digits);
    long n = 0;
    for (int d : digits)
        n = n * 10 + d;
    if (n == 0) return QStringLiteral("〇");
    QString out;
    const int man = int(n / 10000), rest = int(n % 10000);
    // 一万 keeps its 一, unlike 千, 百 and 十.
    if (man > 0) out += (man == 1 ? QStringLiteral("一") : positionalGroup(man)) + u'万';
    if (rest > 0) out += positionalGroup(rest);
    return out;
}

} // namespace

QString VerticalAddress(const QString& address, const TVerticalAddressStyle& style) {
    const Text t = toText(address);
    QString out;
    for (size_t i = 0; i < t.size();) {
        const char32_t c = t[i];
        if (isDigit(c)) {
            std::vector<int> digits;
            while (i < t.size() && isDigit(t[i]))
                digits.push_back(digitValue(t[i++]));
            out += style.Positional ? positional(digits) : digitByDigit(digits);
            continue;
        }
        if (isNumberHyphen(t, i)) {
            out += style.HyphenAsNo ? QStringLiteral("の") : QStringLiteral("－");
        } else if (isAsciiLetter(c)) {
            out += QChar(char16_t(c + 0xFEE0));
        } else {
            out += QString::fromUcs4(&c, 1);
        }
        ++i;
    }
    return out;
}

namespace {

// Where the numbers of an address are: each run of digits (or of kanji
// numerals before 丁目, 番地, 号 and the like) with its words, the hyphens
// and 「の」 that join it to the next number, letters written on to it
// (「3F」, 「B604」) and 号室, 階 or 棟 after it. block[i] numbers the run
// character i is part of (from 1), 0 outside any.
std::vector<int> numberBlocks(const Text& t) {
    std::vector<int> block(t.size(), 0);
    const size_t n = t.size();
    // Does a number start at i: a digit, or kanji numerals followed by one
    // of the words (「北六条」 is a town's name, 「六番地」 a number).
    auto numberStart = [&](size_t i, size_t* len) {
        if (i >= n) return false;
        if (isDigit(t[i])) {
            size_t j = i;
            while (j < n && isDigit(t[j]))
                ++j;
            *len = j - i;
            return true;
        }
        if (!isKanjiNumeral(t[i])) return false;
        size_t j = i;
        while (j < n && isKanjiNumeral(t[j]))
            ++j;
        if (markerAt(t, j) == 0) return false;
        *len = j - i;
        return true;
    };
    int id = 0;
    for (size_t i = 0; i < n;) {
        size_t len = 0;
        if (!numberStart(i, &len)) {
            ++i;
            continue;
        }
        ++id;
        size_t j = i;
        // A letter written right before the number (「B604」).
        if (j > 0 && isLetter(t[j - 1]) && block[j - 1] == 0) block[j - 1] = id;
        for (;;) {
            for (size_t k = j; k < j + len; ++k)
                block[k] = id;
            j += len;
            if (size_t m = markerAt(t, j)) {
                for (size_t k = j; k < j + m; ++k)
                    block[k] = id;
                j += m;
            }
            // What follows the number in the same breath.
            while (j < n && (t[j] == U'室' || t[j] == U'階' || t[j] == U'棟' || isLetter(t[j])))
                block[j++] = id;
            // A joint to the next number: a hyphen or 「の」/「ノ」.
            if (j < n && (isNumberHyphen(t, j) || t[j] == U'の' || t[j] == U'ノ') &&
                numberStart(j + 1, &len)) {
                block[j++] = id;
                continue;
            }
            if (j < n && isHyphenLike(t[j]) && j + 1 < n && isLetter(t[j + 1])) {
                block[j++] = id;
                while (j < n && isLetter(t[j]))
                    block[j++] = id;
            }
            // Numbers written on without a joint (「1F1」) are the same run.
            if (j < n && j > 0 && isLetter(t[j - 1]) && numberStart(j, &len)) continue;
            break;
        }
        i = j;
    }
    return block;
}

bool isKatakana(char32_t c) {
    return (c >= U'ァ' && c <= U'ヺ') || c == U'ー';
}
bool isKanji(char32_t c) {
    return (c >= U'一' && c <= U'鿿') || c == U'々' || c == U'〆';
}

} // namespace

QStringList BreakAddress(const QString& address, int maxCharsPerLine, int maxLines) {
    const Text t = toText(address.trimmed());
    const size_t n = t.size();
    if (n == 0) return {};
    const size_t max = size_t(std::max(1, maxCharsPerLine));
    const std::vector<int> block = numberBlocks(t);
    size_t firstNumber = n;
    for (size_t i = 0; i < n; ++i) {
        if (block[i] != 0) {
            firstNumber = i;
            break;
        }
    }
    // How good a break before character p is; -1 where there may be none.
    enum { kNone = -1, kAnywhere, kDivision, kTown, kBuilding };
    auto quality = [&](size_t p) {
        if (p == 0 || p >= n) return int(kNone);
        if (block[p] != 0 && block[p] == block[p - 1]) return int(kNone);
        if (isSpace(t[p - 1]) && !isSpace(t[p]))
            return int(p > firstNumber ? kBuilding : kDivision);
        if (isSpace(t[p])) return int(kNone); // the break goes after the spaces
        if (p == firstNumber) return int(kTown);
        if (p > firstNumber && block[p - 1] != 0 && block[p] == 0 &&
            (isKatakana(t[p]) || isKanji(t[p])))
            return int(kBuilding);
        static const std::u32string_view kDivisions = U"都道府県市区町村郡";
        if (kDivisions.find(t[p - 1]) != std::u32string_view::npos) return int(kDivision);
        return int(kAnywhere);
    };
    // Characters of the line from s up to a break before p, spaces at its
    // end left out.
    auto lineEnd = [&](size_t s, size_t p) {
        while (p > s && isSpace(t[p - 1]))
            --p;
        return p;
    };

    QStringList lines;
    size_t s = 0;
    while (s < n) {
        if (n - s <= max || int(lines.size()) + 1 >= std::max(1, maxLines)) {
            lines << fromText(t, s, n);
            break;
        }
        size_t best = 0;
        int bestQuality = kNone;
        for (size_t p = s + 1; p < n && lineEnd(s, p) - s <= max; ++p) {
            const int q = quality(p);
            if (q >= bestQuality && q != kNone) {
                best = p;
                bestQuality = q;
            }
        }
        if (bestQuality == kNone) {
            // A number longer than the line: it stays whole.
            for (size_t p = s + 1; p < n; ++p) {
                if (quality(p) != kNone) {
                    best = p;
                    break;
                }
            }
        }
        if (best == 0) {
            lines << fromText(t, s, n);
            break;
        }
        lines << fromText(t, s, lineEnd(s, best));
        s = best;
        while (s < n && isSpace(t[s]))
            ++s;
    }
    return lines;
}

std::optional<QString> PostalDigits(const QString& text) {
    const Text t = toText(text.trimmed());
    QString digits;
    size_t i = 0;
    if (i < t.size() && t[i] == U'〒') {
        ++i;
        while (i < t.size() && isSpace(t[i]))
            ++i;
    }
    bool hyphen = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i])) {
            digits += QChar(u'0' + digitValue(t[i]));
        } else if ((isHyphenLike(t[i]) || t[i] == U'ー') && digits.size() == 3 && !hyphen) {
            hyphen = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits.size() != 7) return std::nullopt;
    return digits;
}
