// Any bytes handed to the document reader: it must refuse or accept, never
// crash, hang or read outside the buffer; what it accepts must save again.
#include "document/DocumentCore.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    DocumentCore doc;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (int form = 0; form < 3; ++form) {
        if (doc.LoadFromBytes(bytes, form)) {
            QByteArray again;
            doc.SaveToBytes(again, form);
        }
    }
    return 0;
}
