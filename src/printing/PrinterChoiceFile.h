#pragma once

#include <QString>
#include <optional>

// The small file that keeps a chosen printer by its place in the whole
// enumeration (hidden printers counted): magic 0xFFA9, mode 1, the index
// (-1 for none) and the end mark 0xFFA8, each 32-bit little-endian.
namespace printerchoice {

// Replaces the file atomically; false when it cannot be written.
bool write(const QString& fileName, int32_t index);
// The index, or nothing when the file is missing, short, or not this file.
std::optional<int32_t> read(const QString& fileName);

} // namespace printerchoice
