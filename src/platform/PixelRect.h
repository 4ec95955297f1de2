#pragma once

namespace platform
{

// Pixel (x, y) is the unit square [x, x + 1) x [y, y + 1); its centre is (x + 0.5, y + 0.5).

// A rectangle of pixels, right and bottom excluded: it covers columns left to right - 1 and rows top to
// bottom - 1. A rectangle whose right and bottom are included is passed as (l, t, r + 1, b + 1).
struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Left and right swapped when right < left, top and bottom likewise.
    PixelRect Normalized() const
    {
        return {left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
                top < bottom ? bottom : top};
    }

    bool operator==(const PixelRect&) const = default;
};

struct PixelPoint
{
    int x = 0;
    int y = 0;

    bool operator==(const PixelPoint&) const = default;
};

} // namespace platform
