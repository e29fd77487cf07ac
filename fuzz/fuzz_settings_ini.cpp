// Any bytes as "settings/settings.ini", read the way the main window reads it.
#include "FuzzSupport.h"

#include "app/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    IniFile ini;
    if (!ini.load(fuzz::asFile(data, size, "settings.ini"))) return 0;
    const QString mf = QStringLiteral("MainForm");
    (void)ini.readInt(mf, QStringLiteral("Left"), 0);
    (void)ini.readInt(mf, QStringLiteral("ToolBar"), 1);
    (void)ini.readString(QStringLiteral("Font"), QStringLiteral("Name"), QString());
    ini.writeInt(mf, QStringLiteral("Left"), 1);
    return 0;
}
