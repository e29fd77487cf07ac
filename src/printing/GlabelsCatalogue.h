#pragma once

#include "printing/CardPaperList.h"

#include <QHash>
#include <QSizeF>

// Sheets from gLabels' catalogue of label and card products, when it is
// installed: its XML files are read as they are, each rectangular-cell sheet
// with one regular grid taken as a card paper of the same figures (never
// copied into our own data), grouped by maker.
namespace glabels {

// Where the catalogue lives on this machine; VELMORA_GLABELS_TEMPLATES, when
// set, names the one folder to use instead.
QStringList defaultFolders();

// Length of a catalogue figure ("21.2mm", "0.5in", "36pt", "36") in 0.1 mm;
// false when it is not a length.
bool parseLength(QStringView text, double& tenthMm);

// Paper sizes by id from a paper-sizes file, portrait, 0.1 mm.
QHash<QString, QSizeF> readPaperSizes(const QByteArray& xml, QString* error = nullptr);

// Adds the sheets of one templates file to the list, makers appended as
// they come (a maker met again continues its last unit). Each paper keeps
// the catalogue's sheet size, origin, cell size and pitch as its exact
// layout (TPriPaper::Exact), its tenths the nearest to them. Sheets that
// cannot be one paper (round or CD labels, several grids, a grid that does
// not repeat, cells that overlap, a grid more than 0.5 mm beyond the sheet,
// more cells or longer lengths than a document's paper may have) are left
// out. False, with the reason, when the file is not a catalogue file.
bool readTemplates(const QByteArray& xml, const QHash<QString, QSizeF>& paperSizes,
                   TCardPaperList& into, QString* error = nullptr);

// Everything the folders hold; what could not be read is listed in problems
// (one line each, naming the file). Only regular files up to
// limits::kMaxCatalogueFileBytes are read; anything else in a catalogue
// file's place is a problem, never waited on.
struct TCatalogue {
    TCardPaperList List;
    QStringList Problems;
};
TCatalogue readFolders(const QStringList& folders);

} // namespace glabels
