#pragma once

#include "printing/PageRecording.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <memory>
#include <vector>

class TQzPrinter;

// One recorded page: drawing commands in printer pixels. It answers the
// printer's resolution to whoever paints on it, so fonts given in points
// come out at the size they will have on paper.
class TMetafileEx : public QPaintDevice {
public:
    TMetafileEx(int dpiX, int dpiY, QSize pixels);
    ~TMetafileEx() override;
    QPaintEngine* paintEngine() const override { return engine_.get(); }
    bool isEmpty() const { return recording_.isEmpty(); }
    int DpiX() const { return dpiX_; }
    int DpiY() const { return dpiY_; }
    // The page in printer pixels.
    QSize PixelSize() const { return pixels_; }
    // Draws the page stretched into a rectangle. Whatever clip the target
    // carries from earlier drawing is lifted for the page and put back.
    // A job drawing many pages onto one target passes one cache of text
    // shapes for all of them.
    // A printer's canvas is told so: it never gets what is drawn for the
    // preview only.
    using Target = TPageRecording::Target;
    void Draw(QPainter& canvas, const QRect& target, TPageRecording::TextShapes* shapes = nullptr,
              Target to = Target::Preview) const;
    // Draws the page 1:1 with its top-left at a point.
    void DrawAt(QPainter& canvas, QPoint topLeft, TPageRecording::TextShapes* shapes = nullptr,
                Target to = Target::Preview) const;
    // Saves in the picture's own format, replacing the file atomically;
    // loads it back, refusing anything that is not such a file. A scratch
    // file (a sheet parked in the job's private folder, read back and
    // deleted within the same run) is written straight, without the sync
    // and rename that keep a user's file whole: it has nothing to keep.
    enum SaveMode { Durable, Scratch };
    void SaveToFile(const QString& fileName, SaveMode mode = Durable) const;
    void LoadFromFile(const QString& fileName);
    // The same from the bytes of such a file; the name is for messages.
    void LoadFromBytes(const QByteArray& data, const QString& fileName);

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    // Plays the page with the target already placed: page pixel (0, 0) at
    // the painter's origin.
    void play(QPainter& canvas, TPageRecording::TextShapes* shapes, Target to) const;

    int dpiX_, dpiY_;
    QSize pixels_;
    // Sheets of one job are alike in size: the next one's buffer is made
    // that big at once instead of growing through many copies.
    mutable qsizetype lastSheetBytes_ = 0;
    TPageRecording recording_;
    std::unique_ptr<TRecordingEngine> engine_;
};

// The page store: composition records the sheets of a job here before
// anything reaches the printer; playback, the preview and the sheet files
// read them back.
class TPrintPreview {
public:
    TPrintPreview();
    ~TPrintPreview();
    TPrintPreview(const TPrintPreview&) = delete;
    TPrintPreview& operator=(const TPrintPreview&) = delete;

    // Pages are recorded against this resolution and printable area, in
    // printer pixels; the composer sets it from the printer before BeginDoc.
    void SetReference(int dpiX, int dpiY, QSize printablePixels);

    void BeginDoc();
    void NewPage();
    void EndDoc();
    QPainter* GetCanvas();
    TMetafileEx* GetPage(int index);
    int PageCount() const { return int(pages_.size()); }
    // Moves every page of another finished store to the end of this one
    // (a store with nothing recorded yet becomes a finished one).
    void AppendPages(TPrintPreview& from);
    // Drops every page of a finished store.
    void Clear();
    bool Printing() const { return printing_; }

private:
    bool printing_ = false;
    std::vector<std::unique_ptr<TMetafileEx>> pages_;
    std::unique_ptr<QPainter> canvas_;
    int dpiX_ = 600, dpiY_ = 600;
    QSize pixels_{4960, 7015};
};
