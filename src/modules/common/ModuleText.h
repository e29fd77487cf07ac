#pragma once

#include <QApplication>
#include <QString>
#include <cstdint>

// CP932 at the modules' boundary: texts in are zero-terminated, texts out go
// into the caller's buffer.
namespace modules {

// A zero-terminated CP932 string (null gives an empty string).
QString fromCp932(const char* text);

// Writes text into a caller's buffer of the given size, zero-terminated, when
// its CP932 form is shorter than the size; otherwise leaves the buffer alone.
bool copyToBuffer(const QString& text, char* buffer, int32_t size);

// Whether text fits a buffer of the given size as copyToBuffer writes it.
bool fitsBuffer(const QString& text, int32_t size);

// Widgets need the program's QApplication; a module never makes its own.
inline bool haveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace modules
