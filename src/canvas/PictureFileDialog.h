#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// The one dialog every "choose a picture" command uses: JPEG, PNG, GIF and
// BMP (each, or all pictures at once), a thumbnail of the file selected,
// and the folder the last picture came from.
namespace picturedialog {

// The filters, all pictures first.
QString filters();
// The folder the next dialog opens in: the last one a picture was chosen
// from while it still exists, else the user's pictures folder.
QString startFolder();
// The folder the last picture came from; empty before the first.
QString lastFolder();
void setLastFolder(const QString& folder);
// A picture file scaled into `box` for the preview; null when the file is no
// picture we read (or is damaged).
QImage thumbnail(const QString& fileName, QSize box);
// Asks for one picture file; empty when cancelled. `extraFolders` are
// offered beside the user's places (the program's own pictures).
QString getPictureFile(QWidget* parent, const QString& title,
                       const QStringList& extraFolders = {});

} // namespace picturedialog
