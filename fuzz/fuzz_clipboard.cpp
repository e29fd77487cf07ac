// Any bytes as a "ZOR_DATA" clipboard payload pasted at a point.
#include "FuzzSupport.h"

#include "document/ClipboardPayload.h"
#include "objects/PriBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ParsedPayload parsed = ParseClipboardPayload(bytes, QPoint(1000, 1000));
    // A pasted object is shown at once: screen geometry must be computable.
    for (auto& o : parsed.objects)
        o->MmToScreen(QSize(794, 1123), QSize(794, 1123), 96);
    return 0;
}
