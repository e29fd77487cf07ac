// Any bytes as the XML of a workbook, without the ZIP container (libzip is
// fuzzed by its own project): the first byte picks .ods (the bytes are its
// content.xml) or .xlsx (the bytes up to a zero byte are the sheet, the
// rest the shared strings, beside a fixed workbook part). What is read
// must stay within the limits of record files.
#include "merge/RecordFile.h"
#include "merge/RecordSources.h"
#include "platform/Limits.h"

#include <QHash>
#include <cstdlib>

namespace {

class MemoryParts : public workbook::Parts {
public:
    QHash<QString, QByteArray> parts;
    bool has(const QString& name) const override { return parts.contains(name); }
    bool read(const QString& name, QByteArray& out, QString& why) override {
        if (!parts.contains(name)) {
            why = QStringLiteral("no part %1").arg(name);
            return false;
        }
        out = parts.value(name);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const bool ods = data[0] & 1;
    MemoryParts parts;
    if (ods) {
        parts.parts.insert(QStringLiteral("content.xml"), bytes);
    } else {
        const qsizetype zero = bytes.indexOf('\0');
        parts.parts.insert(QStringLiteral("xl/workbook.xml"),
                           "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"s\" r:id=\"a\"/>"
                           "</sheets></workbook>");
        parts.parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"),
                           "<Relationships><Relationship Id=\"a\" Target=\"s.xml\"/>"
                           "<Relationship Id=\"b\" Type=\"x/sharedStrings\" Target=\"t.xml\"/>"
                           "</Relationships>");
        parts.parts.insert(QStringLiteral("xl/s.xml"), zero < 0 ? bytes : bytes.left(zero));
        if (zero >= 0) parts.parts.insert(QStringLiteral("xl/t.xml"), bytes.mid(zero + 1));
    }
    TRecordRows rows;
    QString error;
    if (!workbook::readRows(parts, ods, {}, rows, &error)) {
        if (error.isEmpty()) std::abort(); // a refusal always says why
        return 0;
    }
    const auto file =
        TRecordFile::FromRows(std::move(rows), QStringLiteral("f.xlsx"), false, false, &error);
    if (!file) return 0;
    qint64 values = 0;
    for (int r = 0; r < file->RecordCount(); ++r)
        for (int l = 0; l < file->LineCount(r); ++l) {
            const int n = file->ValueCount(r, l);
            if (n < 2 || n - 1 > limits::kMaxRecordLineValues) std::abort();
            values += n - 1;
            // A row never ends in an empty value, and the one after it is empty.
            if (file->ValueAt(r, l, n - 2).isEmpty() || !file->ValueAt(r, l, n - 1).isEmpty())
                std::abort();
        }
    if (values > limits::kMaxRecordValues) std::abort();
    return 0;
}
