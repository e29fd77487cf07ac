// The page at a zoom: canvas geometry, the page bitmap, grid and status.

#include "document/AddressRecord.h"
#include "document/DocumentCore.h"
#include "document/RecordSource.h"
#include "objects/EncodedPicture.h"
#include "objects/PriField.h"
#include "objects/PriImage.h"

#include "objects/DrawUtils.h"
#include "objects/RenderStats.h"
#include "platform/AppFolder.h"
#include "platform/Limits.h"
#include "platform/PixelBuffer.h"
#include "platform/Rounding.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QRect DocumentCore::FitToView(int ox, int oy, int aw, int ah) {
    // The products below stay in int only for views of sane size.
    aw = std::clamp(aw, 0, limits::kMaxViewSide);
    ah = std::clamp(ah, 0, limits::kMaxViewSide);
    const int bw = pagePixelSize_.width(), bh = pagePixelSize_.height();
    const int pw = paper_.PageWidth(), ph = paper_.PageHeight();
    int left = ox, top = oy, width = 0, height = 0;
    auto place = [](int size, int avail, int origin) {
        if (size > avail) return origin;
        const int c = (avail - size) / 2;
        return c > origin ? origin + c : origin;
    };
    switch (BltSizeCheck) {
    case bsStretch:
        if (pw <= 0 || ph <= 0) break;
        if (pw > ph) {
            width = aw - 5;
            height = ph * aw / pw;
            if (height > ah) {
                height = ah;
                width = pw * ah / ph;
                top = oy;
                left = ox + (aw - width) / 2;
            } else {
                left = ox;
                top = oy + (ah - height) / 2;
            }
        } else {
            height = ah - 5;
            width = pw * ah / ph;
            if (width > aw) {
                width = aw;
                height = ph * aw / pw;
                left = ox;
                top = oy + (ah - height) / 2;
            } else {
                top = oy;
                left = ox + (aw - width) / 2;
            }
        }
        break;
    case bsPercent: {
        const int64_t pct = std::clamp(ZoomPercent, 10, 1000);
        width = int(bw * pct / 100);
        height = int(bh * pct / 100);
        left = place(width, aw, ox);
        top = place(height, ah, oy);
        break;
    }
    default: {
        int k = BltSizeCheck == bs200   ? 2
                : BltSizeCheck == bs300 ? 3
                : BltSizeCheck == bs400 ? 4
                                        : 1;
        // A very large paper zooms in no further than a page bitmap may be.
        while (k > 1 && int64_t(k) * bw * k * bh > limits::kMaxPicturePixels)
            --k;
        width = k * bw;
        height = k * bh;
        left = place(width, aw, ox);
        top = place(height, ah, oy);
        break;
    }
    }
    if (int64_t(width) * height > limits::kMaxPicturePixels) {
        const double f = std::sqrt(double(limits::kMaxPicturePixels) / (double(width) * height));
        width = int(width * f);
        height = int(height * f);
    }
    if (width > 0 && height > 0 && QSize(width, height) != pageBitmap_.size()) {
        pageBitmap_ = pixelbuffer::make(width, height, QImage::Format_RGB32);
        pageBitmap_.fill(Qt::white);
    }
    const QSize canvas = pageBitmap_.size();
    // The pictures' screen copies are decoded together first, over all
    // cores: placing the objects then only scales ready copies.
    std::vector<std::pair<EncodedPicture, QSize>> wanted;
    for (auto& o : ObjectList())
        if (auto* image = dynamic_cast<TPriImage*>(o.get()))
            image->WantLight(canvas, pagePixelSize_, screenDpi(), wanted);
    const EncodedPicture& back = back_.BackPicture();
    if (!back.isNull() && back_.BltBackCheck() && backScaledStale(back))
        wanted.emplace_back(back, canvas);
    picture::decodeAhead(wanted);
    for (auto& o : ObjectList()) {
        o->SetBackImage(&pageBitmap_);
        o->MmToScreen(canvas, pagePixelSize_, screenDpi());
        o->UpdateHandles();
    }
    printerMargins_ = PrinterMarginsOnCanvas(printerFigures_, canvas.width(), canvas.height());
    return QRect(left, top, canvas.width(), canvas.height());
}

void DocumentCore::SetPrinterFigures(const TPrinterFigures& f) {
    printerFigures_ = f;
    printerMargins_ = PrinterMarginsOnCanvas(f, pageBitmap_.width(), pageBitmap_.height());
}

void DocumentCore::SetVisibleRect(int left, int top, int width, int height) {
    const int right = std::min(left + width, pageBitmap_.width());
    const int bottom = std::min(top + height, pageBitmap_.height());
    visibleRect_ = QRect(left, top, right - left, bottom - top);
    UpdateBackClip();
}

void DocumentCore::UpdateBackClip() {
    back_.UpdateBackClip(visibleRect_, pageBitmap_.width(), pageBitmap_.height());
}

void DocumentCore::RenderPage(TPriBase* extra, bool whole) {
    if (pageBitmap_.isNull()) return;
    const QRect target = whole || visibleRect_.isEmpty() ? pageBitmap_.rect() : visibleRect_;
    QPainter p(&pageBitmap_);
    p.setClipRect(target);

    const EncodedPicture& back = back_.BackPicture();
    if (back.isNull() || !back_.BltBackCheck()) {
        p.fillRect(target, Qt::white);
    } else {
        // The background is stretched over the page once per zoom or picture
        // change (decoded at about that size); every redraw then copies from
        // that, whole or in part.
        if (backScaledStale(back)) {
            ++RenderStats::counters().pictureRescales;
            backScaledKey_ = back.key();
            try {
                backScaled_ = back.decoded(pageBitmap_.size())
                                  .convertToFormat(QImage::Format_RGB32)
                                  .scaled(pageBitmap_.size(), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
            } catch (const Exception& e) {
                backScaled_ = QImage(pageBitmap_.size(), QImage::Format_RGB32);
                backScaled_.fill(QColor(224, 224, 224));
                if (back.takeFailureReport()) picture::reportDrawError(e.message());
            }
        }
        p.drawImage(target.topLeft(), backScaled_, target);
    }

    if (BltMarginCheck && paper_.IsSinglePage()) {
        p.save();
        QPen pen(toQColor(MarginColor), 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const TCanvasMargins& m = printerMargins_;
        p.drawRect(outlineRect(m.Left, m.Top, pageBitmap_.width() - m.Right,
                               pageBitmap_.height() - m.Bottom));
        p.restore();
    }

    const TRect t = TRect::fromQRect(target);
    const bool record = ShownRecord() >= 0;
    const TAddressRecord address =
        record ? AddressRecordOf(ObjectList(), shownSource_.get(), shownRecord_) : TAddressRecord{};
    for (auto& o : ObjectList()) {
        if (!o->IntersectsRect(t)) continue;
        if (o->ObjectNum() == okField) {
            auto& field = static_cast<TPriField&>(*o);
            // A sender field shows the sender whether or not a record is
            // shown; one the user has not set yet keeps its name, so the
            // place of the sender block stays visible.
            const bool senderShown = sender::IsSenderCategory(field.CategoryNum()) &&
                                     !FieldValue(field, nullptr, -1, senderLookup_).isEmpty();
            if (record || senderShown) {
                drawShownRecord(field, p, address);
                continue;
            }
        }
        o->DrawOnPage(bmLayout, p);
    }
    if (extra) extra->DrawOnPage(bmLayout, p);

    if (BltGridCheck) DrawGrid(p, paper_.PageWidth(), paper_.PageHeight(), target);
}

void DocumentCore::ShowRecord(std::shared_ptr<const TRecordSource> source, int record) {
    shownSource_ = std::move(source);
    shownRecord_ = record;
}

int DocumentCore::ShownRecord() const {
    if (!shownSource_ || shownRecord_ < 0 || shownRecord_ >= shownSource_->RecordCount()) return -1;
    return shownRecord_;
}

void DocumentCore::drawShownRecord(TPriField& field, QPainter& p, const TAddressRecord& address) {
    // A field in a portal's rows takes detail lines, which the preview
    // shows; on the page it keeps its name rather than a main value.
    for (const auto& o : ObjectList())
        if (o->ObjectNum() == okPortal && o->MmLeft() <= field.MmLeft() &&
            o->MmTop() <= field.MmTop() &&
            o->MmLeft() + o->MmWidth() >= field.MmLeft() + field.MmWidth() &&
            o->MmTop() + o->MmHeight() >= field.MmTop() + field.MmHeight()) {
            field.DrawOnPage(bmLayout, p);
            return;
        }
    const std::unique_ptr<TPriBase> made = field.Clone();
    auto& copy = static_cast<TPriField&>(*made);
    const int record = ShownRecord();
    const TRecordSource* source = record >= 0 ? shownSource_.get() : nullptr;
    copy.SetAddressRecord(address);
    copy.SetRecordText(FieldValue(field, source, record, senderLookup_),
                       record >= 0 ? record + 1 : 1, source ? source->RecordCount() : 1);
    copy.MmToScreen(CanvasSize(), PagePixelSize(), screenDpi());
    if (copy.FieldState() == fsText || copy.FieldState() == fsTotal ||
        copy.FieldState() == fsRengeTotal) {
        copy.DrawOnPage(bmLayout, p);
        field.DrawFocus(p);
        return;
    }
    // A picture or a barcode as it prints, inside the field's frame.
    const QRect r = copy.BoundsRect();
    copy.FillBack(p, TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                  bmLayout);
    p.save();
    // Inside the frame: a symbol's white ground must not cover it.
    p.setClipRect(r.adjusted(1, 1, -1, -1), Qt::IntersectClip);
    try {
        copy.PrintTo(p, r, pageBitmap_.rect(), TMargins{}, QPoint(0, 0), paper_.IsSinglePage());
    } catch (const Exception& e) {
        picture::reportDrawError(e.message());
    }
    p.restore();
    field.DrawFocus(p);
}

void DocumentCore::DrawGrid(QPainter& p, int pw, int ph, const QRect& target) {
    const int w = pageBitmap_.width(), h = pageBitmap_.height();
    const double bw = pagePixelSize_.width(), bh = pagePixelSize_.height();
    if (bw <= 0 || bh <= 0) return;
    const int r = screenDpi();
    p.save();
    p.setBrush(Qt::NoBrush);
    const QColor color = toQColor(GridColor);
    const QPen solid(color, 1, Qt::SolidLine), dotted(color, 1, Qt::DotLine);
    const int right = target.x() + target.width(), bottom = target.y() + target.height();
    for (int i = 0; i <= pw / 50; ++i) {
        const int x = truncToInt(w / bw * (i * 50 / 254.0 * r));
        if (x < target.x() || x > right) continue;
        p.setPen(i % 2 == 0 ? solid : dotted);
        p.drawLine(x, 0, x, h);
    }
    for (int i = 0; i <= ph / 50; ++i) {
        const int y = truncToInt(h / bh * (i * 50 / 254.0 * r));
        if (y < target.y() || y > bottom) continue;
        p.setPen(i % 2 == 0 ? solid : dotted);
        p.drawLine(0, y, w, y);
    }
    p.restore();
}

QPoint DocumentCore::ScreenToPaperPoint(QPoint pt) const {
    const double w = pageBitmap_.width(), h = pageBitmap_.height();
    if (w <= 0 || h <= 0) return QPoint();
    const int r = screenDpi();
    return QPoint(truncToInt(pagePixelSize_.width() / w * pt.x() / r * 254),
                  truncToInt(pagePixelSize_.height() / h * pt.y() / r * 254));
}

QString DocumentCore::SelectionStatusText() const {
    if (select_.empty()) return {};
    const TPriBase* o = select_.front();
    int x, y, w, h;
    if (SelectCheck == mnMove || SelectCheck == mnSize) {
        const double cw = pageBitmap_.width(), ch = pageBitmap_.height();
        const double r = screenDpi();
        auto horz = [&](int v) { return truncToInt(pagePixelSize_.width() / cw * v / r * 254); };
        auto vert = [&](int v) { return truncToInt(pagePixelSize_.height() / ch * v / r * 254); };
        const TRect& d = o->DragRect();
        x = horz(d.Left);
        y = vert(d.Top);
        w = horz(d.Width());
        h = vert(d.Height());
    } else {
        x = o->MmLeft();
        y = o->MmTop();
        w = o->MmWidth();
        h = o->MmHeight();
    }
    // Positions are kept in tenths of a millimetre and shown so: 10.6mm,
    // not a truncated 10mm.
    auto mm = [](int tenths) { return QString::number(tenths / 10.0, 'f', 1); };
    return QStringLiteral("X : %1mm   Y : %2mm   W : %3mm   H : %4mm")
        .arg(mm(x), mm(y), mm(w), mm(h));
}

void DocumentCore::PrintPageTo(QPainter& p, const QRect& cell, int dpiX, int dpiY) {
    const EncodedPicture& back = back_.BackPicture();
    if (!back.isNull() && back_.BltBackCheck()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(cell, back.decoded(cell.size(), false));
        p.restore();
    }
    const TMargins margins{printerMargins_.Left, printerMargins_.Top, printerMargins_.Right,
                           printerMargins_.Bottom};
    for (auto& o : ObjectList()) {
        if (!o->PrintCheck()) continue;
        const QRect r = o->GetPrintRect(true, dpiX, dpiY, 0, 0);
        o->PrintTo(p, r, cell, margins, cell.topLeft(), true);
    }
}
