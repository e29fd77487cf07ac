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

} // namespace cp932
