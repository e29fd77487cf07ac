#pragma once

#include "document/DocumentCore.h"

#include <QString>
#include <QStringList>
#include <memory>

class TPriImage;

// A run of months from one design (月めくり): page n of the run is the
// document with every calendar, month label and year label moved on by n
// months, and every picture marked "月ごとの写真" showing its n-th picture.
// The document itself never changes; each page is drawn from a copy.
namespace months {

inline constexpr int kMinMonths = 1;
inline constexpr int kMaxMonths = 24;

// The document's first month as year * 12 + month - 1: the earliest month
// its calendars show. -1 without calendars.
int firstMonthIndex(const DocumentCore& doc);

// Moves calendars, month labels ("3月" and what follows the number) and
// year labels on by n months (n >= 0). A year label follows the year of the
// first month, so a run from November shows the next year from January on.
void advance(DocumentCore& doc, int n);

// The picture file page n (0 for the first month) of a marked picture
// shows: the n-th listed file, or else the file numbered n + 1 in its
// folder ("1.jpg", "01.png", "photo-1.jpeg": the number ends the name).
// Relative names are below the folder of the document at `documentPath`.
// Empty when there is none: the page keeps the object's own picture.
QString pictureFile(const TPriImage& picture, int n, const QString& documentPath = QString());

// The listed pictures and folders a run of this many months reads that the
// document may not read without the user's leave (DocumentCore::MayReadNamed).
QStringList filesToAllow(const DocumentCore& doc, int count);

// Whether every picture a run of this many months needs can be read, and
// may be; otherwise why not, naming the file.
bool checkPictures(const DocumentCore& doc, int count, QString* why);

// Page n of the run, ready to print. Each marked picture decodes only its
// picture for this page. Throws Exception when that picture cannot be read.
std::unique_ptr<DocumentCore> page(const DocumentCore& doc, int n);

} // namespace months
