#pragma once

#include <QString>
#include <QStringList>

// Where each thing of the program lives. No other code puts these paths
// together.
//
// Two layouts, one rule:
// - What the installation ships (templates, pictures, holiday list, message
//   table, side bar pictures, font aliases, card paper list, the dialog
//   modules) is read from the application folder; an installed program
//   finds it in <prefix>/share/velmora and its modules in
//   <prefix>/lib/velmora, both relative to the folder of the executable.
// - What the program writes (settings, printer choice, history, documents,
//   the user's record and field files, temporary files) stays next to the
//   program while the application folder is a writable folder of its own
//   (the build folder: the portable layout). For an installed program, or
//   one in a folder the user cannot write, it goes to the user's XDG
//   folders instead.
//
// Folders end in '/', file names do not; callers append nothing but a file
// name. Writable folders are created when asked for.
namespace paths {

enum class Layout {
    Portable, // everything in and below the application folder
    User,     // installation data read-only, the user's things in XDG folders
};
Layout layout();

// -------------------------------------------------------------- installed

// The installation data: the application folder, or <prefix>/share/velmora/.
QString dataFolder();
// The folder the dialog modules (lib<name>.so) are loaded from.
QString moduleFolder();
QString templateFolder(const QString& kind); // "A4", "A5", "Hagaki", "L", "Meishi"; no '/'
QString sozaiFolder();                       // the shipped background and image pictures; no '/'
QString holidayFile();
QString messageFile();
QString sideImagesFile();
QString fontAliasFile();
QString cardPaperFile();
// The user's guide (index.html and its pictures): manual/ in the
// application folder, or <prefix>/share/doc/velmora/manual/ where the
// distribution keeps a package's documentation.
QString manualFolder();

// -------------------------------------------------------------- the user's

// settings.ini and the printer choice file live here:
// <application folder>/settings/ or $XDG_CONFIG_HOME/velmora/, the latter
// made (or kept) a folder only the user may enter (0700).
QString settingsFolder();
QString settingsFile();
QString printerChoiceFile();
// The layouts the user made with the layout wizard, a card paper list of
// their own (usercarddata.cdd) beside settings.ini.
QString userCardPaperFile();
// The history database: <application folder>/settings/history.sqlite, or
// history.sqlite in $XDG_STATE_HOME/velmora/ (~/.local/state/velmora/,
// 0700 like the settings folder); one left in the settings folder by an
// earlier Velmora is moved there once.
QString historyDatabase();

// The user's documents (no trailing '/'): <application folder>/UserData, or
// Velmora in the XDG documents folder (~/Documents when none is set).
// Not created here: saving into a missing folder has its own handling.
QString documentsFolder();

// The user's pictures folder as `xdg-user-dir PICTURES` names it, when it
// exists; else the home folder.
QString picturesFolder();

// Record and field files: the user's own folder (written to, listed
// first) and, for an installed program, the shipped folder after it.
QString recordFileFolder();
QStringList recordFileFolders();
QString fieldFileFolder();
QStringList fieldFileFolders();

// A folder only this user can enter (mode 0700) for the program's
// temporary files: <application folder>/temp/ in the portable layout, else
// a fresh folder under $XDG_RUNTIME_DIR (or the system's temporary folder)
// that goes away with the process. Empty when it cannot be made.
QString tempFolder();

} // namespace paths
