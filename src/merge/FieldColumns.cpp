#include "merge/FieldColumns.h"

#include "merge/RecordFile.h"
#include "objects/PriField.h"

#include <algorithm>

namespace {

// A sample is a hint, one line of it and not too long for a list.
QString sampleText(QString value) {
    constexpr int kMaxSample = 24;
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value = value.trimmed();
    if (value.size() > kMaxSample) value = value.left(kMaxSample - 1) + QChar(0x2026);
    return value;
}

} // namespace

QString ColumnName(const TRecordFile& file, int column) {
    const QStringList names = file.ColumnNames();
    const QString name = column >= 0 && column < names.size() ? names[column].trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("列%1").arg(column + 1) : name;
}

std::vector<TFieldColumnChoice> FieldColumnChoices(const TRecordFile* file) {
    std::vector<TFieldColumnChoice> out;
    if (file) {
        // The header names every column it has; the first record may have
        // more (or, without a header, is all there is to count).
        const int columns =
            std::max<int>(int(file->ColumnNames().size()), std::max(0, file->ValueCount(0, 0) - 1));
        for (int c = 0; c < columns; ++c) {
            const QString name = ColumnName(*file, c);
            const QString sample = sampleText(file->ValueAt(0, 0, c));
            out.push_back(
                {sample.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, sample), c, name});
        }
    }
    out.push_back({QStringLiteral("年"), TPriField::kYearCategory, QStringLiteral("年")});
    out.push_back({QStringLiteral("月"), TPriField::kMonthCategory, QStringLiteral("月")});
    return out;
}
