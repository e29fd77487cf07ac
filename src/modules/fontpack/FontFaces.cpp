#include "modules/fontpack/FontFaces.h"

#include "objects/Fonts.h"

#include <QComboBox>
#include <QFontDatabase>

namespace modules {

QStringList fontFaces(bool scalableOnly) {
    QStringList faces;
    for (const QString& family : QFontDatabase::families()) {
        if (family.startsWith(QLatin1Char('@'))) continue;
        if (scalableOnly && !QFontDatabase::isScalable(family)) continue;
        // One entry a family, whichever foundries make it.
        faces << FontResolver::withoutFoundry(family);
    }
    for (const QString& face : FontResolver::instance().aliasFaces())
        if (!face.startsWith(QLatin1Char('@'))) faces << face;
    faces.sort();
    faces.removeDuplicates();
    return faces;
}

void fillFaceBox(QComboBox& box, const QString& current) {
    FontResolver& fonts = FontResolver::instance();
    for (const QString& face : fontFaces(true))
        box.addItem(fonts.displayName(face), face);
    // A document's face stays on offer even when nothing stands in for it.
    if (box.findData(current) < 0) box.insertItem(0, fonts.displayName(current), current);
    box.setCurrentIndex(box.findData(current));
}

QString chosenFace(const QComboBox& box) {
    const QVariant face = box.currentData();
    return face.isValid() ? face.toString() : FontResolver::faceOf(box.currentText());
}

} // namespace modules
