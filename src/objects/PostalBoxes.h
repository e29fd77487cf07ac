#pragma once

// Where the 7 postal code boxes of the recipient are on a postcard held
// upright (100 × 148 mm), in millimetres from the card's top-left corner.
//
// The figures are Japan Post's, from its 「郵便番号・バーコードマニュアル」,
// section 「郵便番号枠」 (図2 郵便番号記入枠仕様, the JIS frame for
// postcards and standard-size envelopes): the boxes 8.0 mm high and 5.7 mm
// wide, 1.3 mm apart among the first three and 1.1 mm among the last four,
// 1.9 mm between the third and the fourth, where the hyphen is drawn
// 4.0 mm below the boxes' top; the top of the boxes 12.0 mm below the
// card's top edge and the last box 8.0 mm from its right edge (both
// ±1.5 mm). Every size is measured on the inner side of the lines, so a
// box's rectangle here is the space inside its frame.
//
// The sender's boxes are not given here: that manual publishes no figures
// for them.

#include <array>

namespace postal_boxes {

constexpr double kCardWidthMm = 100.0;
constexpr double kCardHeightMm = 148.0;

constexpr double kTopMm = 12.0;  // card's top edge to the top of the boxes
constexpr double kRightMm = 8.0; // card's right edge to the right of the last box
constexpr double kPlacementToleranceMm = 1.5;
constexpr double kBoxWidthMm = 5.7;
constexpr double kBoxHeightMm = 8.0;
constexpr double kGapFirstMm = 1.3;  // between boxes 1–2 and 2–3
constexpr double kGapMiddleMm = 1.9; // between box 3 and box 4, the hyphen's place
constexpr double kGapLastMm = 1.1;   // between boxes 4–5, 5–6 and 6–7
constexpr double kHyphenBelowTopMm = 4.0;

constexpr int kBoxes = 7;
constexpr double kRowWidthMm =
    kBoxes * kBoxWidthMm + 2 * kGapFirstMm + kGapMiddleMm + 3 * kGapLastMm;
static_assert(kRowWidthMm > 47.69 && kRowWidthMm < 47.71, "Japan Post gives the row as 47.7 mm");

struct TBoxMm {
    double X = 0, Y = 0, W = 0, H = 0;
    constexpr double CentreX() const { return X + W / 2; }
    constexpr double CentreY() const { return Y + H / 2; }
};

// Box `index` (0 for the first digit) of the recipient's postal code.
constexpr TBoxMm RecipientBox(int index) {
    double x = kCardWidthMm - kRightMm - kRowWidthMm;
    for (int i = 0; i < index; ++i)
        x += kBoxWidthMm + (i < 2 ? kGapFirstMm : i == 2 ? kGapMiddleMm : kGapLastMm);
    return {x, kTopMm, kBoxWidthMm, kBoxHeightMm};
}

constexpr std::array<TBoxMm, kBoxes> RecipientBoxes() {
    std::array<TBoxMm, kBoxes> boxes{};
    for (int i = 0; i < kBoxes; ++i)
        boxes[size_t(i)] = RecipientBox(i);
    return boxes;
}

} // namespace postal_boxes
