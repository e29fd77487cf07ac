#include "dlgpack/ModuleText.h"

#include "platform/Cp932.h"

#include <cstring>

namespace dlgpack {

QString fromCp932(const char* text) {
    return text ? cp932::decode(QByteArrayView(text, static_cast<qsizetype>(std::strlen(text))))
                : QString();
}

QByteArray toCp932(const QString& text) { return cp932::encode(text); }

bool copyToBuffer(const QString& text, char* buffer, int32_t size) {
    const QByteArray bytes = cp932::encode(text);
    if (!buffer || size <= 0 || bytes.size() >= size) return false;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}

} // namespace dlgpack
