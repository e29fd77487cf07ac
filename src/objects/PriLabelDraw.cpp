// Drawing of the text object: the laid-out characters replayed at their
// stored positions, on the page bitmap, into print pages and into images.

#include "objects/PriLabel.h"

#include "objects/DrawUtils.h"
#include "objects/Fonts.h"
#include "objects/VerticalGlyphs.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPainter>

namespace {

// Dots a printed glyph on a card sheet may reach past its box.
constexpr int kCardGlyphOverhang = 10;

TRect commonRect(const TRect& a, const TRect& b) {
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}

TRect fromXywh(const QRect& r) { return TRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

} // namespace

void TPriLabel::FillBack(QPainter& canvas, const TRect& rect, TBltMode) {
    if (TransParent()) return;
    canvas.fillRect(rect.toQRect(), toQColor(Color()));
}

void TPriLabel::DrawFocus(QPainter& canvas) {
    if (!ForcusCheck()) return;
    canvas.save();
    for (const TRect& h : handleRects_) {
        if (LockCheck()) {
            canvas.setPen(QPen(Qt::black, 1));
            canvas.setBrush(Qt::white);
            canvas.drawRect(outlineRect(h.Left, h.Top, h.Right, h.Bottom));
        } else {
            canvas.fillRect(h.toQRect(), Qt::black);
        }
    }
    canvas.restore();
}

void TPriLabel::DrawGlyph(QPainter& canvas, const TBltPos& g, QPointF at) const {
    const std::u32string u = TextMeasure::toU32(g.Char);
    if (u.empty()) return;
    const char32_t c = u[0];
    const QFont& font = canvas.font();
    const QFontMetrics fm(font);
    if (fontAngle_ != faLong) {
        drawPlainText(canvas, QPointF(at.x(), at.y() + fm.ascent()), g.Char);
        return;
    }
    const int h = fm.height();
    const int w = fm.horizontalAdvance(g.Char);
    const bool turned = c == kTurnedChar && !g.Small;
    if (turned || !vertical::isUpright(c)) {
        // Narrow characters lie on their side, as a vertical face draws them:
        // turned a quarter clockwise, the top of the letter to the right. The
        // turned dash is placed beside its column in the layout; its column
        // edge is found back from that offset.
        const double colRight = turned ? at.x() - (w + h) / 2 : at.x();
        canvas.save();
        canvas.translate(colRight, at.y());
        canvas.rotate(90);
        drawPlainText(canvas, QPointF(0, fm.ascent()), g.Char);
        canvas.restore();
        return;
    }
    // Full-width characters stand upright in the cell (x - h .. x, y .. y + a)
    // where a is their advance down the column, in their vertical form.
    const vertical::Glyph vg = vertical::verticalGlyph(font, c);
    const double cellLeft = at.x() - h;
    const double along = vg.valid ? vg.advance : w;
    if (!vg.valid) {
        drawPlainText(canvas, QPointF(cellLeft + (h - w) / 2.0, at.y() + fm.ascent()), g.Char);
        return;
    }
    // The glyph's own vertical cell is centred in the cell the layout gave
    // the character, across and along the column. The outline is filled
    // rather than drawn as text: the glyph cache would otherwise serve the
    // substituted glyph as laid out for another direction.
    const double top = at.y() + (along - vg.advance) / 2.0;
    const QPointF origin(cellLeft + h / 2.0 + vg.originX, top + vg.originY);
    // A page recorded for printing keeps a character whose vertical form is
    // its ordinary glyph as text at the very origin its outline would take:
    // the same shape on paper, and a PDF that can be searched and read back.
    // Only the forms that differ (rotated brackets, moved punctuation, the
    // kana of a proportional face) stay outlines, with the character as
    // invisible text at the same place, so the PDF still reads whole.
    if (canKeepFromPrinter(canvas)) {
        const QList<quint32> plain = vg.font.glyphIndexesForString(g.Char);
        const bool same = plain.size() == 1 && plain.front() == vg.index;
        QFont face(vg.font.familyName());
        face.setStyleName(vg.font.styleName());
        face.setPixelSize(qMax(1, qRound(vg.font.pixelSize())));
        canvas.save();
        canvas.setFont(face);
        if (!same) canvas.setPen(QPen(QColor(0, 0, 0, 0)));
        drawPlainText(canvas, origin, g.Char);
        canvas.restore();
        if (same) return;
    }
    const QPainterPath outline = vg.font.pathForGlyph(vg.index).translated(origin);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.fillPath(outline, canvas.pen().color());
    canvas.restore();
}

void TPriLabel::DrawGlyphs(QPainter& canvas, const TRect& objRect, bool singlePage,
                          QPoint cellOrigin, const TMargins& m, TBltMode mode, int size,
                          const TRect& cellRect) {
    if (layoutPending_ || bltStrings_.empty()) {
        FillBack(canvas, objRect, mode);
        return;
    }
    // On a card sheet the glyphs, laid out on the screen and set at the
    // printer's resolution, may reach a few dots past the box's far sides;
    // they may run on there (never past the cell) rather than be cut, while
    // the box and its background keep their exact size.
    TRect textArea = objRect;
    if (mode == bmPrint && !singlePage) {
        textArea.Right += kCardGlyphOverhang;
        textArea.Bottom += kCardGlyphOverhang;
    }
    const TRect common = commonRect(textArea, cellRect);
    ClipScope clip(canvas, common.toQRect(), isPrintMode(mode));
    FillBack(canvas, objRect, mode);

    const QImage* page = BackImage();
    const int pageW = page ? page->width() : 0, pageH = page ? page->height() : 0;
    const bool mapped = mode == bmPrint || mode == bmPreview || mode == bmImageOut;
    if (mapped && (pageW <= 0 || pageH <= 0)) return;
    const double cw = cellRect.Width(), ch = cellRect.Height();

    const int dpi = deviceDpiY(canvas);
    const QFont full =
        documentFont(font_.Name, pointsToPixels(size, dpi), font_.Bold, font_.Italic);
    const QFont small = documentFont(font_.Name, pointsToPixels(truncToInt(0.6 * size), dpi),
                                     font_.Bold, font_.Italic);
    canvas.save();
    canvas.setPen(toQColor(font_.Color));
    canvas.setBrush(Qt::NoBrush);
    bool smallSet = false;
    canvas.setFont(full);
    for (const TBltPos& g : glyphs_) {
        if (g.Char.isEmpty()) continue;
        double x = g.DrawX, y = g.DrawY;
        if (mode == bmPrint || mode == bmPreview) {
            if (singlePage) {
                const double dw = pageW - m.Left - m.Right, dh = pageH - m.Top - m.Bottom;
                if (dw <= 0 || dh <= 0) continue;
                x = roundHalfEven((g.DrawX - m.Left) * cw / dw);
                y = roundHalfEven((g.DrawY - m.Top) * ch / dh);
            } else {
                x = cellOrigin.x() + roundHalfEven(g.DrawX * cw / pageW);
                y = cellOrigin.y() + roundHalfEven(g.DrawY * ch / pageH);
            }
        } else if (mode == bmImageOut) {
            x = roundHalfEven(g.DrawX * cw / pageW);
            y = roundHalfEven(g.DrawY * ch / pageH);
        }
        x = std::max<double>(x, common.Left);
        y = std::max<double>(y, common.Top);
        if (g.Small != smallSet) {
            canvas.setFont(g.Small ? small : full);
            smallSet = g.Small;
        }
        DrawGlyph(canvas, g, QPointF(x, y));
    }
    canvas.restore();
}

void TPriLabel::DrawOnPage(TBltMode mode, QPainter& canvas) {
    const TRect bounds{Left(), Top(), Left() + Width(), Top() + Height()};
    DrawGlyphs(canvas, bounds, true, QPoint(0, 0), TMargins{}, mode, font_.Size, bounds);
    if (mode == bmLayout && overflow_) DrawOverflowMark(canvas, bounds);
    DrawFocus(canvas);
}

void TPriLabel::DrawOverflowMark(QPainter& canvas, const TRect& r) const {
    // Only the editing view draws this: a red frame, and a red box with a
    // plus in the corner where the text goes on, as hidden text is shown in
    // page layout programs.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(0xE0, 0x10, 0x10);
    canvas.setPen(QPen(red, 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(outlineRect(r.Left, r.Top, r.Right, r.Bottom));
    const int s = 9;
    const QRect box = fontAngle_ == faLong ? QRect(r.Left, r.Bottom - s, s, s)
                                           : QRect(r.Right - s, r.Bottom - s, s, s);
    canvas.fillRect(box, red);
    canvas.setPen(QPen(Qt::white, 1));
    const QPoint c = box.center();
    canvas.drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    canvas.drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
    canvas.restore();
}

void TPriLabel::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                        const TMargins& margins, QPoint cellOrigin, bool singlePage) {
    DrawGlyphs(canvas, fromXywh(objRect), singlePage, cellOrigin, margins, bmPrint, sameFSize_,
               fromXywh(cellRect));
}

void TPriLabel::PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) {
    const int keep = font_.Size;
    FitFontSize(targetSize, current);
    DrawGlyphs(canvas, fromXywh(target), false, QPoint(0, 0), TMargins{}, bmImageOut, font_.Size,
               TRect{0, 0, targetSize.width(), targetSize.height()});
    font_.Size = keep;
}
