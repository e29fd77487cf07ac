#pragma once

#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "objects/PriBase.h"
#include "objects/TextMeasure.h"
#include "platform/Limits.h"

enum TFontAngle : uint8_t { faSide, faLong };
enum TLongSpace : uint8_t { lsNormal, lsSmallWide, lsWide };

// One laid-out character: its position at the design size (X, Y) and at the
// current display size (DrawX, DrawY).
struct TBltPos {
    QString Char;
    int X = 0, Y = 0;
    bool Small = false;
    int DrawX = 0, DrawY = 0;
    bool operator==(const TBltPos&) const = default;
};

// The text object: a text with its font, colours and layout settings.
class TPriLabel : public TPriBase {
public:
    TPriLabel();
    ~TPriLabel() override;
    const char* ClassName() const override { return "TPriLabel"; }

    TSidePos SidePos() const { return sidePos_; }
    void SetSidePos(TSidePos v) { sidePos_ = v; }
    TLongPos LongPos() const { return longPos_; }
    void SetLongPos(TLongPos v) { longPos_ = v; }
    int BltAngle() const { return bltAngle_; }
    void SetBltAngle(int v) { bltAngle_ = v; }
    const QString& DataString() const { return dataString_; }
    void SetDataString(const QString& v);
    int SameFSize() const { return sameFSize_; }
    void SetSameFSize(int v) { sameFSize_ = v; }
    int CharSpace() const { return charSpace_; }
    // Kept within what a document may store, so a save always reads back.
    void SetCharSpace(int v) {
        charSpace_ = std::clamp(v, -limits::kMaxCharSpaceMm, limits::kMaxCharSpaceMm);
    }
    bool SmallCheck() const { return smallCheck_; }
    void SetSmallCheck(bool v) { smallCheck_ = v; }
    const TFont& Font() const { return font_; }
    TFont& Font() { return font_; }
    void SetFont(const TFont& f) { font_ = f; }
    const QStringList& BltStrings() const { return bltStrings_; }
    TFontAngle FontAngle() const { return fontAngle_; }
    // The documents and clipboard data this program writes keep the writing
    // direction only through the angle (a reader takes every angle but 0 and
    // 1800 for vertical writing), so the angle follows a changed direction;
    // otherwise a direction chosen in the font dialog was lost on saving.
    void SetFontAngle(TFontAngle v) {
        fontAngle_ = v;
        const bool verticalAngle = bltAngle_ != 0 && bltAngle_ != 1800;
        if (v == faLong && !verticalAngle) bltAngle_ = 900;
        if (v == faSide && verticalAngle) bltAngle_ = 0;
    }
    TLongSpace LongSpace() const { return longSpace_; }
    void SetLongSpace(TLongSpace v) { longSpace_ = v; }
    bool KinsokuCheck() const { return kinsokuCheck_; }
    void SetKinsokuCheck(bool v) { kinsokuCheck_ = v; }
    bool LongKanaCheck() const { return longKanaCheck_; }
    void SetLongKanaCheck(bool v) { longKanaCheck_ = v; }

    const std::vector<TBltPos>& GlyphTable() const { return glyphs_; }
    // Whether the last layout left characters out because the box is too
    // small; the canvas marks such a text on its frame.
    bool Overflows() const { return overflow_; }
    bool LayoutPending() const { return layoutPending_; }
    // Whether each line of BltStrings ended at a line break of the text.
    const std::vector<bool>& HardBreaks() const { return hardBreaks_; }
    int ScreenCharExtra() const { return screenCharExtra_; }
    int PrintCharExtra() const { return printCharExtra_; }

    // --- layout ---
    // The character extra of the screen, from CharSpace in millimetres.
    virtual void UpdateCharSpace(int dpi);
    // Breaks DataString into BltStrings at the stored width (horizontal) or
    // height (vertical), measured at the design size.
    virtual void RebuildLines();
    // Picks the display font size for the zoom from three candidates.
    virtual void FitFontSize(QSize current, QSize base);
    // Lays the lines out at the design size (relayout) and scales the
    // positions to the display size.
    virtual void ScaleLayout(QSize current, QSize base, bool relayout, int dpi);
    // Sizes the object to its lines (plain text pasted from elsewhere).
    virtual void FitToText();

    // Line breaking and placement, on a measuring canvas whose font is set.
    void BreakLines(TextMeasure& canvas, const QString& text, int available, QStringList& lines,
                    std::vector<bool>& hard) const;
    void LayoutText(TextMeasure& canvas, const TRect& rect, TBltMode mode, const QStringList& lines,
                    std::vector<TBltPos>& glyphs) const;
    // Sets up a measuring canvas: the object's face at `points` and the
    // character extra of the mode (none when spreading).
    void ApplyFont(TextMeasure& canvas, int points, TBltMode mode, int dpi) const;

    // --- drawing ---
    void DrawGlyphs(QPainter& canvas, const TRect& objRect, bool singlePage, QPoint cellOrigin,
                    const TMargins& margins, TBltMode mode, int size, const TRect& cellRect);
    virtual void FillBack(QPainter& canvas, const TRect& rect, TBltMode mode);

    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;
    void MmToScreen(QSize current, QSize base, int dpi) override;
    void ScreenToMm(QSize current, QSize base, int dpi) override;
    QRect GetPrintRect(bool offset, int dpiX, int dpiY, double offXmm, double offYmm) override;
    QRect MapToImageRect(int targetW, int targetH, const TMargins& pageMargins) override;
    void DrawFocus(QPainter& canvas) override;
    void DrawOnPage(TBltMode mode, QPainter& canvas) override;
    void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                 const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage) override;
    void PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) override;

    // Characters that may not begin a line, and that may not end one.
    static bool IsLineStartForbidden(char32_t c);
    static bool IsLineEndForbidden(char32_t c);
    // The character that vertical writing turns: the full-width hyphen-minus.
    static constexpr char32_t kTurnedChar = 0xFF0D;

    // Texts longer than these are not taken over by AssignFrom.
    static constexpr int kMaxDataString = 30720;
    static constexpr int kMaxName = 1024;

protected:
    explicit TPriLabel(int objectNum);
    // The body of a text record; a field stores another text in its place.
    bool LoadTextBody(BinaryReader& s, int version, QString& text);
    void SaveTextBody(BinaryWriter& s, int version, const QString& text);
    // Plain store of the text, without breaking it into lines again.
    void StoreText(const QString& v) { dataString_ = v; }
    // A character of the text as laid out: digits become kanji numerals in
    // vertical writing when asked for.
    char32_t Substitute(char32_t c) const;
    // The editing view's mark of a text that does not fit its box.
    void DrawOverflowMark(QPainter& canvas, const TRect& bounds) const;
    // One character at its device position, in the painter's current font.
    void DrawGlyph(QPainter& canvas, const TBltPos& g, QPointF at) const;

    QStringList bltStrings_;
    std::vector<bool> hardBreaks_;
    std::vector<TBltPos> glyphs_;
    bool layoutPending_ = true;
    bool overflow_ = false;
    int screenCharExtra_ = 0;
    int printCharExtra_ = 0;

private:
    TSidePos sidePos_ = psLeft;
    TLongPos longPos_ = tlTop;
    int bltAngle_ = 0;
    QString dataString_;
    int sameFSize_ = 0;
    int charSpace_ = 0;
    bool smallCheck_ = false;
    TFont font_;
    TFontAngle fontAngle_ = faSide;
    TLongSpace longSpace_ = lsNormal;
    bool kinsokuCheck_ = false;
    bool longKanaCheck_ = false;
};
