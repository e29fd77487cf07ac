#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Conversion between the Japanese Windows code page used in every file and
// the Unicode strings used in memory. Only file readers and writers call it.
namespace cp932 {

// Never fails. A byte that is not valid CP932 becomes the lone surrogate
// U+DC00 + byte, which encode() turns back into that byte, so damaged text
// survives a read and a write unchanged.
QString decode(QByteArrayView bytes);

// Never fails. Characters without a CP932 form become '?'.
QByteArray encode(const QString& text);

// How CP932 text falls into characters: a lead byte followed by a trail
// byte is one character of two bytes, any other byte one of one byte. A
// lead byte without its trail byte stays alone, so it never takes the
// separator, quote, CR or LF after it (none of them is a trail byte).
// Readers that cut text into lines and values walk it the same way as
// decodeData(), so a value always ends on a character boundary.
inline bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool isTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}
// The bytes of the character at p, of `left` bytes to the end (at least 1).
inline int charLength(const unsigned char* p, qsizetype left) {
    return left >= 2 && isLeadByte(p[0]) && isTrailByte(p[1]) ? 2 : 1;
}

// For data a user reads but that is never written back (record and field
// files): each character as charLength() finds it that is not CP932 text
// (a lead byte without its trail byte, a pair no character has, 0x80, 0xA0,
// 0xFD to 0xFF) becomes one U+FFFD. Valid text reads as decode() reads it.
QString decodeData(QByteArrayView bytes);
// How many U+FFFD decodeData() would put in for damaged characters.
qsizetype countDamaged(QByteArrayView bytes);

// Text files a user may have edited with any editor (the settings file, the
// font aliases): UTF-8 when they start with its byte order mark or are valid
// UTF-8 throughout, CP932 otherwise. Japanese CP932 text is practically
// never valid UTF-8, so a file written by an older version still reads.
QString decodeText(QByteArrayView bytes);

} // namespace cp932
