// Any bytes as a field file. What is read must be within the limits, hold
// no zero byte, and read as text without lone surrogates.
#include "merge/RecordFile.h"
#include "platform/Limits.h"

#include <cstdlib>

namespace {

bool wellFormed(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate() || s[i].isNull())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TFieldSon son;
    QString error;
    if (!TFieldUnit::ParseFile(bytes, QStringLiteral("f.csv"), son, &error)) {
        if (error.isEmpty()) std::abort();
        return 0;
    }
    if (son.Lines.isEmpty() || son.Lines.size() > limits::kMaxDataFileLines) std::abort();
    if (son.DamagedChars < 0 || son.DamagedChars > bytes.size()) std::abort();
    qsizetype replaced = 0;
    for (const QString& line : son.Lines) {
        if (!wellFormed(line) || line.contains(QLatin1Char('\r')) ||
            line.contains(QLatin1Char('\n')))
            std::abort();
        replaced += line.count(QChar(QChar::ReplacementCharacter));
    }
    // Every damaged character shows as U+FFFD somewhere.
    if (replaced < son.DamagedChars) std::abort();
    return 0;
}
