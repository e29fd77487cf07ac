// Any bytes as a record file; the first byte picks comma or tab separators.
// Every lookup over what was read must stay inside it.
#include "merge/RecordFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString name = data[0] & 1 ? QStringLiteral("f.csv") : QStringLiteral("f.tab");
    const auto file = TRecordFile::Parse(bytes, name);
    if (!file) return 0;
    for (int r = -1; r <= file->RecordCount(); ++r) {
        (void)file->IndexOfKey(file->KeyAt(r));
        for (int l = -1; l <= file->LineCount(r) && l < 64; ++l)
            for (int c = -1; c < 64; ++c) (void)file->ValueAt(r, l, c);
    }
    return 0;
}
