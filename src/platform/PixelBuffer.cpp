#include "platform/PixelBuffer.h"

#include <cstdlib>
#include <sys/mman.h>

namespace pixelbuffer {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// Below two huge pages the saving is a few faults; not worth the rounding.
constexpr size_t kSmallest = 2 * kHugePage;

void release(void* p) { std::free(p); }
} // namespace

QImage make(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0 || format == QImage::Format_Invalid) return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows aligned to 4 bytes, as QImage lays them out itself.
    const size_t bytesPerLine = ((size_t(width) * size_t(depth) + 31) / 32) * 4;
    const size_t bytes = bytesPerLine * size_t(height);
    if (bytes < kSmallest || format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
        format == QImage::Format_MonoLSB)
        return QImage(width, height, format);
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) return QImage();
    // Advice only: where huge pages are off or used up, ordinary pages come.
    (void)madvise(p, rounded, MADV_HUGEPAGE);
    QImage image(static_cast<uchar*>(p), width, height, qsizetype(bytesPerLine), format, release,
                 p);
    if (image.isNull()) std::free(p);
    return image;
}

} // namespace pixelbuffer
