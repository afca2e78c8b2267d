#pragma once
#include <cstdint>

namespace sq {

// A rectangle in page units (hundredths of an inch, y up: bottom < top on a page).
struct CRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CRect&) const = default;
    // Bounds inclusive, whichever way round top and bottom are.
    bool Contains(int32_t x, int32_t y) const {
        int32_t ylo = top < bottom ? top : bottom, yhi = top < bottom ? bottom : top;
        int32_t xlo = left < right ? left : right, xhi = left < right ? right : left;
        return x >= xlo && x <= xhi && y >= ylo && y <= yhi;
    }
};

struct CPoint {
    int32_t x = 0, y = 0;
    bool operator==(const CPoint&) const = default;
};

}  // namespace sq
