#include "printing/PrinterChoiceFile.h"

#include "platform/BinaryStream.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr int32_t kMagic = 0xFFA9, kMode = 1, kEnd = 0xFFA8;
}

bool printerchoice::write(const QString& fileName, int32_t index) {
    BinaryWriter w;
    w.writeI32(kMagic);
    w.writeI32(kMode);
    w.writeI32(index);
    w.writeI32(kEnd);
    QSaveFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(w.buffer()) == w.buffer().size() && f.commit();
}

std::optional<int32_t> printerchoice::read(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = f.read(64);
    if (data.size() != 16) return std::nullopt;
    try {
        BinaryReader r(data);
        const int32_t magic = r.readI32(), mode = r.readI32(), index = r.readI32(), end = r.readI32();
        if (magic != kMagic || mode != kMode || end != kEnd) return std::nullopt;
        return index;
    } catch (const Exception&) {
        return std::nullopt;
    }
}
