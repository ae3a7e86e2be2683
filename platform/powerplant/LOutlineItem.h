// A row of an outline table. Items form a tree: first-level items and the sub items of each; a sub item has a row
// only while every item above it is expanded. An item says what each of its cells shows through its draw contents
// (text, text traits, icon suite, whether the cell shows the selection); column 1 is indented by the item's
// depth. LEditableOutlineItem is the base of items whose text the program may edit; here it adds only its place as
// a periodical.
#pragma once

#include <vector>

#include "LPeriodical.h"
#include "UDrawingState.h"
#include "UTableHelpers.h"

class LOutlineTable;

struct SOutlineDrawContents {
    Boolean outShowSelection = true;
    Boolean outHasIcon = false;
    // An icon suite handle; the stand-in has no icon suites and draws none.
    Handle outIconSuite = nullptr;
    IconAlignmentType outIconAlign = 0;
    IconTransformType outIconTransform = 0;
    TextTraitsRecord outTextTraits;
    Str255 outTextString = {0};
    Boolean outDoTruncation = true;
    // Filled by the item: the cell's local rectangle and where the text goes.
    Rect ioCellBounds = {0, 0, 0, 0};
    Rect prTextFrame = {0, 0, 0, 0};
};

class LOutlineItem {
public:
    LOutlineItem() = default;
    LOutlineItem(const LOutlineItem&) = delete;
    LOutlineItem& operator=(const LOutlineItem&) = delete;
    // Deletes its sub items.
    virtual ~LOutlineItem();

    LOutlineTable* GetOutlineTable() const { return mOutlineTable; }
    LOutlineItem* GetSuperItem() const { return mSuperItem; }
    const std::vector<LOutlineItem*>& GetSubItems() const { return mSubItems; }
    UInt32 GetIndentDepth() const { return mIndentDepth; }
    // Pixels before column 1's contents: a margin and the indentation of the depth.
    virtual SInt16 GetLeftOffset() const;

    virtual bool CanExpand() const { return !mSubItems.empty(); }
    bool IsExpanded() const { return mExpanded; }
    // Showing and hiding the sub items' rows.
    virtual void Expand();
    virtual void Collapse();

    // What the cell shows: defaults (the system font, the selection shown, no icon, no text), then the item's own.
    void GetDrawContents(const STableCell& cell, SOutlineDrawContents& contents);
    virtual void DrawCell(const STableCell& cell, const Rect& localCellRect);
    virtual void ClickCell(const STableCell& cell, const SMouseDownEvent& event);

protected:
    virtual void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents);
    // Where the cell's parts go, from its ioCellBounds: the text frame starts after column 1's left offset or, in
    // the other columns, a margin.
    virtual void PrepareDrawContents(const STableCell& cell, SOutlineDrawContents& contents);
    // Draws a cell's text where the item's text goes, clipped to the cell: drawText draws it from the pen, which
    // stands on the text frame's left edge at the baseline of the cell's font.
    void DrawCellText(const STableCell& cell, const Rect& localCellRect, void (*drawText)(const void* text),
                      const void* text);

private:
    friend class LOutlineTable;
    LOutlineTable* mOutlineTable = nullptr;
    LOutlineItem* mSuperItem = nullptr;
    std::vector<LOutlineItem*> mSubItems;
    UInt32 mIndentDepth = 0;
    bool mExpanded = false;
};

class LEditableOutlineItem : public LOutlineItem, public LPeriodical {
public:
    LEditableOutlineItem() = default;
    void SpendTime(const EventRecord&) override {}
};
