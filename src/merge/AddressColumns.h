#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class DocumentCore;
class TPriField;
class TRecordFile;

// The address categories of a card's address side (宛名面) and the columns
// of an address book that print them. A document's address fields are
// bound to columns once, when its main record file is chosen (「宛名の
//項目」); the column a field prints is its category number, so the choice
// is kept with the document.
struct TAddressCategory {
    int Category; // the category number of the tables (苗字 -1 …)
    QString Name; // as the category tables name it
};

// Every address category, in the order the mapping dialog lists them.
const std::vector<TAddressCategory>& AddressCategories();

// The address category a field stands for: its category number when that
// is one, else (a field already bound to a column) the category its name
// keeps; 0 for any other field, and for the sender's postal code and the
// customer barcode, which print what other fields and the settings give.
int AddressCategoryOf(const TPriField& field);

// The address categories the document's fields use, in list order.
std::vector<int> AddressCategoriesUsed(const DocumentCore& doc);

// The column (from 0) whose name matches the category best: its own name,
// then the names address books use for it (姓 for 苗字, 会社 for 会社名,
// the vCard reader's columns …); -1 when no column matches. Names compare
// without blanks and with full-width letters and digits as half-width.
int PresetAddressColumn(int category, const QStringList& columnNames);

// The column each category the document uses is bound to now (-1: none).
std::map<int, int> CurrentAddressColumns(const DocumentCore& doc);
