#pragma once

#include "document/RecordSource.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

enum class TTextEncoding { Cp932, Utf8 };

// How the bytes of a record or field file are to be read: CP932, unless the
// file starts with a UTF-8 byte order mark, or is valid UTF-8 with
// non-ASCII text and not valid CP932. `bomLength` is what to skip.
TTextEncoding DetectTextEncoding(const QByteArray& bytes, int* bomLength = nullptr);
// Text of the file as the user reads it: bytes that are not text in the
// encoding become U+FFFD (never lone surrogates, which JSON and the
// printing of fields cannot take), character by character as the file is
// cut into values (cp932::charLength).
QString DecodeText(QByteArrayView bytes, TTextEncoding encoding);
// How many U+FFFD DecodeText() puts in for bytes that are not text.
qsizetype CountDamaged(QByteArrayView bytes, TTextEncoding encoding);

// Rows of values that a reader of another kind of source (a workbook, an
// address book) hands to TRecordFile::FromRows(). The values are kept as
// UTF-8 one after another, so rows cost little more than their text. The
// limits of record files hold as for CSV: rows as lines, values a row and
// values in all; the text may reach kMaxRowsTextBytes. Add() and EndRow()
// say false with Error() set once a limit is passed.
//
// A row ends without its empty values at the end, and a row without any
// value is left out, as a blank line of a CSV file is.
class TRecordRows {
public:
    // Room for text that is UTF-8 of a record file at the size limit
    // read as CP932 (up to three bytes for two).
    static constexpr qint64 kMaxRowsTextBytes = qint64(64) << 20;

    // `empties` empty values, then `value` (which may be empty too).
    bool Add(QStringView value, qint64 empties = 0);
    bool EndRow();
    // Rows so far, the one being filled not counted.
    qint64 Rows() const { return qint64(rowStart_.size()); }
    const QString& Error() const { return error_; }

private:
    friend class TRecordFile;
    bool fail(const QString& why);
    QByteArray text_;
    std::vector<quint32> valueEnd_; // where each value's text ends
    std::vector<quint32> rowStart_; // first value of each row
    quint32 rowFirst_ = 0;          // first value of the row being filled
    quint32 rowKept_ = 0;           // values of that row up to its last non-empty one
    qint64 pending_ = 0;            // empty values after that one
    qint64 kept_ = 0;               // values of finished rows
    QString error_;
};

// One record: its key and its lines, each a list of values.
class TKeyUnit {
public:
    QString Key;
    std::vector<QStringList> Lines;
    int LineCount() const { return int(Lines.size()); }
};

// How a record file is read.
struct TRecordReadOptions {
    // The first line names the columns (a spreadsheet's export) and is no
    // record: ColumnNames() gives it, every lookup leaves it out. An
    // address book always has such a line, whatever this says.
    bool HeaderLine = false;
    // The sheet of a workbook: its name, or else its number from 1; empty
    // for the first.
    QString Sheet;
};

// One record file. The text is kept as read and values are cut from it
// when asked for: a file costs little more memory than its size.
//
// A file is refused, with a reason that names the limit, beyond any of the
// limits of data files (platform/Limits.h): its size, its lines, the
// values of a line and the values of the file.
class TRecordFile : public TRecordSource {
public:
    // Reads a file; its separator follows from its extension (",", for
    // .csv in any case, else a tab). A workbook (.ods, .xlsx) gives the
    // rows of a sheet, an address book (.vcf) a record a card under the
    // columns VCardColumns() names (merge/RecordSources.h). `options.Sheet`
    // picks a sheet of a workbook by its name, or else by its number from 1
    // (empty: the first); any other file refuses a sheet. Nothing and a
    // reason on failure. With a header line, a file of that line alone
    // holds no record.
    static std::unique_ptr<TRecordFile> Load(const QString& path, QString* error = nullptr,
                                             TRecordReadOptions options = {});
    // The same from bytes in memory; `fileName` picks the kind and the
    // separator.
    static std::unique_ptr<TRecordFile> Parse(const QByteArray& bytes, const QString& fileName,
                                              QString* error = nullptr,
                                              TRecordReadOptions options = {});
    // A record file of rows another reader made. Consecutive rows with the
    // same first value make one record of several lines, as in CSV, unless
    // `rowPerRecord`; values are taken as they are (no quotes, escapes or
    // vertical tabs to undo), and columns after a row's last value are
    // empty (as in a CSV line that ends with a separator). `namedColumns`:
    // the first row always names the columns (HasNamedColumns()) and is
    // never a record; otherwise `headerLine` says whether it is one.
    static std::unique_ptr<TRecordFile> FromRows(TRecordRows&& rows, const QString& fileName,
                                                 bool rowPerRecord, bool namedColumns,
                                                 QString* error = nullptr,
                                                 bool headerLine = false);
    // What kind of source a file name is, by its extension in any case.
    enum class SourceKind { Text, Ods, Xlsx, VCard };
    static SourceKind SourceKindFor(const QString& fileName);
    static QChar SeparatorFor(const QString& fileName);

    const QString& FileName() const { return fileName_; }
    TTextEncoding Encoding() const { return encoding_; }
    // Characters of the file that are not text in its encoding (each reads
    // as U+FFFD): when not 0, the user is to be told once for the file.
    qsizetype DamagedChars() const { return damaged_; }
    // Whether the first line of the file always names the columns, whatever
    // the user says about it: true for an address book, whose columns are
    // the program's own. A CSV file or a workbook may or may not have such
    // a line, so they say false.
    bool HasNamedColumns() const { return namedColumns_; }
    bool HasHeaderLine() const { return header_; }
    // The names of the header line, one a column; empty without one.
    QStringList ColumnNames() const { return header_ ? TextLine(0) : QStringList(); }

    // The lines of the file as written, blank ones not counted and the
    // header line included: what a look at the file itself needs.
    int TextLineCount() const { return int(lineStart_.size()) - 1; }
    // The values of one of them, without the extra last value; empty
    // outside the file.
    QStringList TextLine(int line) const;

    // --- lookups: empty or -1 instead of failing ---
    QString KeyAt(int record) const;
    int IndexOfKey(const QString& key) const override;
    int LineCountOfKey(const QString& key) const;
    QString ValueAt(int record, int line, int column) const;
    // Values of one line (the extra last value included).
    QStringList LineValues(int record, int line) const;
    // How many values LineValues() gives, without reading them; -1 outside
    // the data.
    int ValueCount(int record, int line) const;
    // A whole record as values, for reports.
    TKeyUnit Record(int record) const;

    // TRecordSource
    int RecordCount() const override { return int(records_.size()); }
    int LineCount(int record) const override;
    QString Value(int record, int line, int column) const override {
        return ValueAt(record, line, column);
    }
    QString Key(int record) const override { return KeyAt(record); }
    // The rules of this folder: a record file is what prints addresses.
    const TAddressRules* AddressRules() const override;

private:
    TRecordFile() = default;
    static std::unique_ptr<TRecordFile> parseText(const QByteArray& bytes, const QString& fileName,
                                                  QString* error, bool headerLine);
    // A value as a stretch of the text, cut before unquoting. Flags say
    // how to finish it when it is asked for.
    // Eight bytes a value: lengths need 28 bits under the size limit.
    struct Cell {
        quint32 Pos = 0;
        quint32 Len : 29 = 0;
        quint32 Flags : 3 = 0;
    };
    static_assert(sizeof(Cell) == 8);
    enum : quint8 { kUnquote = 1, kVerticalTab = 2, kUnescape = 4 };
    struct RecordSpan {
        Cell KeyCell;
        quint32 FirstLine = 0;
        quint32 Lines = 0;
    };
    QString cellText(const Cell& c) const;

    QString fileName_;
    TTextEncoding encoding_ = TTextEncoding::Cp932;
    qsizetype damaged_ = 0;
    bool namedColumns_ = false;
    bool header_ = false;
    QByteArray text_;
    QChar separator_;
    std::vector<Cell> cells_;
    std::vector<quint32> lineStart_; // first cell of each line, and one past the last
    std::vector<RecordSpan> records_;
    mutable std::optional<QHash<QString, int>> keyIndex_;
};

// Whether the first line of a file read without a header line looks like
// the names of its columns: each of its values is text that is not empty
// and does not look like a number or a date, and either the second line
// has a number or a date in some column, or the first line's values are
// all different and a later line (of the first few) has one. A file of one
// line never does. A guess to preset a choice the user makes, never more.
bool LooksLikeHeader(const TRecordFile& file);

// Every record file of the program.
class TRecordUnit {
public:
    // Every file of the folder whose extension is .csv, .tab, .txt, .ods,
    // .xlsx or .vcf, in any case,
    // in the order the file system lists them. Files that do not load are
    // left out.
    void LoadFolder(const QString& folder);
    // Adds one file; false when a file of that name is loaded already or it
    // does not load.
    bool AddFile(const QString& path, QString* error = nullptr);
    const TRecordFile* Find(const QString& fileName) const;
    const std::vector<std::unique_ptr<TRecordFile>>& List() const { return list_; }
    const QStringList& NameList() const { return names_; }

private:
    std::vector<std::unique_ptr<TRecordFile>> list_;
    QStringList names_;
};

// One field file: its name and its lines.
struct TFieldSon {
    QString FileName;
    QStringList Lines;
    // Characters that are not text in the file's encoding (each reads as
    // U+FFFD): when not 0, the user is to be told once for the file.
    qsizetype DamagedChars = 0;
};

// Every field file of the program; its names are what the portal setting
// dialog offers.
class TFieldUnit {
public:
    // Every .csv file of the folder, in any case. Files that do not load
    // are left out, each with a line in Errors().
    void LoadFolder(const QString& folder);
    // One field file from its bytes: a line a line break (CR LF, CR or LF)
    // ends, the empty one after the last break left out. Refused with a
    // reason: beyond the size or line limits of data files, with a zero
    // byte (not text), or without any line.
    static bool ParseFile(const QByteArray& bytes, const QString& fileName, TFieldSon& out,
                          QString* error = nullptr);
    const std::vector<TFieldSon>& List() const { return list_; }
    const QStringList& NameList() const { return names_; }
    // "path: reason" for each file LoadFolder() left out.
    const QStringList& Errors() const { return errors_; }

private:
    std::vector<TFieldSon> list_;
    QStringList names_;
    QStringList errors_;
};
