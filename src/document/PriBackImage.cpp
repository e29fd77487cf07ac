#include "document/PriBackImage.h"

#include "objects/Picture.h"
#include "platform/BinaryStream.h"
#include "platform/Rounding.h"

#include <QFileInfo>
#include <QPainter>

void TPriBackImage::Assign(const TPriBackImage& s) {
    top_ = s.top_;
    back_ = s.back_;
    shown_ = s.shown_;
    side_ = s.side_;
}

bool TPriBackImage::LoadBackFile(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return false;
    EncodedPicture pic;
    TImageType type;
    if (!picture::loadFile(fileName, pic, type)) return false;
    if (pic.isNull()) return false;
    // Documents keep backgrounds as JPEG: a JPEG file is kept as it is,
    // anything else is encoded once, now.
    if (type != imJpg) {
        pic = pic.as(imJpg);
    }
    current() = pic;
    return true;
}

bool TPriBackImage::ClearBack() {
    current() = EncodedPicture();
    return true;
}

void TPriBackImage::UpdateBackClip(const QRect& vis, int w, int h) {
    clipVisible_ = vis;
    clipWidth_ = w;
    clipHeight_ = h;
    clipDirty_ = true;
    clip_ = QImage();
}

const QImage& TPriBackImage::BackClipBmp() const {
    if (!clipDirty_) return clip_;
    clipDirty_ = false;
    const QRect vis = clipVisible_;
    const int w = clipWidth_, h = clipHeight_;
    const EncodedPicture& encoded = BackPicture();
    if (encoded.isNull() || w <= 0 || h <= 0) {
        clip_ = QImage();
        return clip_;
    }
    const double pw = encoded.width(), ph = encoded.height();
    const int l = vis.x(), t = vis.y(), r = vis.x() + vis.width(), b = vis.y() + vis.height();
    const int x = truncToInt(pw / w * l);
    const int y = truncToInt(ph / h * t);
    const int cw = truncToInt(pw / w * (r - l));
    const int ch = truncToInt(ph / h * (b - t));
    if (cw <= 0 || ch + 1 <= 0) {
        clip_ = QImage();
        return clip_;
    }
    QImage pic;
    try {
        pic = encoded.decoded();
    } catch (const Exception&) {
        clip_ = QImage();
        return clip_;
    }
    // One row more than the visible height, so the stretch over the visible
    // rectangle has the row the bottom edge lands in.
    clip_ = QImage(cw, ch + 1, QImage::Format_RGB32);
    clip_.fill(Qt::white);
    QPainter p(&clip_);
    p.drawImage(QPoint(-x, -y), pic);
    return clip_;
}

bool TPriBackImage::ReadBackBlock(BinaryReader& s, int side, int version) {
    EncodedPicture& target = side == 0 ? top_ : back_;
    if (s.readI32() != 1) return true;
    if (side == 0) shown_ = s.readFlag();
    const int64_t n = s.readI64();
    QByteArrayView bytes = s.readView(n);
    // The header only; the pixels are decoded when first drawn. A version 1
    // bitmap is the exception: the next save must turn it into a JPEG, so a
    // bitmap that cannot be decoded is refused now, with the document.
    target = EncodedPicture::fromFile(version == 1 ? imBmp : imJpg, bytes, s.owner());
    if (version == 1) target.decoded();
    return true;
}

bool TPriBackImage::WriteBackBlock(BinaryWriter& s, int side, int version) const {
    const EncodedPicture& pic = side == 0 ? top_ : back_;
    if (pic.isNull() || pic.width() == 0 || pic.height() == 0) {
        s.writeI32(0);
        return true;
    }
    // A picture read from a document goes back byte for byte; only one in
    // another encoding (a version 1 bitmap) is converted, once.
    const EncodedPicture stored = pic.as(version == 1 ? imBmp : imJpg);
    const QByteArray& bytes = stored.bytes();
    s.writeI32(1);
    if (side == 0) s.writeFlag(shown_);
    s.writeI64(bytes.size());
    s.writeBytes(bytes);
    return true;
}
