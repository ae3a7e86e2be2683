// The rows of the list panels and of the connected-plug list: a row holds one plug (none for an empty row) and
// turns it into cell texts, which it draws with every character they have ("Sală Mare" too); its draw contents carry
// their Mac Roman form. Empty rows read "----" in every column their class draws.
#pragma once

#include <string>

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
    // The cell's text as the model keeps texts; empty for a column the row does not draw.
    virtual std::string CellText(const STableCell& cell) const;
    void DrawCell(const STableCell& cell, const Rect& localCellRect) override;
    // The width the cell's text needs (its pixel width plus a margin, and the indentation in column 1), at least
    // minimum.
    SInt16 SuitableColSize(const STableCell& cell, SOutlineDrawContents& contents, SInt16 minimum);
    // The same measure for any row.
    static SInt16 FitCellWidth(LOutlineItem& item, const STableCell& cell, SOutlineDrawContents& contents,
                               SInt16 minimum);

protected:
    // The cell's text in Mac Roman, the system font, the selection shown, no icon.
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override;

    CTarnBasePlug* mPlug;
    CNodeManager* mNodeManager = nullptr;
};

class CAudioPlugItem : public CPlugItem {
public:
    using CPlugItem::CPlugItem;

    // Word clock, module, plug, vendor, format.
    std::string CellText(const STableCell& cell) const override;
};

class CMIDIPlugItem : public CPlugItem {
public:
    using CPlugItem::CPlugItem;

    // Module, plug, vendor, "MIDI".
    std::string CellText(const STableCell& cell) const override;
};

class CConnectionListItem : public CPlugItem {
public:
    CConnectionListItem(CTarnBasePlug* plug, bool audio) : CPlugItem(plug), mAudio(audio) {}

    // Module, plug.
    std::string CellText(const STableCell& cell) const override;

private:
    bool mAudio;
};
