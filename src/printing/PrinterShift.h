#pragma once

#include <QPoint>
#include <QString>

// The right and down shift (whole millimetres) the user found for each
// printer with the calibration sheet, kept in settings/printshift.ini below
// the application folder so the print dialog offers it again.
namespace printshift {

// (right, down) for the printer; (0, 0) when none was kept.
QPoint read(const QString& printer);
// Keeps the shift for the printer; false when the file cannot be written.
bool write(const QString& printer, QPoint shift);

} // namespace printshift
