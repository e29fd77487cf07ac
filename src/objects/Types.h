#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <cstdint>

// Colours as the document stores them: 0x00BBGGRR. A high byte of 0x02
// marks a palette-relative colour whose low 24 bits are the colour itself.
using TColor = uint32_t;

inline QColor toQColor(TColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
inline TColor fromQColor(const QColor& c) {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// A rectangle given by its edges, as the layout formulas use it: Right and
// Bottom lie just outside (Width = Right - Left). Kept apart from QRect,
// whose right() is one less, so no formula picks up an off-by-one.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect& r) {
        return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    }
    bool operator==(const TRect&) const = default;
};

// The drawing mode handed to every object.
enum TBltMode : uint8_t { bmLayout, bmPreview, bmPrint, bmBrowse, bmImageOut, bmAngle };

// Placement along the horizontal and the vertical axis.
enum TSidePos : uint8_t { psLeft, psCenter, psRight, psKintou, psRyoutan };
enum TLongPos : uint8_t { tlTop, tlCenter, tlBottom, tlKintou, tlRyoutan };

// Pen and brush styles; their index is what the files store.
enum TPenStyle : uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
    psUserStyle,
    psAlternate
};
enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TPen {
    TColor Color = 0x000000;
    TPenStyle Style = psSolid;
    int Width = 1;
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = bsSolid;
    bool operator==(const TBrush&) const = default;
};

// A font as the document knows it: face name as stored, size in points,
// colour and style. Resolving the face to an installed font happens when
// drawing.
struct TFont {
    QString Name = QStringLiteral("ＭＳ Ｐゴシック");
    int Size = 10;
    TColor Color = 0x000000;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFont&) const = default;
};

// Page-bitmap or canvas margins: left, top, right, bottom in pixels.
struct TMargins {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Names of enumeration values, for reports and the command line tool.
QString sidePosName(int v);
QString longPosName(int v);
QString penStyleName(int v);
QString brushStyleName(int v);
