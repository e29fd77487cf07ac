#pragma once

#include "document/PriPaper.h"
#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The card paper list: ready-cut card and label sheets grouped by maker, one
// paper per line of 17 comma-separated fields in the Japanese code page:
// maker, paper name, then category, direction, flag, sheet width and
// height, left, top, right and bottom margins, horizontal and vertical gap,
// cells across and down, cell width and height (0.1 mm). Papers are kept as
// laid out on the landscape sheet and turned for portrait documents.

// A file that cannot be read or a line that is not a paper.
class ECardPaperList : public Exception {
public:
    using Exception::Exception;
};

// One maker and its papers; entry i of both lists is the same paper.
struct TPaperUnit {
    QString Maker;
    QStringList Names;
    std::vector<TPriPaper> Papers;
};

struct TCardPaperList {
    std::vector<TPaperUnit> Units;
    bool isEmpty() const { return Units.empty(); }
};

namespace cardpaper {

// The fields of one line: every "," ends a field, also an empty one, and
// what follows the last "," counts only when it is not empty.
QStringList splitLine(const QString& line);
// The papers of a list file's bytes. Lines of other than 17 fields are
// skipped; a line of 17 fields whose figures are not numbers, or not a paper
// the document file could hold (a direction or flag other than 0 and 1, a
// negative length or count, a length or count beyond the limits of
// Limits.h, more cells on the sheet than it allows), is an error naming the
// line.
TCardPaperList parse(const QByteArray& bytes);
// The same from a file; a file that is missing, unreadable, not a regular
// file or larger than limits::kMaxDataFileBytes is an error.
TCardPaperList load(const QString& fileName);
// The paper as a portrait document uses the sheet: turned a quarter, its
// margins, gaps, counts and cell sizes going round with it, and its exact
// layout, when it has one, too (the tenths then follow from that).
TPriPaper turnToPortrait(const TPriPaper& paper);
// The reverse: a paper described on the portrait sheet in the list's form.
TPriPaper turnToLandscape(const TPriPaper& paper);

} // namespace cardpaper
