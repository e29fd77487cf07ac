// Any bytes as the printer choice file.
#include "FuzzSupport.h"

#include "printing/PrinterChoiceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)printerchoice::read(fuzz::asFile(data, size, "printer.dat"));
    return 0;
}
