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

// The maker the user's own layouts are listed under.
QString userMaker();
// A layout's name in the list: its cells, their size and the sheet's,
// "2×5面 91.0×55.0mm (用紙 210.0×297.0mm)".
QString layoutName(const TPriPaper& paper);
// One line of a list file for the paper as a document holds it (turned
// into the list's form when it is portrait), CP932, with its line break.
QByteArray lineOf(const QString& maker, const QString& name, const TPriPaper& paper);
// Whether two papers lay out the same sheet the same way.
bool sameLayout(const TPriPaper& a, const TPriPaper& b);
// Adds the layout to the user's list file, unless the same layout is in
// it already, writing the file anew in one piece. A list file that cannot
// be read is left as it is, and the reason thrown as ECardPaperList; so is
// one that cannot be written.
void addUserLayout(const QString& fileName, const TPriPaper& paper);

} // namespace cardpaper
