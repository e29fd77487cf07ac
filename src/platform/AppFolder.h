#pragma once

#include <QString>

// The application folder: the folder of the running executable, with a
// trailing '/'. What lives where relative to it is answered by
// platform/Paths.h.
QString applicationFolder();

// Tests point the program at a folder of their own.
void setApplicationFolder(const QString& folder);

// The screen resolution (pixels per inch) that every layout computation uses.
// The GUI sets it from the primary screen; headless code and tests use 96.
int screenDpi();
void setScreenDpi(int dpi);
