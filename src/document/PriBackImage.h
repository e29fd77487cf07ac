#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "objects/EncodedPicture.h"

class BinaryReader;
class BinaryWriter;

enum TTopBack : uint8_t { tTop, tBack };

// The background picture of each side of the page, which side is current
// and whether the background is shown. An empty picture means none.
class TPriBackImage {
public:
    // The pictures as the document keeps them (JPEG); copies share bytes.
    const EncodedPicture& BackPicture() const { return TopBackCheck() == tTop ? top_ : back_; }
    void SetBackPicture(const EncodedPicture& v) { current() = v; }
    const EncodedPicture& BackTopPicture() const { return top_; }
    void SetBackTopPicture(const EncodedPicture& v) { top_ = v; }
    const EncodedPicture& BackBackPicture() const { return back_; }
    void SetBackBackPicture(const EncodedPicture& v) { back_ = v; }
    // The same decoded whole, for editing; setting from pixels makes a
    // picture that is encoded as JPEG once. Decoding throws on corrupt data.
    QImage BackBmp() const { return BackPicture().decoded(); }
    void SetBackBmp(const QImage& v) { current() = fromPixels(v); }
    QImage BackTopBmp() const { return top_.decoded(); }
    void SetBackTopBmp(const QImage& v) { top_ = fromPixels(v); }
    QImage BackBackBmp() const { return back_.decoded(); }
    void SetBackBackBmp(const QImage& v) { back_ = fromPixels(v); }
    TTopBack TopBackCheck() const { return side_; }
    void SetTopBackCheck(TTopBack v) { side_ = v; }
    bool BltBackCheck() const { return shown_; }
    void SetBltBackCheck(bool v) { shown_ = v; }
    // Made when asked for: for a large photo it is a large copy, which the
    // canvas itself does not need.
    const QImage& BackClipBmp() const;

    void Assign(const TPriBackImage& source);
    // Loads a picture file by its extension into the current side. False
    // for a missing file, an unknown extension or an empty picture; throws
    // when the file is corrupt.
    bool LoadBackFile(const QString& fileName);
    bool ClearBack();
    // The part of the current picture under the visible rectangle of a
    // canvas of the given size, ready to be stretched over that rectangle.
    void UpdateBackClip(const QRect& visible, int canvasWidth, int canvasHeight);

    // The document file's block for one side (0 front, 1 back).
    bool ReadBackBlock(BinaryReader& stream, int side, int version);
    bool WriteBackBlock(BinaryWriter& stream, int side, int version = 6) const;

private:
    static EncodedPicture fromPixels(const QImage& v) { return EncodedPicture::fromImage(imJpg, v); }
    EncodedPicture& current() { return side_ == tTop ? top_ : back_; }
    EncodedPicture top_;
    EncodedPicture back_;
    mutable QImage clip_;
    mutable bool clipDirty_ = false;
    QRect clipVisible_;
    int clipWidth_ = 0, clipHeight_ = 0;
    TTopBack side_ = tTop;
    bool shown_ = true;
};
