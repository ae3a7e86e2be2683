// The list presentation of a connection panel: every connection as a row of a two-part list (the output on the
// left, the input it feeds on the right) and every input in a list of its own. Connect and Disconnect post the
// main window's commands; the view never changes the model and is rebuilt from the node lists it is given.
#pragma once

#include <vector>

#include "CConnectionView.h"
#include "LCommander.h"
#include "LBroadcaster.h"
#include "PPTypes.h"
#include "UTableHelpers.h"

class CChainedScrollViewes;
class CCustomList;
class CNodeManager;
class CPlugItem;
class CTableHeader;
class CTarnBasePlug;

class CListConnectionView : public CConnectionView, public LListener, public LCommander {
public:
    // The record behind one row: an output plug and which of its connections the row stands for in the
    // connection list (-1 for an output without connections), an input plug (-1) in the input list.
    struct CBasePlugInfo {
        CTarnBasePlug* plug = nullptr;
        SInt32 connection = -1;
    };

    // Panes the layouts provide.
    static constexpr PaneIDT kOutputHeader = 100;
    static constexpr PaneIDT kPeerHeader = 200;
    static constexpr PaneIDT kInputHeader = 300;
    static constexpr PaneIDT kOutputList = 101;
    static constexpr PaneIDT kPeerList = 201;
    static constexpr PaneIDT kInputList = 301;
    static constexpr PaneIDT kConnectionScroller = 404;
    // The input list's own scroller (its vertical bar), inside area 402.
    static constexpr PaneIDT kInputScroller = 406;
    static constexpr PaneIDT kConnectButton = 500;
    static constexpr PaneIDT kDisconnectButton = 501;
    static constexpr MessageT msg_Connect = FOUR_CHAR_CODE("ConL");
    static constexpr MessageT msg_Disconnect = FOUR_CHAR_CODE("DCnL");
    static constexpr MessageT msg_OutputDivider = FOUR_CHAR_CODE("DbC1");
    static constexpr MessageT msg_PeerDivider = FOUR_CHAR_CODE("DbC2");
    static constexpr MessageT msg_InputDivider = FOUR_CHAR_CODE("DbC3");
    static constexpr MessageT msg_ColumnsChanged = FOUR_CHAR_CODE("CWCg");
    static constexpr MessageT msg_OutputResized = 1000;
    static constexpr MessageT msg_InputResized = 1001;
    static constexpr MessageT msg_PeerResized = 1002;
    static constexpr MessageT msg_OutputSelection = 1003;
    static constexpr MessageT msg_InputSelection = 1004;
    static constexpr MessageT msg_PeerSelection = 1005;
    static constexpr MessageT msg_OutputUnselected = 1006;
    static constexpr MessageT msg_PeerUnselected = 1007;
    // A column fitted to its texts is never narrower than this.
    static constexpr SInt16 kNarrowestFittedColumn = 24;

    explicit CListConnectionView(LStream* stream);
    ~CListConnectionView() override;
    CListConnectionView(const CListConnectionView&) = delete;
    CListConnectionView& operator=(const CListConnectionView&) = delete;

    // CConnectionView.
    CTarnBaseNode* GetCurrentNode() override;
    void AttributeChanged(CTarnBaseNode*) override {}
    void AttributeChanged(CTarnBasePlug* plug) override { RefreshList(plug); }
    bool CloseAllSelectorWind() override { return false; }
    std::vector<CConnection*>* GetConnectionList() override { return nullptr; }

    void ListenToMessage(MessageT message, void* param) override;
    bool HandleKeyPress(const EventRecord& event) override;
    virtual void SetNodeManager(CNodeManager* manager) { m_nodeManager = manager; }
    virtual void DefaultSort(bool inputs) = 0;
    virtual void RefreshList(CTarnBasePlug* plug) = 0;
    virtual void ChangeColSize(CTableHeader* header, CCustomList* list);
    virtual void CreateListView(std::vector<CBasePlugInfo>* records, CCustomList* list, CTableHeader* header) = 0;
    virtual void ConnectedInList() = 0;
    virtual bool SelectedSameNode() = 0;
    virtual bool SelectedSameInterface() = 0;
    // Clears the plug of every row, so no row shows a plug the coming rebuild may free.
    virtual void SetInvalidPlugs(CCustomList* list);

    void SuitableCol(UInt32 column, CTableHeader* header, CCustomList* list, SInt16 minimum);
    void DisConnectedInList();
    bool IsDisconnectButton();
    // The first pane from first to last whose value is 1; 0 when none is on.
    PaneIDT GetSelectedButton(PaneIDT first, PaneIDT last);
    void FakeStickyControl(PaneIDT except, PaneIDT first, PaneIDT last);
    void ChangeSortCursor(PaneIDT hidden, PaneIDT shown);
    // The records of the list's selected rows, in row order.
    static void RemSelectedItem(CCustomList* list, const std::vector<CBasePlugInfo>& records,
                                std::vector<CBasePlugInfo>& saved);
    // Selects the rows of the saved records that still exist.
    static void SetSelectedItem(CCustomList* list, const std::vector<CBasePlugInfo>& records,
                                const std::vector<CBasePlugInfo>& saved);
    static CTarnBasePlug* GetBasePlug(std::vector<CBasePlugInfo>::const_iterator record) { return record->plug; }
    // The plug of the row's item; null without item or plug.
    static CTarnBasePlug* RowPlug(CCustomList* list, TableIndexT row);
    // The distinct selected rows, top to bottom.
    static std::vector<TableIndexT> SelectedRows(CCustomList* list);

    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;
    void Show() override;
    void Hide() override;

    CCustomList* GetOutputList() const { return m_outputList; }
    CCustomList* GetPeerList() const { return m_peerList; }
    CCustomList* GetInputList() const { return m_inputList; }
    CTableHeader* GetOutputHeader() const { return m_outputHeader; }
    CTableHeader* GetPeerHeader() const { return m_peerHeader; }
    CTableHeader* GetInputHeader() const { return m_inputHeader; }
    const std::vector<CBasePlugInfo>& GetConnectionRecords() const { return *m_connectionRecords; }
    const std::vector<CBasePlugInfo>& GetInputRecords() const { return *m_inputRecords; }

    // Strict orders for a stable sort, descending by their key; peer-side orders read the row's own connection.
    static bool CompAudioWordClock(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioModuleNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIModuleNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool ComparePlugNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioFormat(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIFormat(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnWC(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnModNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnModNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnPlugNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnPlugNickname(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnVendorName(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompAudioConnFormat(CBasePlugInfo a, CBasePlugInfo b);
    static bool CompMIDIConnFormat(CBasePlugInfo a, CBasePlugInfo b);

protected:
    void FinishCreateSelf() override;
    void DrawSelf() override {}
    void InitListView(CCustomList* list, CTableHeader* header);
    void SameSelectedRows(CCustomList* from, CCustomList* to, STableCell cell);
    void SameUnselectedRows(CCustomList* list);
    void SameUnselectedRow(CCustomList* list, TableIndexT row);
    void EnableButton(PaneIDT button, bool enable);
    bool ButtonEnabled(PaneIDT button);
    void ConnectRule();

    CTableHeader* m_outputHeader = nullptr;
    CTableHeader* m_inputHeader = nullptr;
    CTableHeader* m_peerHeader = nullptr;
    CCustomList* m_outputList = nullptr;
    CCustomList* m_inputList = nullptr;
    CCustomList* m_peerList = nullptr;
    bool m_inFakeSticky = false;
    bool m_inSelectionSync = false;
    CNodeManager* m_nodeManager = nullptr;
    CChainedScrollViewes* m_chainedScroller = nullptr;
    std::vector<strNodeInfo>* m_nodeList = nullptr;
    std::vector<CBasePlugInfo>* m_inputRecords;
    std::vector<CBasePlugInfo>* m_connectionRecords;
    LCommander* m_savedTarget = nullptr;
    bool m_outputSelected = false;
    bool m_inputSelected = false;
    bool m_connectionSortOrder = true;
    bool m_inputSortOrder = true;
};
