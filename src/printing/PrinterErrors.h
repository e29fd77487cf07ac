#pragma once

#include "platform/Exception.h"

// The printer kit's errors. Callers decide what the user sees; a misuse of
// the kit names the class and operation it came from, and what a person
// meets at a print queue (stopped, not taking jobs, gone, its scheduler out
// of reach) is said in Japanese, naming the printer.
class EQzPrinter : public Exception {
public:
    using Exception::Exception;
};
class EQZPrinterPaperSizeError : public EQzPrinter {
public:
    using EQzPrinter::EQzPrinter;
};
class EQzPrinterNoPrinter : public EQzPrinter {
public:
    using EQzPrinter::EQzPrinter;
};
class EQzPrinterNotSupported : public EQzPrinter {
public:
    using EQzPrinter::EQzPrinter;
};
class EQzPrinterNoInfo : public EQzPrinter {
public:
    using EQzPrinter::EQzPrinter;
};
class EQzPrinterIllegalIndex : public EQzPrinter {
public:
    using EQzPrinter::EQzPrinter;
};

// Misuse of the page store.
class EPrintPreviewError : public Exception {
public:
    using Exception::Exception;
};
