// The two list panels of the main window: audio and MIDI. They differ in the plugs they read, the row items,
// the columns and the panes of their sort buttons and arrows; the walk over the node list, the sorts and the
// connect rule are shared.
#pragma once

#include "CListConnectionView.h"

class CTarnBaseNode;
class CTarnNodeList;

class CListPanelView : public CListConnectionView {
public:
    using Comparator = bool (*)(CBasePlugInfo, CBasePlugInfo);
    // What tells the panels apart.
    struct Traits {
        bool audio;
        ResIDT layout;
        TableIndexT columns;
        TableIndexT moduleColumn;  // the devices' names; the plugs' names follow
        PaneIDT connectionFirst;  // output-side buttons, then peer-side ones
        PaneIDT connectionLast;
        PaneIDT inputFirst;
        PaneIDT inputLast;
        PaneIDT connectionForward;  // shown while the direction is true
        PaneIDT connectionReversed;
        PaneIDT inputForward;
        PaneIDT inputReversed;
        MessageT connectionToggle;
        MessageT inputToggle;
        const Comparator* plugOrders;  // one per column
        const Comparator* peerOrders;
    };

    CListPanelView(LStream* stream, const Traits& traits);

    void SetNodeList(std::vector<strNodeInfo>* nodes) override;
    void ChangeNode(std::vector<strNodeInfo>* nodes, std::vector<CTarnBaseNode*>* changed) override;
    void DefaultSort(bool inputs) override;
    void RefreshList(CTarnBasePlug* plug) override;
    void CreateListView(std::vector<CBasePlugInfo>* records, CCustomList* list, CTableHeader* header) override;
    void ConnectedInList() override;
    bool SelectedSameNode() override;
    bool SelectedSameInterface() override;
    void ListenToMessage(MessageT message, void* param) override;

    // The first rows shown fit every column to its widest text (never narrower than the layout drew it), the
    // format kept inside the list; later rebuilds keep the widths the user chose unless a name or the format grows
    // past its column.
    void FitColumnsOnce();
    // After a fit, where the columns together are wider than the list, the widest columns before the format give
    // way until the format ends inside the list: the columns of the devices' and plugs' names no narrower than
    // their widest name, so that every name shows whole, the others (the clock, the vendor) down to the narrowest
    // fitted width. Where that is not room enough the format ends past the list's edge, whole, as a wider window
    // shows it. True when a column changed.
    bool MakeRoomForFormat(CTableHeader* header, CCustomList* list);
    // Each sort box over the left of its column.
    void AlignSortButtons();
    void ConnectionSort(PaneIDT button);
    void InputSort(PaneIDT button);
    bool GetConnectionSortOrder() const { return m_connectionSortOrder; }
    bool GetInputSortOrder() const { return m_inputSortOrder; }

protected:
    void FinishCreateSelf() override;
    void HideSelf() override {}
    // The node owning an audio or MIDI plug.
    static CTarnBaseNode* OwnerOf(CTarnBasePlug* plug);
    virtual CPlugItem* MakeItem(CTarnBasePlug* plug) = 0;

private:
    void BuildConnectionRecords();
    void BuildInputRecords();
    void SortConnections(PaneIDT button, bool sorted);
    void SortInputs(PaneIDT button, bool sorted);
    CTarnBasePlug* OutPlug(CTarnBaseNode* node, std::uint32_t index) const;
    CTarnBasePlug* InPlug(CTarnBaseNode* node, std::uint32_t index) const;

    // Where a sort box sits inside its column.
    static constexpr SInt32 kSortBoxInset = 2;

    Traits m_traits;
    bool m_columnsFitted = false;
};

class CListAudioView : public CListPanelView {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("LAvw");
    explicit CListAudioView(LStream* stream);
    void AudioConnectionSort(short button) { ConnectionSort(button); }
    void AudioInputSort(short button) { InputSort(button); }

protected:
    CPlugItem* MakeItem(CTarnBasePlug* plug) override;
};

class CListMIDIView : public CListPanelView {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("LMvw");
    explicit CListMIDIView(LStream* stream);
    void MIDIConnectionSort(short button) { ConnectionSort(button); }
    void MIDIInputSort(short button) { InputSort(button); }

protected:
    CPlugItem* MakeItem(CTarnBasePlug* plug) override;
};
