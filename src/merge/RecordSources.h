#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TRecordRows;

// Readers of record sources other than CSV/TAB text. Each turns its file
// into rows of values (TRecordRows) that TRecordFile serves as it serves a
// CSV file, so printing reads every kind the same way. Each refuses what it
// cannot read with a one-line reason and stays within the limits of record
// files; none of them crashes or hangs on any bytes.

// Bounds of workbooks beyond those of record files: the uncompressed size
// of one part of the ZIP archive read (refused before inflating when the
// archive declares more, and while inflating when it holds more than it
// declares), and how deep its XML may nest.
namespace workbook {
constexpr qint64 kMaxPartBytes = qint64(64) << 20;
constexpr int kMaxXmlDepth = 256;

// The parts of a workbook by their names in the archive: the ZIP archive
// itself, or parts held in memory (the fuzz target).
class Parts {
public:
    virtual ~Parts() = default;
    virtual bool has(const QString& name) const = 0;
    // The whole part; false with a one-line reason.
    virtual bool read(const QString& name, QByteArray& out, QString& why) = 0;
};

// The rows of a sheet of a workbook of those parts, as ReadWorkbookRows().
bool readRows(Parts& parts, bool ods, const QString& sheet, TRecordRows& rows, QString* error);
} // namespace workbook

// The rows of one sheet of an OpenDocument (.ods, `ods`) or Office Open XML
// (.xlsx) workbook, the first row included. `sheet`: its name, or else its
// number from 1; empty for the first sheet. A value is the text the sheet
// shows: a number as written without a useless ".0", a date of an .xlsx
// as yyyy/MM/dd, the paragraphs of a cell joined by CR LF (as a line break
// in a CSV value reads). Empty rows are left out.
bool ReadWorkbookRows(const QByteArray& bytes, bool ods, const QString& sheet, TRecordRows& rows,
                      QString* error);

// The rows of a vCard address book (2.1, 3.0 or 4.0): first the names of
// the columns (VCardColumns()), then a row per card. `damaged`: characters
// that were not text in their character set (each reads as U+FFFD).
bool ReadVCardRows(const QByteArray& bytes, TRecordRows& rows, QString* error,
                   qsizetype* damaged = nullptr);
const QStringList& VCardColumns();
