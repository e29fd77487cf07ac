#include "modules/fontpack/FontFaces.h"

#include "objects/Fonts.h"

#include <QFontDatabase>

namespace modules {

QStringList fontFaces(bool scalableOnly) {
    QStringList faces;
    for (const QString& family : QFontDatabase::families()) {
        if (family.startsWith(QLatin1Char('@'))) continue;
        if (scalableOnly && !QFontDatabase::isScalable(family)) continue;
        faces << family;
    }
    for (const QString& face : FontResolver::instance().aliasFaces())
        if (!face.startsWith(QLatin1Char('@'))) faces << face;
    faces.sort();
    faces.removeDuplicates();
    return faces;
}

} // namespace modules
