#pragma once

#include <iterator>

// The zooms the page and the print preview step through, in percent.
namespace zoomsteps {

inline constexpr int kSteps[] = {25, 33, 50, 67, 75, 100, 125, 150, 200, 250, 300, 400, 500, 600, 800};
inline constexpr int kSmallest = kSteps[0];
inline constexpr int kLargest = kSteps[std::size(kSteps) - 1];

// The step after (direction > 0) or before (direction < 0) a zoom that need
// not be a step itself; the zoom unchanged at either end.
constexpr int next(int percent, int direction) {
    if (direction > 0) {
        for (int s : kSteps)
            if (s > percent) return s;
    } else if (direction < 0) {
        for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
            if (*it < percent) return *it;
    }
    return percent;
}

} // namespace zoomsteps
