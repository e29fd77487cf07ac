#pragma once

#include <QList>
#include <QtGui/qrgb.h>
#include <cstdint>
#include <vector>

#include "imaging/ImagingErrors.h"

class BinaryReader;

// Compression values of the BMP information header that we read.
namespace dib {
enum Compression : uint32_t {
    CompRgb = 0,
    CompRle8 = 1,
    CompRle4 = 2,
    CompBitFields = 3,
    CompAlphaBitFields = 6,
};

// Row length of a BMP picture: whole 32-bit words per row.
inline int64_t rowBytes(int64_t width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

// An RLE picture may say it is enormous in a few bytes; we expand no more
// than this many bytes of pixels from one.
constexpr int64_t kMaxRleBytes = int64_t(1) << 30;
} // namespace dib

// The 40-byte information header. A 12-byte core header is widened into this
// form on reading; longer headers keep their size here.
struct TBitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = dib::CompRgb;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

using TDynamicByteArray = std::vector<uint8_t>;

// A BMP picture taken apart: header, colour table and pixel bytes.
struct TSepDIB {
    TBitmapInfoHeader Header;
    // Up to 256 entries (no more than the bit count can index) as opaque QRgb.
    QList<QRgb> ColorTable;
    // Red, green and blue masks of a bit-field picture (HasMasks set).
    uint32_t Masks[3] = {0, 0, 0};
    bool HasMasks = false;
    // Uncompressed: exactly the rows the picture needs, each padded to whole
    // words, in file order (bottom row first unless the height is negative).
    // RLE: the compressed bytes as the file holds them.
    TDynamicByteArray Bits;

    int Width() const { return Header.biWidth; }
    int Height() const { return Header.biHeight < 0 ? -Header.biHeight : Header.biHeight; }
    bool TopDown() const { return Header.biHeight < 0; }
    int64_t RowBytes() const { return dib::rowBytes(Header.biWidth, Header.biBitCount); }
};

// Reads a BMP file image (file header, any information header, colour table,
// pixel data) from the reader's position. The pixel data is found through
// the file header's offset and size; nothing is read outside the reader's
// bytes and nothing is allocated beyond what the file holds.
void LoadDIBFromStream(BinaryReader& reader, TSepDIB& dib);

// Expansions to the four layouts a big bitmap holds (1, 4, 8, 24 bits,
// uncompressed). Each leaves the header describing the new layout.
void Convert8BitRLETo8BitRGB(TSepDIB& dib);
void Convert4BitRLETo4BitRGB(TSepDIB& dib);
void ConvertBitFieldsTo24Bit(TSepDIB& dib);
// Whichever of the above the picture needs; afterwards the colour table of
// an indexed picture covers every index its pixels use.
void ExpandDIB(TSepDIB& dib);
