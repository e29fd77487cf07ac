#pragma once

#include "printing/PrinterDevice.h"

// The print queues of the CUPS scheduler the environment points at (the
// system's, or CUPS_SERVER's). Empty when there is no scheduler.
std::vector<std::shared_ptr<TPrinterDevice>> cupsPrinters();
QString cupsDefaultPrinter();
