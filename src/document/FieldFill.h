#pragma once

class DocumentCore;
class TRecordSource;

// Gives every field of the page its value from line 0 of a record: the
// value at the field's category number as column. `number` and `count` are
// what the page rule and the two counters of a field see. Without a source
// (or for a record that is not there) fields get empty values.
void FillFieldsFromRecord(DocumentCore& doc, const TRecordSource* source, int record, int number,
                          int count);
