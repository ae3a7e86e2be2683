// For one device, the plugs its outputs feed and the plugs that feed its inputs, audio side or MIDI side, each
// list sortable by device and by plug in either direction, with resizable columns that fit their texts on a
// divider double-click. The window only reads the model. It tells whoever listens ("Cpld") when it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CCustomList.h"
#include "LBroadcaster.h"
#include "LOutlineItem.h"
#include "LWindow.h"

class CNodeManager;
class CTableHeader;
class CTarnAudioNode;
class CTarnBasePlug;
class CTarnBaseNode;
class CTarnMIDINode;

// One list of the window: a list table whose rows are connection rows, which never broadcasts.
class CConnectedPlugListView : public CCustomList {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("CnLs");
    // A column fitted to its texts is never narrower than this.
    static constexpr SInt16 kMinimumColumnWidth = 24;

    using CCustomList::CCustomList;
    SInt16 CalcFitSize(UInt32 column) { return CCustomList::CalcFitSize(column, kMinimumColumnWidth); }
};

// An editable row for one plug; it draws nothing of its own.
class CEditItem : public LEditableOutlineItem {
public:
    explicit CEditItem(CTarnBasePlug* plug) : m_plug(plug) {}
    CTarnBasePlug* GetPlug() const { return m_plug; }
    SInt16 SuitableColSize(const STableCell& cell, SOutlineDrawContents& contents, SInt16 minimum);

private:
    CTarnBasePlug* m_plug;
};

class CConnectedPlugListWindow : public LWindow, public LListener, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("CnWn");
    // Broadcast from the destructor with the window.
    static constexpr MessageT msg_Closed = FOUR_CHAR_CODE("Cpld");

    // Pane IDs of the layout.
    static constexpr PaneIDT kAudioSelector = 200;
    static constexpr PaneIDT kMIDISelector = 201;
    static constexpr PaneIDT kOutHeader = 500;
    static constexpr PaneIDT kInHeader = 501;
    static constexpr PaneIDT kOutSortDevice = 600;
    static constexpr PaneIDT kOutSortPlug = 601;
    static constexpr PaneIDT kInSortDevice = 650;
    static constexpr PaneIDT kInSortPlug = 651;
    static constexpr PaneIDT kOutForward = 700;
    static constexpr PaneIDT kInForward = 701;
    static constexpr PaneIDT kOutReversed = 702;
    static constexpr PaneIDT kInReversed = 703;
    static constexpr PaneIDT kOutList = 1000;
    static constexpr PaneIDT kInList = 1001;
    // Messages.
    static constexpr MessageT msg_OutColumnsResized = 100;
    static constexpr MessageT msg_InColumnsResized = 101;
    static constexpr MessageT msg_OutDivider = FOUR_CHAR_CODE("DbC1");
    static constexpr MessageT msg_InDivider = FOUR_CHAR_CODE("DbC2");
    static constexpr MessageT msg_SideSelected = FOUR_CHAR_CODE("SlTc");
    static constexpr MessageT msg_OutDirection = FOUR_CHAR_CODE("outS");
    static constexpr MessageT msg_InDirection = FOUR_CHAR_CODE("inpS");

    explicit CConnectedPlugListWindow(LStream* stream);
    ~CConnectedPlugListWindow() override;
    static LWindow* CreateWindow(LCommander* super);

    void SetAudioNode(CTarnAudioNode* node);
    void SetMIDINode(CTarnMIDINode* node);
    void SetNodeManager(CNodeManager* manager);
    void SetAudioFlag(bool audio);
    void RefreshContents();
    void SetTitle();
    void ListenToMessage(MessageT message, void* param) override;

    void ChangeColSize(CTableHeader* header, CConnectedPlugListView* list);
    void SuitableCol(UInt32 column, CTableHeader* header, CConnectedPlugListView* list);
    void ChangeSortCursor(PaneIDT hideID, PaneIDT showID);
    void FakeStickyControl(PaneIDT except, PaneIDT first, PaneIDT last);
    void CreateListView(CConnectedPlugListView* list, CTableHeader* header);
    void UpdateList(std::vector<CTarnBasePlug*>& plugs, CConnectedPlugListView* list);
    void OutListSort();
    void InpListSort();

    bool IsAudio() const { return m_isAudio; }
    CTarnAudioNode* GetAudioNode() const { return m_audioNode; }
    // The GUID of the device the window lists, taken when its nodes were given: the window's nodes may go with a
    // rebuild of the document's nodes, its device stays to be found again.
    std::uint64_t GetDeviceGuid() const { return m_deviceGuid; }
    CTarnMIDINode* GetMIDINode() const { return m_midiNode; }
    CConnectedPlugListView* GetOutList() const { return m_outList; }
    CConnectedPlugListView* GetInList() const { return m_inList; }
    CTableHeader* GetOutHeader() const { return m_outHeader; }
    CTableHeader* GetInHeader() const { return m_inHeader; }

protected:
    void FinishCreateSelf() override;

private:
    // One side's sort: its plugs from the node manager, sorted as its buttons and direction say, into its list.
    void SortList(bool outputs);
    // Sets the selectors so that only this one is on, without acting on their messages.
    void ShowSelector(PaneIDT selector);
    void SideSelectorChanged(bool turnedOn);
    SInt32 ValueOf(PaneIDT control);
    CTarnBaseNode* ShownNode() const;
    void ToggleDirection(bool& order, PaneIDT forward, PaneIDT reversed);
    void SortButtonChanged(MessageT message, PaneIDT first, PaneIDT last, PaneIDT forward, PaneIDT reversed,
                           bool outputs);

    CTableHeader* m_outHeader = nullptr;
    CTableHeader* m_inHeader = nullptr;
    CConnectedPlugListView* m_outList = nullptr;
    CConnectedPlugListView* m_inList = nullptr;
    bool m_outSortOrder = true;
    bool m_inSortOrder = true;
    bool m_isAudio = true;
    CNodeManager* m_nodeManager = nullptr;
    CTarnAudioNode* m_audioNode = nullptr;
    CTarnMIDINode* m_midiNode = nullptr;
    std::uint64_t m_deviceGuid = 0;
    bool m_inFakeSticky = false;
    std::string m_baseTitle;
    // The selector that is on.
    PaneIDT m_selector = kAudioSelector;
};

// Registers the window ("CnWn") and its lists ("CnLs") with the reanimator.
void RegisterConnectionListWindowClass();
