#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// CP932 at the module's boundary: texts in are zero-terminated, texts out
// go into the caller's buffer.
namespace dlgpack {

// A zero-terminated CP932 string (null gives an empty string).
QString fromCp932(const char* text);

// Characters without a CP932 form become '?'.
QByteArray toCp932(const QString& text);

// Writes text into a caller's buffer of the given size, zero-terminated, when
// its CP932 form is shorter than the size; otherwise leaves the buffer alone.
bool copyToBuffer(const QString& text, char* buffer, int32_t size);

} // namespace dlgpack
