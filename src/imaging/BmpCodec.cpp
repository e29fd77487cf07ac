/*
 * Decodes and encodes BMP through TBigBitmap, which parses and writes the bytes; bmpSize reads
 * only the file and information headers to report and check the dimensions.
 */
#include "imaging/BmpCodec.h"

#include "imaging/BigBitmap.h"
#include "platform/BinaryStream.h"
#include "platform/Limits.h"

#include <climits>

QSize bmpSize(QByteArrayView bytes) {
    BinaryReader r(bytes);
    if (r.readU16() != 0x4D42) throw EDIBUtilsError("LoadDIBFromStream: File type is invalid");
    // Skips file size, two reserved words and pixel offset to reach the header size.
    r.readU32();
    r.readU16();
    r.readU16();
    r.readU32();
    const uint32_t headerSize = r.readU32();
    int64_t width = 0, height = 0;
    if (headerSize < 40) {
        if (headerSize != 12) throw EDIBUtilsError("LoadDIBFromStream: Invalid Bitmap Header Size");
        width = r.readU16();
        height = r.readU16();
    } else {
        width = r.readI32();
        const int32_t h = r.readI32();
        if (h == INT32_MIN) throw EDIBUtilsError("LoadDIBFromStream: Invalid Height");
        // INT32_MIN is refused first since it cannot be negated; a top-down height such as -600
        // counts as 600.
        height = h < 0 ? -int64_t(h) : h;
    }
    if (width < 0) throw EDIBUtilsError("LoadDIBFromStream: Negative Width");
    limits::checkPicture(width, height, "BMP decode");
    return QSize(int(width), int(height));
}

QImage decodeBmp(QByteArrayView bytes) {
    TBigBitmap bitmap;
    bitmap.LoadFromBytes(bytes);
    return bitmap.ToImage();
}

QByteArray encodeBmp(const QImage& image) {
    if (image.isNull()) return QByteArray();
    TBigBitmap bitmap;
    bitmap.Assign(image);
    return bitmap.SaveToBytes();
}
