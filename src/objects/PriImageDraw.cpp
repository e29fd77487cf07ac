// Drawing of the image object: a ready-scaled copy on screen, the displayed
// picture stretched on paper, with an optional transparent key colour.

#include "objects/PriImage.h"

#include "objects/DrawUtils.h"
#include "objects/RenderStats.h"
#include "platform/Exception.h"
#include "platform/Limits.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The picture with every pixel of the key colour made fully transparent.
QImage cutOutKey(const QImage& src, TColor key) {
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    const QRgb k = qRgb(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF) & 0x00FFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0x00FFFFFF) == k) row[x] = 0;
    }
    return out;
}

// The screen copy at its place: one to one when it has the picture's screen
// size, stretched when it had to be kept smaller.
void drawLight(QPainter& canvas, const QRect& rect, const QImage& light) {
    if (light.size() == rect.size())
        canvas.drawImage(rect.topLeft(), light);
    else
        canvas.drawImage(rect, light);
}

// What the screen shows in place of a picture that cannot be decoded: a
// grey box crossed out, so nothing looks as if it were the picture.
QImage standIn(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(224, 224, 224));
    QPainter p(&img);
    p.setPen(QPen(QColor(200, 0, 0), std::max(1, std::min(size.width(), size.height()) / 40)));
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.drawLine(0, 0, size.width() - 1, size.height() - 1);
    p.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return img;
}

} // namespace

QSize TPriImage::LightSize() const {
    const QRect fit = FitRect(TRect{Left(), Top(), Left() + Width(), Top() + Height()});
    if (blt_.isNull() || fit.width() <= 0 || fit.height() <= 0) return QSize();
    // A screen copy never holds more pixels than a picture may: an object
    // larger than that on screen (a huge object at a high zoom) shows a
    // copy stretched when drawn.
    QSize lightSize = fit.size();
    const double area = double(lightSize.width()) * lightSize.height();
    if (area > double(limits::kMaxPicturePixels)) {
        const double f = std::sqrt(double(limits::kMaxPicturePixels) / area);
        lightSize = QSize(std::max(1, int(lightSize.width() * f)),
                          std::max(1, int(lightSize.height() * f)));
    }
    return lightSize;
}

void TPriImage::WantLight(QSize current, QSize base, int dpi,
                          std::vector<std::pair<EncodedPicture, QSize>>& wanted) {
    TPriBase::MmToScreen(current, base, dpi);
    const QSize lightSize = LightSize();
    if (!lightSize.isEmpty() && !LightIsCurrent(lightSize)) wanted.emplace_back(blt_, lightSize);
}

void TPriImage::RebuildLight() {
    const QSize lightSize = LightSize();
    if (lightSize.isEmpty()) {
        lightImage_ = QImage();
        lightMasked_ = QImage();
        lightSource_ = 0;
        return;
    }
    if (LightIsCurrent(lightSize)) return;
    ++RenderStats::counters().pictureRescales;
    lightMasked_ = QImage();
    lightSource_ = blt_.key();
    QImage source;
    try {
        // A JPEG shown small is decoded straight at a reduced scale.
        source = blt_.decoded(lightSize);
    } catch (const Exception& e) {
        lightImage_ = standIn(lightSize);
        if (blt_.takeFailureReport()) picture::reportDrawError(e.message());
        return;
    }
    lightImage_ = source.size() == lightSize
                      ? source.convertToFormat(QImage::Format_RGB32)
                      : source.convertToFormat(QImage::Format_RGB32)
                            .scaled(lightSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TPriImage::DrawPicture(QPainter& canvas, const QRect& rect, TBltMode mode, const QRect& clip) {
    const bool screen = mode == bmLayout || mode == bmBrowse;
    if (screen) {
        if (lightImage_.isNull()) return;
        if (TransParent() && !blt_.failed()) {
            if (lightMasked_.isNull() || lightMaskColor_ != Color()) {
                // Scaled without blending, so the key colour stays exact at
                // the edges of what it keys out.
                QImage plain;
                try {
                    plain = blt_.decoded(lightImage_.size());
                } catch (const Exception&) {
                    drawLight(canvas, rect, lightImage_);
                    return;
                }
                if (plain.size() != lightImage_.size())
                    plain = plain.scaled(lightImage_.size(), Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation);
                lightMasked_ = cutOutKey(plain, Color());
                lightMaskColor_ = Color();
            }
            drawLight(canvas, rect, lightMasked_);
        } else {
            drawLight(canvas, rect, lightImage_);
        }
        return;
    }
    if (blt_.isNull() || rect.width() <= 0 || rect.height() <= 0) return;
    // Decoded before the clip is set: a picture that cannot be decoded
    // stops the print with its reason rather than leaving a hole.
    const QImage& copy = PrintCopy(rect.size());
    ClipScope scope(canvas, clip, true);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.drawImage(rect, copy);
}

const QImage& TPriImage::PrintCopy(QSize size) {
    const bool keyed = TransParent();
    if (!printCopy_.isNull() && printSource_ == blt_.key() && printSize_ == size &&
        printKeyed_ == keyed && (!keyed || printKey_ == Color()))
        return printCopy_;
    // Decoded at the printed size (a JPEG by DCT scaling) and not kept in
    // the cache: a job holds one full picture at a time. More pixels than
    // the device prints there only make the job larger and slower.
    const QImage source = blt_.decoded(size, false);
    QImage copy = keyed ? cutOutKey(source, Color()) : source;
    if (copy.width() > size.width() && copy.height() > size.height())
        copy = copy.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    printCopy_ = copy;
    printSource_ = blt_.key();
    printSize_ = size;
    printKeyed_ = keyed;
    printKey_ = Color();
    return printCopy_;
}

void TPriImage::DropPrintCache() {
    printCopy_ = QImage();
    printSource_ = 0;
}

void TPriImage::DrawOnPage(TBltMode mode, QPainter& canvas) {
    const QRect fit = FitRect(TRect{Left(), Top(), Left() + Width(), Top() + Height()});
    const QImage* page = BackImage();
    DrawPicture(canvas, fit, mode, page ? page->rect() : fit);
    DrawFocus(canvas);
}

void TPriImage::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                        const TMargins&, QPoint, bool) {
    const QRect fit = FitRect(TRect::fromQRect(objRect));
    DrawPicture(canvas, fit, bmPrint, cellRect);
}

void TPriImage::PaintTo(QPainter& canvas, const QRect& target, QSize, QSize targetSize) {
    const QRect fit = FitRect(TRect::fromQRect(target));
    DrawPicture(canvas, fit, bmPrint, QRect(QPoint(0, 0), targetSize));
}

void TPriImage::MmToScreen(QSize current, QSize base, int dpi) {
    TPriBase::MmToScreen(current, base, dpi);
    RebuildLight();
}

void TPriImage::ApplyDrag() {
    TPriBase::ApplyDrag();
    RebuildLight();
}

void TPriImage::MoveBy(int dx, int dy) {
    TPriBase::MoveBy(dx, dy);
    RebuildLight();
}

void TPriImage::SizeBy(int dx, int dy) {
    TPriBase::SizeBy(dx, dy);
    RebuildLight();
}
