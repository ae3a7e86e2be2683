// How much isochronous bandwidth each bus uses: a list of buses (colour square, interface-bus, percentage) and a
// pie chart of the bus chosen in the list. Colours come from colour table 128 by interface index.
#pragma once

#include <vector>

#include "CNodeManager.h"
#include "CPaneTable.h"
#include "LDialogBox.h"
#include "LView.h"

// A swatch: its frame painted in the fill colour and outlined in the frame colour.
class CColorSquare : public LView {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("clrS");

    CColorSquare(const SPaneInfo& paneInfo, const SViewInfo& viewInfo) : LView(paneInfo, viewInfo) {}
    explicit CColorSquare(LStream* stream) : LView(stream) {}
    virtual void SetColor(const RGBColor& colour) { mFill = colour; }
    const RGBColor& GetColor() const { return mFill; }

protected:
    void DrawSelf() override;

private:
    RGBColor mFill = {0, 0, 0};
    RGBColor mFrame = {0, 0, 0};
};

// A pie chart of the records' percentages, clockwise from 12 o'clock, slices labelled when above 5 %.
class CResourceInfoGraph : public LView {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("rsrG");

    CResourceInfoGraph(const SPaneInfo& paneInfo, const SViewInfo& viewInfo) : LView(paneInfo, viewInfo) {}
    explicit CResourceInfoGraph(LStream* stream) : LView(stream) {}
    // Borrowed; the chart cannot be drawn without one.
    virtual void SetColorTable(ColorTable** table) { mColorTable = table; }
    virtual void SetPercentage(const std::vector<strResourceInfo*>& records) { mRecords = records; }
    const std::vector<strResourceInfo*>& GetRecords() const { return mRecords; }

protected:
    void DrawSelf() override;

private:
    RGBColor mDiscColour = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor mLineColour = {0, 0, 0};
    std::vector<strResourceInfo*> mRecords;
    ColorTable** mColorTable = nullptr;
};

// The list of buses: a click on a row broadcasts the click message with a pointer to the row number (from 1).
class CColorListView : public CPaneTable {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("cLVw");

    using CPaneTable::CPaneTable;
    void ClickCell(const STableCell& cell, const SMouseDownEvent& event) override;
};

class CResourceInfoDialog : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("RsrI");
    static constexpr PaneIDT kGraph = FOUR_CHAR_CODE("rsrG");
    static constexpr PaneIDT kList = 2001;
    static constexpr MessageT msg_RowClicked = FOUR_CHAR_CODE("CCLt");
    // The row template and its panes.
    static constexpr ResIDT kRowLayout = 4002;
    static constexpr PaneIDT kRowSquare = 100;
    static constexpr PaneIDT kRowBus = 50;
    static constexpr PaneIDT kRowPercent = 51;
    static constexpr SInt16 kColorTableID = 128;

    explicit CResourceInfoDialog(LStream* stream) : LDialogBox(stream) {}
    ~CResourceInfoDialog() override;

    // The buses, borrowed from the caller until the dialog is gone; the chart shows the first.
    virtual void SetPercentage(const std::vector<strResourceInfo*>& records);
    // Shows record index alone in the chart.
    void SetPercentage(int index);
    void ListenToMessage(MessageT message, void* param) override;

    CResourceInfoGraph* GetGraph() const { return mGraph; }
    CPaneTable* GetList() const { return mList; }
    // The colour of an interface: its entry of the colour table, the index wrapped by the entry count.
    static RGBColor InterfaceColour(ColorTable** table, UInt32 interfaceIndex);

protected:
    void FinishCreateSelf() override;

private:
    CResourceInfoGraph* mGraph = nullptr;
    ColorTable** mColorTable = nullptr;
    CPaneTable* mList = nullptr;
    std::vector<strResourceInfo*> mAllRecords;
    std::vector<strResourceInfo*> mShownRecords;
    strResourceInfo mSelected;
};

// Registers the dialog's classes: 'RsrI', 'rsrG', 'brda', 'clrS', 'PnTb', 'cLVw'.
void RegisterResourceInfoClass();
