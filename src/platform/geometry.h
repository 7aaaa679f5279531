#pragma once
// Lengths in twips (1/1440 inch), the unit all window layout is written in.
// 32-bit: a 4K screen is over 32,767 twips wide.
#include <cmath>
#include <cstdint>

#include <QRect>

namespace platform {

using Twips = std::int32_t;

// Nearest whole number, halves to the even neighbour (the default rounding mode).
inline std::int32_t whole(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

// The largest whole number not above x.
inline std::int32_t intFloor(double x) { return static_cast<std::int32_t>(std::floor(x)); }

// A rectangle in twips: left, top, width, height.
struct TRect {
    Twips left = 0, top = 0, width = 0, height = 0;
    Twips right() const { return left + width; }
    Twips bottom() const { return top + height; }
    bool operator==(const TRect&) const = default;
};

}  // namespace platform
