// The graphic connection panel: node boxes in four border strips and a centre place, the cables between their
// plugs, drop zones for moving boxes, and two plug selector windows whose picks become connections. The panel
// never changes the model: every action leaves it as a command with a record posted to the main window, which
// then feeds it fresh node lists, cables and maps.
#pragma once

#include <cstdint>
#include <vector>

#include "CConnectionView.h"
#include "LBroadcaster.h"
#include "LCommander.h"
#include "URegistrar.h"

class CNodeDragAndDrop;
class CNodeView;
class CPlugSelectorWind;
class CTarnAudioNode;
class CTarnWClkNode;

// A node the model reports disabled and the view that shows it: a dragged node may replace it.
struct SDisableNodeInfo {
    CTarnBaseNode* node = nullptr;
    CNodeView* view = nullptr;
};

class CGUIConnectionView : public CConnectionView, public LCommander, public LListener, public LBroadcaster {
public:
    // The border strips' own panes: the whole strip is the drop target while it holds no node.
    static constexpr PaneIDT kLeftStripPane = 10;
    static constexpr PaneIDT kTopStripPane = 11;
    static constexpr PaneIDT kBottomStripPane = 12;
    static constexpr PaneIDT kRightStripPane = 13;
    // The plug selector window's layout.
    static constexpr ResIDT kSelectorWindowLayout = 3200;

    CGUIConnectionView();
    explicit CGUIConnectionView(LStream* stream);
    ~CGUIConnectionView() override;

    // CConnectionView.
    void ChangeNode(std::vector<strNodeInfo>* infos, std::vector<CTarnBaseNode*>* nodes) override;
    void SetNodeList(std::vector<strNodeInfo>* list) override;
    CTarnBaseNode* GetCurrentNode() override;
    void RefreshError() override;
    void AttributeChanged(CTarnBaseNode* node) override;
    void AttributeChanged(CTarnBasePlug*) override {}
    void SetConnectionList(std::vector<CConnection*>* cables) override;
    void SetConnectionsMap(CConnectionMap* map) override;
    void SetAreaInfo(ENodeAreaType area, const Rect& r) override;
    void RefreshCables() override;
    // Redraws at once only what a change of the selected cable changes: both cables' drawing within the centre
    // area.
    void RefreshSelectedCable(const CConnection* before, const CConnection* after);
    void WindowMoved(short dh, short dv) override;
    bool CloseAllSelectorWind() override;
    void RefresNodes(std::vector<CTarnBaseNode*>* nodes) override;
    // True when a node view shows the device of that GUID; it becomes the saved target and is restored.
    bool SetSaveTarget(std::uint64_t guid) override;
    std::vector<CConnection*>* GetConnectionList() override { return m_pConnectionList; }

    // LCommander and LListener.
    bool HandleKeyPress(const EventRecord& event) override;
    void ListenToMessage(MessageT message, void* param) override;

    // Outlines the zones that accept the dragged node (XOR, so a second call erases them) and marks the disabled
    // nodes it could replace.
    virtual void ShowDropArea(CTarnBaseNode* dragged);
    virtual void SetOneMaster(CTarnBaseNode* node);
    virtual void SetOneMaster();
    // Makes the node's device word-clock master; true (and nothing posted) when it already is.
    virtual bool BeMaster(CTarnBaseNode* node);
    virtual void WCConnect(CTarnBaseNode* master, CTarnBaseNode* slave);
    // Keeps a selector window placed at p on the screen and below the menu bar.
    virtual void CalcScreenBounds(CPoint& p, bool isInput);
    virtual CNodeView* CreateNodeView(const strNodeInfo& info) = 0;
    // The node-view layout for the record's area and size class; 0 for an area without one.
    virtual ResIDT GetNodeType(const strNodeInfo& info);
    virtual void DrawCableShadow1(CConnection* cable);
    virtual void DrawCableShadow2(CConnection* cable);
    virtual void DrawCableShadow3(CConnection* cable);
    virtual void DrawCable(CConnection* cable, bool selected);
    virtual bool IsDisableNodesPlug(CConnection*) { return false; }
    virtual std::uint32_t GetPlugID(CTarnBasePlug* plug) = 0;
    // What node matching across rebuilds compares: the node itself here.
    virtual CTarnBaseNode* PickOutBaseNode(CTarnBaseNode* node) { return node; }
    virtual CPoint CalcCenterPosition() { return CalcCenterPosition(0, 0); }
    virtual CPoint CalcCenterPosition(short dh, short dv);

    // Either kind of node (audio, MIDI, word-clock adapter) to its device's word-clock node or audio node.
    static CTarnWClkNode* PickOutWClkNode(CTarnBaseNode* node);
    static CTarnAudioNode* PickOutAudioNode(CTarnBaseNode* node);
    // True when neither side of the node's device holds a cable (it could replace a disabled node).
    static bool IsNoConnection(CTarnBaseNode* node);

    // PowerPlant.
    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;
    void ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh) override;
    void SuperShow() override;
    void SuperHide() override;

    // What tests and the layouts reach.
    CConnection* GetSelectedCable() const { return m_pSelectedCable; }
    const Rect& GetCenterArea() const { return m_CenterArea; }
    LCommander* GetSavedTarget() const { return m_pSaveTarget; }
    CNodeView* GetCenterNodeView() const { return m_pCenterNodeView; }
    CPlugSelectorWind* GetInputSelector() const { return m_pInputSelector; }
    CPlugSelectorWind* GetOutputSelector() const { return m_pOutputSelector; }
    bool IsDropAreaShown() const { return m_bDropAreaShown; }
    // The zones of a strip (area 0-3), in slot order.
    const std::vector<LPane*>& GetDropAreaPanes(ENodeAreaType area) const;
    const std::vector<CNodeDragAndDrop*>& GetDropAreaReceivers(ENodeAreaType area) const;
    const std::vector<SDisableNodeInfo>& GetDisableNodes() const { return *m_pDisableNodes; }

protected:
    void ClickSelf(const SMouseDownEvent& event) override;
    void AdjustMouseSelf(Point portMouse, const EventRecord& event, RgnHandle mouseRegion) override;
    void DrawSelf() override;
    void FinishCreateSelf() override;
    void HideSelf() override;

    // Makes the record's node view from its layout with the panel's kind of view registered as 'CNod', places it
    // and gives it its node; null for a record outside the strips and the centre.
    CNodeView* MakeNodeView(const strNodeInfo& info, ClassCreatorFunc creator);
    void CreateDropAreaPane(CNodeView* view, const strNodeInfo& info);
    void DeleteDropAreaPane();
    // After all nodes: the last zone of each strip trimmed, the pane of each empty strip shown.
    void FinishDropAreaPanes();
    // Removes the cable (pair 0: every pair) through the main window.
    void PostDisconnect(CConnection* cable, std::uint32_t pair);
    // The node views among the sub panes, in sub-pane order.
    std::vector<CNodeView*> NodeViews() const;
    void OpenSelector(CNodeView* view, bool isInput);
    void ConnectSelectedPlugs();
    // The devices a new only master takes as slaves; those that are master already only unless skipMasters.
    std::vector<CTarnAudioNode*> OtherClockedNodes(CTarnAudioNode* master, bool skipMasters) const;
    // Gives each open selector window the panel's cable list.
    void RefreshOpenSelectors();
    // Before a rebuild from list: each open selector follows its device to the node that stands for it in list, or
    // closes; a closed one holds no node.
    void FollowDevicesWithSelectors(const std::vector<strNodeInfo>* list);

    std::vector<CConnection*>* m_pConnectionList = nullptr;
    CPlugSelectorWind* m_pInputSelector = nullptr;
    CPlugSelectorWind* m_pOutputSelector = nullptr;
    CConnectionMap* m_pConnectionsMap = nullptr;
    CConnection* m_pSelectedCable = nullptr;
    Rect m_CenterArea = {0, 0, 0, 0};
    std::vector<LPane*>* m_pTopAreas = nullptr;
    std::vector<CNodeDragAndDrop*>* m_pTopDrops = nullptr;
    std::vector<LPane*>* m_pLeftAreas = nullptr;
    std::vector<CNodeDragAndDrop*>* m_pLeftDrops = nullptr;
    std::vector<LPane*>* m_pRightAreas = nullptr;
    std::vector<CNodeDragAndDrop*>* m_pRightDrops = nullptr;
    std::vector<LPane*>* m_pBottomAreas = nullptr;
    std::vector<CNodeDragAndDrop*>* m_pBottomDrops = nullptr;
    LCommander* m_pSaveTarget = nullptr;
    bool m_bDropAreaShown = false;
    std::vector<SDisableNodeInfo>* m_pDisableNodes = nullptr;
    CNodeView* m_pCenterNodeView = nullptr;
    CNodeDragAndDrop* m_pLastTopDrop = nullptr;
    CNodeDragAndDrop* m_pLastBottomDrop = nullptr;
    CNodeDragAndDrop* m_pLastLeftDrop = nullptr;
    CNodeDragAndDrop* m_pLastRightDrop = nullptr;

private:
    // Local bounds of what the drawing in progress may change: cable lines wholly outside them are not drawn.
    Rect m_CableClip = {-32768, -32768, 32767, 32767};
    // While a few rects are redrawn at once: the cables that may show in them, the only ones their draws look at.
    const std::vector<CConnection*>* m_pRedrawnCables = nullptr;

    void InitConnectionView();
    std::vector<LPane*>& Areas(ENodeAreaType area) const;
    std::vector<CNodeDragAndDrop*>& Drops(ENodeAreaType area) const;
    CNodeDragAndDrop*& LastDrop(ENodeAreaType area);
    void DrawShadow(CConnection* cable, int which);
    // Where the panel's image origin lies in drawing (local) coordinates, and a port point in the image.
    CPoint ImageToLocal() const;
    CPoint PortToImage(Point port) const;
    // Draws the port rects (of the panel's frame) at once, when the panel is on show and not being rebuilt.
    void RedrawAtOnce(const std::vector<Rect>& portRects);
};
