#include "PatchbayScreen.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

namespace studiotest {

namespace {

// A body is at least as large as the smallest node-box layout less its plug strip, and mostly its own colour
// (its captions, icon and buttons lie on it).
constexpr int kSmallestBody = 60;
constexpr int kLeastFillPercent = 50;
// The rule under a body's name is a pixel or two high.
constexpr int kRuleThickness = 3;
// Colours that are no node's: the panel's white, black text and frames, and greys (scroll bars, shadows).
bool nodeColour(std::uint32_t c) {
    const int r = static_cast<int>(c >> 16 & 0xff);
    const int g = static_cast<int>(c >> 8 & 0xff);
    const int b = static_cast<int>(c & 0xff);
    return std::max({r, g, b}) - std::min({r, g, b}) > 24;
}

// The scroll bar's thumb face and the frames of the thumb and the arrows.
constexpr std::uint32_t kThumbFace = 0xaaaaaa;
constexpr std::uint32_t kFrame = 0x000000;

std::uint32_t onBar(const XImage& window, const ScrollBarLine& bar, int at) {
    return bar.vertical ? window.at(bar.line, at) : window.at(at, bar.line);
}

bool alongBar(const XImage& window, const ScrollBarLine& bar, int at) {
    return at >= 0 && at < (bar.vertical ? window.height : window.width);
}

struct Region {
    std::uint32_t colour = 0;
    int left = INT_MAX;
    int top = INT_MAX;
    int right = -1;
    int bottom = -1;
    long pixels = 0;
};

}  // namespace

int thumbAt(const XImage& window, const ScrollBarLine& bar) {
    for (int at = std::max(bar.from, 0); at < bar.to && alongBar(window, bar, at); ++at) {
        if (onBar(window, bar, at) == kThumbFace) return at;
    }
    return -1;
}

bool thumbAgainstEnd(const XImage& window, const ScrollBarLine& bar, bool forward) {
    const int first = thumbAt(window, bar);
    if (first < 0) return true;
    int last = first;
    while (last + 1 < bar.to && alongBar(window, bar, last + 1) && onBar(window, bar, last + 1) == kThumbFace) ++last;
    // Past the face lies the thumb's frame; right after it the arrow's frame when the thumb touches the arrow, the
    // track's grey when it does not.
    const int beyond = forward ? last + 2 : first - 2;
    return !alongBar(window, bar, beyond) || onBar(window, bar, beyond) == kFrame;
}

std::vector<NodeBox> nodeBoxesIn(const XImage& window, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, window.width);
    bottom = std::min(bottom, window.height);
    std::vector<NodeBox> boxes;
    if (right <= left || bottom <= top) return boxes;
    const int w = right - left;
    const int h = bottom - top;
    std::vector<char> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const auto index = [&](int x, int y) { return static_cast<std::size_t>(y - top) * static_cast<std::size_t>(w) +
                                                  static_cast<std::size_t>(x - left); };
    std::vector<std::pair<int, int>> stack;
    std::vector<Region> regions;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (seen[index(x, y)] != 0 || !nodeColour(window.at(x, y))) continue;
            Region region;
            region.colour = window.at(x, y);
            stack.assign(1, {x, y});
            seen[index(x, y)] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++region.pixels;
                region.left = std::min(region.left, px);
                region.top = std::min(region.top, py);
                region.right = std::max(region.right, px + 1);
                region.bottom = std::max(region.bottom, py + 1);
                const std::pair<int, int> next[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx < left || ny < top || nx >= right || ny >= bottom || seen[index(nx, ny)] != 0) continue;
                    if (window.at(nx, ny) != region.colour) continue;
                    seen[index(nx, ny)] = 1;
                    stack.push_back({nx, ny});
                }
            }
            regions.push_back(region);
        }
    }
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.pixels > b.pixels; });
    for (const Region& found : regions) {
        Region r = found;
        const long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
        if (r.right - r.left < kSmallestBody || r.bottom - r.top < kSmallestBody) continue;
        if (r.pixels * 100 < area * kLeastFillPercent) continue;
        // The name's strip at the body's top is cut off from the rest by its rule where the name runs across the
        // whole body: a region of the colour right above, within the body's width, is its top.
        for (const Region& strip : regions) {
            if (strip.colour == r.colour && strip.left >= r.left && strip.right <= r.right && strip.bottom < r.top &&
                strip.bottom >= r.top - kRuleThickness)
                r.top = strip.top;
        }
        // A body cut by the panel's edge is not wholly in view.
        if (r.left == left || r.top == top || r.right == right || r.bottom == bottom) continue;
        boxes.push_back(NodeBox{r.colour, r.left, r.top, r.right, r.bottom});
    }
    return boxes;
}

bool cablePoint(const XImage& window, std::uint32_t colour, const std::vector<NodeBox>& boxes, int left, int top,
                int right, int bottom, int& x, int& y) {
    // Plug marks and frames stay within a few pixels of their box.
    constexpr int kMargin = 24;
    long best = -1;
    for (int py = std::max(top, 0); py < std::min(bottom, window.height); ++py) {
        for (int px = std::max(left, 0); px < std::min(right, window.width); ++px) {
            if (window.at(px, py) != colour) continue;
            long nearest = LONG_MAX;
            for (const NodeBox& b : boxes) {
                const int dx = std::max({b.left - kMargin - px, 0, px - (b.right + kMargin)});
                const int dy = std::max({b.top - kMargin - py, 0, py - (b.bottom + kMargin)});
                nearest = std::min(nearest, static_cast<long>(dx) * dx + static_cast<long>(dy) * dy);
            }
            if (nearest > 0 && nearest > best) {
                best = nearest;
                x = px;
                y = py;
            }
        }
    }
    return best > 0;
}

std::optional<NodeBox> colourBounds(const XImage& window, std::uint32_t colour, int left, int top, int right,
                                    int bottom) {
    std::optional<NodeBox> bounds;
    for (int y = std::max(top, 0); y < std::min(bottom, window.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, window.width); ++x) {
            if (window.at(x, y) != colour) continue;
            if (!bounds) bounds = NodeBox{colour, x, y, x + 1, y + 1};
            bounds->left = std::min(bounds->left, x);
            bounds->right = std::max(bounds->right, x + 1);
            bounds->bottom = y + 1;
        }
    }
    return bounds;
}

bool cableEndsAt(const XImage& window, std::uint32_t colour, const NodeBox& box) {
    // The frame and a plug's button take less than this from the body's side.
    constexpr int kMostBeside = 32;
    constexpr std::uint32_t kWhite = 0xffffff;
    // From a point of the body's edge outwards, one pixel at a time.
    const auto reaches = [&](int x, int y, int dx, int dy) {
        for (int step = 1; step <= kMostBeside; ++step) {
            const int px = x + dx * step;
            const int py = y + dy * step;
            if (px < 0 || py < 0 || px >= window.width || py >= window.height) return false;
            const std::uint32_t seen = window.at(px, py);
            if (seen == colour) return true;
            if (seen == kWhite) return false;
        }
        return false;
    };
    for (int y = box.top; y < box.bottom; ++y) {
        if (reaches(box.left, y, -1, 0) || reaches(box.right - 1, y, 1, 0)) return true;
    }
    for (int x = box.left; x < box.right; ++x) {
        if (reaches(x, box.top, 0, -1) || reaches(x, box.bottom - 1, 0, 1)) return true;
    }
    return false;
}

std::vector<std::pair<int, int>> popupEntries(const XImage& list) {
    int frame = 0;
    while (frame < list.height / 2 && list.at(list.width / 2, frame) == list.at(list.width / 2, 0)) ++frame;
    std::vector<std::pair<int, int>> entries;
    bool inText = false;
    for (int y = frame; y < list.height - frame; ++y) {
        bool text = false;
        for (int x = frame + 1; !text && x < list.width - frame; ++x) text = list.at(x, y) != list.at(frame, y);
        if (text && !inText) entries.emplace_back(y, y + 1);
        if (text) entries.back().second = y + 1;
        inText = text;
    }
    return entries;
}

}  // namespace studiotest
