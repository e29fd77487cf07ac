#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class DocumentCore;

// A document description that cannot be built. The message begins with the
// key path of the first key or value at fault ("front.objects[2].SidePos:
// ..."), so a template author finds the line at once.
class EDocumentSpec : public Exception {
public:
    using Exception::Exception;
};

// The inverse of documentInfo(): a document from JSON of the same shape.
// "version" and "saveForm" may be left out (6 and 0); every other key left
// out keeps the class default. Objects name their class by "class" or by
// "kind", enumerations go by name (or number), colours by integer 0x00BBGGRR
// or "#RRGGBB". A background or an image object may name a picture "file",
// relative to `baseFolder`, or to the application folder with the prefix
// "app:". A picture given only by its width and height is refused (the
// description `info` prints has no pixels, and rebuilding it must not lose
// them quietly), unless it says "placeholder": true: then it is made plain
// grey at that size.
//
// The result is the document file itself. It is read back before it is
// returned, and a value the file does not keep (a setting older document
// versions do not store, a field's text that only its column name sets)
// is refused rather than silently dropped. Throws EDocumentSpec.
QByteArray buildDocumentFile(const QJsonObject& spec, const QString& baseFolder);

// The same, read into `doc` exactly as the program would open the file.
void buildDocument(const QJsonObject& spec, const QString& baseFolder, DocumentCore& doc);
