#include "document/SenderLookup.h"

#include "document/RecordSource.h"
#include "objects/PriField.h"

QString FieldValue(const TPriField& field, const TRecordSource* source, int record,
                   const TSenderLookup& senderLookup) {
    const int category = field.CategoryNum();
    if (sender::IsSenderCategory(category))
        return senderLookup ? senderLookup(category) : QString();
    return source ? source->Value(record, 0, category) : QString();
}
