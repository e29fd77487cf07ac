#pragma once

#include <QString>
#include <QStringList>

// Files and folders a document names by path: the record files it prints
// from, the pictures and the folder of a monthly picture. A document can
// come from anywhere (a download, a mail), so what it names is not read
// just because it names it: a file in the document's own folder (or below
// it) or in the user's own places for such files is read as it stands;
// anything else only once the user has allowed it for that document, the
// way office programs ask before they update external links.
namespace namedfiles {

// The folder that relative names of the document at `documentPath`
// resolve against: the document's own; the current folder for a document
// that has no file yet.
QString baseFolder(const QString& documentPath);

// `name` as a full path: relative names below the document's folder.
QString resolve(const QString& name, const QString& documentPath);

// The path as compared: links resolved when it exists, else cleaned.
QString canonical(const QString& path);

// Whether `path` lies in a place read without asking: the document's
// folder or below, the user's record and field file folders, the documents
// folder, the pictures folder (when it is not the home folder itself) and
// the pictures the program ships.
bool trusted(const QString& path, const QString& documentPath);

} // namespace namedfiles
