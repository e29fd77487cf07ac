#pragma once

#include <QString>
#include <span>
#include <utility>
#include <vector>

// A program's command line written down once: the table a program keeps
// of its options (or commands) gives its --help text, its manual page's
// part about them and the README's list, so the three cannot tell
// different stories. scripts/update-docs writes the manual page and README
// parts from the program itself, and a test fails while they differ.
namespace options {

struct Entry {
    const char* name;     // "--no-splash", "-h, --help", or a command: "render"
    const char* argument; // what follows the name, "" for nothing: "FILE [--size N]"
    const char* help;     // one paragraph, UTF-8; may name {placeholders}
};

// The text each {placeholder} stands for: a path the program works out at
// run time for --help, the installed place for the manual page and README.
using Values = std::vector<std::pair<QString, QString>>;

QString fill(const char* text, const Values& values);

// --help: each "  name argument", then its help indented to column 15 (on
// the same line when the name is short enough), wrapped within 79 columns.
QString helpList(std::span<const Entry> entries, const Values& values);

// The manual page: one .TP paragraph per entry, the name in bold, its
// argument's words in italics and options in bold.
QString roffList(std::span<const Entry> entries, const Values& values);
// The SYNOPSIS lines of PROGRAM: "PROGRAM name argument" per entry.
QString roffSynopsis(const char* program, std::span<const Entry> entries);

// The README: "- `name argument`: help" per entry, or with PROGRAM given a
// code block of "PROGRAM name argument" lines without the help.
QString markdownList(std::span<const Entry> entries, const Values& values);
QString markdownSynopsis(const char* program, std::span<const Entry> entries);

// A generated part between its marker lines, as scripts/update-docs finds
// it in the file: MARKER is the comment syntax, ".\\\"" for roff or "<!--"
// for Markdown.
QString block(const QString& name, const QString& body, bool markdown);

} // namespace options
