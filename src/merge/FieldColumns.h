#pragma once

#include <QString>
#include <vector>

class TRecordFile;

// One entry of the chooser that binds a data field: what the list shows,
// and the category number and name the field takes.
struct TFieldColumnChoice {
    QString Label;
    int CategoryNum = 0;
    QString CategoryName;
};

// The name of column `column` (from 0): its name in the header line, or
// 「列1」「列2」… for a file without one or an empty name.
QString ColumnName(const TRecordFile& file, int column);

// What a field may be bound to: each column of the main record file (none
// without one) as its name with the first record's value as a sample,
// 「氏名 (山田 太郎)」, then the date categories 年 and 月. Column k (from
// 1) is category k - 1, so the field prints that column.
std::vector<TFieldColumnChoice> FieldColumnChoices(const TRecordFile* file);
