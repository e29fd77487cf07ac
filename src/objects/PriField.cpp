#include "objects/PriField.h"

#include "objects/DrawUtils.h"
#include "objects/PriImage.h"
#include "platform/Paths.h"
#include "platform/BinaryStream.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>

TPriField::TPriField() : TPriLabel(okField) { SetSmallCheck(false); }

void TPriField::SetCategoryName(const QString& v) {
    categoryName_ = v;
    StoreText(ShownName());
}

void TPriField::SetColumnNameShown(bool v) {
    columnNameShown_ = v;
    StoreText(ShownName());
}

QString TPriField::ShownName() const {
    return columnNameShown_ ? QChar(0x00AB) + categoryName_ + QChar(0x00BB) : categoryName_;
}

void TPriField::FillBack(QPainter& canvas, const TRect& rect, TBltMode mode) {
    // The fill comes first so an opaque field still shows its frame.
    TPriLabel::FillBack(canvas, rect, mode);
    if (mode == bmLayout && fieldMode_ != fmJetPrint) {
        canvas.save();
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(outlineRect(rect.Left, rect.Top, rect.Right, rect.Bottom));
        canvas.restore();
    }
}

void TPriField::AssignFrom(const TPriBase& source, bool geometryOnly) {
    TPriLabel::AssignFrom(source, geometryOnly);
    const auto* s = dynamic_cast<const TPriField*>(&source);
    if (!s || geometryOnly) return;
    categoryNum_ = s->categoryNum_;
    columnNameShown_ = s->columnNameShown_;
    if (s->categoryName_.size() < kMaxName) categoryName_ = s->categoryName_;
    if (s->fileName_.size() < kMaxName) fileName_ = s->fileName_;
    style_.Assign(s->style_);
    fieldState_ = s->fieldState_;
    fieldMode_ = s->fieldMode_;
    if (s->directString_.size() < kMaxDataString) directString_ = s->directString_;
    bltmode_ = s->bltmode_;
    barcodeModuleUm_ = s->barcodeModuleUm_;
    barcodeMagnification_ = s->barcodeMagnification_;
}

void TPriField::SetBarcodeModuleUm(int v) {
    barcodeModuleUm_ = v <= 0 ? 0 : std::clamp(v, kMinModuleUm, kMaxModuleUm);
}

void TPriField::SetBarcodeMagnification(int v) {
    barcodeMagnification_ = v <= 0 ? 0 : std::clamp(v, kMinMagnification, kMaxMagnification);
}

TBarcodeSize TPriField::BarcodeSize() const {
    return TBarcodeSize{barcodeModuleUm_ / 1000.0, barcodeMagnification_};
}

bool TPriField::LoadFromStream(BinaryReader& s, int version) {
    TPriBase::LoadFromStream(s, version);
    LoadTextBody(s, version, directString_);
    categoryNum_ = s.readI32();
    categoryName_ = s.readString();
    fileName_ = s.readString();
    style_.LoadFromStream(s, version);
    fieldState_ = static_cast<TFieldState>(s.readEnum());
    fieldMode_ = version >= 3 ? static_cast<TFieldMode>(s.readEnum()) : fmSubMode;
    // On the page a field shows the name of the column it stands for; the
    // block after the end marker may mark it as a column's name later.
    columnNameShown_ = false;
    SetDataString(categoryName_);
    return true;
}

bool TPriField::SaveToStream(BinaryWriter& s, int version) {
    TPriBase::SaveToStream(s, version);
    SaveTextBody(s, version, directString_);
    s.writeI32(categoryNum_);
    s.writeString(categoryName_);
    s.writeString(fileName_);
    style_.SaveToStream(s, version);
    s.writeEnum(fieldState_);
    if (version >= 3) s.writeEnum(fieldMode_);
    return true;
}

void TPriField::SetRecordText(const QString& value, int number, int count) {
    switch (fieldState_) {
    case fsText:
    case fsTotal:
    case fsRengeTotal:
        if (categoryName_ == CurrentRecordName())
            SetDataString(QString::number(number));
        else if (categoryName_ == RecordCountName())
            SetDataString(QString::number(count));
        else
            SetDataString(style_.Format(value, number, count));
        break;
    case fsImage:
    case fsBarcode:
    default:
        SetDataString(value);
        break;
    }
}

std::optional<TBarcodeSymbol> TPriField::BarcodeFor(const QString& text,
                                                   const TBarcodeSize& size) {
    // Every space ends a part, an empty one too; what follows the last
    // space is a part only when there is something.
    QStringList parts = text.split(QLatin1Char(' '));
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    if (parts.size() != 4) return std::nullopt;
    // A kind that is neither a number nor a known name prints nothing; it
    // must not end the print job.
    const TBarcodeRenderer* renderer = FindBarcodeRenderer(parts[1]);
    if (!renderer) return std::nullopt;
    TBarcodeRequest request;
    request.Code = parts[0];
    request.CheckDigit = parts[2] == QLatin1String("1");
    request.Text = parts[3] == QLatin1String("1");
    request.Size = size;
    return (*renderer)(request);
}

void TPriField::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                        const TMargins& margins, QPoint cellOrigin, bool singlePage) {
    switch (fieldState_) {
    case fsText:
    case fsTotal:
    case fsRengeTotal:
        TPriLabel::PrintTo(canvas, objRect, cellRect, margins, cellOrigin, singlePage);
        return;
    case fsImage: {
        const QString name = DataString();
        if (name.isEmpty()) return;
        QString path = paths::dataFolder() + name;
        if (!QFileInfo(path).isFile()) path = name;
        if (!QFileInfo(path).isFile()) return;
        TPriImage picture;
        try {
            if (!picture.LoadPictureFile(path)) return;
        } catch (const std::exception&) {
            return;  // an unreadable picture prints nothing
        }
        picture.PrintTo(canvas, objRect, cellRect, margins, cellOrigin, singlePage);
        return;
    }
    case fsBarcode: {
        // Sized in millimetres, then put on the device's dots.
        const std::optional<TBarcodeSymbol> symbol = BarcodeFor(DataString(), BarcodeSize());
        if (symbol) symbol->Draw(canvas, objRect);
        return;
    }
    default:
        return;
    }
}

void TPriField::DrawOnPage(TBltMode mode, QPainter& canvas) {
    if (fieldState_ != fsBarcode || mode != bmLayout) {
        TPriLabel::DrawOnPage(mode, canvas);
        return;
    }
    const TRect bounds{Left(), Top(), Left() + Width(), Top() + Height()};
    FillBack(canvas, bounds, mode);
    const std::optional<TBarcodeSymbol> sample =
        BarcodeFor(QStringLiteral("490123456789 1 1 1"), BarcodeSize());
    if (sample && MmWidth() > 0 && MmHeight() > 0) {
        // At the size it prints: the screen's pixels per millimetre are
        // those of the field's own rectangle. Inside the frame: the symbol's
        // white ground must not cover it.
        const double dpmmX = Width() * 10.0 / MmWidth(), dpmmY = Height() * 10.0 / MmHeight();
        canvas.save();
        canvas.setClipRect(BoundsRect().adjusted(1, 1, -1, -1), Qt::IntersectClip);
        sample->Draw(canvas, sample->PlaceExactly(QRectF(BoundsRect()), dpmmX, dpmmY));
        canvas.restore();
        if (!sample->FitsAtMinimum(MmWidth() / 10.0, MmHeight() / 10.0))
            DrawOverflowMark(canvas, bounds);
    }
    DrawFocus(canvas);
}
