// Any bytes as the side bar's pictures file "settings/stImage.ims".
#include "FuzzSupport.h"

#include "document/SideImages.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)readSideImages(QByteArrayView(reinterpret_cast<const char*>(data),
                                            static_cast<qsizetype>(size)));
    } catch (const Exception&) {
    }
    return 0;
}
