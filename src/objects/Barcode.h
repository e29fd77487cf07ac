#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// A barcode symbol as geometry, in modules (the narrowest bar is one module
// wide): drawing it at a whole number of device dots per module keeps every
// bar the width the symbology wants, whatever the printer's resolution.
struct TBarcodeSymbol {
    // One dark rectangle. X and W are whole modules from BarsLeft; Y and H
    // may be fractions (bar heights are not on the module grid).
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
    double Width = 0, Height = 0;  // the whole symbol with its margins
    double BarsLeft = 0;           // where module 0 starts
    std::vector<Bar> Bars;
    std::vector<Label> Labels;
    QString FontFace;

    // The device rectangle the symbol takes inside `target`: centred, its
    // proportions kept, each module a whole number of dots (at least one).
    QRect Placement(const QRect& target, int* modulePixels = nullptr) const;
    // Draws into `target` (device pixels) as Placement puts it: a white
    // ground, the bars as filled rectangles on whole pixels, the texts.
    void Draw(QPainter& painter, const QRect& target) const;
};

// What a barcode field asks for: the code, the check-digit flag, the text
// flag and the resolution the symbol's fixed sizes are measured at.
struct TBarcodeRequest {
    QString Code;
    bool CheckDigit = false;
    bool Text = true;
    int Resolution = 300;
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

    // Whether the code has the length and characters its kind wants.
    bool IsValid() const;
    // The code with its check character, as encoded and shown; empty when
    // the code is not valid or cannot be encoded.
    QString FullCode() const;
    // One character a module: 0 space, 1 bar, 2 long bar, 3 marked space,
    // 4 marked bar (a mark is where the next readable character goes).
    QString ModuleString() const;
    // The symbol as geometry, or nothing for a code that is not valid.
    std::optional<TBarcodeSymbol> Symbol() const;
    // The symbol as a black-and-white picture at the resolution; a null
    // image when the code is not valid.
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
};

// Maps the kind part of a barcode field's text to a renderer. The numbers
// 0 to 3 are the built-in symbologies and any other number is EAN-8; the
// names qr, code128, gs1-128, datamatrix and jppost go through libzint. A
// kind that is neither a number nor a known name has no renderer.
using TBarcodeRenderer = std::function<std::optional<TBarcodeSymbol>(const TBarcodeRequest&)>;
const TBarcodeRenderer* FindBarcodeRenderer(const QString& kind);
// The named kinds the registry knows, for menus and messages.
QStringList BarcodeKindNames();
