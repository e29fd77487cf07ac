#pragma once

// Japanese addresses as the address side of a postcard shows them: the
// text for vertical writing, where a long address breaks into lines, and
// the postal code read from what a user typed.

#include <QString>
#include <QStringList>
#include <optional>

struct TVerticalAddressStyle {
    // 百二十三 rather than 一二三 (10 → 十, 1005 → 千五).
    bool Positional = false;
    // 「の」 rather than 「－」 between numbers (一の二の三).
    bool HyphenAsNo = false;
};

// The address for vertical writing: the digits of its numbers (ASCII or
// full-width) become kanji numerals, digit by digit unless the style asks
// for positional ones; a hyphen or one of its look-alikes between numbers
// becomes 「－」 (a vertical renderer turns it upright) or 「の」; ASCII
// letters become full-width. Everything else is kept, 丁目/番地/番/号 and
// building names included.
QString VerticalAddress(const QString& address, const TVerticalAddressStyle& style = {});

// The address in lines of at most `maxCharsPerLine` characters, at most
// `maxLines` of them. A line ends at the most sensible place that fits:
// before a building name (at a space, or where a name starts after the
// house number), else after the town name (before the first number),
// else after 都/道/府/県 or 市/区/町/村/郡, else anywhere but inside a
// number: a number is never cut from its digits, its 丁目/番地/番/号,
// 「の」 or hyphen, nor the number after them. Spaces at a break are
// dropped. When the address does not fit, the last line holds all the
// rest and so is longer than `maxCharsPerLine`: that is how a caller
// tells the address is too long for its block. A number longer than a
// line is kept whole on a line of its own length.
QStringList BreakAddress(const QString& address, int maxCharsPerLine, int maxLines = 3);

// The 7 digits of a postal code written as 「123-4567」, 「〒１２３－４５６７」
// or 「1234567」 (spaces allowed around them); nothing for an empty text,
// another number of digits, or anything else in it.
std::optional<QString> PostalDigits(const QString& text);
