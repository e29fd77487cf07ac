#pragma once

#include "objects/AddressSettings.h"

#include <QStringList>
#include <memory>
#include <vector>

class DocumentCore;
class TPriBase;
class TRecordSource;

// What the address side's fields of a page need of record `record` besides
// their own columns, looked up at each draw: the family name of the 氏名
// field and the longest given name of the 氏名 and 連名 fields (so the
// names line up), the customer barcode's data from the record's 郵便番号
// (the recipient's postal code field's column) and 住所1, 住所2 (the first
// two address fields that print a column), and the source's rules. Empty
// without a source.
TAddressRecord AddressRecordOf(const std::vector<std::unique_ptr<TPriBase>>& objects,
                               const TRecordSource* source, int record);

// What would print wrong on the address side for a record, a line each in
// the words of the print preview: a postal code that is empty or not 7
// digits, characters a field's font lacks, an address or a name too long
// for its field even at the smallest size, a customer barcode that cannot
// be made. Empty when the page has no address fields or all is well.
QStringList AddressProblems(const DocumentCore& doc, const TRecordSource& source, int record);
