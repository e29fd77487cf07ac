// Any bytes handed to the document reader: it must refuse or accept, never
// crash, hang or read outside the buffer. What it accepts is drawn, and what
// it then saves must open again.
#include "FuzzSupport.h"

#include "document/DocumentCore.h"

#include "platform/Limits.h"

#include <cstdlib>

namespace {
// Documents whose pictures promise more pixels than this are read and saved
// but not drawn: a header of a few bytes may promise three pictures of 49
// megapixels, and filling them under the sanitizers takes seconds per input
// and finds nothing a small picture would not, as with the picture target.
// Drawing large pictures is the regression files' and tests' work.
constexpr int64_t kDrawnPixels = 4 << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApp();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (int form = 0; form < 3; ++form) {
        DocumentCore doc;
        limits::PixelBudget promised;
        if (!doc.LoadFromBytes(bytes, form)) continue;
        if (promised.used() <= kDrawnPixels) {
            doc.FitToView(0, 0, 320, 240);
            doc.SetVisibleRect(0, 0, doc.CanvasSize().width(), doc.CanvasSize().height());
            doc.RenderPage(nullptr, true);
        }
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
