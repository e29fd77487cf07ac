#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class BinaryReader;
class BinaryWriter;

enum TTopBack : uint8_t { tTop, tBack };

// The background picture of each side of the page, which side is current
// and whether the background is shown. An empty picture means none.
class TPriBackImage {
public:
    const QImage& BackBmp() const { return TopBackCheck() == tTop ? top_ : back_; }
    void SetBackBmp(const QImage& v) { current() = v; }
    const QImage& BackTopBmp() const { return top_; }
    void SetBackTopBmp(const QImage& v) { top_ = v; }
    const QImage& BackBackBmp() const { return back_; }
    void SetBackBackBmp(const QImage& v) { back_ = v; }
    TTopBack TopBackCheck() const { return side_; }
    void SetTopBackCheck(TTopBack v) { side_ = v; }
    bool BltBackCheck() const { return shown_; }
    void SetBltBackCheck(bool v) { shown_ = v; }
    const QImage& BackClipBmp() const { return clip_; }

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
    QImage& current() { return side_ == tTop ? top_ : back_; }
    QImage top_;
    QImage back_;
    QImage clip_;
    TTopBack side_ = tTop;
    bool shown_ = true;
};
