#pragma once

#include "printing/PrinterDevice.h"

// The print queues of the CUPS scheduler the environment points at (the
// system's, or CUPS_SERVER's). Empty when there is no scheduler.
std::vector<std::shared_ptr<TPrinterDevice>> cupsPrinters();
QString cupsDefaultPrinter();

// Why the queue of that name cannot be printed on, for a person: the
// scheduler cannot be reached, or it has no such queue (Japanese, naming
// the printer). Empty when the queue is there.
QString cupsQueueProblem(const QString& queue);
