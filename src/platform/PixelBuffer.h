#pragma once

#include <QImage>

// A picture whose memory is cheap to touch the first time. A decoded photo
// or a page at print resolution is some 100 MB; filled in 4 KiB pages it
// costs one fault per page, which on these machines took longer than the
// decoding itself (about 1.9 s for an A4 page at 600 dpi against 60 ms in
// 2 MiB pages). Large buffers are therefore taken 2 MiB-aligned and marked
// for transparent huge pages; small ones are ordinary pictures.
namespace pixelbuffer {

// A w x h picture in `format` (uninitialised, like QImage's own); null when
// the memory cannot be had.
QImage make(int width, int height, QImage::Format format);
inline QImage make(QSize size, QImage::Format format) {
    return make(size.width(), size.height(), format);
}

} // namespace pixelbuffer
