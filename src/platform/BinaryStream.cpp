#include "platform/BinaryStream.h"

#include "platform/Cp932.h"

#include <QtEndian>
#include <cstring>

const char* BinaryReader::take(qsizetype n) {
    if (n < 0 || n > remaining())
        throw EStreamError(QStringLiteral("Stream read error: the data ends before %1 more bytes at "
                                          "offset %2")
                               .arg(n)
                               .arg(pos_));
    const char* p = data_.data() + pos_;
    pos_ += n;
    return p;
}

void BinaryReader::seek(qsizetype p) {
    if (p < 0 || p > data_.size())
        throw EStreamError(QStringLiteral("Stream seek error: offset %1 outside %2 bytes")
                               .arg(p)
                               .arg(data_.size()));
    pos_ = p;
}

int32_t BinaryReader::readI32() { return qFromLittleEndian<int32_t>(take(4)); }
int16_t BinaryReader::readI16() { return qFromLittleEndian<int16_t>(take(2)); }
uint8_t BinaryReader::readU8() { return static_cast<uint8_t>(*take(1)); }
int64_t BinaryReader::readI64() { return qFromLittleEndian<int64_t>(take(8)); }
uint32_t BinaryReader::readColor() { return static_cast<uint32_t>(readI64() & 0xFFFFFFFFu); }
uint8_t BinaryReader::readEnum() { return static_cast<uint8_t>(readI32() & 0xFF); }
bool BinaryReader::readFlag() { return (readI32() & 0xFF) != 0; }

QByteArrayView BinaryReader::readView(int64_t n) {
    if (n < 0 || n > remaining())
        throw EStreamError(QStringLiteral("Stream read error: a length of %1 bytes at offset %2 "
                                          "exceeds the %3 bytes left")
                               .arg(n)
                               .arg(pos_)
                               .arg(remaining()));
    return QByteArrayView(take(static_cast<qsizetype>(n)), static_cast<qsizetype>(n));
}

QByteArray BinaryReader::readRawString() {
    int32_t n = readI32();
    return readBytes(n);
}

QString BinaryReader::readString() {
    int32_t n = readI32();
    return cp932::decode(readView(n));
}

void BinaryWriter::writeI32(int32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    buf_.append(b, 4);
}

void BinaryWriter::writeI16(int16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    buf_.append(b, 2);
}

void BinaryWriter::writeI64(int64_t v) {
    char b[8];
    qToLittleEndian(v, b);
    buf_.append(b, 8);
}

void BinaryWriter::patchI64(qsizetype at, int64_t v) {
    Q_ASSERT(at >= 0 && at + 8 <= buf_.size());
    qToLittleEndian(v, buf_.data() + at);
}

void BinaryWriter::writeRawString(QByteArrayView bytes) {
    writeI32(static_cast<int32_t>(bytes.size()));
    buf_.append(bytes);
}

void BinaryWriter::writeString(const QString& s) { writeRawString(cp932::encode(s)); }
