#include "document/FieldFill.h"

#include "document/AddressRecord.h"
#include "document/DocumentCore.h"
#include "document/RecordSource.h"
#include "document/SenderLookup.h"
#include "objects/PriField.h"

void FillFieldsFromRecord(DocumentCore& doc, const TRecordSource* source, int record, int number,
                          int count) {
    const TAddressRecord address = AddressRecordOf(doc.ObjectList(), source, record);
    for (auto& o : doc.ObjectList()) {
        auto* field = dynamic_cast<TPriField*>(o.get());
        if (!field) continue;
        const QString value = FieldValue(*field, source, record, doc.SenderLookup());
        field->SetAddressRecord(address);
        field->SetRecordText(value, number, count);
    }
}
