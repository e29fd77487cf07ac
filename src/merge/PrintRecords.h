#pragma once

#include "merge/RecordFile.h"

class DocumentCore;

// The record files one print reads: the main file and the detail file for
// portals; either may be absent.
struct TPrintRecordFiles {
    std::unique_ptr<TRecordFile> Main;
    std::unique_ptr<TRecordFile> Detail;
};

// Where a record file the document at `documentPath` names lives: a bare
// name is looked for in the record file folders (the user's first), then
// beside the document; a name with a folder is taken relative to the
// document's folder. Empty when no such file exists.
QString FindRecordFile(const QString& name, const QString& documentPath);

// The name a document at `documentPath` keeps for a record file the user
// chose at `path` (FindRecordFile's inverse): relative to the document's
// folder when the file lies in it or below ("./名簿.csv" beside it, so a
// file of that name in the record file folders never takes its place); the
// bare name of a file in a record file folder that the bare name finds;
// else the whole path. A document without a file yet keeps the whole path.
QString RecordFileName(const QString& path, const QString& documentPath);

// The longest record file name a document keeps, in CP932 bytes.
inline constexpr int kMaxRecordFileNameBytes = 4096;

// Why a document cannot keep `name` as a record file name, for a message
// box; empty when it can. Its file holds the name as CP932 text: a
// character CP932 has not would come back as another file's name.
QString RecordFileNameFault(const QString& name);

// The record files a print in `mode` reads that the document may not read
// without the user's leave (DocumentCore::MayReadNamed).
QStringList RecordFilesToAllow(const DocumentCore& doc, int mode);

// Which files a print mode reads: the main file in modes 1 to 5, the detail
// file in modes 1 and 4.
bool ModeUsesMainFile(int mode);
bool ModeUsesDetailFile(int mode);

// Reads the record files a print in `mode` needs: the document's own
// (RecordMainFile, RecordMeisaiFile), or the paths given in their place; a
// given path is read whatever the mode. `mainSheet` picks the sheet of a
// workbook that is the main file (TRecordFile::Load). The main file's first
// line is its header when `header` says so (the document's RecordHeader()
// unless a caller decides otherwise); the detail file is always read as it
// stands: its lines are only ever found by their key, so a header line
// there is a key no record has and never prints, while taking its first
// line away would lose a real line whenever only the main file has names.
// False with a reason the user can act on when a named file is missing or
// unreadable; an unnamed file is simply absent.
bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, TPrintRecordFiles& out, QString* error,
                      const QString& mainSheet = {});
bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, bool header, TPrintRecordFiles& out,
                      QString* error, const QString& mainSheet = {});
