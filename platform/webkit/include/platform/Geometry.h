/*
 * Describes a rectangle by position and size in doubles; equality compares all four exactly,
 * without tolerance.
 */
#pragma once

namespace platform {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

}  // namespace platform
