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
    QImage img;
    TImageType type;
    if (!picture::loadFile(fileName, img, type)) return false;
    if (img.isNull()) return false;
    current() = img;
    return true;
}

bool TPriBackImage::ClearBack() {
    current() = QImage();
    return true;
}

void TPriBackImage::UpdateBackClip(const QRect& vis, int w, int h) {
    const QImage& pic = BackBmp();
    if (pic.isNull() || w <= 0 || h <= 0) {
        clip_ = QImage();
        return;
    }
    const double pw = pic.width(), ph = pic.height();
    const int l = vis.x(), t = vis.y(), r = vis.x() + vis.width(), b = vis.y() + vis.height();
    const int x = truncToInt(pw / w * l);
    const int y = truncToInt(ph / h * t);
    const int cw = truncToInt(pw / w * (r - l));
    const int ch = truncToInt(ph / h * (b - t));
    if (cw <= 0 || ch + 1 <= 0) {
        clip_ = QImage();
        return;
    }
    // One row more than the visible height, so the stretch over the visible
    // rectangle has the row the bottom edge lands in.
    clip_ = QImage(cw, ch + 1, QImage::Format_RGB32);
    clip_.fill(Qt::white);
    QPainter p(&clip_);
    p.drawImage(QPoint(-x, -y), pic);
}

bool TPriBackImage::ReadBackBlock(BinaryReader& s, int side, int version) {
    QImage& target = side == 0 ? top_ : back_;
    if (s.readI32() != 1) return true;
    if (side == 0) shown_ = s.readFlag();
    const int64_t n = s.readI64();
    QByteArrayView bytes = s.readView(n);
    target = picture::decode(version == 1 ? imBmp : imJpg, bytes);
    return true;
}

bool TPriBackImage::WriteBackBlock(BinaryWriter& s, int side, int version) const {
    const QImage& pic = side == 0 ? top_ : back_;
    if (pic.isNull() || pic.width() == 0 || pic.height() == 0) {
        s.writeI32(0);
        return true;
    }
    s.writeI32(1);
    if (side == 0) s.writeFlag(shown_);
    const QByteArray bytes = picture::encode(version == 1 ? imBmp : imJpg, pic);
    s.writeI64(bytes.size());
    s.writeBytes(bytes);
    return true;
}
