#include "modules/common/ModuleText.h"

#include "platform/Cp932.h"

#include <cstring>

namespace modules {

QString fromCp932(const char* text) {
    return text ? cp932::decode(QByteArrayView(text, static_cast<qsizetype>(std::strlen(text))))
                : QString();
}

bool fitsBuffer(const QString& text, int32_t size) {
    return size > 0 && cp932::encode(text).size() < size;
}

bool copyToBuffer(const QString& text, char* buffer, int32_t size) {
    const QByteArray bytes = cp932::encode(text);
    if (!buffer || size <= 0 || bytes.size() >= size) return false;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}

} // namespace modules
