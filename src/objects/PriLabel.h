#pragma once

#include <QStringList>
#include <vector>

#include "objects/PriBase.h"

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
    void SetCharSpace(int v) { charSpace_ = v; }
    bool SmallCheck() const { return smallCheck_; }
    void SetSmallCheck(bool v) { smallCheck_ = v; }
    const TFont& Font() const { return font_; }
    TFont& Font() { return font_; }
    void SetFont(const TFont& f) { font_ = f; }
    const QStringList& BltStrings() const { return bltStrings_; }
    TFontAngle FontAngle() const { return fontAngle_; }
    void SetFontAngle(TFontAngle v) { fontAngle_ = v; }
    TLongSpace LongSpace() const { return longSpace_; }
    void SetLongSpace(TLongSpace v) { longSpace_ = v; }
    bool KinsokuCheck() const { return kinsokuCheck_; }
    void SetKinsokuCheck(bool v) { kinsokuCheck_ = v; }
    bool LongKanaCheck() const { return longKanaCheck_; }
    void SetLongKanaCheck(bool v) { longKanaCheck_ = v; }

    const std::vector<TBltPos>& GlyphTable() const { return glyphs_; }
    bool LayoutPending() const { return layoutPending_; }

    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;
    void DescribeProperties(QJsonObject& out) const override;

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
    virtual void RebuildLines();

    QStringList bltStrings_;
    std::vector<TBltPos> glyphs_;
    bool layoutPending_ = true;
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
