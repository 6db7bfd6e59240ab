#pragma once
// Points and rectangles in pixels. A rectangle is Left, Top, Right, Bottom with Right and Bottom
// outside it: (0, 0, 10, 5) covers 10 by 5 pixels.
#include <cstdint>

namespace oxbrow {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

} // namespace oxbrow
