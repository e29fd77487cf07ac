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

// Text files a user may have edited with any editor (the settings file, the
// font aliases): UTF-8 when they start with its byte order mark or are valid
// UTF-8 throughout, CP932 otherwise. Japanese CP932 text is practically
// never valid UTF-8, so a file written by an older version still reads.
QString decodeText(QByteArrayView bytes);

} // namespace cp932
