// What a person sees of the patchbay's graphic panel in a picture of its window: the node boxes, found by their
// bodies, each a solid rectangle of the node's own colour (no two nodes of a document share one), and the points
// of a box a person clicks, at the places every node-box layout gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "XServer.h"

namespace studiotest {

struct NodeBox {
    std::uint32_t colour = 0;  // 0xRRGGBB
    // The body's bounds in the window's coordinates.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // The icon (a click opens the node's attribute dialog), the IN and OUT areas (a click opens the plug selector),
    // and the name at the top of the body, where a drag takes the box.
    int iconX() const { return left + 22; }
    int iconY() const { return top + 37; }
    int inX() const { return left + 54; }
    int outX() const { return left + 75; }
    int plugY() const { return top + 46; }
    int nameX() const { return left + 30; }
    int nameY() const { return top + 9; }
};

// The node boxes whose body lies wholly inside `inside` (window coordinates: left, top, right, bottom), largest
// first when one colour makes more than one region.
std::vector<NodeBox> nodeBoxesIn(const XImage& window, int left, int top, int right, int bottom);

// A point of a cable drawn in that colour inside the bounds (window coordinates): the pixel of the colour, outside
// every box, that lies farthest from the boxes; false when the colour shows nowhere else.
bool cablePoint(const XImage& window, std::uint32_t colour, const std::vector<NodeBox>& boxes, int left, int top,
                int right, int bottom, int& x, int& y);

}  // namespace studiotest
