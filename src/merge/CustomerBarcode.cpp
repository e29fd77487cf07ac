// The 住所表示番号 follows Japan Post's 「郵便番号・バーコードマニュアル」,
// its chapter 「バーコードに必要な文字情報の抜き出し法」 (how the characters
// for the barcode are taken from the address), and the length rules of its
// chapter on the customer barcode's format (13 symbol characters for the
// address part, a letter being a control code and a digit). The worked
// examples of that manual are the table of tests/merge/test_address_rules.cpp.

#include "merge/CustomerBarcode.h"

#include "merge/AddressText.h"

#include <string_view>
#include <vector>

namespace {

// Symbol characters the address part of the barcode holds.
constexpr int kAddressSymbolChars = 13;

bool isKanjiNumeral(char32_t c) {
    return std::u32string_view(U"〇一二三四五六七八九十百千").find(c) != std::u32string_view::npos;
}

int kanjiDigit(char32_t c) {
    return int(std::u32string_view(U"〇一二三四五六七八九").find(c));
}

// 「二十一」 → 21, 「百一」 → 101, 「一〇一」 → 101, 「十」 → 10.
QString kanjiNumber(std::u32string_view run) {
    const bool positional = run.find_first_of(U"十百千") != std::u32string_view::npos;
    if (!positional) {
        QString out;
        for (char32_t c : run)
            out += QChar(u'0' + kanjiDigit(c));
        return out;
    }
    long value = 0;
    int pending = -1;
    for (char32_t c : run) {
        const long unit = c == U'十' ? 10 : c == U'百' ? 100 : c == U'千' ? 1000 : 0;
        if (unit == 0) {
            pending = kanjiDigit(c);
            continue;
        }
        value += (pending < 0 ? 1 : pending) * unit;
        pending = -1;
    }
    if (pending > 0) value += pending;
    return QString::number(value);
}

// The words after which kanji numerals are a number of the address.
size_t numberWordAt(const std::u32string& t, size_t i) {
    static const std::u32string_view kWords[] = {U"丁目", U"番地", U"地割", U"丁", U"番",
                                                 U"号",   U"線",   U"の",   U"ノ"};
    for (std::u32string_view w : kWords) {
        if (t.compare(i, w.size(), w) == 0) return w.size();
    }
    return 0;
}

// Do the kanji numerals from i to j end a number: after 「の」 or one of
// the words, and before the end, a space or a hyphen rather than more of a
// name.
bool endsNumber(const std::u32string& t, size_t i, size_t j) {
    if (i == 0) return false;
    const char32_t before = t[i - 1];
    if (std::u32string_view(U"のノ目丁地番-").find(before) == std::u32string_view::npos)
        return false;
    return j == t.size() || t[j] == U' ' || t[j] == U'-';
}

// Half-width and upper case; 「&」「/」「・」「.」 taken out.
std::u32string normalised(const QString& address) {
    std::u32string t;
    for (uint u : address.toUcs4()) {
        char32_t c = char32_t(u);
        if (c >= U'！' && c <= U'～') c -= 0xFEE0;
        if (c == U'　') c = U' ';
        if (c >= U'a' && c <= U'z') c -= 32;
        if (c == U'&' || c == U'/' || c == U'・' || c == U'･' || c == U'.') continue;
        t += c;
    }
    return t;
}

} // namespace

QString AddressDisplayNumber(const QString& address) {
    const std::u32string t = normalised(address);
    // Each character of the address becomes a digit, a letter or a hyphen.
    QString parts;
    bool seenNumber = false;
    for (size_t i = 0; i < t.size();) {
        const char32_t c = t[i];
        if (c >= U'0' && c <= U'9') {
            size_t j = i;
            while (j < t.size() && t[j] >= U'0' && t[j] <= U'9')
                ++j;
            // 「北4条」: the town's name, before the house number.
            if (!seenNumber && j < t.size() && t[j] == U'条') {
                parts += u'-';
                i = j;
                continue;
            }
            for (size_t k = i; k < j; ++k)
                parts += QChar(char16_t(t[k]));
            seenNumber = true;
            i = j;
            continue;
        }
        if (isKanjiNumeral(c)) {
            size_t j = i;
            while (j < t.size() && isKanjiNumeral(t[j]))
                ++j;
            // Kanji numerals are a number before 丁目, 番地, 号 and the
            // like, or as the last number after one (「百一番地の五」);
            // 「北六条」, 「四日市」 or 「三ツ木」 are names.
            if (numberWordAt(t, j) > 0 || (seenNumber && endsNumber(t, i, j))) {
                parts += kanjiNumber(std::u32string_view(t).substr(i, j - i));
                seenNumber = true;
            } else {
                parts += u'-';
            }
            i = j;
            continue;
        }
        if (c >= U'A' && c <= U'Z') {
            size_t j = i;
            while (j < t.size() && t[j] >= U'A' && t[j] <= U'Z')
                ++j;
            if (j - i >= 2) {
                // Two letters or more are a name, not part of a number.
                parts += u'-';
            } else if (c == U'F' && i > 0 && t[i - 1] >= U'0' && t[i - 1] <= U'9') {
                // 「10F」 is the floor: 階, not a letter of the number.
                parts += u'-';
            } else {
                parts += QChar(char16_t(c));
            }
            i = j;
            continue;
        }
        // Hyphens and their look-alikes, 丁目/番地/号…, 「の」, spaces and
        // every other character part numbers.
        parts += u'-';
        ++i;
    }
    // One hyphen for a run of them, none next to a letter nor at the ends.
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QChar c = parts[i];
        if (c != u'-') {
            out += c;
            continue;
        }
        if (out.isEmpty() || out.back() == u'-' || out.back().isLetter()) continue;
        qsizetype j = i;
        while (j < parts.size() && parts[j] == u'-')
            ++j;
        if (j == parts.size() || parts[j].isLetter()) {
            i = j - 1;
            continue;
        }
        out += u'-';
    }
    return out;
}

int CustomerBarcodeWidth(const QString& addressNumber) {
    int width = 0;
    for (QChar c : addressNumber)
        width += c.isLetter() ? 2 : 1;
    return width;
}

TCustomerBarcodeData CustomerBarcodeData(const QString& postalCode, const QString& address1,
                                         const QString& address2) {
    TCustomerBarcodeData out;
    if (postalCode.trimmed().isEmpty()) {
        out.Problem = TCustomerBarcodeData::TProblem::NoPostalCode;
        out.Error = QStringLiteral("郵便番号がありません");
        return out;
    }
    const std::optional<QString> postal = PostalDigits(postalCode);
    if (!postal) {
        out.Problem = TCustomerBarcodeData::TProblem::BadPostalCode;
        out.Error = QStringLiteral("郵便番号「%1」が7桁ではありません").arg(postalCode.trimmed());
        return out;
    }
    out.AddressNumber = AddressDisplayNumber(address1 + u' ' + address2);
    // Past 13 symbol characters the rest is left out. Where a letter's
    // control code would be the 13th, Japan Post keeps the control code
    // alone; libzint cannot draw half a letter and refuses the data, so
    // the letter is left out and the place filled as a short number is.
    QString kept;
    int width = 0;
    for (QChar c : out.AddressNumber) {
        const int w = c.isLetter() ? 2 : 1;
        if (width + w > kAddressSymbolChars) break;
        kept += c;
        width += w;
    }
    out.Data = *postal + kept;
    return out;
}
