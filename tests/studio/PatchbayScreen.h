// What a person sees of the patchbay's graphic panel in a picture of its window: the node boxes, found by their
// bodies, each a solid rectangle of the node's own colour (no two nodes of a document share one), the panel's
// scroll bars and the cables. Where a box's controls lie is its layout's (PatchbayPanes).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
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

// Where a node's colour shows inside the bounds (window coordinates): the smallest rectangle around every pixel of
// it, as a box; none when it shows nowhere. Unlike nodeBoxesIn, it finds a box its panel draws as chosen (a frame
// inside its body cuts the body's colour apart), where only that node shows its colour.
std::optional<NodeBox> colourBounds(const XImage& window, std::uint32_t colour, int left, int top, int right,
                                    int bottom);

// Whether a cable drawn in that colour ends at the box: beside one of the body's sides, past what is drawn there
// against it (the box's frame and the plug's button the cable ends at, none of them white), the next pixel is of the
// cable's colour. A cable that only passes by has white between it and the box.
bool cableEndsAt(const XImage& window, std::uint32_t colour, const NodeBox& box);

// The entries a popup list shows in a picture of it, each the band of rows that holds its text (top, bottom
// exclusive): bands apart from each other by rows of one colour (the current entry's highlight is a band of its own
// colour, its text in it), inside the list's frame (the edge rows and columns of the colour at its top edge).
std::vector<std::pair<int, int>> popupEntries(const XImage& list);

}  // namespace studiotest
