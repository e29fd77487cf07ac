#pragma once

#include <QBrush>
#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QtGui/qrgb.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/ImagingErrors.h"

class BinaryReader;
class BinaryWriter;
class QImage;
class TBigBitmap;

// Drawing on a big bitmap in picture coordinates. Only what the program uses
// is here: filling a rectangle with the brush and moving the pen, both
// limited by an optional clip region and carried out band by band.
class TBigBitmapCanvas {
public:
    explicit TBigBitmapCanvas(TBigBitmap& owner) : owner_(owner) {}
    TBigBitmapCanvas(const TBigBitmapCanvas&) = delete;
    TBigBitmapCanvas& operator=(const TBigBitmapCanvas&) = delete;

    QFont Font;
    QBrush Brush{Qt::white};
    QPen Pen;
    QPainter::CompositionMode CopyMode = QPainter::CompositionMode_Source;
    int TextFlags = 0;

    bool HasClipRgn() const { return clip_.has_value(); }
    QRegion ClipRgn() const { return clip_.value_or(QRegion()); }
    void SetClipRgn(const QRegion& rgn) { clip_ = rgn; }
    void ClearClipRgn() { clip_.reset(); }

    // Solid brushes only: an indexed picture takes the palette entry nearest
    // to the brush colour. Marks the picture modified.
    void FillRect(const QRect& rect);
    void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
    QPoint PenPos() const { return penPos_; }

private:
    TBigBitmap& owner_;
    std::optional<QRegion> clip_;
    QPoint penPos_;
};

// A picture of any size held as a stack of bands of at most 8 MiB each. Every
// band is a buffer of BMP rows (top row first inside the band), so a scanline
// has the BMP pixel layout: 1 or 4 bits per palette index with the first
// pixel in the high bits, 8-bit indices, or 24-bit B, G, R.
//
// All bands share one palette (held once here); a 24-bit picture has none.
class TBigBitmap {
public:
    // Pixel formats.
    enum { pf1bit = 0, pf4bit = 1, pf8bit = 2, pf24bit = 3 };
    static constexpr int kMaxBandBytes = 8388608;
    static constexpr int kRowBytesLimit = 65280;

    TBigBitmap();
    TBigBitmap(const TBigBitmap& other);
    TBigBitmap(TBigBitmap&& other) noexcept;
    TBigBitmap& operator=(const TBigBitmap& other);
    TBigBitmap& operator=(TBigBitmap&& other) noexcept;
    ~TBigBitmap();

    // Rebuilds the bands, filled with the canvas brush. On failure (too wide,
    // out of memory) the old picture stays as it was.
    void SetBitmaps(int width, int height, int pixelFormat);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PixelFormat() const { return pixelFormat_; }
    void SetWidth(int width) { SetBitmaps(width, height_, pixelFormat_); }
    void SetHeight(int height) { SetBitmaps(width_, height, pixelFormat_); }
    void SetPixelFormat(int pixelFormat) { SetBitmaps(width_, height_, pixelFormat); }
    // 0 stretches band by band, 1 resamples in tiles; Draw refuses others.
    int DrawMode() const { return drawMode_; }
    void SetDrawMode(int mode) { drawMode_ = mode; }

    int GetPixelBits() const { return PixelBits(pixelFormat_); }
    static int PixelBits(int pixelFormat);
    static int64_t RowBytesFor(int64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

    uint8_t* GetScanline(int row);
    const uint8_t* GetScanline(int row) const;

    // Empty for a 24-bit or an empty picture.
    QList<QRgb> GetPalette() const;
    void SetPalette(const QList<QRgb>& palette);

    bool Empty() const { return width_ == 0 || height_ == 0; }
    int BandHeight() const { return bandHeight_; }
    int BandCount() const { return int(bands_.size()); }
    int RowBytes() const { return rowBytes_; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Assign: from another big bitmap (bands, size, format, draw mode), from
    // a QImage (Mono/MonoLSB as 1 bit, Indexed8 as 8 bits, anything else as
    // 24 bits), or from nothing (empty).
    void Assign(const TBigBitmap& other);
    void Assign(const QImage& image);
    void Clear();
    // Assign to a QImage: 1 bit as Format_Mono, 4 and 8 bits as
    // Format_Indexed8 with the palette, 24 bits as Format_RGB32.
    QImage ToImage() const;

    // A BMP file image; see DIBUtils for what is read.
    void LoadFromStream(BinaryReader& reader);
    void LoadFromBytes(QByteArrayView bytes);
    // A BMP file image with a 40-byte header; nothing for an empty picture.
    void SaveToStream(BinaryWriter& writer) const;
    QByteArray SaveToBytes() const;

    // Draws the picture into rect; a negative width or height mirrors it.
    void Draw(QPainter& painter, const QRect& rect) const;

    TBigBitmapCanvas& Canvas();

private:
    friend class TBigBitmapCanvas;
    using Band = std::vector<uint8_t>;

    // New bands for the given size in a separate object, so a failure cannot
    // touch this one; the caller moves them in with takeContent.
    void allocate(int width, int height, int pixelFormat, bool fill);
    void takeContent(TBigBitmap& other);
    QImage bandImage(int band) const;
    void drawTiled(QPainter& painter, const QRect& rect) const;

    std::vector<Band> bands_;
    QList<QRgb> palette_;
    int width_ = 0;
    int height_ = 0;
    int pixelFormat_ = pf8bit;
    int drawMode_ = 0;
    int bandHeight_ = 0;
    int rowBytes_ = 0;
    bool modified_ = false;
    // Made on first use: most big bitmaps are never drawn on.
    std::unique_ptr<TBigBitmapCanvas> canvas_;
};

namespace bigbitmap {
// The palette a new indexed picture gets: black and white, the 16 standard
// colours, or 256 greys.
QList<QRgb> defaultPalette(int pixelFormat);
// The pixel value that shows colour c: the nearest palette entry for indexed
// formats, B | G << 8 | R << 16 for 24 bits.
uint32_t pixelValueFor(QRgb c, const QList<QRgb>& palette, int bits);
// Writes value into pixels [x0, x1) of a BMP row.
void fillSpan(uint8_t* row, int x0, int x1, uint32_t value, int bits);
} // namespace bigbitmap
