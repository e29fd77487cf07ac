#pragma once

#include "document/RecordSource.h"

#include <QStringList>
#include <functional>
#include <vector>

class DocumentCore;
class TPriField;

// The field that prints the recipient's postal code: the one with that
// role, else one of the 郵便番号 category; null when the page has none.
const TPriField* RecipientPostalField(const DocumentCore& doc);

// Whether record `record` has a postal code: the recipient's postal code
// field's value is not blank. True for a page without such a field.
bool RecordHasPostal(const DocumentCore& doc, const TRecordSource& source, int record);

// Some records of another source, in their order there; the source must
// outlive it. Printing from it skips the records left out.
class TRecordSubset : public TRecordSource {
public:
    TRecordSubset(const TRecordSource& source, std::vector<int> records)
        : source_(source), records_(std::move(records)) {}
    int RecordCount() const override { return int(records_.size()); }
    int LineCount(int record) const override { return source_.LineCount(at(record)); }
    QString Value(int record, int line, int column) const override {
        return source_.Value(at(record), line, column);
    }
    QString Key(int record) const override { return source_.Key(at(record)); }
    // The record of the whole source, -1 outside.
    int at(int record) const {
        return record >= 0 && record < RecordCount() ? records_[size_t(record)] : -1;
    }

private:
    const TRecordSource& source_;
    std::vector<int> records_;
};

// The records that print: every one, or with `skipNoPostal` those with a
// postal code.
std::vector<int> PrintedRecords(const DocumentCore& doc, const TRecordSource& source,
                                bool skipNoPostal);

// What would print wrong on the address side for a record, a line each.
using TRecordProblems = std::function<QStringList(int record)>;

// The lines the print preview lists: for each record with problems
// 「レコード 3（山田 太郎）: 郵便番号がありません」, one line per problem, and for
// a record left out for want of a postal code 「…: 郵便番号がないため印刷しません」
// instead of its problems, as it does not print. Records count from 1 in
// the file.
QStringList AddressWarningLines(const DocumentCore& doc, const TRecordSource& source,
                                bool skipNoPostal, const TRecordProblems& problems);
