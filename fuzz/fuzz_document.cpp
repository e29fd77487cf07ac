// Any bytes handed to the document reader: it must refuse or accept, never
// crash, hang or read outside the buffer. What it accepts is drawn, and what
// it then saves must open again.
#include "FuzzSupport.h"

#include "document/DocumentCore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (int form = 0; form < 3; ++form) {
        DocumentCore doc;
        if (!doc.LoadFromBytes(bytes, form)) continue;
        doc.FitToView(0, 0, 320, 240);
        doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());
        doc.RenderPage(nullptr, true);
        QByteArray again;
        if (!doc.SaveToBytes(again, form)) continue;
        DocumentCore reread;
        if (!reread.LoadFromBytes(again, form)) {
            std::fprintf(stderr, "saved document does not open again: %s\n",
                         qPrintable(reread.lastError()));
            std::abort();
        }
    }
    return 0;
}
