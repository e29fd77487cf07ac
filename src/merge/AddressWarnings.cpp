#include "merge/AddressWarnings.h"

#include "document/DocumentCore.h"
#include "document/SenderLookup.h"
#include "objects/PriField.h"

namespace {

constexpr int kPostalCategory = -6;

// Who a record is to, so the user finds the card in the address book: the
// name field's value, one line of it.
QString who(const DocumentCore& doc, const TRecordSource& source, int record) {
    for (const auto& o : doc.ObjectList()) {
        const auto* f = dynamic_cast<const TPriField*>(o.get());
        if (!f || f->AddressRole() != arName) continue;
        QString name = FieldValue(*f, &source, record, {}).simplified();
        return name;
    }
    return {};
}

} // namespace

const TPriField* RecipientPostalField(const DocumentCore& doc) {
    const TPriField* byCategory = nullptr;
    for (const auto& o : doc.ObjectList()) {
        const auto* f = dynamic_cast<const TPriField*>(o.get());
        if (!f) continue;
        if (f->AddressRole() == arPostalRecipient) return f;
        if (!byCategory && f->AddressRole() == arNone &&
            (f->CategoryNum() == kPostalCategory ||
             (f->CategoryNum() >= 0 && !f->ColumnNameShown() &&
              f->CategoryName() == QStringLiteral("郵便番号"))))
            byCategory = f;
    }
    return byCategory;
}

bool RecordHasPostal(const DocumentCore& doc, const TRecordSource& source, int record) {
    const TPriField* postal = RecipientPostalField(doc);
    return !postal || !FieldValue(*postal, &source, record, {}).trimmed().isEmpty();
}

std::vector<int> PrintedRecords(const DocumentCore& doc, const TRecordSource& source,
                                bool skipNoPostal) {
    std::vector<int> out;
    for (int r = 0; r < source.RecordCount(); ++r)
        if (!skipNoPostal || RecordHasPostal(doc, source, r)) out.push_back(r);
    return out;
}

QStringList AddressWarningLines(const DocumentCore& doc, const TRecordSource& source,
                                bool skipNoPostal, const TRecordProblems& problems) {
    QStringList lines;
    for (int r = 0; r < source.RecordCount(); ++r) {
        const QString name = who(doc, source, r);
        const QString head = name.isEmpty()
                                 ? QStringLiteral("レコード %1").arg(r + 1)
                                 : QStringLiteral("レコード %1（%2）").arg(r + 1).arg(name);
        if (skipNoPostal && !RecordHasPostal(doc, source, r)) {
            lines << head + QStringLiteral(": 郵便番号がないため印刷しません");
            continue;
        }
        if (!problems) continue;
        for (const QString& p : problems(r))
            lines << head + QStringLiteral(": ") + p;
    }
    return lines;
}
