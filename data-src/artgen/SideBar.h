#pragma once

#include <QImage>
#include <vector>

// The seven side bar pictures, in the order of the side bar picture file:
// close button up and down, scan and print buttons down, and the guide with
// step 1, 2 and 3 lit.
std::vector<QImage> makeSideBarPictures(const QString& fontFile);
