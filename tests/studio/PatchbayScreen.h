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
    // A place of the body below its captions, where a click chooses the box and nothing else.
    int bodyX() const { return left + 40; }
    int bodyY() const { return bottom - 8; }
};

// The audio panel shown as lists, in the window's coordinates: the points a person clicks, where the panel's
// layout puts them. The layout is 640 x 420; a larger panel widens both list areas, moves the input list down by
// half of what it is taller, and the corner with the Connect and Disconnect buttons by all of it.
struct ListPanel {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int wider() const { return right - left - 640; }
    int taller() const { return bottom - top - 420; }
    // Rows are 16 high, below a row of sort boxes and the column header; counted from 0.
    int rowX() const { return left + 120; }
    int outputRowY(int row) const { return top + 50 + 16 * row; }
    int inputTop() const { return top + 200 + taller() / 2; }
    int inputRowY(int row) const { return inputTop() + 50 + 16 * row; }
    // The input list's sort box over its "Module" column (the second, after the 52-pixel word-clock column).
    int inputModuleSortX() const { return left + 62; }
    int inputSortY() const { return inputTop() + 11; }
    int connectX() const { return left + 475 + wider(); }
    int disconnectX() const { return connectX() + 100; }
    int buttonsY() const { return top + 401 + taller(); }
};

// A scroll bar of the panel as a picture of the window shows it: the bar runs along `line` (the column through a
// vertical bar's middle, the row through a horizontal one's), from `from` to `to` (exclusive); an arrow box at each
// end, the thumb between them, its grey face framed in black.
struct ScrollBarLine {
    bool vertical = true;
    int line = 0;
    int from = 0;
    int to = 0;
};

// Where the thumb's face begins along the bar; -1 when the bar shows no thumb (there is nothing to scroll).
int thumbAt(const XImage& window, const ScrollBarLine& bar);
// Whether the thumb rests against the arrow at the bar's end (`forward`) or at its start, so that the wheel turned
// that way scrolls no further; true when the bar shows no thumb.
bool thumbAgainstEnd(const XImage& window, const ScrollBarLine& bar, bool forward);

// The node boxes whose body lies wholly inside `inside` (window coordinates: left, top, right, bottom), largest
// first when one colour makes more than one region.
std::vector<NodeBox> nodeBoxesIn(const XImage& window, int left, int top, int right, int bottom);

// A point of a cable drawn in that colour inside the bounds (window coordinates): the pixel of the colour, outside
// every box, that lies farthest from the boxes; false when the colour shows nowhere else.
bool cablePoint(const XImage& window, std::uint32_t colour, const std::vector<NodeBox>& boxes, int left, int top,
                int right, int bottom, int& x, int& y);

}  // namespace studiotest
