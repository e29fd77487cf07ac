#pragma once

#include "objects/AddressSettings.h"
#include "objects/Barcode.h"
#include "objects/FieldPlusStyle.h"
#include "objects/PriLabel.h"

enum TFieldState : uint8_t { fsText, fsImage, fsBarcode, fsTotal, fsRengeTotal };
enum TFieldMode : uint8_t { fmStandAlone, fmSubMode, fmJetPrint };
// The symbology a barcode field's own settings choose; bkNone leaves the
// choice to the value (four parts, see TPriField::BarcodeFor). The numbers
// are stored in documents: new kinds go at the end.
enum TBarcodeKind : uint8_t {
    bkNone,
    bkEan8,
    bkEan13,
    bkItf,
    bkCodabar,
    bkQr,
    bkCode128,
    bkGs1128,
    bkDataMatrix,
    bkJapanPost,
};
inline constexpr int kBarcodeKindCount = bkJapanPost + 1;

// A barcode field's own settings: with a kind, the whole value of the cell
// is the code, encoded in that kind, with or without the check character
// and the readable text.
struct TBarcodeSettings {
    TBarcodeKind Kind = bkNone;
    bool CheckDigit = false;
    bool Text = true;
    bool operator==(const TBarcodeSettings&) const = default;
};

// A text object whose content comes from data at print time. On the page it
// shows its category name; a field bound to a column through the chooser
// shows the column's name in guillemets («氏名»), so it reads as a place
// for data and not as text of its own.
class TPriField : public TPriLabel {
public:
    TPriField();
    const char* ClassName() const override { return "TPriField"; }

    // Category number of the calendar year chosen in the wizard.
    static constexpr int kYearCategory = -63;
    // Category number of a month label of a template.
    static constexpr int kMonthCategory = -64;
    // Category number of a weekday label: its name is a weekday ("日", "月"
    // … or "Sun", "Mon" …), and it stands over the column of its calendar
    // that shows that weekday.
    static constexpr int kWeekdayCategory = -65;

    int CategoryNum() const { return categoryNum_; }
    void SetCategoryNum(int v) { categoryNum_ = v; }
    const QString& CategoryName() const { return categoryName_; }
    // Also shows the name, without breaking it into lines again.
    void SetCategoryName(const QString& v);
    // Whether the field shows its name as a column's, «name». Only the
    // chooser sets it; a field of an older document shows its name as it
    // stands, which there is text of its own (a year, 「1月」, 「様」).
    // Kept in the block after the end marker.
    bool ColumnNameShown() const { return columnNameShown_; }
    // Also shows the name so, without breaking it into lines again.
    void SetColumnNameShown(bool v);
    // What the field shows on the page until a record is shown.
    QString ShownName() const;
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& v) { fileName_ = v; }
    TFieldPlusStyle& FieldPStyle() { return style_; }
    const TFieldPlusStyle& FieldPStyle() const { return style_; }
    TFieldState FieldState() const { return fieldState_; }
    void SetFieldState(TFieldState v) { fieldState_ = v; }
    TFieldMode FieldMode() const { return fieldMode_; }
    void SetFieldMode(TFieldMode v) { fieldMode_ = v; }
    const QString& DirectString() const { return directString_; }
    void SetDirectString(const QString& v) { directString_ = v; }
    TBltMode Bltmode() const { return bltmode_; }

    // The size a barcode field prints its symbol at: a module width in
    // micrometres (100 to 5000), or for EAN a magnification in percent (80
    // to 200); 0 leaves each at the symbology's standard size. The setters
    // bring other values into range.
    static constexpr int kMinModuleUm = 100, kMaxModuleUm = 5000;
    static constexpr int kMinMagnification = 80, kMaxMagnification = 200;
    int BarcodeModuleUm() const { return barcodeModuleUm_; }
    void SetBarcodeModuleUm(int v);
    int BarcodeMagnification() const { return barcodeMagnification_; }
    void SetBarcodeMagnification(int v);
    TBarcodeSize BarcodeSize() const;

    // The field's own barcode settings (kind bkNone: none, the value says
    // it all as before). A kind out of range is none.
    TBarcodeKind BarcodeKind() const { return barcode_.Kind; }
    void SetBarcodeKind(TBarcodeKind v);
    bool BarcodeCheck() const { return barcode_.CheckDigit; }
    void SetBarcodeCheck(bool v) { barcode_.CheckDigit = v; }
    bool BarcodeText() const { return barcode_.Text; }
    void SetBarcodeText(bool v) { barcode_.Text = v; }
    const TBarcodeSettings& BarcodeSettings() const { return barcode_; }
    void SetBarcodeSettings(const TBarcodeSettings& v);
    bool HasBarcodeSettings() const { return barcode_.Kind != bkNone; }
    // The part of a four-part value that names the kind ("1", "qr" ...),
    // for the renderer registry.
    static QString BarcodeKindKey(TBarcodeKind kind);

    // The field's part on the address side of a postcard (role arNone: it
    // draws as any field). Kept in the block after the end marker. Values
    // out of range are the defaults; a honorific is cut to its limit.
    const TAddressSettings& AddressSettings() const { return address_; }
    void SetAddressSettings(const TAddressSettings& v);
    TAddressRole AddressRole() const { return address_.Role; }
    void SetAddressRole(TAddressRole v);
    TAddressDigits AddressDigits() const { return address_.Digits; }
    void SetAddressDigits(TAddressDigits v);
    TAddressHyphen AddressHyphen() const { return address_.Hyphen; }
    void SetAddressHyphen(TAddressHyphen v);
    bool AddressPrintBoxes() const { return address_.PrintBoxes; }
    void SetAddressPrintBoxes(bool v) { address_.PrintBoxes = v; }
    const QString& AddressHonorific() const { return address_.Honorific; }
    void SetAddressHonorific(const QString& v);
    // What the record being drawn holds for the address side besides this
    // field's own value; give it before SetRecordText. Not copied, not
    // stored: it belongs to one draw.
    void SetAddressRecord(const TAddressRecord& v) { addressRecord_ = v; }
    // The smallest size an address or a name shrinks to before it is cut.
    static constexpr int kMinAddressPoints = 6;
    // After SetRecordText: whether an address or a name fits its field at
    // the size it got (at the smallest size at least); the postal code's 7
    // digits when the value is one (else empty).
    bool AddressFits() const { return addressFits_; }
    QString PostalCode() const;
    // The boxes of the postal code role, in millimetres from the card's
    // top-left corner; empty for other roles.
    std::vector<QRectF> PostalBoxesMm() const;
    // 「苗字 名前」 cut at its first space (half- or full-width).
    static std::pair<QString, QString> SplitName(const QString& value);
    // The customer barcode of the record given; nothing without one.
    std::optional<TBarcodeSymbol> CustomerBarcode() const;

    // On the layout a thin frame marks where the data will go, unless the
    // field is meant for printing on pre-printed forms.
    void FillBack(QPainter& canvas, const TRect& rect, TBltMode mode) override;

    // The names of the two counters a field can show instead of data.
    static QString CurrentRecordName() { return QStringLiteral("現在レコード数"); }
    static QString RecordCountName() { return QStringLiteral("対象レコード数"); }
    // Takes the value of a record for page `number` of `count`: a text
    // field formats it (or shows a counter), a picture or barcode field
    // keeps it as written. The text is broken into lines again.
    virtual void SetRecordText(const QString& value, int number, int count);
    // The barcode the text of a barcode field asks for: four parts cut at
    // single spaces (code, kind, check digit "1", text "1"), at the size
    // given. Nothing when the text is not of that form, the kind is unknown
    // or the code does not encode.
    static std::optional<TBarcodeSymbol> BarcodeFor(const QString& text,
                                                    const TBarcodeSize& size = {});
    // The barcode of a field with its own settings: the whole value is the
    // code. Nothing for kind bkNone or a code the kind cannot encode.
    static std::optional<TBarcodeSymbol> BarcodeFor(const QString& code,
                                                    const TBarcodeSettings& settings,
                                                    const TBarcodeSize& size = {});
    // A code the kind encodes, for the layout's sample symbol and the
    // settings dialog's hint.
    static QString BarcodeSample(TBarcodeKind kind, bool checkDigit);
    // What this field prints for its current value: by its own settings
    // when it has them, else by the four-part rule.
    std::optional<TBarcodeSymbol> Barcode() const;
    // A text field prints as text; a picture field the picture file its text
    // names; a barcode field the symbol its text asks for, at the field's
    // size on whole device dots per module, centred on the field (larger
    // than the field when the field is too small for the standard's
    // smallest symbol).
    //
    // On the address side: a postal code of 7 digits is drawn digit by
    // digit centred in the printed boxes, wherever the field itself is
    // (the boxes are printed only when the settings say so); a customer
    // barcode draws its record's symbol at the standard size.
    void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                 const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage) override;
    // Remembers the printer's resolution, so the postal digits
    // go to their boxes at the printer's own scale.
    QRect GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) override;
    // On the layout a barcode field shows a sample symbol (an EAN-13, or
    // one of the kind its settings choose) at the size it will print, so
    // the user sees where the barcode goes and how large it is; a field too
    // small for the smallest standard symbol gets the overflow mark of the
    // text objects.
    void DrawOnPage(TBltMode mode, QPainter& canvas) override;

    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;

private:
    bool columnNameShown_ = false;
    int categoryNum_ = 9999;
    QString categoryName_;
    QString fileName_;
    TFieldPlusStyle style_;
    TFieldState fieldState_ = fsText;
    TFieldMode fieldMode_ = fmSubMode;
    QString directString_;
    TBltMode bltmode_ = bmLayout;
    int barcodeModuleUm_ = 0;
    int barcodeMagnification_ = 0;
    TBarcodeSettings barcode_;
    TAddressSettings address_;

    // Address side: the value as the record gave it, laid out for the role.
    void setAddressText(const QString& value);
    void fitAddress(const QString& text);
    void fitName(const QString& text);
    // Draws the postal digits (and the boxes when `boxes`) with the card's
    // top-left at `origin` and `dotsPerMm` device dots a millimetre.
    enum class TPostalBoxes { None, PreviewOnly, Printed };
    void drawPostal(QPainter& canvas, QPointF origin, double dotsPerMmX, double dotsPerMmY,
                    TPostalBoxes boxes) const;
    // Into a print page at the printer's scale; on the editing view with
    // the boxes always.
    void printPostal(QPainter& canvas, const QRect& objRect);
    void showPostal(QPainter& canvas);
    void drawCustomerBarcode(QPainter& canvas);
    TAddressRecord addressRecord_;
    // Whether a record's value was given (a copy drawing a record), not the
    // field's name.
    bool addressShown_ = false;
    bool addressFits_ = true;
    // The font size of the design, kept while a record copy shrinks.
    int addressBaseSize_ = -1;
    // As GetPrintRect last saw the printer.
    int printDpiX_ = 0, printDpiY_ = 0;
};
