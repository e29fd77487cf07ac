#include "imaging/BigBitmap.h"

#include "imaging/DIBUtils.h"
#include "platform/BinaryStream.h"

#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

namespace bigbitmap {

QList<QRgb> defaultPalette(int pixelFormat) {
    switch (pixelFormat) {
    case TBigBitmap::pf1bit:
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case TBigBitmap::pf4bit:
        return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    case TBigBitmap::pf8bit: {
        QList<QRgb> greys(256);
        for (int i = 0; i < 256; ++i)
            greys[i] = qRgb(i, i, i);
        return greys;
    }
    default:
        return {};
    }
}

uint32_t pixelValueFor(QRgb c, const QList<QRgb>& palette, int bits) {
    if (bits == 24)
        return uint32_t(qBlue(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qRed(c)) << 16);
    const int count = std::min<int>(int(palette.size()), 1 << bits);
    uint32_t best = 0;
    int bestDist = INT32_MAX;
    for (int i = 0; i < count; ++i) {
        const int dr = qRed(palette[i]) - qRed(c);
        const int dg = qGreen(palette[i]) - qGreen(c);
        const int db = qBlue(palette[i]) - qBlue(c);
        const int dist = dr * dr + dg * dg + db * db;
        if (dist < bestDist) {
            bestDist = dist;
            best = uint32_t(i);
        }
    }
    return best;
}

void fillSpan(uint8_t* row, int x0, int x1, uint32_t value, int bits) {
    switch (bits) {
    case 24:
        for (int x = x0; x < x1; ++x) {
            uint8_t* p = row + 3 * x;
            p[0] = uint8_t(value);
            p[1] = uint8_t(value >> 8);
            p[2] = uint8_t(value >> 16);
        }
        break;
    case 8:
        if (x1 > x0) std::memset(row + x0, int(value & 0xFF), size_t(x1 - x0));
        break;
    case 4:
        for (int x = x0; x < x1; ++x) {
            uint8_t& b = row[x / 2];
            b = (x & 1) ? uint8_t((b & 0xF0) | (value & 0x0F))
                        : uint8_t((b & 0x0F) | ((value & 0x0F) << 4));
        }
        break;
    case 1:
        for (int x = x0; x < x1; ++x) {
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            row[x / 8] = (value & 1) ? uint8_t(row[x / 8] | bit) : uint8_t(row[x / 8] & ~bit);
        }
        break;
    }
}

} // namespace bigbitmap

using namespace bigbitmap;

// ---------------------------------------------------------------------------
// TBigBitmapCanvas

void TBigBitmapCanvas::FillRect(const QRect& rect) {
    TBigBitmap& bmp = owner_;
    if (bmp.Empty() || Brush.style() == Qt::NoBrush) return;
    QRegion area(rect.normalized() & QRect(0, 0, bmp.width_, bmp.height_));
    if (clip_) area &= *clip_;
    const int bits = bmp.GetPixelBits();
    const uint32_t value = pixelValueFor(Brush.color().rgb(), bmp.palette_, bits);
    for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
            fillSpan(bmp.GetScanline(y), r.left(), r.right() + 1, value, bits);
    bmp.modified_ = true;
}

// ---------------------------------------------------------------------------
// TBigBitmap: construction and bands

TBigBitmap::TBigBitmap() : palette_(defaultPalette(pf8bit)) {}

TBigBitmap::TBigBitmap(const TBigBitmap& other) : TBigBitmap() {
    Assign(other);
}

TBigBitmap::TBigBitmap(TBigBitmap&& other) noexcept {
    takeContent(other);
    drawMode_ = other.drawMode_;
    modified_ = other.modified_;
}

TBigBitmap& TBigBitmap::operator=(const TBigBitmap& other) {
    if (this != &other) Assign(other);
    return *this;
}

TBigBitmap& TBigBitmap::operator=(TBigBitmap&& other) noexcept {
    if (this != &other) {
        takeContent(other);
        drawMode_ = other.drawMode_;
        modified_ = true;
    }
    return *this;
}

TBigBitmap::~TBigBitmap() = default;

TBigBitmapCanvas& TBigBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TBigBitmapCanvas>(*this);
    return *canvas_;
}

int TBigBitmap::PixelBits(int pixelFormat) {
    switch (pixelFormat) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf24bit:
        return 24;
    default:
        throw EBigBitmapError("TBigBitmap.GetPixelBits: Invalid Pixel Format");
    }
}

void TBigBitmap::takeContent(TBigBitmap& other) {
    std::swap(bands_, other.bands_);
    std::swap(palette_, other.palette_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(pixelFormat_, other.pixelFormat_);
    std::swap(bandHeight_, other.bandHeight_);
    std::swap(rowBytes_, other.rowBytes_);
}

void TBigBitmap::allocate(int width, int height, int pixelFormat, bool fill) {
    const int bits = PixelBits(pixelFormat);
    const int64_t rowBytes = RowBytesFor(width, bits);
    width_ = width;
    height_ = height;
    pixelFormat_ = pixelFormat;
    rowBytes_ = int(rowBytes);
    bands_.clear();
    if (width == 0 || height == 0) {
        bandHeight_ = 0;
        return;
    }
    // More than the machine holds can only end in the kernel killing us
    // half-way through; refuse it as the allocation failure it would be.
    static const int64_t physical =
        int64_t(sysconf(_SC_PHYS_PAGES)) * int64_t(sysconf(_SC_PAGESIZE));
    if (physical > 0 && rowBytes * height > physical) throw std::bad_alloc();
    bandHeight_ = std::min<int>(height, kMaxBandBytes / rowBytes_);
    const int count = (height + bandHeight_ - 1) / bandHeight_;
    bands_.reserve(size_t(count));
    std::vector<uint8_t> pattern;
    if (fill) {
        // One row in the brush colour, copied into every row.
        pattern.assign(size_t(rowBytes_), 0);
        const QBrush brush = canvas_ ? canvas_->Brush : QBrush(Qt::white);
        if (brush.style() != Qt::NoBrush)
            fillSpan(pattern.data(), 0, width, pixelValueFor(brush.color().rgb(), palette_, bits),
                     bits);
    }
    for (int i = 0; i < count; ++i) {
        const int rows = std::min(bandHeight_, height - i * bandHeight_);
        Band& band = bands_.emplace_back(size_t(rows) * size_t(rowBytes_));
        if (fill)
            for (int r = 0; r < rows; ++r)
                std::memcpy(band.data() + size_t(r) * rowBytes_, pattern.data(), pattern.size());
    }
}

void TBigBitmap::SetBitmaps(int width, int height, int pixelFormat) {
    if (width < 0) throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Width");
    if (height < 0) throw EBigBitmapError("TBigBitmap.SetBitmaps: Negative Height");
    const int bits = PixelBits(pixelFormat);
    if (RowBytesFor(width, bits) >= kRowBytesLimit)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");

    TBigBitmap fresh;
    if (canvas_) fresh.Canvas().Brush = canvas_->Brush;
    // Changing only the size keeps the colours the picture had.
    fresh.palette_ =
        pixelFormat == pixelFormat_ && !palette_.isEmpty() ? palette_ : defaultPalette(pixelFormat);
    fresh.allocate(width, height, pixelFormat, true);
    takeContent(fresh);
    if (!Empty()) {
        modified_ = true;
        if (canvas_) canvas_->MoveTo(0, 0);
    }
}

uint8_t* TBigBitmap::GetScanline(int row) {
    return const_cast<uint8_t*>(static_cast<const TBigBitmap*>(this)->GetScanline(row));
}

const uint8_t* TBigBitmap::GetScanline(int row) const {
    if (bands_.empty()) throw EBigBitmapError("TBigBitmap.GetScanline: No Bitomaps");
    if (row < 0 || row >= height_)
        throw EBigBitmapError("TBigBitmap.GetScanline: Index is out of Range");
    return bands_[size_t(row / bandHeight_)].data() + size_t(row % bandHeight_) * rowBytes_;
}

QList<QRgb> TBigBitmap::GetPalette() const {
    return Empty() ? QList<QRgb>() : palette_;
}

void TBigBitmap::SetPalette(const QList<QRgb>& palette) {
    palette_ = palette;
    modified_ = true;
}

// ---------------------------------------------------------------------------
// Assignment

void TBigBitmap::Assign(const TBigBitmap& other) {
    if (this == &other) return;
    TBigBitmap copy;
    copy.bands_ = other.bands_;
    copy.palette_ = other.palette_;
    copy.width_ = other.width_;
    copy.height_ = other.height_;
    copy.pixelFormat_ = other.pixelFormat_;
    copy.bandHeight_ = other.bandHeight_;
    copy.rowBytes_ = other.rowBytes_;
    takeContent(copy);
    drawMode_ = other.drawMode_;
    modified_ = true;
}

void TBigBitmap::Clear() {
    SetBitmaps(0, 0, pixelFormat_);
}

void TBigBitmap::Assign(const QImage& source) {
    if (source.isNull()) {
        Clear();
        return;
    }
    TBigBitmap fresh;
    QImage image;
    int pf;
    switch (source.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        image = source.convertToFormat(QImage::Format_Mono);
        pf = pf1bit;
        break;
    case QImage::Format_Indexed8:
        image = source;
        pf = pf8bit;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        image = source;
        pf = pf24bit;
        break;
    default:
        image = source.convertToFormat(QImage::Format_RGB32);
        pf = pf24bit;
        break;
    }
    if (image.isNull()) throw std::bad_alloc();
    const int w = image.width();
    const int h = image.height();
    if (RowBytesFor(w, PixelBits(pf)) >= kRowBytesLimit)
        throw EBigBitmapError("TBigBitmap.SetBitmaps: Too Big Width or Too Many Pixel Bits");
    fresh.palette_.clear();
    if (pf != pf24bit) {
        for (QRgb c : image.colorTable())
            fresh.palette_.append(c | 0xFF000000u);
        // Qt shows an indexed picture without a table in greys, a mono one
        // in black and white; the file gets those colours written out.
        if (fresh.palette_.isEmpty()) fresh.palette_ = defaultPalette(pf);
        if (pf == pf1bit && fresh.palette_.size() == 1)
            fresh.palette_.append(fresh.palette_[0] == qRgb(0, 0, 0) ? qRgb(255, 255, 255)
                                                                     : qRgb(0, 0, 0));
    }
    fresh.allocate(w, h, pf, false);
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = fresh.GetScanline(y);
        const uchar* src = image.constScanLine(y);
        if (pf == pf24bit) {
            const QRgb* px = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = uint8_t(qBlue(px[x]));
                dst[3 * x + 1] = uint8_t(qGreen(px[x]));
                dst[3 * x + 2] = uint8_t(qRed(px[x]));
            }
        } else {
            std::memcpy(dst, src,
                        size_t(std::min<qsizetype>(fresh.rowBytes_, image.bytesPerLine())));
        }
    }
    takeContent(fresh);
    modified_ = true;
}

QImage TBigBitmap::ToImage() const {
    if (Empty()) return QImage();
    QImage::Format format = pixelFormat_ == pf1bit    ? QImage::Format_Mono
                            : pixelFormat_ == pf24bit ? QImage::Format_RGB32
                                                      : QImage::Format_Indexed8;
    QImage image(width_, height_, format);
    if (image.isNull()) throw EBigBitmapError("TBigBitmap.AssignTo: Cannot Create Image");
    if (pixelFormat_ != pf24bit)
        image.setColorTable(palette_.isEmpty() ? defaultPalette(pixelFormat_) : palette_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* src = GetScanline(y);
        uchar* dst = image.scanLine(y);
        switch (pixelFormat_) {
        case pf1bit:
        case pf8bit:
            std::memcpy(dst, src, size_t(std::min<qsizetype>(rowBytes_, image.bytesPerLine())));
            break;
        case pf4bit:
            for (int x = 0; x < width_; ++x)
                dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
            break;
        default: {
            QRgb* px = reinterpret_cast<QRgb*>(dst);
            for (int x = 0; x < width_; ++x)
                px[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        }
        }
    }
    return image;
}

// ---------------------------------------------------------------------------
// BMP streams

void TBigBitmap::LoadFromStream(BinaryReader& reader) {
    TSepDIB dib;
    LoadDIBFromStream(reader, dib);
    int bits = dib.Header.biBitCount;
    if (bits == 16 || bits == 32) bits = 24;
    int pf;
    switch (bits) {
    case 1:
        pf = pf1bit;
        break;
    case 4:
        pf = pf4bit;
        break;
    case 8:
        pf = pf8bit;
        break;
    case 24:
        pf = pf24bit;
        break;
    default:
        throw EBigBitmapError("PixelFormatToBBPixelFormat: Invalid Pixel Format");
    }
    // Checked before any expansion, so a huge width costs no memory.
    if (RowBytesFor(dib.Width(), bits) >= kRowBytesLimit)
        throw EBigBitmapError("TBigBitmap.LoadFromStream: Too Big Width or Too Many Pixel Bits");
    ExpandDIB(dib);

    TBigBitmap fresh;
    fresh.palette_ = pf == pf24bit ? QList<QRgb>() : dib.ColorTable;
    fresh.allocate(dib.Width(), dib.Height(), pf, false);
    const int h = dib.Height();
    const size_t srcRowBytes = size_t(dib.RowBytes());
    if (!fresh.Empty()) {
        for (int y = 0; y < h; ++y) {
            const int fileRow = dib.TopDown() ? y : h - 1 - y;
            std::memcpy(fresh.GetScanline(y), dib.Bits.data() + size_t(fileRow) * srcRowBytes,
                        srcRowBytes);
        }
    }
    dib.Bits = {};
    takeContent(fresh);
    modified_ = true;
}

void TBigBitmap::LoadFromBytes(QByteArrayView bytes) {
    BinaryReader reader(bytes);
    LoadFromStream(reader);
}

void TBigBitmap::SaveToStream(BinaryWriter& w) const {
    if (Empty()) return;
    const int bits = GetPixelBits();
    QList<QRgb> table;
    if (bits <= 8) {
        table = palette_.isEmpty() ? defaultPalette(pixelFormat_) : palette_;
        if (table.size() > (qsizetype(1) << bits)) table.resize(qsizetype(1) << bits);
    }
    const uint32_t colours = uint32_t(table.size());
    const uint32_t offset = 54 + 4 * colours;
    w.writeU8('B');
    w.writeU8('M');
    w.writeU32(uint32_t(offset + uint64_t(rowBytes_) * uint64_t(height_)));
    w.writeU16(0);
    w.writeU16(0);
    w.writeU32(offset);
    w.writeU32(40);
    w.writeI32(width_);
    w.writeI32(height_);
    w.writeU16(1);
    w.writeU16(uint16_t(bits));
    w.writeU32(dib::CompRgb);
    w.writeU32(0);
    w.writeI32(0);
    w.writeI32(0);
    w.writeU32(colours);
    w.writeU32(0);
    for (QRgb c : table) {
        w.writeU8(uint8_t(qBlue(c)));
        w.writeU8(uint8_t(qGreen(c)));
        w.writeU8(uint8_t(qRed(c)));
        w.writeU8(0);
    }
    for (int y = height_ - 1; y >= 0; --y)
        w.writeBytes(QByteArrayView(GetScanline(y), rowBytes_));
}

QByteArray TBigBitmap::SaveToBytes() const {
    BinaryWriter w;
    SaveToStream(w);
    return w.take();
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// Stretches the source part of image onto a rectangle whose width or height
// may be negative, which mirrors the picture as a negative size did for the
// platform's stretching. The mirrored copy is made here rather than through
// a painter transform, which would blend neighbouring rows.
void stretchSigned(QPainter& p, qreal x, qreal y, qreal w, qreal h, const QImage& image,
                   const QRectF& source) {
    if (w == 0 || h == 0) return;
    if (w > 0 && h > 0) {
        p.drawImage(QRectF(x, y, w, h), image, source);
        return;
    }
    const QImage part = image.copy(source.toRect()).mirrored(w < 0, h < 0);
    if (part.isNull()) throw std::bad_alloc();
    p.drawImage(QRectF(w < 0 ? x + w : x, h < 0 ? y + h : y, std::abs(w), std::abs(h)), part,
                QRectF(part.rect()));
}

QImage::Format tileFormat(int pixelFormat) {
    switch (pixelFormat) {
    case TBigBitmap::pf1bit:
        return QImage::Format_Mono;
    case TBigBitmap::pf24bit:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Indexed8;
    }
}

} // namespace

QImage TBigBitmap::bandImage(int band) const {
    const Band& b = bands_[size_t(band)];
    const int rows = int(b.size() / size_t(rowBytes_));
    switch (pixelFormat_) {
    case pf1bit: {
        QImage img(b.data(), width_, rows, rowBytes_, QImage::Format_Mono);
        img.setColorTable(palette_);
        return img;
    }
    case pf8bit: {
        QImage img(b.data(), width_, rows, rowBytes_, QImage::Format_Indexed8);
        img.setColorTable(palette_);
        return img;
    }
    case pf24bit:
        return QImage(b.data(), width_, rows, rowBytes_, QImage::Format_BGR888);
    default: {
        QImage img(width_, rows, QImage::Format_Indexed8);
        if (img.isNull()) throw std::bad_alloc();
        img.setColorTable(palette_);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* src = b.data() + size_t(r) * rowBytes_;
            uchar* dst = img.scanLine(r);
            for (int x = 0; x < width_; ++x)
                dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
        }
        return img;
    }
    }
}

void TBigBitmap::Draw(QPainter& painter, const QRect& rect) const {
    if (drawMode_ != 0 && drawMode_ != 1) throw EBigBitmapError("TBigBitmap.Draw: Unknown Mode");
    if (Empty() || rect.width() == 0 || rect.height() == 0) return;
    if (drawMode_ == 1) {
        drawTiled(painter, rect);
        return;
    }
    const int64_t h = rect.height();
    for (int i = 0; i < BandCount(); ++i) {
        const int64_t a = int64_t(i) * bandHeight_;
        const int64_t b = std::min<int64_t>(a + bandHeight_, height_);
        const int64_t y0 = rect.top() + h * a / height_;
        const int64_t y1 = rect.top() + h * b / height_;
        const QImage img = bandImage(i);
        stretchSigned(painter, rect.left(), qreal(y0), rect.width(), qreal(y1 - y0), img,
                      QRectF(img.rect()));
    }
}

void TBigBitmap::drawTiled(QPainter& painter, const QRect& rect) const {
    const int64_t W = width_;
    const int64_t H = height_;
    const int64_t w = std::abs(int64_t(rect.width()));
    const int64_t h = std::abs(int64_t(rect.height()));
    const int sx = rect.width() < 0 ? -1 : 1;
    const int sy = rect.height() < 0 ? -1 : 1;

    // A destination much larger than the picture is sampled at a coarser
    // step and stretched up, which keeps the work per tile small.
    const int cx = (w < 256 || w <= W || w < 2 * W) ? 1 : (w < 4 * W ? 2 : 4);
    const int cy = (h <= 256 || h <= H || h < 2 * H) ? 1 : (h < 4 * H ? 2 : 4);
    const int tileW = 1024 / cx;
    const int tileH = 1024 / cy;
    const int64_t logicalW = w / cx;
    const int64_t logicalH = h / cy;

    QImage tile(tileW, tileH, tileFormat(pixelFormat_));
    if (tile.isNull()) throw std::bad_alloc();
    if (pixelFormat_ != pf24bit) tile.setColorTable(palette_);

    QRectF clipBox;
    if (painter.hasClipping()) {
        clipBox = painter.clipBoundingRect();
    } else if (painter.device()) {
        const QPaintDevice* dev = painter.device();
        clipBox = painter.combinedTransform().inverted().mapRect(
            QRectF(0, 0, dev->width(), dev->height()));
    }
    const bool nearest =
        !painter.device() || painter.device()->depth() > 8 || pixelFormat_ != pf24bit;

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !nearest);
    std::vector<int64_t> srcX(size_t(tileW), 0);
    for (int64_t row = 0; row * tileH < logicalH; ++row) {
        const int tileRows = int(std::min<int64_t>(tileH, logicalH - row * tileH));
        const int64_t dy = row * tileH * cy;
        const int64_t dh = std::min<int64_t>(int64_t(tileH) * cy, h - dy);
        for (int64_t col = 0; col * tileW < logicalW; ++col) {
            const int tileCols = int(std::min<int64_t>(tileW, logicalW - col * tileW));
            const int64_t dx = col * tileW * cx;
            const int64_t dw = std::min<int64_t>(int64_t(tileW) * cx, w - dx);
            const qreal left = sx > 0 ? rect.left() + dx : rect.left() - dx - dw;
            const qreal top = sy > 0 ? rect.top() + dy : rect.top() - dy - dh;
            if (!clipBox.isNull() && !clipBox.intersects(QRectF(left, top, dw, dh))) continue;

            for (int i = 0; i < tileCols; ++i)
                srcX[size_t(i)] = (i + col * tileW) * W / logicalW;
            for (int r = 0; r < tileRows; ++r) {
                const int srcY = int((r + row * tileH) * H / logicalH);
                const uint8_t* src = GetScanline(srcY);
                uchar* dst = tile.scanLine(r);
                switch (pixelFormat_) {
                case pf24bit: {
                    QRgb* px = reinterpret_cast<QRgb*>(dst);
                    for (int i = 0; i < tileCols; ++i) {
                        const uint8_t* s = src + 3 * srcX[size_t(i)];
                        px[i] = qRgb(s[2], s[1], s[0]);
                    }
                    break;
                }
                case pf8bit:
                    for (int i = 0; i < tileCols; ++i)
                        dst[i] = src[srcX[size_t(i)]];
                    break;
                case pf4bit:
                    for (int i = 0; i < tileCols; ++i) {
                        const int64_t x = srcX[size_t(i)];
                        dst[i] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
                    }
                    break;
                default:
                    for (int i = 0; i < tileCols; ++i) {
                        const int64_t x = srcX[size_t(i)];
                        const bool set = (src[x / 8] >> (7 - (x & 7))) & 1;
                        const uchar bit = uchar(0x80 >> (i & 7));
                        dst[i / 8] = set ? uchar(dst[i / 8] | bit) : uchar(dst[i / 8] & ~bit);
                    }
                    break;
                }
            }
            stretchSigned(painter, rect.left() + sx * dx, rect.top() + sy * dy, qreal(sx * dw),
                          qreal(sy * dh), tile, QRectF(0, 0, tileCols, tileRows));
        }
    }
    painter.restore();
}
