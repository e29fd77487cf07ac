#pragma once

// The numbers of the shipped templates. Template/numbers.tsv in the
// installation data (made with the templates) lists one a line:
//   a00001<TAB>A4/壁掛け_写真.tda
// a letter for the paper folder and five digits in name order. The template
// chooser finds a typed number there and the calendar wizard shows each
// template's number.

#include <QString>
#include <vector>

struct TemplateNumber {
    QString Number;   // "a00001"
    QString Template; // relative to the Template folder: "A4/壁掛け_写真.tda"
};

namespace templatenumbers {

// The list of templateFolder/numbers.tsv. A missing file is an empty list;
// so is a file past the data file limit or one that is not a regular file.
// A line that is not a number, a tab and a relative .tda path below the
// folder is passed over.
std::vector<TemplateNumber> read(const QString& templateFolder, QString* error = nullptr);

// The whole path of the template numbered number (six characters compared,
// as the chooser compares them, case ignored), or empty.
QString find(const std::vector<TemplateNumber>& list, const QString& templateFolder,
             const QString& number);

// The number of the template at path (a whole path below templateFolder), or
// empty.
QString numberOf(const std::vector<TemplateNumber>& list, const QString& templateFolder,
                 const QString& path);

} // namespace templatenumbers
