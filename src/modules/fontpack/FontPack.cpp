// The export of libfontpack.so: the font faces offered in the edit dialogs.

#include "modules/ModulesApi.h"
#include "modules/fontpack/FontFaces.h"

#include <QGuiApplication>
#include <type_traits>

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

MODULE_EXPORT void GetTrueType(QStringList* names, int32_t /*reserved*/, int16_t scalableOnly) {
    // The font database needs the program's GUI application.
    if (!names || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    try {
        for (const QString& face : modules::fontFaces(scalableOnly != 0))
            if (!names->contains(face)) names->append(face);
    } catch (...) {
    }
}

static_assert(std::is_same_v<decltype(&GetTrueType), GetTrueTypeFn>);
