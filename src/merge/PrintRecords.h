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

// The name a document keeps for the record file at `path`, so that
// FindRecordFile() finds that file again: a bare name for a file of a
// record file folder, a name relative to the document's folder for a file
// there or below, else the whole path.
QString RecordFileName(const QString& path, const QString& documentPath);

// The record files a print in `mode` reads that the document may not read
// without the user's leave (DocumentCore::MayReadNamed).
QStringList RecordFilesToAllow(const DocumentCore& doc, int mode);

// Which files a print mode reads: the main file in modes 1 to 5, the detail
// file in modes 1 and 4.
bool ModeUsesMainFile(int mode);
bool ModeUsesDetailFile(int mode);

// Reads the record files a print in `mode` needs: the document's own
// (RecordMainFile, RecordMeisaiFile), or the paths given in their place; a
// given path is read whatever the mode. The main file's first line is its
// header when `header` says so (the document's RecordHeader() unless a
// caller decides otherwise); the detail file is always read as it stands:
// its lines are only ever found by their key, so a header line there is a
// key no record has and never prints, while taking its first line away
// would lose a real line whenever only the main file has names.
// False with a reason the user can act on when a named file is missing or
// unreadable; an unnamed file is simply absent.
bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, TPrintRecordFiles& out, QString* error);
bool LoadPrintRecords(const DocumentCore& doc, int mode, const QString& mainPath,
                      const QString& detailPath, bool header, TPrintRecordFiles& out,
                      QString* error);
