// Any bytes as a record file; the first byte picks comma or tab separators.
// Every lookup over what was read must stay inside it, and every value read
// must be text without lone surrogates. Read again with a header line, the
// names, the header guess and the field chooser's list stay inside it too.
#include "merge/FieldColumns.h"
#include "merge/RecordFile.h"
#include "FuzzSupport.h"

#include <cstdlib>

using fuzz::checkText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const QString name = data[0] & 1 ? QStringLiteral("f.csv") : QStringLiteral("f.tab");
    const auto headed = TRecordFile::Parse(bytes, name, nullptr, {.HeaderLine = true, .Sheet = {}});
    if (headed) {
        for (const QString& n : headed->ColumnNames())
            checkText(n);
        (void)LooksLikeHeader(*headed);
        for (const TFieldColumnChoice& c : FieldColumnChoices(headed.get()))
            checkText(c.Label);
        if (headed->RecordCount() >= headed->TextLineCount()) std::abort();
    }
    const auto file = TRecordFile::Parse(bytes, name);
    if (!file) return 0;
    // The header line is one record fewer, or the same when it began a key
    // that the next line goes on with.
    if (!headed || headed->RecordCount() > file->RecordCount()) std::abort();
    if (file->DamagedChars() < 0 || file->DamagedChars() > bytes.size()) std::abort();
    for (int r = -1; r <= file->RecordCount(); ++r) {
        const QString key = file->KeyAt(r);
        checkText(key);
        (void)file->IndexOfKey(key);
        for (int l = -1; l <= file->LineCount(r) && l < 64; ++l)
            for (int c = -1; c < 64; ++c)
                checkText(file->ValueAt(r, l, c));
    }
    return 0;
}
