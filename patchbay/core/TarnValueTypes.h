// Value types the model shares with the views: a colour, a point and a size.
#pragma once

#include <cstdint>

struct COLORREF {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const COLORREF&) const = default;
};

// A node's stored position: x the panel area, y the slot within it. Display positions are pixels.
struct CPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const CPoint&) const = default;
};

// A width and a height in pixels.
struct CSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool operator==(const CSize&) const = default;
};

inline constexpr std::uint64_t kTarnUnsetID = ~std::uint64_t{0};
