#include "platform/FileBytes.h"

#include "platform/Limits.h"

#include <QFile>
#include <sys/mman.h>
#include <unistd.h>

namespace {

class HeldBytes final : public FileBytes {
public:
    explicit HeldBytes(QByteArray b) : bytes_(std::move(b)) {}
    QByteArrayView bytes() const override { return bytes_; }

private:
    QByteArray bytes_;
};

class MappedFile final : public FileBytes {
public:
    MappedFile(std::unique_ptr<QFile> file, uchar* data, qint64 size)
        : file_(std::move(file)), data_(data), size_(size) {}
    ~MappedFile() override { file_->unmap(data_); }
    QByteArrayView bytes() const override {
        return QByteArrayView(reinterpret_cast<const char*>(data_), size_);
    }
    void release(QByteArrayView part) const override {
        const auto* base = reinterpret_cast<const char*>(data_);
        if (part.isEmpty() || part.data() < base || part.data() + part.size() > base + size_)
            return;
        // Whole pages only; the pages at either end may hold a neighbour's
        // header, which costs one read from the page cache if touched again.
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (uintptr_t(part.data()) + page - 1) & ~(page - 1);
        const uintptr_t to = (uintptr_t(part.data()) + uintptr_t(part.size())) & ~(page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }

private:
    std::unique_ptr<QFile> file_;
    uchar* data_;
    qint64 size_;
};

} // namespace

namespace filebytes {

std::shared_ptr<const FileBytes> hold(QByteArray bytes) {
    return std::make_shared<HeldBytes>(std::move(bytes));
}

std::shared_ptr<const FileBytes> open(const QString& path, int64_t maxBytes, bool map,
                                      QString* error) {
    if (map) {
        auto file = std::make_unique<QFile>(path);
        if (file->open(QIODevice::ReadOnly) && !file->isSequential() && file->size() > 0 &&
            file->size() <= maxBytes) {
            const qint64 size = file->size();
            if (uchar* data = file->map(0, size))
                return std::make_shared<MappedFile>(std::move(file), data, size);
        }
        // Anything a mapping does not suit (a pipe, an empty file, a file
        // over the limit, a file system that cannot map) is read, which
        // also gives the reason when it fails.
    }
    QByteArray bytes;
    if (!limits::readWholeFile(path, maxBytes, bytes, error)) return nullptr;
    return hold(std::move(bytes));
}

} // namespace filebytes
