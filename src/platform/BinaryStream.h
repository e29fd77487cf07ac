#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/Exception.h"

class FileBytes;

// Little-endian reading and writing of the document file's building blocks:
// 32- and 64-bit integers, 8-byte colours (stored sign-extended, read by
// their low 32 bits), enumerations (32 bits, low byte used), flags (32 bits,
// low byte used) and strings (32-bit byte count plus CP932 bytes).
//
// The reader works on a view of memory it does not own and throws
// EStreamError instead of ever reading past the end, so every length that a
// file states is checked against what the file really holds before anything
// is allocated for it.
class BinaryReader {
public:
    BinaryReader() = default;
    explicit BinaryReader(QByteArrayView data) : data_(data) {}
    // A reader over (part of) a whole file's bytes: what it reads may keep
    // referring to them through owner() instead of copying.
    BinaryReader(QByteArrayView data, std::shared_ptr<const FileBytes> owner)
        : data_(data), owner_(std::move(owner)) {}
    // The reader only views its bytes: a temporary array would be gone
    // before the first read.
    explicit BinaryReader(QByteArray&&) = delete;

    int32_t readI32();
    uint32_t readU32() { return static_cast<uint32_t>(readI32()); }
    int16_t readI16();
    uint16_t readU16() { return static_cast<uint16_t>(readI16()); }
    uint8_t readU8();
    int64_t readI64();
    uint32_t readColor(); // 8 bytes, the low 32 bits
    uint8_t readEnum();   // 4 bytes, the low byte
    bool readFlag();      // 4 bytes, the low byte: 0 false, anything else true
    QByteArray readRawString();
    QString readString();
    // Exactly n bytes; n must be 0 or more and no more than what is left.
    QByteArrayView readView(int64_t n);
    QByteArray readBytes(int64_t n) { return readView(n).toByteArray(); }
    void skip(int64_t n) { (void)readView(n); }
    // A reader over the next n bytes, which this reader then skips: a record
    // read through it cannot disturb what follows, however it is malformed.
    BinaryReader sub(int64_t n) { return BinaryReader(readView(n), owner_); }
    // What keeps the bytes alive, when they belong to a whole file; null for
    // bytes the reader only views (read from those must be copied).
    const std::shared_ptr<const FileBytes>& owner() const { return owner_; }

    qsizetype pos() const { return pos_; }
    void seek(qsizetype p);
    qsizetype size() const { return data_.size(); }
    qsizetype remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    QByteArrayView data() const { return data_; }

private:
    const char* take(qsizetype n);
    QByteArrayView data_;
    qsizetype pos_ = 0;
    std::shared_ptr<const FileBytes> owner_;
};

class BinaryWriter {
public:
    void writeI32(int32_t v);
    void writeU32(uint32_t v) { writeI32(static_cast<int32_t>(v)); }
    void writeI16(int16_t v);
    void writeU16(uint16_t v) { writeI16(static_cast<int16_t>(v)); }
    void writeU8(uint8_t v) { buf_.append(static_cast<char>(v)); }
    void writeI64(int64_t v);
    void writeColor(uint32_t c) { writeI64(static_cast<int32_t>(c)); }
    void writeEnum(int v) { writeI32(v); }
    void writeFlag(bool b) { writeI32(b ? 1 : 0); }
    void writeRawString(QByteArrayView bytes);
    void writeString(const QString& s);
    void writeBytes(QByteArrayView bytes) { buf_.append(bytes); }
    // Room for this many bytes in all, so a large file is not copied each
    // time the buffer grows.
    void reserve(qsizetype bytes) { buf_.reserve(bytes); }
    // A 64-bit length that is known only after what it measures has been
    // written: placeI64 leaves room and says where, patchI64 fills it in.
    qsizetype placeI64() {
        const qsizetype at = buf_.size();
        writeI64(0);
        return at;
    }
    void patchI64(qsizetype at, int64_t v);

    const QByteArray& buffer() const { return buf_; }
    QByteArray take() { return std::move(buf_); }
    qsizetype size() const { return buf_.size(); }

private:
    QByteArray buf_;
};
