#include "platform/ModuleLoader.h"

#include "platform/Paths.h"

QString modulePath(const QString& module) {
    return paths::moduleFolder() + QStringLiteral("lib") + module + QStringLiteral(".so");
}
