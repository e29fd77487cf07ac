#pragma once

#include <QString>

class TAddressRules;

// Where printing takes the data of fields and portal rows from: records of
// one or more lines, each line a row of values. Every lookup outside the
// data gives an empty value or -1, never a failure, so a layout that names
// a column the data does not have prints empty text.
class TRecordSource {
public:
    virtual ~TRecordSource() = default;
    virtual int RecordCount() const = 0;
    // Lines of a record; -1 for a record that is not there.
    virtual int LineCount(int record) const = 0;
    // The value at a column (from 0) of a line of a record.
    virtual QString Value(int record, int line, int column) const = 0;
    // What identifies the record (the first value of its lines).
    virtual QString Key(int record) const = 0;
    // The rules of Japanese addresses that the address side's fields follow
    // with these records; none: they draw the values as they stand.
    virtual const TAddressRules* AddressRules() const { return nullptr; }
    // The record of a key; -1 when there is none.
    virtual int IndexOfKey(const QString& key) const {
        for (int r = 0; r < RecordCount(); ++r)
            if (Key(r) == key) return r;
        return -1;
    }
};
