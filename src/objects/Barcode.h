#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The size a barcode field asks for: a module width X in millimetres, or,
// for EAN, a magnification of the nominal 0.33 mm. Zero is "not set": the
// symbology's own default then applies, so a field of an older document
// prints at the standard's size.
struct TBarcodeSize {
    double ModuleMm = 0;
    int Magnification = 0; // percent
};

// Where a symbol goes on a device and at what size: the module in whole
// dots (printing) or in fractions (the screen), and the rectangle of the
// whole symbol with its quiet zones, centred on the field.
struct TBarcodePlace {
    QRectF Rect;
    double ModuleX = 0, ModuleY = 0; // device units per module
    bool Overflows = false;          // larger than the field it was placed in
};

// A barcode symbol as geometry, in modules (the narrowest bar is one module
// wide) together with the module width in millimetres it is meant to print
// at. Printing turns that width into the nearest whole number of device
// dots, so a symbol is the same size on every printer, give or take a dot a
// module, and every bar keeps the width the symbology wants.
struct TBarcodeSymbol {
    // One dark rectangle. X and W are whole modules from BarsLeft (X may be
    // negative: bearer bars lie left of the first bar); Y and H may be
    // fractions (bar heights are not on the module grid).
    struct Bar {
        int X = 0, W = 1;
        double Y = 0, H = 0;
    };
    // A human-readable character run. Size is the font's pixel size, in
    // modules. Left-aligned texts are placed by their top left corner,
    // centred ones by the middle of their baseline.
    struct Label {
        double X = 0, Y = 0, Size = 1;
        QString Text;
        bool Centred = false;
    };
    double Width = 0, Height = 0;  // the whole symbol with its quiet zones
    double BarsLeft = 0;           // where module 0 starts
    std::vector<Bar> Bars;
    std::vector<Label> Labels;
    QString FontFace;
    // The module width the symbol is meant to print at, and the smallest
    // its standard allows (0: no such limit).
    double ModuleMm = 0.33;
    double MinModuleMm = 0;
    // A matrix symbol has square modules: its rows follow its columns onto
    // the device. A linear symbol's heights are lengths of their own, at
    // ModuleMm, whatever its bars were rounded to.
    bool Matrix = false;
    // A matrix symbol without a size of its own takes the largest module
    // that fits its field.
    bool FillsField = false;

    // The module width in millimetres for a field of that size: ModuleMm,
    // or less when the symbol would not fit, but never under MinModuleMm (a
    // field too small for that gets the symbol larger than itself). A symbol
    // that fills its field takes what fits.
    double ChosenModuleMm(double fieldWidthMm, double fieldHeightMm) const;
    // The symbol on a device with the given dots per millimetre, centred on
    // `target`: each module the whole number of dots nearest to the chosen
    // width, or the one below when the nearest would leave the field, never
    // under MinModuleMm. So a symbol is the same size on every printer, give
    // or take a dot a module.
    TBarcodePlace Place(const QRect& target, double dotsPerMmX, double dotsPerMmY) const;
    // The same for the screen: modules of any fraction, at the chosen width.
    TBarcodePlace PlaceExactly(const QRectF& target, double dotsPerMmX, double dotsPerMmY) const;
    // Whether a field of this size holds the symbol at its smallest
    // standard module.
    bool FitsAtMinimum(double fieldWidthMm, double fieldHeightMm) const;
    // Draws the symbol where `place` puts it: a white ground over the whole
    // symbol with its quiet zones, the bars as filled rectangles, the texts.
    void Draw(QPainter& painter, const TBarcodePlace& place) const;
    // Places on whole device dots, at the painter's resolution, and draws.
    void Draw(QPainter& painter, const QRect& target) const;
};

// What a barcode field asks for: the code, the check-digit flag, the text
// flag and the size.
struct TBarcodeRequest {
    QString Code;
    bool CheckDigit = false;
    bool Text = true;
    TBarcodeSize Size;
};

// The built-in linear symbologies: EAN-8, EAN-13, ITF and Codabar.
class TPriBarcode {
public:
    enum Kind { kEan8 = 0, kEan13 = 1, kItf = 2, kCodabar = 3 };

    void SetCode(const QString& v) { code_ = v; }
    void SetKind(int v) { kind_ = v; }
    void SetCheckDigit(bool v) { checkDigit_ = v; }
    void SetTextCheck(bool v) { text_ = v; }
    void SetResolution(int v) { resolution_ = v; }
    void SetSize(const TBarcodeSize& v) { size_ = v; }

    // Whether the code has the length and characters its kind wants.
    bool IsValid() const;
    // The code with its check character, as encoded and shown; empty when
    // the code is not valid or cannot be encoded.
    QString FullCode() const;
    // One character a module from the first bar to the last, quiet zones
    // aside: 0 space, 1 bar, 2 long bar (an EAN guard bar), 3 and 4 a space
    // and a bar that begin an EAN character.
    QString ModuleString() const;
    // The symbol as geometry, or nothing for a code that is not valid.
    std::optional<TBarcodeSymbol> Symbol() const;
    // An ITF code of 14 digits ending in its check digit: an ITF-14, with
    // bearer bars and ITF-14's own smallest module.
    bool IsItf14() const;
    // The module width the symbol prints at: the size asked for within
    // what the standard allows, or the standard's default.
    double ModuleMm() const;
    // The symbol as a black-and-white picture at the resolution, on whole
    // dots as a printer gets it; a null image when the code is not valid.
    QImage RenderBarcode() const;

    // The modulus-10 check digit of a digit string (weights 3, 1 from the
    // right); -1 for a character that is not a digit.
    static int Mod10Check(const QString& digits);
    // The Codabar check character for a code with start and stop.
    static QChar CodabarCheck(const QString& code);

private:
    QString code_;
    int kind_ = kEan8;
    bool checkDigit_ = false;
    bool text_ = true;
    int resolution_ = 300;
    TBarcodeSize size_;
};

// Maps the kind part of a barcode field's text to a renderer. The numbers
// 0 to 3 are the built-in symbologies and any other number is EAN-8; the
// names qr, code128, gs1-128, datamatrix and jppost go through libzint. A
// kind that is neither a number nor a known name has no renderer.
using TBarcodeRenderer = std::function<std::optional<TBarcodeSymbol>(const TBarcodeRequest&)>;
const TBarcodeRenderer* FindBarcodeRenderer(const QString& kind);
// The named kinds the registry knows, for menus and messages.
QStringList BarcodeKindNames();
