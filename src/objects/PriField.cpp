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
    barcode_ = s->barcode_;
    address_ = s->address_;
}

bool TAddressSettings::HonorificAllowed(const QString& text) {
    if (text.size() > kMaxHonorific) return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c.isSurrogate() ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            return false;
    return true;
}

void TPriField::SetAddressSettings(const TAddressSettings& v) {
    SetAddressRole(v.Role);
    SetAddressDigits(v.Digits);
    SetAddressHyphen(v.Hyphen);
    SetAddressPrintBoxes(v.PrintBoxes);
    SetAddressHonorific(v.Honorific);
}

void TPriField::SetAddressRole(TAddressRole v) {
    address_.Role = int(v) < kAddressRoleCount ? v : arNone;
}

void TPriField::SetAddressDigits(TAddressDigits v) {
    address_.Digits = int(v) < kAddressDigitsCount ? v : adDigitByDigit;
}

void TPriField::SetAddressHyphen(TAddressHyphen v) {
    address_.Hyphen = int(v) < kAddressHyphenCount ? v : ahDash;
}

void TPriField::SetAddressHonorific(const QString& v) {
    // Line breaks and control characters would break the name's even
    // spacing; they go, and the rest is cut to a word's length.
    QString kept;
    for (QChar c : v)
        if (TAddressSettings::HonorificAllowed(QString(c))) kept += c;
    address_.Honorific = kept.left(TAddressSettings::kMaxHonorific);
}

void TPriField::SetBarcodeKind(TBarcodeKind v) {
    barcode_.Kind = int(v) < kBarcodeKindCount ? v : bkNone;
}

void TPriField::SetBarcodeSettings(const TBarcodeSettings& v) {
    barcode_ = v;
    SetBarcodeKind(v.Kind);
}

QString TPriField::BarcodeKindKey(TBarcodeKind kind) {
    switch (kind) {
    case bkEan8:
        return QStringLiteral("0");
    case bkEan13:
        return QStringLiteral("1");
    case bkItf:
        return QStringLiteral("2");
    case bkCodabar:
        return QStringLiteral("3");
    case bkQr:
        return QStringLiteral("qr");
    case bkCode128:
        return QStringLiteral("code128");
    case bkGs1128:
        return QStringLiteral("gs1-128");
    case bkDataMatrix:
        return QStringLiteral("datamatrix");
    case bkJapanPost:
        return QStringLiteral("jppost");
    case bkNone:
        break;
    }
    return {};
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
    addressShown_ = true;
    if (address_.Role == arCustomerBarcode || (address_.Role != arNone && fieldState_ == fsText)) {
        setAddressText(value);
        return;
    }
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

std::optional<TBarcodeSymbol> TPriField::BarcodeFor(const QString& code,
                                                    const TBarcodeSettings& settings,
                                                    const TBarcodeSize& size) {
    if (settings.Kind == bkNone || code.isEmpty()) return std::nullopt;
    const TBarcodeRenderer* renderer = FindBarcodeRenderer(BarcodeKindKey(settings.Kind));
    if (!renderer) return std::nullopt;
    TBarcodeRequest request;
    request.Code = code;
    request.CheckDigit = settings.CheckDigit;
    request.Text = settings.Text;
    request.Size = size;
    return (*renderer)(request);
}

QString TPriField::BarcodeSample(TBarcodeKind kind, bool checkDigit) {
    switch (kind) {
    case bkEan8:
        return checkDigit ? QStringLiteral("4901234") : QStringLiteral("49012347");
    case bkEan13:
        return checkDigit ? QStringLiteral("490123456789") : QStringLiteral("4901234567894");
    case bkItf:
        return checkDigit ? QStringLiteral("1456995111617") : QStringLiteral("14569951116176");
    case bkCodabar:
        return QStringLiteral("A123456B");
    case bkQr:
        return QStringLiteral("https://example.jp/");
    case bkCode128:
        return QStringLiteral("VELMORA-01");
    case bkGs1128:
        return QStringLiteral("[01]04912345123459");
    case bkDataMatrix:
        return QStringLiteral("VELMORA2026");
    case bkJapanPost:
        return QStringLiteral("15400233-16-4-205");
    case bkNone:
        break;
    }
    return {};
}

std::optional<TBarcodeSymbol> TPriField::Barcode() const {
    // A field without settings of its own keeps the rule older documents
    // and their record files were made for.
    if (!HasBarcodeSettings()) return BarcodeFor(DataString(), BarcodeSize());
    return BarcodeFor(DataString(), barcode_, BarcodeSize());
}

void TPriField::PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                        const TMargins& margins, QPoint cellOrigin, bool singlePage) {
    if (address_.Role == arCustomerBarcode) {
        // Nothing at all when the record gives no data: the preview says
        // why, and a wrong symbol would send the card astray.
        if (const std::optional<TBarcodeSymbol> symbol = CustomerBarcode())
            symbol->Draw(canvas, objRect);
        return;
    }
    if (address_.IsPostal() && fieldState_ == fsText) {
        if (PostalCode().isEmpty())
            TPriLabel::PrintTo(canvas, objRect, cellRect, margins, cellOrigin, singlePage);
        printPostal(canvas, objRect);
        return;
    }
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
        const std::optional<TBarcodeSymbol> symbol = Barcode();
        if (symbol) symbol->Draw(canvas, objRect);
        return;
    }
    default:
        return;
    }
}

std::optional<TBarcodeSymbol> TPriField::CustomerBarcode() const {
    return BarcodeFor(DataString(), TBarcodeSettings{bkJapanPost, false, false}, BarcodeSize());
}

void TPriField::DrawOnPage(TBltMode mode, QPainter& canvas) {
    if (mode == bmLayout && address_.IsPostal() && fieldState_ == fsText) {
        if (PostalCode().isEmpty()) {
            TPriLabel::DrawOnPage(mode, canvas);
        } else {
            const TRect bounds{Left(), Top(), Left() + Width(), Top() + Height()};
            FillBack(canvas, bounds, mode);
        }
        showPostal(canvas);
        DrawFocus(canvas);
        return;
    }
    if (mode == bmLayout && address_.Role == arCustomerBarcode) {
        drawCustomerBarcode(canvas);
        return;
    }
    if (fieldState_ != fsBarcode || mode != bmLayout) {
        TPriLabel::DrawOnPage(mode, canvas);
        return;
    }
    const TRect bounds{Left(), Top(), Left() + Width(), Top() + Height()};
    FillBack(canvas, bounds, mode);
    const std::optional<TBarcodeSymbol> sample =
        HasBarcodeSettings()
            ? BarcodeFor(BarcodeSample(barcode_.Kind, barcode_.CheckDigit), barcode_, BarcodeSize())
            : BarcodeFor(QStringLiteral("490123456789 1 1 1"), BarcodeSize());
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

void TPriField::drawCustomerBarcode(QPainter& canvas) {
    const TRect bounds{Left(), Top(), Left() + Width(), Top() + Height()};
    FillBack(canvas, bounds, bmLayout);
    // A record's own symbol; before any record a sample shows where it goes
    // and how large it prints. A record without one shows the empty frame.
    const std::optional<TBarcodeSymbol> symbol =
        addressShown_ ? CustomerBarcode()
                      : BarcodeFor(BarcodeSample(bkJapanPost, false),
                                   TBarcodeSettings{bkJapanPost, false, false}, BarcodeSize());
    if (symbol && MmWidth() > 0 && MmHeight() > 0) {
        const double dpmmX = Width() * 10.0 / MmWidth(), dpmmY = Height() * 10.0 / MmHeight();
        canvas.save();
        canvas.setClipRect(BoundsRect().adjusted(1, 1, -1, -1), Qt::IntersectClip);
        symbol->Draw(canvas, symbol->PlaceExactly(QRectF(BoundsRect()), dpmmX, dpmmY));
        canvas.restore();
        if (!symbol->FitsAtMinimum(MmWidth() / 10.0, MmHeight() / 10.0))
            DrawOverflowMark(canvas, bounds);
    }
    DrawFocus(canvas);
}
