#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>

// The arithmetic behind the image edit dialog, kept free of widgets so the
// picture work runs and is tested headless.

// What the image edit dialog does to its picture.
enum TEffectMode : uint8_t {
    emExpan = 0, // crop a rectangle out of it
    emRGB = 1,   // shift red, green and blue levels
    emMeido = 2, // shift the brightness
    emTurn = 3,  // quarter turns and flips
};

// Level shifts run from -kShiftLimit to kShiftLimit.
inline constexpr int kShiftLimit = 100;

// A 24-bit (RGB888) copy of the picture with each channel shifted and held
// to 0..255. Works row by row through one lookup table per channel; RGB888
// and RGB32 pictures are read directly, any other format is converted first.
// A null picture gives a null picture; throws std::bad_alloc when the result
// cannot be allocated.
QImage shiftChannels(const QImage& picture, int red, int green, int blue);
// The same into a result the caller keeps (the dialog shifts again on every
// typed number): `out` is reused when it already is an RGB888 picture of the
// right size, so repeated shifts write memory that is already mapped.
void shiftChannelsInto(const QImage& picture, int red, int green, int blue, QImage& out);

// The size a picture takes inside a box, keeping its aspect ratio: it fills
// the box in one direction and fits in the other. Empty for an empty box or
// picture.
QSize fitPreviewSize(QSize box, QSize picture);

// Where the fitted picture goes in the box: centred, with each offset the
// free space div 2 and the size the box less twice that offset, so an odd
// free space gives the picture one pixel more.
QRect fitPreviewRect(QSize box, QSize picture);

// Turns a rectangle (left, top, right, bottom) dragged on a preview of the
// given size into the matching rectangle (x, y, width, height) of the
// picture. Empty when the preview has no size.
QRect cropRectFromPreview(QSize picture, QSize preview, int left, int top, int right, int bottom);
