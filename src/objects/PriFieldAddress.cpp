// The address side of a postcard: how a field with an address role lays out
// and draws its record's value. Only record copies of fields get values, so
// whatever is worked out here never reaches the document.

#include "objects/PriField.h"

#include "objects/PostalBoxes.h"
#include "objects/DrawUtils.h"
#include "objects/Fonts.h"
#include "platform/Rounding.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>

namespace {

constexpr QChar kIdeographicSpace(0x3000);

// Without the rules of a record file: the value as it stands, cut into
// lines of the length asked for.
QStringList plainBreak(const QString& text, int maxChars, int maxLines) {
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (int(lines.size()) + 1 >= maxLines) {
            lines << rest;
            break;
        }
        lines << rest.left(maxChars);
        rest = rest.mid(maxChars);
    }
    return lines;
}

bool sevenDigits(const QString& s) {
    return s.size() == 7 &&
           std::all_of(s.begin(), s.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

} // namespace

QString TPriField::PostalCode() const {
    // Read from the text, which copies of the field carry along.
    return address_.IsPostal() && sevenDigits(DataString()) ? DataString() : QString();
}

std::pair<QString, QString> TPriField::SplitName(const QString& value) {
    const QString v = value.trimmed();
    for (qsizetype i = 0; i < v.size(); ++i)
        if (v[i] == QLatin1Char(' ') || v[i] == kIdeographicSpace)
            return {v.left(i).trimmed(), v.mid(i + 1).trimmed()};
    return {v, QString()};
}

std::vector<QRectF> TPriField::PostalBoxesMm() const {
    std::vector<QRectF> out;
    if (address_.Role == arPostalRecipient) {
        for (const postal_boxes::TBoxMm& b : postal_boxes::RecipientBoxes())
            out.emplace_back(b.X, b.Y, b.W, b.H);
    } else if (address_.Role == arPostalSender) {
        // Japan Post publishes no figures for the sender's boxes: they are
        // where the template puts the field, its rectangle divided as the
        // recipient's row is (the same boxes and gaps, scaled).
        const double scale = MmWidth() / 10.0 / postal_boxes::kRowWidthMm;
        const double left = MmLeft() / 10.0, top = MmTop() / 10.0, height = MmHeight() / 10.0;
        const double first = postal_boxes::RecipientBox(0).X;
        for (const postal_boxes::TBoxMm& b : postal_boxes::RecipientBoxes())
            out.emplace_back(left + (b.X - first) * scale, top, b.W * scale, height);
    }
    return out;
}

void TPriField::setAddressText(const QString& value) {
    const TAddressRules* rules = addressRecord_.Rules;
    if (addressBaseSize_ < 0) addressBaseSize_ = SameFSize();
    SetSameFSize(addressBaseSize_);
    addressFits_ = true;
    switch (address_.Role) {
    case arPostalRecipient:
    case arPostalSender: {
        const std::optional<QString> digits =
            rules ? rules->PostalDigits(value)
                  : (sevenDigits(value.trimmed()) ? std::optional(value.trimmed()) : std::nullopt);
        // Anything else is drawn as it stands; the preview says why.
        SetDataString(digits && sevenDigits(*digits) ? *digits : value);
        return;
    }
    case arAddress: {
        const bool vertical = FontAngle() == faLong;
        fitAddress(vertical && rules ? rules->Vertical(value, address_.Digits, address_.Hyphen)
                                     : value);
        return;
    }
    case arName: {
        const auto [family, given] = SplitName(value);
        if (family.isEmpty() && given.isEmpty()) {
            SetDataString(QString());
            return;
        }
        QString text = family + kIdeographicSpace + given;
        const int pad = std::max(0, addressRecord_.GivenLength - int(given.size()));
        text += QString(pad, kIdeographicSpace);
        if (!address_.Honorific.isEmpty()) text += kIdeographicSpace + address_.Honorific;
        fitName(text);
        return;
    }
    case arJointName: {
        // A further name of the same family: the given name alone.
        const auto [first, second] = SplitName(value);
        const QString given = second.isEmpty() ? first : second;
        if (given.isEmpty()) {
            SetDataString(QString());
            return;
        }
        QString text =
            QString(addressRecord_.Family.size(), kIdeographicSpace) + kIdeographicSpace + given;
        const int pad = std::max(0, addressRecord_.GivenLength - int(given.size()));
        text += QString(pad, kIdeographicSpace);
        if (!address_.Honorific.isEmpty()) text += kIdeographicSpace + address_.Honorific;
        fitName(text);
        return;
    }
    case arCustomerBarcode:
        SetDataString(addressRecord_.BarcodeData);
        return;
    case arNone:
        break;
    }
    SetDataString(value);
}

void TPriField::fitAddress(const QString& text) {
    const bool vertical = FontAngle() == faLong;
    const int dpi = iScreenInch();
    const int along = truncToInt(double(dpi) * (vertical ? MmHeight() : MmWidth()) / 254.0);
    const int across = roundHalfEven((vertical ? MmWidth() : MmHeight()) / 254.0 * dpi);
    const TAddressRules* rules = addressRecord_.Rules;
    QStringList lines;
    const int smallest = std::min(kMinAddressPoints, addressBaseSize_);
    for (int size = addressBaseSize_; size >= smallest; --size) {
        TextMeasure m;
        ApplyFont(m, size, bmLayout, dpi);
        const int h = m.textHeight();
        const int gap = LongSpace() == lsSmallWide ? truncToInt(0.4 * h)
                        : LongSpace() == lsWide    ? truncToInt(0.8 * h)
                                                   : 0;
        const int em = std::max(1, m.charWidth(U'あ'));
        const int maxChars = std::max(1, along / em);
        const int maxLines = std::max(1, h + gap > 0 ? (across + gap) / (h + gap) : 1);
        lines =
            rules ? rules->Break(text, maxChars, maxLines) : plainBreak(text, maxChars, maxLines);
        const bool fits = int(lines.size()) <= maxLines &&
                          std::all_of(lines.begin(), lines.end(),
                                      [&](const QString& l) { return m.textWidth(l) <= along; });
        if (fits) {
            SetSameFSize(size);
            SetDataString(lines.join(QStringLiteral("\r\n")));
            return;
        }
    }
    // Even the smallest size cuts it: the layout shows what fits and marks
    // the rest, and the preview names the record.
    addressFits_ = false;
    SetSameFSize(smallest);
    SetDataString(lines.join(QStringLiteral("\r\n")));
}

void TPriField::fitName(const QString& text) {
    const bool vertical = FontAngle() == faLong;
    // 均等割り: the characters spread over the field's whole length.
    if (vertical)
        SetLongPos(tlKintou);
    else
        SetSidePos(psKintou);
    const int dpi = iScreenInch();
    const int along = truncToInt(double(dpi) * (vertical ? MmHeight() : MmWidth()) / 254.0);
    const int smallest = std::min(kMinAddressPoints, addressBaseSize_);
    for (int size = addressBaseSize_; size >= smallest; --size) {
        TextMeasure m;
        ApplyFont(m, size, bmLayout, dpi);
        if (m.textWidth(text) <= along) {
            SetSameFSize(size);
            SetDataString(text);
            return;
        }
    }
    addressFits_ = false;
    SetSameFSize(smallest);
    SetDataString(text);
}

QRect TPriField::GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) {
    printDpiX_ = dpiX;
    printDpiY_ = dpiY;
    return TPriLabel::GetPrintRect(offset, dpiX, dpiY, offXmm, offYmm);
}

void TPriField::drawPostal(QPainter& canvas, QPointF origin, double dpmmX, double dpmmY,
                           TPostalBoxes boxes) const {
    const std::vector<QRectF> mm = PostalBoxesMm();
    auto device = [&](const QRectF& r) {
        return QRectF(origin.x() + r.x() * dpmmX, origin.y() + r.y() * dpmmY, r.width() * dpmmX,
                      r.height() * dpmmY);
    };
    canvas.save();
    if (boxes != TPostalBoxes::None) {
        // As the card has them printed: thin red frames just outside the
        // space a digit is written in.
        std::optional<PreviewOnlyScope> previewOnly;
        if (boxes == TPostalBoxes::PreviewOnly) previewOnly.emplace(canvas);
        const double line = std::max(1.0, 0.3 * dpmmX);
        canvas.setPen(QPen(QColor(0xE0, 0x30, 0x30), line));
        canvas.setBrush(Qt::NoBrush);
        for (const QRectF& r : mm)
            canvas.drawRect(device(r).adjusted(-line / 2, -line / 2, line / 2, line / 2));
    }
    const QString code = PostalCode();
    if (code.size() == qsizetype(mm.size())) {
        // Each digit's ink centred in its box: what a reader and a sorting
        // machine look at.
        const double boxH = mm.front().height() * dpmmY;
        const int pixels = std::max(1, truncToInt(boxH * 0.7));
        const QFont font = documentFont(Font().Name, pixels, Font().Bold, Font().Italic);
        canvas.setRenderHint(QPainter::Antialiasing, true);
        for (size_t i = 0; i < mm.size(); ++i) {
            QPainterPath glyph;
            glyph.addText(QPointF(0, 0), font, QString(code[qsizetype(i)]));
            const QRectF ink = glyph.boundingRect();
            const QPointF centre = device(mm[i]).center();
            canvas.fillPath(glyph.translated(centre - ink.center()), toQColor(Font().Color));
        }
    }
    canvas.restore();
}

void TPriField::printPostal(QPainter& canvas, const QRect& objRect) {
    // The printer's own scale when the composer placed the field; else the
    // field's rectangle gives it.
    const double dpmmX = printDpiX_ > 0 ? printDpiX_ / 25.4 : objRect.width() * 10.0 / MmWidth();
    const double dpmmY = printDpiY_ > 0 ? printDpiY_ / 25.4 : objRect.height() * 10.0 / MmHeight();
    // The card's corner: the field's own corner less its place on the card
    // (the field's rectangle already has the printer's unprintable edge
    // taken off, so the corner may lie outside the printable area).
    const QPointF origin(objRect.left() - MmLeft() / 10.0 * dpmmX,
                         objRect.top() - MmTop() / 10.0 * dpmmY);
    const TPostalBoxes boxes = address_.PrintBoxes          ? TPostalBoxes::Printed
                               : canKeepFromPrinter(canvas) ? TPostalBoxes::PreviewOnly
                                                            : TPostalBoxes::None;
    drawPostal(canvas, origin, dpmmX, dpmmY, boxes);
}

void TPriField::showPostal(QPainter& canvas) {
    const double dpmmX = Width() * 10.0 / MmWidth(), dpmmY = Height() * 10.0 / MmHeight();
    const QPointF origin(Left() - MmLeft() / 10.0 * dpmmX, Top() - MmTop() / 10.0 * dpmmY);
    drawPostal(canvas, origin, dpmmX, dpmmY, TPostalBoxes::Printed);
}
