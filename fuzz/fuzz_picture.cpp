// Any bytes handed to each picture decoder; the first byte picks which. A
// picture that decodes is encoded again and must decode again.
#include "FuzzSupport.h"

#include "objects/EncodedPicture.h"
#include "objects/Picture.h"
#include "platform/Exception.h"

#include <cstdlib>

namespace {
constexpr int64_t kFullDecodePixels = 4 << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto type = static_cast<TImageType>(data[0] % 4);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    // Beyond a few megapixels only the header is read, as libpng's own
    // fuzzer sets its limits: a header may promise up to the picture limit
    // (64 MP) in a few bytes, and filling such a picture under the
    // sanitizers takes seconds per input and finds nothing a small one
    // would not. Large pictures are the regression files' and tests' work.
    try {
        const EncodedPicture header = EncodedPicture::fromBytes(
            type, QByteArray(bytes.data(), bytes.size()));
        if (int64_t(header.width()) * header.height() > kFullDecodePixels) return 0;
    } catch (const Exception&) {
        return 0;
    }
    QImage img;
    try {
        img = picture::decode(type, bytes);
    } catch (const Exception&) {
        return 0;
    }
    if (img.isNull() || img.width() == 0 || img.height() == 0) return 0;
    QByteArray again;
    try {
        again = picture::encode(type, img);
    } catch (const Exception&) {
        return 0; // refused to write (a BMP row too long): said, not lost
    }
    try {
        const QImage back = picture::decode(type, again);
        if (back.size() != img.size()) std::abort();
    } catch (const Exception& e) {
        std::fprintf(stderr, "encoded picture does not decode: %s\n", qPrintable(e.message()));
        std::abort();
    }
    return 0;
}
