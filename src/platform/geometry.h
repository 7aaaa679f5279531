#pragma once
// Lengths in twips (1/1440 inch), the unit all window layout is written in.
// 32-bit: a 4K screen is over 32,767 twips wide.
#include <cmath>
#include <cstdint>
#include <tuple>  // std::tie for gridUnits()

#include <QRect>

namespace platform {

using Twips = std::int32_t;

// Nearest whole number, halves to the even neighbour (the default rounding mode).
inline std::int32_t whole(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

// The largest whole number not above x.
inline std::int32_t intFloor(double x) { return static_cast<std::int32_t>(std::floor(x)); }

// The full-screen windows are laid out on a grid of 40 columns by 25 rows of
// the client area: (U, V), a column's width and a row's height in whole twips.
inline std::pair<Twips, Twips> gridUnits(double clientWidth, double clientHeight) {
    return {whole(clientWidth / 40.0), whole(clientHeight / 25.0)};
}

// A rectangle in twips: left, top, width, height.
struct TRect {
    Twips left = 0, top = 0, width = 0, height = 0;
    Twips right() const { return left + width; }
    Twips bottom() const { return top + height; }
    bool operator==(const TRect&) const = default;
};

}  // namespace platform
