// The connection panels (audio, MIDI, word clock) as pixels: which area and slot each node occupies, how large its
// box is, where its plugs are drawn, how large each panel must be, and which colour a newly found device gets.
// It reads the document's model through the manager it is given and holds the cables drawn on the panels.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CConnection.h"
#include "CConnectionMap.h"
#include "TarnAppMgr.h"
#include "strNodeInfo.h"

class CTarnAudioNode;
class CTarnWClkPlug;
class CTarnWClkNode;
struct tag_TarnConnectInfo;

// The kind of a panel, its nodes and its cables.
enum EDataType : std::uint8_t { kAudioData = 0, kMIDIData = 1, kWClkData = 2 };

// Where on a panel a node sits: four border areas holding any number of slots, the centre holding one node.
inline constexpr ENodeAreaType kLeftColumn = 0;
inline constexpr ENodeAreaType kTopRow = 1;
inline constexpr ENodeAreaType kBottomRow = 2;
inline constexpr ENodeAreaType kRightColumn = 3;
inline constexpr ENodeAreaType kCentreArea = 4;
inline constexpr ENodeAreaType kWholePanel = 5;
inline constexpr std::uint32_t kBorderAreaCount = 4;

// Which side of a node a plug point lies on: inputs take the first half, outputs the second; a node with plugs of
// one direction only spreads them over the whole side.
inline constexpr std::uint8_t kInputPlugPoint = 1;
inline constexpr std::uint8_t kOutputPlugPoint = 2;
inline constexpr std::uint8_t kOneSidedPlugPoint = 3;

// The bandwidth use of one bus, for the resource-information dialog.
struct strResourceInfo {
    std::uint32_t interfaceIndex = 0;
    std::uint32_t busIndex = 0;
    float usedPercent = 0.0f;
};

class CNodeManager {
public:
    struct strPosition {
        std::uint32_t nTopRowEnd = 0;
        std::uint32_t nBottomRowEnd = 0;
        std::uint32_t nLeftColumnEnd = 0;
        std::uint32_t nRightColumnEnd = 0;
        std::uint32_t nInnerWidth = 0;
        std::uint32_t nInnerHeight = 0;
    };

    // Node box extent along its strip, by size class: rows give the width, columns and the centre the height.
    static constexpr std::uint32_t m_UD_NodeSize[3] = {100, 162, 322};
    static constexpr std::uint32_t m_LR_NodeSize[3] = {82, 162, 322};

    // The most recently made node manager, for the lookups that have no manager at hand.
    static CNodeManager* sCurrNodeManager;

    CNodeManager();
    virtual ~CNodeManager();
    CNodeManager(const CNodeManager&) = delete;
    CNodeManager& operator=(const CNodeManager&) = delete;

    void SetAppMgr(CTarnAppMgr* manager);
    CTarnAppMgr* GetAppMgr() const { return m_pAppMgr; }
    // What shows the user that an edit takes a moment: called as an edit starts, what it returns lives until the
    // edit ends. The model knows no cursor: its window gives the watch cursor; without one an edit shows nothing.
    using BusyIndicator = std::function<std::shared_ptr<void>()>;
    void SetBusyIndicator(BusyIndicator indicator) { m_busyIndicator = std::move(indicator); }

    void GetArea(EDataType type, ENodeAreaType area, CPoint& origin, CPoint& size) const;
    void ChkAreaCnt();
    void ChkSizeAudio();
    void ChkSizeMIDI();
    void ChkSizeWClk();
    COLORREF GetNewColor(bool audio) const;
    CPoint GetNodeDispPos(EDataType type, CPoint position, const strPosition* extents) const;
    CPoint GetPlugPoint(std::uint32_t index, std::uint32_t count, CPoint nodePos, std::uint32_t sizeClass,
                        ENodeAreaType area, std::uint8_t kind);
    static bool GetPlugPos(const std::vector<std::uint32_t>& used, std::uint32_t value);
    void ClearPlugPos();
    void GetAudioNodeList(std::vector<strNodeInfo>& list);
    void GetMIDINodeList(std::vector<strNodeInfo>& list);
    void GetWClkNodeList(std::vector<strNodeInfo>& list);
    static void Delete_Vector_NodeInfo(EDataType type, std::vector<strNodeInfo>* list);
    static std::uint32_t GetNodeSize(std::uint32_t inputs, std::uint32_t outputs);

    // Recomputes slots, extents, panel sizes and lanes from the model.
    void RebuildConnection();
    // Deletes the cables and the slot tables.
    void DeleteConnection();
    void RebuildAudioConnection(std::vector<strNodeInfo>* list);
    void RebuildMIDIConnection(std::vector<strNodeInfo>* list);
    void RebuildWClkConnection(std::vector<strNodeInfo>* list);
    // Per area of the source end (0-4), the cables whose two ends face the same way and so need a lane.
    static void RebuildConnectedPoint(const std::vector<CConnection*>& cables, std::uint32_t counts[5]);
    void SetConnectedCable(EDataType type, std::vector<CConnection*>& cables, std::vector<strNodeInfo>* audioList,
                           std::vector<strNodeInfo>* midiList, std::vector<strNodeInfo>* wclkList);
    void SetWClkConnectedCable(std::vector<CConnection*>& cables, std::vector<strNodeInfo>* wclkList);
    int GetConnectPoint(CTarnBasePlug* plug, CPoint& point, std::vector<strNodeInfo>* audioList,
                        std::vector<strNodeInfo>* midiList, std::vector<strNodeInfo>* wclkList) const;
    static strNodeInfo* GetNodeInfo(EDataType type, const CTarnBaseNode* node, std::vector<strNodeInfo>* audioList,
                                    std::vector<strNodeInfo>* midiList, std::vector<strNodeInfo>* wclkList);
    void GetAudioConnections(std::vector<CConnection*>& cables) const { cables = m_AudioConnections; }
    void GetMIDIConnections(std::vector<CConnection*>& cables) const { cables = m_MIDIConnections; }
    void GetWClkConnections(std::vector<CConnection*>& cables) const { cables = m_WClkConnections; }
    // A new hit-test map over a panel's cables, owned by the caller; null for an unknown kind.
    CConnectionMap* CreateConnectionsMap(EDataType type) const;
    std::uint32_t GetWClkBusNum() const { return m_nWClkBusNum; }

    // Edits of the model from the panels. Connects and disconnects leave the layout stale until the next rebuild;
    // moves, removals and a successful replace rebuild it themselves.
    int Connect(std::vector<CTarnBasePlug*>& inputs, std::vector<CTarnBasePlug*>& outputs);
    int WClkConnect(std::vector<CTarnWClkPlug*>& inputs, std::vector<CTarnWClkPlug*>& outputs);
    int Disconnect(CTarnBasePlug* output, CTarnBasePlug* input);
    int PlaneDisconnect(CTarnBasePlug* input, CTarnBasePlug* output);
    // Index 0 removes every pair of the cable, index k only pair k - 1; the first failure stops and is answered.
    int Disconnect(CConnection* cable, std::uint32_t index, std::vector<CConnection*>* unused = nullptr);
    int WClkDisconnect(CTarnWClkPlug* output, CTarnWClkPlug* input);
    int PlaneWClkDisconnect(CTarnWClkPlug* input, CTarnWClkPlug* output);
    int WClkDisconnect(CConnection* cable, std::uint32_t index, std::vector<CConnection*>* unused = nullptr);
    int MoveNode(CTarnBaseNode* node, ENodeAreaType area, std::uint32_t slot);
    std::uint32_t MoveAreaPosition(CTarnBaseNode* node, ENodeAreaType area, std::uint32_t slot);
    int DisposeNode(CTarnBaseNode* node);
    // 0 done; 3 when the node IDs differ, the replacement is already wired, or the model refuses.
    int ReplaceNode(CTarnBaseNode* replacement, CTarnBaseNode* replaced);
    int SetNodeMasterSlave(CTarnWClkNode* node, bool master, CTarnWClkNode* reference);
    void SetMasterWClockNo(CTarnWClkNode* node);

    // Attributes live with the device, so a change through any of its nodes shows on all three panels. A check
    // answers true when the value differs (a missing node or text never does); the setters answer 0.
    bool CheckNodeNickname(const CTarnBaseNode* node, const std::uint8_t* text) const;
    std::uint32_t SetNodeNickname(CTarnBaseNode* node, const std::uint8_t* text);
    bool CheckPlugNickname(const CTarnBasePlug* plug, const std::uint8_t* text) const;
    std::uint32_t SetPlugNickname(CTarnBasePlug* plug, const std::uint8_t* text);
    bool CheckNodeBackColor(const CTarnBaseNode* node, COLORREF colour) const;
    std::uint32_t SetNodeBackColor(CTarnBaseNode* node, COLORREF colour);
    bool CheckNodeIcon(const CTarnBaseNode* node, std::uint32_t icon) const;
    std::uint32_t SetNodeIcon(CTarnBaseNode* node, std::uint32_t icon);
    std::uint32_t SetNodeLed(CTarnBaseNode* node, bool on);
    std::uint32_t Update(int what);
    std::uint32_t GetIEC60958DataCode() const;
    std::uint32_t GetRawAudioDataCode() const;
    std::uint32_t GetMIDIDataCode() const;
    // The device's other node: MIDI for audio and audio for MIDI; null for anything else.
    CTarnBaseNode* GetSameNode(const CTarnBaseNode* node) const;
    static CTarnBaseNode* FindSameNode(const CTarnBaseNode* node);
    void GetConnectedOutputPlugList(CTarnBaseNode* node, bool audio, std::vector<CTarnBasePlug*>& plugs) const;
    void GetConnectedInputPlugList(CTarnBaseNode* node, bool audio, std::vector<CTarnBasePlug*>& plugs) const;
    // One new record per bus, owned by the caller.
    std::uint32_t GetAvailBandWidLists(std::vector<strResourceInfo*>& lists);

    // The plug a connection record names: its peer plug ID indexes the inputs or outputs of the node with its GUID.
    CTarnBasePlug* GetBasePlug(const tag_TarnConnectInfo* record, bool audio, bool input, bool unused = false) const;
    static CTarnBasePlug* FindBasePlug(const tag_TarnConnectInfo* record, bool audio, bool input);
    CTarnWClkPlug* GetWClkBasePlug(const tag_TarnConnectInfo* record, bool input) const;

    // Panel size in pixels (x width, y height) and the lane widths (left, right, top, bottom) of a kind.
    CPoint GetPanelSize(EDataType type) const;
    std::array<std::uint32_t, 4> GetLanes(EDataType type) const;
    const strPosition& GetPosition(EDataType type) const;

private:
    // One kind's layout: extents, lanes, panel size and the size class of each border slot.
    struct PanelLayout {
        strPosition position;
        std::array<std::uint32_t, 4> lanes{20, 20, 20, 20};
        std::array<std::uint32_t, 2> size{0, 0};
        std::array<std::unique_ptr<std::uint8_t[]>, kBorderAreaCount> slotSize;
        std::array<std::uint32_t, kBorderAreaCount> slotCount{};
    };
    PanelLayout& Layout(EDataType type);
    const PanelLayout& Layout(EDataType type) const;
    std::uint32_t SlotSizeClass(EDataType type, ENodeAreaType area, std::uint32_t slot) const;
    void ChkSize(EDataType type);
    void SetLanesFromCables(EDataType type, std::vector<strNodeInfo>& list);
    void FreeSlotSizes();
    void FillNodeList(EDataType type, std::vector<strNodeInfo>& list);
    void RebuildCables(EDataType type, std::vector<strNodeInfo>* list);
    void ComputeLanes(EDataType type);
    void AppendConnectedPlugs(CTarnBaseNode* node, bool audio, bool input, std::vector<CTarnBasePlug*>& plugs) const;
    // The busy indication for one edit; null without an indicator.
    std::shared_ptr<void> ShowBusy() const { return m_busyIndicator ? m_busyIndicator() : nullptr; }

    std::uint32_t m_nInterfaceNum = 0;
    CTarnAppMgr* m_pAppMgr = nullptr;
    BusyIndicator m_busyIndicator;
    std::vector<CConnection*> m_AudioConnections;
    std::vector<CConnection*> m_MIDIConnections;
    std::vector<CConnection*> m_WClkConnections;
    PanelLayout m_Audio;
    PanelLayout m_MIDI;
    PanelLayout m_WClk;
    std::uint32_t m_nWClkBusNum = 0;
    std::vector<std::uint32_t> m_UsedPlugX;
    std::vector<std::uint32_t> m_UsedPlugY;
};

// Inserts a display record before the first one of the same area with a larger slot, else at the end: the list
// keeps traversal order, and each area's records are in slot order among themselves.
void TarnInsertNodeInfo(std::vector<strNodeInfo>& list, strNodeInfo&& info);
