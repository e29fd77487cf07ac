#pragma once

#include <QStringList>
#include <array>

#include "objects/EncodedPicture.h"
#include "objects/Picture.h"
#include "objects/PriBase.h"

// A picture on the page. The base picture is what was loaded, scanned or
// pasted; the displayed picture is what the image edit dialog made of it.
class TPriImage : public TPriBase {
public:
    TPriImage();
    ~TPriImage() override;
    const char* ClassName() const override { return "TPriImage"; }

    bool center() const { return center_; }
    void Setcenter(bool v) { center_ = v; }
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v) { proportional_ = v; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }
    // The pictures as the document keeps them; copies share the bytes.
    const EncodedPicture& BasePicture() const { return base_; }
    void SetBasePicture(const EncodedPicture& v) { base_ = v; }
    const EncodedPicture& BltPicture() const { return blt_; }
    void SetBltPicture(const EncodedPicture& v) { blt_ = v; }
    // The pictures decoded whole (for editing); setting one from pixels
    // makes a picture stored in the object's encoding. Decoding throws
    // when the picture's data is corrupt.
    QImage BaseBmp() const { return base_.decoded(); }
    void SetBaseBmp(const QImage& v) { base_ = EncodedPicture::fromImage(imageType_, v); }
    QImage BltBmp() const { return blt_.decoded(); }
    void SetBltBmp(const QImage& v) { blt_ = EncodedPicture::fromImage(imageType_, v); }
    // One picture from pixels as both the base and the displayed picture.
    void SetPicture(const QImage& v) {
        blt_ = EncodedPicture::fromImage(imageType_, v);
        base_ = blt_;
    }
    const QImage& LightImage() const { return lightImage_; }
    int TurnNum() const { return turnNum_; }
    void SetTurnNum(int v) { turnNum_ = v; }
    int RedNum() const { return redNum_; }
    void SetRedNum(int v) { redNum_ = v; }
    int GreenNum() const { return greenNum_; }
    void SetGreenNum(int v) { greenNum_ = v; }
    int BlueNum() const { return blueNum_; }
    void SetBlueNum(int v) { blueNum_ = v; }
    bool SideReverse() const { return sideReverse_; }
    void SetSideReverse(bool v) { sideReverse_ = v; }
    bool LongReverse() const { return longReverse_; }
    void SetLongReverse(bool v) { longReverse_ = v; }
    // Offset and size kept with the edit values; nothing draws with them.
    const std::array<int, 4>& FurtherValues() const { return further_; }
    void SetFurtherValues(const std::array<int, 4>& v) { further_ = v; }
    const QString& ImagePath() const { return imagePath_; }
    // Also takes the encoding from the extension, when it names one.
    void SetImagePath(const QString& v);
    TImageType ImageType() const { return imageType_; }
    void SetImageType(TImageType v) { imageType_ = v; }

    // "月ごとの写真": when a run of months is printed, page n shows the n-th
    // of these pictures (files, or the files numbered 1, 2 ... in a
    // folder) instead of the object's own one. Kept in the document's
    // extension block, so the picture record itself is unchanged.
    bool MonthlyCheck() const { return monthlyCheck_; }
    void SetMonthlyCheck(bool v) { monthlyCheck_ = v; }
    const QStringList& MonthlyPictures() const { return monthlyPictures_; }
    void SetMonthlyPictures(const QStringList& v) { monthlyPictures_ = v; }
    const QString& MonthlyFolder() const { return monthlyFolder_; }
    void SetMonthlyFolder(const QString& v) { monthlyFolder_ = v; }

    // Loads a picture file by its extension into the displayed and the base
    // picture. False for an unknown extension or an empty picture; throws
    // when the file is corrupt.
    bool LoadPictureFile(const QString& fileName);
    void ResetEdits();
    // The picture rectangle (x, y, w, h) inside an object rectangle.
    QRect FitRect(const TRect& r) const;

    // Fits the displayed picture into the screen bounds and keeps a copy at
    // exactly that size for repaints; does nothing when nothing changed.
    void RebuildLight();
    // Places the object for a page bitmap of `current` pixels (as
    // MmToScreen does) without rebuilding the screen copy, and adds to
    // `wanted` the picture and size that rebuild will decode, when it
    // will: the page decodes all of them at once before placing objects.
    void WantLight(QSize current, QSize base, int dpi,
                   std::vector<std::pair<EncodedPicture, QSize>>& wanted);
    // Draws the picture into a rectangle (x, y, w, h): on screen the ready
    // copy, in print the displayed picture stretched; key-colour pixels of
    // a transparent picture are left out.
    virtual void DrawPicture(QPainter& canvas, const QRect& rect, TBltMode mode, const QRect& clip);

    void DropPrintCache() override;
    // The picture to print into a rectangle of this many device pixels.
    const QImage& PrintCopy(QSize size);
    void AssignFrom(const TPriBase& source, bool geometryOnly) override;
    void MmToScreen(QSize current, QSize base, int dpi) override;
    void ApplyDrag() override;
    void MoveBy(int dx, int dy) override;
    void SizeBy(int dx, int dy) override;
    void DrawOnPage(TBltMode mode, QPainter& canvas) override;
    void PrintTo(QPainter& canvas, const QRect& objRect, const QRect& cellRect,
                 const TMargins& canvasMargins, QPoint cellOrigin, bool singlePage) override;
    void PaintTo(QPainter& canvas, const QRect& target, QSize current, QSize targetSize) override;
    bool LoadFromStream(BinaryReader& stream, int version) override;
    bool SaveToStream(BinaryWriter& stream, int version) override;
    void DescribeProperties(QJsonObject& out) const override;

protected:
    // The size of the screen copy for the present geometry; empty when
    // there is nothing to show.
    QSize LightSize() const;
    // True when the screen copy is the displayed picture at that size.
    bool LightIsCurrent(QSize size) const {
        return lightSource_ == blt_.key() && lightImage_.size() == size;
    }

    QImage lightImage_;
    // What the screen copy was made from, to skip needless rebuilds.
    uint64_t lightSource_ = 0;
    // The screen copy with the key colour cut out, made when first needed.
    QImage lightMasked_;
    TColor lightMaskColor_ = 0;
    // The picture as printed at the last print size: every cell of a sheet
    // then draws the very same picture, which a PDF embeds once.
    QImage printCopy_;
    uint64_t printSource_ = 0;
    QSize printSize_;
    bool printKeyed_ = false;
    TColor printKey_ = 0;

private:
    bool center_ = true;
    bool proportional_ = true;
    bool stretch_ = true;
    EncodedPicture base_;
    EncodedPicture blt_;
    int turnNum_ = 0, redNum_ = 0, greenNum_ = 0, blueNum_ = 0;
    bool sideReverse_ = false, longReverse_ = false;
    std::array<int, 4> further_{};
    QString imagePath_;
    TImageType imageType_ = imBmp;
    bool monthlyCheck_ = false;
    QStringList monthlyPictures_;
    QString monthlyFolder_;
};
