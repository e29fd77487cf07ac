// Any bytes as a sheet file of the page store.
#include "FuzzSupport.h"

#include "platform/Exception.h"
#include "printing/PrintPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    TMetafileEx sheet(300, 300, QSize(100, 100));
    try {
        sheet.LoadFromBytes(fuzz::bytes(data, size), QStringLiteral("fuzz.tmp"));
    } catch (const Exception&) {
    }
    return 0;
}
