#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>

// The bytes of a whole file, held for as long as anything read from them
// lives. A document's pictures refer into this one buffer instead of each
// copying its part, so a document of camera photos costs its file once (or,
// mapped, only the pages that were read).
class FileBytes {
public:
    virtual ~FileBytes() = default;
    virtual QByteArrayView bytes() const = 0;
    // A part that is not needed in memory for now: a mapped file lets the
    // kernel take those pages back (they are read from the file again when
    // next touched). Held bytes stay as they are.
    virtual void release(QByteArrayView part) const { (void)part; }
};

namespace filebytes {

// Bytes already in memory.
std::shared_ptr<const FileBytes> hold(QByteArray bytes);

// A whole file of at most maxBytes, read into memory, or with `map` mapped
// (pages are read when touched: opening a large document touches only what
// its headers need). A mapped file must not be cut short by another program
// while it is open, so only short-lived readers (the command-line tool) map.
// Null with a reason naming the file, and the limit when it is the size.
std::shared_ptr<const FileBytes> open(const QString& path, int64_t maxBytes, bool map,
                                      QString* error);

} // namespace filebytes
