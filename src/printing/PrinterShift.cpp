#include "printing/PrinterShift.h"

#include "platform/Paths.h"

#include <QSettings>
#include <algorithm>

namespace printshift {

namespace {

QString fileName() {
    return paths::settingsFolder() + QStringLiteral("printshift.ini");
}

// Printer names hold any character; a key of their hex form keeps the file
// unambiguous whatever they are.
QString keyOf(const QString& printer) {
    return QString::fromLatin1(printer.toUtf8().toHex());
}

int clamp(int mm) { return std::clamp(mm, -999, 999); }

} // namespace

QPoint read(const QString& printer) {
    const QSettings s(fileName(), QSettings::IniFormat);
    const QString k = keyOf(printer);
    return QPoint(clamp(s.value(k + QStringLiteral("/Right"), 0).toInt()),
                  clamp(s.value(k + QStringLiteral("/Down"), 0).toInt()));
}

bool write(const QString& printer, QPoint shift) {
    QSettings s(fileName(), QSettings::IniFormat);
    const QString k = keyOf(printer);
    s.setValue(k + QStringLiteral("/Name"), printer);
    s.setValue(k + QStringLiteral("/Right"), clamp(shift.x()));
    s.setValue(k + QStringLiteral("/Down"), clamp(shift.y()));
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace printshift
