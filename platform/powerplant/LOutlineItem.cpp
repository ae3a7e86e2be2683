/*
 * Gives an outline row its default behaviour: opening and closing, indentation and text drawing.
 * Expand and Collapse hand over to the table when there is one, because the table keeps the list
 * of rows. Drawing starts from a fresh set of draw contents, lets the item fill them in
 * GetDrawContentsSelf, places the text frame and draws clipped to it.
 */
#include "LOutlineItem.h"

#include <algorithm>

#include "LOutlineTable.h"
#include "QDPorts.h"
#include "QDShapes.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDText.h"

namespace {

// Pixels from a cell's left edge to its text, and per level of depth in column 1.
constexpr SInt16 kTextMargin = 3;
constexpr SInt16 kIndentPerLevel = 16;

}  // namespace

// Deletes the whole subtree but does not take the item out of its parent's list;
// LOutlineTable::RemoveItem does that before it deletes.
LOutlineItem::~LOutlineItem() {
    for (LOutlineItem* sub : mSubItems) {
        delete sub;
    }
}

SInt16 LOutlineItem::GetLeftOffset() const {
    // The cap keeps the result within SInt16: depth 1000 gives 3 + 16 * 1000 = 16003. Depth 2
    // gives 35.
    const auto depth = static_cast<SInt32>(std::min<UInt32>(mIndentDepth, 1000));
    return static_cast<SInt16>(kTextMargin + kIndentPerLevel * depth);
}

void LOutlineItem::Expand() {
    if (mOutlineTable != nullptr) {
        mOutlineTable->ExpandItem(this);
    } else {
        // Without a table there are no rows to insert, so the flag alone records the state.
        mExpanded = true;
    }
}

void LOutlineItem::Collapse() {
    if (mOutlineTable != nullptr) {
        mOutlineTable->CollapseItem(this);
    } else {
        mExpanded = false;
    }
}

void LOutlineItem::GetDrawContents(const STableCell& cell, SOutlineDrawContents& contents) {
    // Resetting first keeps a reused record from carrying over another cell's text or flags.
    contents = SOutlineDrawContents{};
    UTextTraits::LoadTextTraits(contents.outTextTraits, 0);
    GetDrawContentsSelf(cell, contents);
}

void LOutlineItem::GetDrawContentsSelf(const STableCell&, SOutlineDrawContents&) {}

void LOutlineItem::PrepareDrawContents(const STableCell& cell, SOutlineDrawContents& contents) {
    contents.prTextFrame = contents.ioCellBounds;
    contents.prTextFrame.left =
        static_cast<SInt16>(contents.ioCellBounds.left + (cell.col == 1 ? GetLeftOffset() : kTextMargin));
}

void LOutlineItem::DrawCell(const STableCell& cell, const Rect& localCellRect) {
    SOutlineDrawContents contents;
    GetDrawContents(cell, contents);
    // Byte 0 of a Pascal string is its length, so 0 means there is nothing to draw.
    if (contents.outTextString[0] == 0) {
        return;
    }
    const auto drawString = [](const void* text) { DrawString(static_cast<const unsigned char*>(text)); };
    DrawCellText(cell, localCellRect, drawString, contents.outTextString);
}

void LOutlineItem::DrawCellText(const STableCell& cell, const Rect& localCellRect, void (*drawText)(const void* text),
                                const void* text) {
    SOutlineDrawContents contents;
    GetDrawContents(cell, contents);
    // The bounds must be set before PrepareDrawContents, which derives the text frame from them.
    contents.ioCellBounds = localCellRect;
    PrepareDrawContents(cell, contents);
    StTextState keepText;
    StColorState keepColours;
    // The text stays inside its cell.
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle cellRgn = NewRgn();
    RectRgn(cellRgn, &contents.prTextFrame);
    // Intersecting with the clip already in force keeps the text from drawing outside the area the
    // caller allowed.
    SectRgn(cellRgn, saved, cellRgn);
    SetClip(cellRgn);
    // The traits are set before GetFontInfo so that the font measured is the one drawn.
    UTextTraits::SetPortTextTraits(contents.outTextTraits);
    FontInfo info;
    GetFontInfo(&info);
    const SInt32 height = localCellRect.bottom - localCellRect.top;
    // Centres ascent plus descent in the cell. For a cell 20 high with its top at 0, ascent 12 and
    // descent 4, the baseline is at (20 - 16) / 2 + 12 = 14.
    const SInt32 baseline = localCellRect.top + (height - info.ascent - info.descent) / 2 + info.ascent;
    MoveTo(contents.prTextFrame.left, static_cast<SInt16>(baseline));
    drawText(text);
    SetClip(saved);
    DisposeRgn(cellRgn);
    DisposeRgn(saved);
}

void LOutlineItem::ClickCell(const STableCell&, const SMouseDownEvent&) {}
