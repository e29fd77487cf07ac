#include "platform/ModuleLoader.h"

#include "platform/AppFolder.h"

QString modulePath(const QString& module) {
    return applicationFolder() + QStringLiteral("lib") + module + QStringLiteral(".so");
}
