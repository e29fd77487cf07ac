#include "objects/PriImage.h"

#include "platform/BinaryStream.h"
#include "platform/Rounding.h"

#include <QJsonArray>

TPriImage::TPriImage() : TPriBase(okImage) {
    SetTransParent(false);
    SetColor(0x00808080);
}

TPriImage::~TPriImage() = default;

void TPriImage::SetImagePath(const QString& v) {
    imagePath_ = v;
    TImageType t;
    if (picture::typeFromExtension(v, t)) imageType_ = t;
}

bool TPriImage::LoadPictureFile(const QString& fileName) {
    TImageType t;
    EncodedPicture pic;
    if (!picture::loadFile(fileName, pic, t) || pic.isNull()) return false;
    blt_ = pic;
    base_ = pic;
    // A BMP keeps the encoding the object already has (the picture is
    // encoded in it when first saved).
    if (t != imBmp) imageType_ = t;
    return true;
}

void TPriImage::ResetEdits() {
    turnNum_ = redNum_ = greenNum_ = blueNum_ = 0;
    sideReverse_ = longReverse_ = false;
    further_ = {};
}

QRect TPriImage::FitRect(const TRect& r) const {
    const int w = r.Width(), h = r.Height();
    const QSize picSize = blt_.size();
    const int pw = picSize.width(), ph = picSize.height();
    int width = pw, height = ph;
    if (stretch_ || (proportional_ && (pw > w || ph > h))) {
        if (proportional_ && pw > 0 && ph > 0) {
            const double q = double(pw) / ph;
            if (ph < pw) {
                width = w;
                height = truncToInt(w / q);
                if (height > h) {
                    height = h;
                    width = truncToInt(q * h);
                }
            } else {
                height = h;
                width = truncToInt(q * h);
                if (width > w) {
                    width = w;
                    height = truncToInt(w / q);
                }
            }
        } else {
            width = w;
            height = h;
        }
    }
    int x = r.Left, y = r.Top;
    if (center_) {
        x = r.Left + (w - width) / 2;
        y = r.Top + (h - height) / 2;
    }
    return QRect(x, y, width, height);
}

void TPriImage::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriBase::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriImage*>(&source);
    if (!s || geometryOnly) return;
    center_ = s->center_;
    proportional_ = s->proportional_;
    stretch_ = s->stretch_;
    SetColor(s->Color());
    base_ = s->base_;
    blt_ = s->blt_;
    turnNum_ = s->turnNum_;
    redNum_ = s->redNum_;
    greenNum_ = s->greenNum_;
    blueNum_ = s->blueNum_;
    sideReverse_ = s->sideReverse_;
    longReverse_ = s->longReverse_;
    further_ = s->further_;
    if (s->imagePath_.size() < 1024) imagePath_ = s->imagePath_;
    imageType_ = s->imageType_;
    monthlyCheck_ = s->monthlyCheck_;
    monthlyPictures_ = s->monthlyPictures_;
    monthlyFolder_ = s->monthlyFolder_;
}

bool TPriImage::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    center_ = s.readFlag();
    proportional_ = s.readFlag();
    stretch_ = s.readFlag();
    int type = imBmp;
    if (version >= 6) type = s.readEnum();
    const int64_t n = s.readI64();
    QByteArrayView bytes = s.readView(n);
    // A picture we cannot tell how to decode refuses the whole document:
    // dropping it would lose it at the next save.
    if (type > imPng)
        throw EStreamError(
            QStringLiteral("TPriImage.LoadFromStream: unknown picture type %1").arg(type));
    // Only the header is read here; the pixels are decoded when drawn.
    const EncodedPicture pic =
        EncodedPicture::fromFile(static_cast<TImageType>(type), bytes, s.owner());
    if (pic.isNull()) return false;
    imageType_ = static_cast<TImageType>(type);
    base_ = pic;
    blt_ = pic;
    if (version >= 4) SetColor(s.readColor());
    if (version >= 5) {
        turnNum_ = s.readI32();
        redNum_ = s.readI32();
        greenNum_ = s.readI32();
        blueNum_ = s.readI32();
        sideReverse_ = s.readFlag();
        longReverse_ = s.readFlag();
        for (int& v : further_)
            v = s.readI32();
    }
    return true;
}

bool TPriImage::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    s.writeFlag(center_);
    s.writeFlag(proportional_);
    s.writeFlag(stretch_);
    TImageType type = imBmp;
    if (version >= 6) {
        type = imageType_;
        s.writeEnum(type);
    }
    // An unchanged picture goes back byte for byte as it came.
    const EncodedPicture stored = base_.as(type);
    const QByteArray& bytes = stored.bytes();
    s.writeI64(bytes.size());
    s.writeBytes(bytes);
    if (version >= 4) s.writeColor(Color());
    if (version >= 5) {
        s.writeI32(turnNum_);
        s.writeI32(redNum_);
        s.writeI32(greenNum_);
        s.writeI32(blueNum_);
        s.writeFlag(sideReverse_);
        s.writeFlag(longReverse_);
        for (int v : further_)
            s.writeI32(v);
    }
    return true;
}

void TPriImage::DescribeProperties(QJsonObject& o) const {
    TPriBase::DescribeProperties(o);
    // Only marked pictures say so: what info prints of others stays as it was.
    if (monthlyCheck_) {
        QJsonObject monthly;
        monthly.insert("Pictures", QJsonArray::fromStringList(monthlyPictures_));
        monthly.insert("Folder", monthlyFolder_);
        o.insert("Monthly", monthly);
    }
}
