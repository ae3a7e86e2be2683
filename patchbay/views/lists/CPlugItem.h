// The rows of the list panels and of the connected-plug list: a row holds one plug (none for an empty row) and
// turns it into cell texts. Empty rows read "----" in every column their class draws.
#pragma once

#include "LOutlineItem.h"

class CNodeManager;
class CTarnBasePlug;

class CPlugItem : public LEditableOutlineItem {
public:
    explicit CPlugItem(CTarnBasePlug* plug) : mPlug(plug) {}

    CTarnBasePlug* GetPlug() const { return mPlug; }
    // The owner clears the plug before it replaces the rows, so a row never outlives the model it shows.
    void SetPlug(CTarnBasePlug* plug) { mPlug = plug; }
    virtual void SetNodeManager(CNodeManager* manager) { mNodeManager = manager; }
    // The width the cell's text needs (its pixel width plus a margin, and the indentation in column 1), at least
    // minimum.
    SInt16 SuitableColSize(const STableCell& cell, SOutlineDrawContents& contents, SInt16 minimum);
    // The same measure for any row.
    static SInt16 FitCellWidth(LOutlineItem& item, const STableCell& cell, SOutlineDrawContents& contents,
                               SInt16 minimum);

protected:
    // An empty cell.
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override;

    CTarnBasePlug* mPlug;
    CNodeManager* mNodeManager = nullptr;
};

class CAudioPlugItem : public CPlugItem {
public:
    using CPlugItem::CPlugItem;

protected:
    // Word clock, module, plug, vendor, format.
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override;
};

class CMIDIPlugItem : public CPlugItem {
public:
    using CPlugItem::CPlugItem;

protected:
    // Module, plug, vendor, "MIDI".
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override;
};

class CConnectionListItem : public CPlugItem {
public:
    CConnectionListItem(CTarnBasePlug* plug, bool audio) : CPlugItem(plug), mAudio(audio) {}

protected:
    // Module, plug.
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override;

private:
    bool mAudio;
};
