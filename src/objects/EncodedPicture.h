#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "objects/Picture.h"

class FileBytes;

// A picture as its file holds it: the encoded bytes are what a document
// keeps, saves and copies; pixels are decoded only when something draws,
// prints or edits them, at the scale that needs, into one cache shared by
// every picture of the process.
//
// Copies share the bytes (a copy for undo or the clipboard costs a pointer).
// A picture made from pixels (an edit, a scan, a paste) keeps those pixels
// until it is first encoded; from then on the bytes are the truth too.
class EncodedPicture {
public:
    EncodedPicture() = default;

    // Takes a picture file's bytes, reading only the header: the size, the
    // limits, what the header promises. Throws what the decoder would throw
    // for a bad header; a broken scan further in is found when first drawn.
    // Charges the open pixel budget with the picture's size.
    static EncodedPicture fromBytes(TImageType type, const QByteArray& bytes);
    // The same for bytes inside a whole file's buffer (a document being
    // read): the picture refers to them there and keeps the buffer alive,
    // instead of copying them. Without an owner the bytes are copied.
    static EncodedPicture fromFile(TImageType type, QByteArrayView bytes,
                                   std::shared_ptr<const FileBytes> owner);
    // A picture that was made from pixels, to be stored in `type`. It is
    // encoded once, on the first call that needs the bytes.
    static EncodedPicture fromImage(TImageType type, const QImage& image);

    bool isNull() const { return !d_; }
    TImageType type() const;
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    // A number that stays the same for this picture and its copies, and
    // differs from every other picture's.
    uint64_t key() const;
    bool sharesWith(const EncodedPicture& other) const { return d_ == other.d_; }

    // The encoded bytes (encoding a picture made from pixels the first time;
    // throws when that fails, e.g. beyond the limits). For a picture read
    // from a file they may refer into the file's buffer: a copy of the
    // array is good only while this picture (or a copy of it) lives.
    const QByteArray& bytes() const;
    // The same picture in another encoding: itself when it already is one;
    // otherwise decoded and encoded once, and the result remembered.
    EncodedPicture as(TImageType type) const;

    // Decoded pixels covering at least `atLeast` in both directions (the
    // whole picture when atLeast is invalid or not smaller): JPEG is
    // decoded at the smallest DCT scale that covers it. A copy already in
    // the cache is used when one covers it. `keep` puts a new decode in the
    // cache; printing passes false so a job holds one picture at a time.
    // Throws ECodecError naming the picture when its data is corrupt; the
    // failure is remembered, so a broken picture is not decoded again.
    QImage decoded(QSize atLeast = QSize(), bool keep = true) const;
    // True once a decode of this picture has failed.
    bool failed() const;
    // True the first time it is asked after a decode failed, wherever that
    // decode ran: the screen says a picture is damaged once, not per draw.
    bool takeFailureReport() const;

private:
    struct Data;
    // Reads the header of d's bytes.
    static EncodedPicture fromData(std::shared_ptr<Data> d, TImageType type);
    std::shared_ptr<Data> d_;
};

// The decoded copies of all pictures, least recently used dropped first
// once their bytes exceed the budget.
namespace pictureCache {

constexpr int64_t kDefaultBudgetBytes = int64_t(512) << 20;
void setBudget(int64_t bytes);
int64_t budget();
int64_t usedBytes();
int entryCount();
// Drops every decoded copy (the pictures stay as bytes).
void clear();

} // namespace pictureCache

namespace picture {

// Decodes each picture at (at least) its size into the cache, spread over
// the processor's cores, so that the draws that follow find their copies
// ready: a page of many photos is bound by decoding, one picture per core.
// A picture that fails is remembered as failed and reports when drawn.
// Call from one thread; the pictures must not be decoded elsewhere meanwhile.
void decodeAhead(const std::vector<std::pair<EncodedPicture, QSize>>& wanted);

// Called once for each picture whose decode fails while it is shown on
// screen (the screen shows a stand-in instead); the program shows the
// message. Printing and rendering report through their own errors.
void setDrawErrorReporter(std::function<void(const QString&)> reporter);
void reportDrawError(const QString& message);

} // namespace picture
