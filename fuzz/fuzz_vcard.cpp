// Any bytes as a vCard address book. Every lookup over what was read must
// stay inside it, and every value read must be text without lone
// surrogates.
#include "merge/RecordFile.h"
#include "FuzzSupport.h"

#include <cstdlib>

using fuzz::checkText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto file = TRecordFile::Parse(bytes, QStringLiteral("f.vcf"));
    if (!file) return 0;
    // The first line is always the names of the columns, and no record.
    if (!file->HasNamedColumns() || !file->HasHeaderLine() ||
        file->ColumnNames().value(0) != QStringLiteral("姓"))
        std::abort();
    for (int r = -1; r <= file->RecordCount() && r < 256; ++r) {
        if (r >= 0 && r < file->RecordCount() && file->LineCount(r) != 1) std::abort();
        checkText(file->KeyAt(r));
        for (int c = -1; c < 30; ++c)
            checkText(file->ValueAt(r, 0, c));
    }
    return 0;
}
