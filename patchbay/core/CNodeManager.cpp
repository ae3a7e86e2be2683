// The node manager's layout: areas, slots, panel sizes, node positions, plug points and the node lists.
#include "CNodeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CNodeAdapter.h"
#include "CNodeManagerWalk.h"
#include "NodeColorTable.h"
#include "TarnMIDINode.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"

CNodeManager* CNodeManager::sCurrNodeManager = nullptr;

namespace {

using namespace tarn_node_layout;

// Panel frame: the left column and top row are drawn inside this margin; the right column and bottom row sit
// this far in from the far edges.
constexpr std::int32_t kFrameX = 135;
constexpr std::int32_t kFrameY = 117;
// Room between two node boxes of one strip.
constexpr std::uint32_t kNodeGap = 28;
// Where the first node of each border strip starts with lanes of the minimum width.
constexpr std::uint32_t kTopRowStart = 155;
constexpr std::uint32_t kBottomRowStart = 157;
constexpr std::uint32_t kLeftColumnStart = 137;
constexpr std::uint32_t kRightColumnStart = 139;
// The fixed margin around the laid-out nodes, and the centre node's box.
constexpr std::uint32_t kInnerMargin = 20;
constexpr std::uint32_t kCentreWidth = 285;
// Plugs closer than this spread out from the start of the side instead, this far apart.
constexpr double kMinPlugStep = 5.0;
constexpr std::uint32_t kDensePlugSpacing = 5;
constexpr std::uint32_t kDensePlugStart = 2;
// Connection points lie just outside the node box, whose depth across its strip is fixed.
constexpr std::int32_t kColumnPointX = 130;
constexpr std::int32_t kRowPointY = 112;
constexpr std::int32_t kFarSidePoint = 14;

enum LaneIndex : std::size_t { kLaneLeft = 0, kLaneRight = 1, kLaneTop = 2, kLaneBottom = 3 };

// The panel node of a device for a kind: its audio node for audio and word clock, else its MIDI node.
CTarnBaseNode* PanelNode(CTarnNodeList& list, EDataType type) {
    // The panel node also supplies the position, so word clock shares its area and slot with audio
    // while MIDI keeps its own.
    if (type == kMIDIData) return list.GetMIDINode();
    return list.GetAudioNode();
}

// Input and output counts of a device on a panel.
std::pair<std::uint32_t, std::uint32_t> PlugCounts(CTarnNodeList& list, EDataType type) {
    // The nodes are used without a null test, so the device must already have the node of the
    // asked kind, and for word clock an audio node with its word-clock node.
    if (type == kMIDIData) {
        const CTarnMIDINode* midi = list.GetMIDINode();
        return {midi->GetInPlugNum(), midi->GetOutPlugNum()};
    }
    const CTarnAudioNode* audio = list.GetAudioNode();
    if (type == kWClkData) return {audio->GetWClkNode()->GetInPlugNum(), audio->GetWClkNode()->GetOutPlugNum()};
    return {audio->GetInPlugNum(), audio->GetOutPlugNum()};
}

// Length of a node box along its strip. Class 0 counts as 1 and anything above 3 as 3, which keeps
// the table index within 0 to 2.
std::uint32_t StripExtent(ENodeAreaType area, std::uint32_t sizeClass) {
    const std::uint32_t index = std::clamp<std::uint32_t>(sizeClass, 1, 3) - 1;
    return IsColumn(area) ? CNodeManager::m_LR_NodeSize[index] : CNodeManager::m_UD_NodeSize[index];
}

}  // namespace

CNodeManager::CNodeManager() { sCurrNodeManager = this; }

CNodeManager::~CNodeManager() {
    DeleteConnection();
    // A later manager may have taken over the pointer by now; it must survive the end of this one.
    if (sCurrNodeManager == this) sCurrNodeManager = nullptr;
}

void CNodeManager::SetAppMgr(CTarnAppMgr* manager) {
    // The cables and slot tables describe the old model, so they go before the switch. A null
    // manager is allowed: the passes over the devices then return at once and the panels keep size
    // 0.
    DeleteConnection();
    m_pAppMgr = manager;
    m_nInterfaceNum = manager != nullptr ? manager->GetNumberOfInterface() : 0;
    RebuildConnection();
}

CNodeManager::PanelLayout& CNodeManager::Layout(EDataType type) {
    return type == kMIDIData ? m_MIDI : (type == kWClkData ? m_WClk : m_Audio);
}

const CNodeManager::PanelLayout& CNodeManager::Layout(EDataType type) const {
    return type == kMIDIData ? m_MIDI : (type == kWClkData ? m_WClk : m_Audio);
}

CPoint CNodeManager::GetPanelSize(EDataType type) const {
    const PanelLayout& layout = Layout(type);
    return {static_cast<std::int32_t>(layout.size[0]), static_cast<std::int32_t>(layout.size[1])};
}

std::array<std::uint32_t, 4> CNodeManager::GetLanes(EDataType type) const { return Layout(type).lanes; }

const CNodeManager::strPosition& CNodeManager::GetPosition(EDataType type) const { return Layout(type).position; }

// Needs the panel size from the last layout. A panel of 600 by 400 has its centre at (135, 117)
// with size 330 by 166, that is 600 - 2 * 135 and 400 - 2 * 117. An area outside the listed ones
// leaves origin and size as they were.
void CNodeManager::GetArea(EDataType type, ENodeAreaType area, CPoint& origin, CPoint& size) const {
    const PanelLayout& layout = Layout(type);
    const auto w = static_cast<std::int32_t>(layout.size[0]);
    const auto h = static_cast<std::int32_t>(layout.size[1]);
    switch (area) {
    case kLeftColumn: origin = {2, kFrameY}; size = {kFrameX - 3, h - 2 * kFrameY}; break;
    case kTopRow: origin = {kFrameX, 2}; size = {w - 2 * kFrameX, kFrameY - 3}; break;
    case kBottomRow: origin = {kFrameX, h - kFrameY}; size = {w - 2 * kFrameX, kFrameY - 3}; break;
    case kRightColumn: origin = {w - kFrameX, kFrameY}; size = {kFrameX - 2, h - 2 * kFrameY}; break;
    case kCentreArea: origin = {kFrameX, kFrameY}; size = {w - 2 * kFrameX, h - 2 * kFrameY}; break;
    case kWholePanel: origin = {0, 0}; size = {w, h}; break;
    default: break;
    }
}

void CNodeManager::FreeSlotSizes() {
    for (PanelLayout* layout : {&m_Audio, &m_MIDI, &m_WClk}) {
        for (std::uint32_t a = 0; a < kBorderAreaCount; ++a) {
            layout->slotSize[a].reset();
            // The count must fall together with its table, because SlotSizeClass uses it as the
            // bound for reading the table.
            layout->slotCount[a] = 0;
        }
    }
}

// Closes the gaps in each border area's slots, writes the new slots back into the model and
// records each slot's size class. A node's position holds the area in x and the slot in y. Old
// slots 3, 0, 3, met in that order, become 1, 0, 2: sorted they are 0, 3, 3, and each node takes
// the index of its first untaken match. Word clock needs no pass of its own since its nodes sit
// where the audio nodes do.
void CNodeManager::ChkAreaCnt() {
    if (m_pAppMgr == nullptr) return;
    for (const EDataType type : {kAudioData, kMIDIData}) {
        std::array<std::uint32_t, kBorderAreaCount> counts{};
        ForEachDevice(m_pAppMgr, [&](CTarnNodeList& list) {
            // A negative area becomes a huge unsigned value here, so the one test below leaves it
            // out together with the centre.
            const auto area = static_cast<std::uint32_t>(PanelNode(list, type)->GetPosition().x);
            if (area < kBorderAreaCount) ++counts[area];
        });
        // Each area's old slots, one above, ascending; equal slots keep the order they were met in.
        std::array<std::vector<std::uint32_t>, kBorderAreaCount> order;
        ForEachDevice(m_pAppMgr, [&](CTarnNodeList& list) {
            const CPoint p = PanelNode(list, type)->GetPosition();
            const auto area = static_cast<std::uint32_t>(p.x);
            if (area >= kBorderAreaCount) return;
            // Stored one higher so that old slot 0 becomes 1 and the value 0 is free to mark an
            // entry as taken.
            const std::uint32_t value = static_cast<std::uint32_t>(p.y) + 1;
            auto& values = order[area];
            values.insert(std::upper_bound(values.begin(), values.end(), value), value);
        });
        std::array<PanelLayout*, 2> targets{&Layout(type), type == kAudioData ? &m_WClk : nullptr};
        for (std::uint32_t a = 0; a < kBorderAreaCount; ++a) {
            for (PanelLayout* layout : targets) {
                if (layout == nullptr) continue;
                layout->slotCount[a] = counts[a] + 2;
                // The array starts zeroed, and the two spare entries stay 0, which SlotSizeClass
                // reads as the smallest node.
                layout->slotSize[a] = std::make_unique<std::uint8_t[]>(counts[a] + 2);
            }
        }
        ForEachDevice(m_pAppMgr, [&](CTarnNodeList& list) {
            CTarnBaseNode* node = PanelNode(list, type);
            const CPoint p = node->GetPosition();
            const auto area = static_cast<std::uint32_t>(p.x);
            if (area >= kBorderAreaCount) return;
            auto& values = order[area];
            const auto found = std::find(values.begin(), values.end(), static_cast<std::uint32_t>(p.y) + 1);
            if (found == values.end()) return;
            *found = 0;  // taken: the next node with the same old slot gets the next one
            const auto slot = static_cast<std::uint32_t>(found - values.begin());
            const auto [inputs, outputs] = PlugCounts(list, type);
            Layout(type).slotSize[area][slot] = static_cast<std::uint8_t>(GetNodeSize(inputs, outputs));
            if (type == kAudioData) m_WClk.slotSize[area][slot] = 1;
            // Only this node's own position changes, and each device's old slot is read before its
            // new one is written, so the matching by old slot holds for the nodes still to come.
            node->SetPosition({p.x, static_cast<std::int32_t>(slot)});
        });
    }
}

void CNodeManager::ChkSizeAudio() { ChkSize(kAudioData); }
void CNodeManager::ChkSizeMIDI() { ChkSize(kMIDIData); }
void CNodeManager::ChkSizeWClk() { ChkSize(kWClkData); }

// Measures how far each strip reaches and derives the panel size from the longest one. Only the
// area of a node matters here, not its slot, so the order of the nodes has no effect on the
// result.
void CNodeManager::ChkSize(EDataType type) {
    if (m_pAppMgr == nullptr) return;
    PanelLayout& layout = Layout(type);
    strPosition& pos = layout.position;
    pos.nTopRowEnd = kTopRowStart;
    pos.nBottomRowEnd = kBottomRowStart;
    pos.nLeftColumnEnd = kLeftColumnStart;
    pos.nRightColumnEnd = kRightColumnStart;
    std::uint32_t centreWidth = 0;
    std::uint32_t centreHeight = 0;
    bool centreSeen = false;
    // Each further node of a strip starts a gap after the one before.
    const auto grow = [](std::uint32_t& end, std::uint32_t start, std::uint32_t extent) {
        // An end still at its start means an empty strip, so the first node gets no gap. Two class
        // 1 nodes in the left column reach 137 + 82 = 219, then 219 + 28 + 82 = 329.
        end += (end == start ? 0 : kNodeGap) + extent;
    };
    ForEachDevice(m_pAppMgr, [&](CTarnNodeList& list) {
        CTarnBaseNode* node = PanelNode(list, type);
        // For word clock the panel node is the audio node, whose colour belongs to the audio pass.
        // The flag is cleared so that the next layout keeps the colour, and since the colour is
        // set at once, a second new device in the same pass already counts it as used.
        if (type != kWClkData && node->IsNewNode()) {
            node->SetBackColor(GetNewColor(type == kAudioData));
            node->ClearNewNodeFlag();
        }
        const auto [inputs, outputs] = PlugCounts(list, type);
        const std::uint32_t sc = GetNodeSize(inputs, outputs);
        switch (AreaOf(node->GetPosition())) {
        case kLeftColumn: grow(pos.nLeftColumnEnd, kLeftColumnStart, m_LR_NodeSize[sc - 1]); break;
        case kRightColumn: grow(pos.nRightColumnEnd, kRightColumnStart, m_LR_NodeSize[sc - 1]); break;
        case kTopRow: grow(pos.nTopRowEnd, kTopRowStart, m_UD_NodeSize[sc - 1]); break;
        case kBottomRow: grow(pos.nBottomRowEnd, kBottomRowStart, m_UD_NodeSize[sc - 1]); break;
        case kCentreArea:
            // The centre displays a single node, so only the first one met there is measured, the
            // same one FillNodeList lists.
            if (!centreSeen) {
                centreSeen = true;
                centreHeight = m_LR_NodeSize[sc - 1] + kLeftColumnStart;
                centreWidth = kCentreWidth;
            }
            break;
        default: break;
        }
    });
    // The strip ends already include the left or top frame, so the inner size is measured from the
    // panel's edge. A left column ending at 329, if it is the longest, gives an inner height of
    // 349 and a panel height of 349 + 117 = 466.
    pos.nInnerWidth = std::max({pos.nTopRowEnd, pos.nBottomRowEnd, centreWidth}) + kInnerMargin;
    pos.nInnerHeight = std::max({pos.nLeftColumnEnd, pos.nRightColumnEnd, centreHeight}) + kInnerMargin;
    // An empty row or column still leaves room for one smallest node.
    if (pos.nInnerWidth == kBottomRowStart + kInnerMargin) pos.nInnerWidth += m_LR_NodeSize[0];
    // The right column's start is the larger of the two, so this equality holds only when both
    // columns are empty and no node is in the centre.
    if (pos.nInnerHeight == kRightColumnStart + kInnerMargin) pos.nInnerHeight += m_UD_NodeSize[0];
    // Room for widened cable lanes is not included. RebuildConnection adds it afterwards, so
    // running this pass alone later drops that room again.
    layout.size = {pos.nInnerWidth + kFrameX, pos.nInnerHeight + kFrameY};
}

// Picks the colour that the fewest devices on the panel use; on a tie the earlier table entry
// wins. Colours outside the table are not counted. The device being coloured is counted too, with
// the colour it has at that moment.
COLORREF CNodeManager::GetNewColor(bool audio) const {
    if (m_pAppMgr == nullptr) return NodeColorTbl[0];
    std::array<std::uint32_t, kNodeColorCount> uses{};
    ForEachDevice(m_pAppMgr, [&](CTarnNodeList& list) {
        const COLORREF colour = PanelNode(list, audio ? kAudioData : kMIDIData)->GetBackColor();
        const auto found = std::find(std::begin(NodeColorTbl), std::end(NodeColorTbl), colour);
        if (found != std::end(NodeColorTbl)) ++uses[static_cast<std::size_t>(found - std::begin(NodeColorTbl))];
    });
    return NodeColorTbl[static_cast<std::size_t>(std::min_element(uses.begin(), uses.end()) - uses.begin())];
}

std::uint32_t CNodeManager::SlotSizeClass(EDataType type, ENodeAreaType area, std::uint32_t slot) const {
    if (type == kWClkData) return 1;
    const PanelLayout& layout = Layout(type);
    // A slot past the table (a drop target) or not yet filled counts as the smallest node.
    if (area >= kBorderAreaCount || slot >= layout.slotCount[area] || !layout.slotSize[area]) return 1;
    // The spare entries hold 0, which no size class uses, so they are raised to 1.
    return std::max<std::uint32_t>(layout.slotSize[area][slot], 1);
}

// Turns an area and slot into the top left corner of the node box by adding up the boxes and gaps
// of all earlier slots. ChkAreaCnt must have filled the slot sizes, and the extents must come from
// ChkSize, since the far strips and the centre are placed by the inner size.
CPoint CNodeManager::GetNodeDispPos(EDataType type, CPoint position, const strPosition* extents) const {
    const PanelLayout& layout = Layout(type);
    const strPosition& pos = extents != nullptr ? *extents : layout.position;
    const ENodeAreaType area = AreaOf(position);
    const std::uint32_t rowStart = kFrameX + layout.lanes[kLaneLeft];
    const std::uint32_t columnStart = kFrameY + layout.lanes[kLaneTop];
    std::uint32_t start = 0;
    switch (area) {
    case kLeftColumn: start = columnStart; break;
    case kRightColumn: start = columnStart + 2; break;
    case kTopRow: start = rowStart; break;
    case kBottomRow: start = rowStart + 2; break;
    case kCentreArea:
        // The slot is ignored here because the centre has one place. The subtraction is unsigned,
        // so an inner width below 175 would wrap round; ChkSize gives at least 305 once a node
        // sits in the centre.
        return {static_cast<std::int32_t>((pos.nInnerWidth - 175u) / 2 + 90), static_cast<std::int32_t>(kLeftColumnStart)};
    default: return {0, 0};
    }
    const auto slot = static_cast<std::uint32_t>(std::max(position.y, 0));
    // With lanes of 20, slot 1 of the left column after a class 1 node starts at 117 + 20 + 82 +
    // 28 = 247.
    for (std::uint32_t i = 0; i < slot; ++i) start += StripExtent(area, SlotSizeClass(type, area, i)) + kNodeGap;
    const auto s = static_cast<std::int32_t>(start);
    switch (area) {
    case kLeftColumn: return {5, s};
    // The far strips follow the inner size alone. The extra lane width is added later by
    // SetLanesFromCables, to the box and its plug points together.
    case kRightColumn: return {static_cast<std::int32_t>(pos.nInnerWidth + 14), s};
    case kTopRow: return {s, 5};
    default: return {s, static_cast<std::int32_t>(pos.nInnerHeight + 14)};
    }
}

// Spreads count plugs evenly over half the side, or over the whole side for a one-sided node, and
// puts the point just outside the box on the edge facing the panel's middle. It also records the
// pixel line taken, so a call changes the result of later calls until ClearPlugPos.
CPoint CNodeManager::GetPlugPoint(std::uint32_t index, std::uint32_t count, CPoint nodePos, std::uint32_t sizeClass,
                                  ENodeAreaType area, std::uint8_t kind) {
    if (area > kCentreArea) return {0, 0};
    const bool column = IsColumn(area);
    const std::uint32_t extent = StripExtent(area, sizeClass);
    // Dividing by count + 1 leaves a margin at both ends. One input on a class 1 column node at y
    // 137 gets a step of 41 / 2 = 20.5 and lands on 157; the single output lands 41 lower, on 198.
    const double step = kind == kOneSidedPlugPoint ? static_cast<double>(extent) / (count + 1.0)
                                                   : (extent * 0.5) / (count + 1.0);
    const double base = column ? nodePos.y : nodePos.x;
    // On a class 3 node, half the side is 161 pixels: 31 plugs still get a step just over 5 and
    // are spread evenly, while 32 fall below it and are packed 5 apart from pixel 2 on.
    const double raw = step <= kMinPlugStep ? base + kDensePlugStart + static_cast<double>(kDensePlugSpacing) * index
                                            : base + step * (index + 1.0);
    // Clamping comes before the conversion because turning a negative or too large double into an
    // unsigned integer is undefined.
    std::uint32_t offset =
        static_cast<std::uint32_t>(std::clamp(std::trunc(raw), 0.0, double(std::numeric_limits<std::uint32_t>::max())));
    if (kind == kOutputPlugPoint) offset += extent / 2;
    // Two plugs must not share a pixel line, or their cables would merge; one pixel apart is enough.
    std::vector<std::uint32_t>& used = column ? m_UsedPlugY : m_UsedPlugX;
    if (GetPlugPos(used, offset)) ++offset;
    used.push_back(offset);
    const auto o = static_cast<std::int32_t>(offset);
    switch (area) {
    case kRightColumn: return {nodePos.x - kFarSidePoint, o};
    case kTopRow: return {o, nodePos.y + kRowPointY};
    case kBottomRow: return {o, nodePos.y - kFarSidePoint};
    default: return {nodePos.x + kColumnPointX, o};
    }
}

bool CNodeManager::GetPlugPos(const std::vector<std::uint32_t>& used, std::uint32_t value) {
    return std::find(used.begin(), used.end(), value) != used.end();
}

void CNodeManager::ClearPlugPos() {
    m_UsedPlugX.clear();
    m_UsedPlugY.clear();
}

// The answer has to lie within 1 to 3, as ChkSize indexes the size tables with it minus one and no
// further check.
std::uint32_t CNodeManager::GetNodeSize(std::uint32_t inputs, std::uint32_t outputs) {
    return strNodeInfo::SizeClassFor(inputs, outputs);
}

void TarnInsertNodeInfo(std::vector<strNodeInfo>& list, strNodeInfo&& info) {
    // Only a strictly larger slot stops the search, so a record with an equal slot goes after
    // those already there.
    const auto before = std::find_if(list.begin(), list.end(), [&](const strNodeInfo& other) {
        return other.area == info.area && other.slot > info.slot;
    });
    list.insert(before, std::move(info));
}

// Adds one display record per device to the list, which is not emptied first. The slot tables and
// extents must be current, so ChkAreaCnt and ChkSize come before it. A word-clock list owns the
// adapters made here and must be released with Delete_Vector_NodeInfo; audio and MIDI records
// point at nodes of the model.
void CNodeManager::FillNodeList(EDataType type, std::vector<strNodeInfo>& list) {
    if (m_pAppMgr == nullptr) return;
    PanelLayout& layout = Layout(type);
    bool centreListed = false;
    ForEachDevice(m_pAppMgr, [&](CTarnNodeList& device) {
        CTarnBaseNode* node = PanelNode(device, type);
        const CPoint stored = node->GetPosition();
        const ENodeAreaType area = AreaOf(stored);
        const auto [inputs, outputs] = PlugCounts(device, type);
        const std::uint32_t sc = GetNodeSize(inputs, outputs);
        const CPoint position = GetNodeDispPos(type, stored, &layout.position);
        if (area == kCentreArea) {
            if (centreListed) return;  // the centre shows one node
            centreListed = true;
        }
        strNodeInfo info;
        info.area = area;
        info.slot = static_cast<std::uint32_t>(stored.y);
        info.sizeClass = sc;
        info.position = position;
        std::uint8_t inKind = kInputPlugPoint;
        std::uint8_t outKind = kOutputPlugPoint;
        if (type == kWClkData) {
            auto* adapter = new CNodeAdapter;
            adapter->m_pWClkNode = device.GetAudioNode()->GetWClkNode();
            adapter->m_pAudioNode = device.GetAudioNode();
            info.node = adapter;
            // A word-clock node with plugs in one direction only uses its whole side. Audio and
            // MIDI nodes keep to the halves even then.
            if (outputs == 0) inKind = kOneSidedPlugPoint;
            if (inputs == 0) outKind = kOneSidedPlugPoint;
        } else {
            info.node = node;
        }
        for (std::uint32_t i = 0; i < inputs; ++i) {
            info.inputPoints.push_back(GetPlugPoint(i, inputs, position, sc, area, inKind));
        }
        for (std::uint32_t i = 0; i < outputs; ++i) {
            info.outputPoints.push_back(GetPlugPoint(i, outputs, position, sc, area, outKind));
        }
        TarnInsertNodeInfo(list, std::move(info));
    });
    // Runs after the loop because the shift has to reach every record, together with its plug
    // points.
    SetLanesFromCables(type, list);
    // The taken lines count for one panel only; left in place, they would push the plugs of the
    // next list aside.
    ClearPlugPos();
}

void CNodeManager::GetAudioNodeList(std::vector<strNodeInfo>& list) { FillNodeList(kAudioData, list); }
void CNodeManager::GetMIDINodeList(std::vector<strNodeInfo>& list) { FillNodeList(kMIDIData, list); }
void CNodeManager::GetWClkNodeList(std::vector<strNodeInfo>& list) { FillNodeList(kWClkData, list); }

// Takes the lane widths from the cables now held and moves the far strips outward by the excess.
// If the left lane is 15 over the minimum and the right one is at it, the right column moves by
// 15. Nodes at the near edges stay, since the lanes lie between them and the middle.
void CNodeManager::SetLanesFromCables(EDataType type, std::vector<strNodeInfo>& list) {
    PanelLayout& layout = Layout(type);
    if (type == kWClkData) {
        layout.lanes = {kMinLane, kMinLane, kMinLane, kMinLane};
        return;
    }
    ComputeLanes(type);
    const auto [left, right, top, bottom] = layout.lanes;
    if (std::max({left, right, top, bottom}) <= kMinLane) return;
    const auto dx = static_cast<std::int32_t>(left + right - 2 * kMinLane);
    const auto dy = static_cast<std::int32_t>(top + bottom - 2 * kMinLane);
    for (strNodeInfo& info : list) {
        // A right column node moves only sideways and a bottom row node only downwards. Plug
        // points are absolute, not relative to the box, so they need the same shift.
        if (info.area == kRightColumn) {
            info.position.x += dx;
            for (CPoint& p : info.inputPoints) p.x += dx;
            for (CPoint& p : info.outputPoints) p.x += dx;
        } else if (info.area == kBottomRow) {
            info.position.y += dy;
            for (CPoint& p : info.inputPoints) p.y += dy;
            for (CPoint& p : info.outputPoints) p.y += dy;
        }
    }
}

void CNodeManager::Delete_Vector_NodeInfo(EDataType type, std::vector<strNodeInfo>* list) {
    if (list == nullptr) return;
    // The kind must be the one the list was filled for: only word-clock records hold adapters, so
    // the cast and the delete would be wrong on audio or MIDI records, whose nodes the model
    // keeps.
    if (type == kWClkData) {
        for (strNodeInfo& info : *list) {
            delete static_cast<CNodeAdapter*>(info.node);
            info.node = nullptr;
        }
    }
    list->clear();
}

// Each step feeds the next: slots and extents place the nodes, the node lists give the cables
// their ends, and the finished cables decide how much the panels grow. DeleteConnection comes
// before ChkAreaCnt because it also drops the slot tables that ChkAreaCnt fills.
void CNodeManager::RebuildConnection() {
    for (PanelLayout* layout : {&m_Audio, &m_MIDI, &m_WClk}) layout->size = {0, 0};
    m_Audio.lanes = m_MIDI.lanes = {kMinLane, kMinLane, kMinLane, kMinLane};
    DeleteConnection();
    ChkAreaCnt();
    ChkSizeAudio();
    ChkSizeMIDI();
    ChkSizeWClk();
    // Working lists, laid out before any cable exists, so with lanes of the minimum width and unshifted.
    std::vector<strNodeInfo> audioList, midiList, wclkList;
    GetAudioNodeList(audioList);
    GetMIDINodeList(midiList);
    GetWClkNodeList(wclkList);
    RebuildAudioConnection(&audioList);
    RebuildMIDIConnection(&midiList);
    RebuildWClkConnection(&wclkList);
    // Each lane past its minimum widens (left, right) or heightens (top, bottom) its panel.
    for (const EDataType type : {kAudioData, kMIDIData}) {
        std::uint32_t counts[5] = {};
        // Word clock is left out of this loop because its lanes stay at the minimum.
        RebuildConnectedPoint(type == kAudioData ? m_AudioConnections : m_MIDIConnections, counts);
        PanelLayout& layout = Layout(type);
        const auto grow = [](std::uint32_t& extent, std::uint32_t count) {
            // The lanes at their minimum are already part of the strip starts, so only the excess
            // is added. The test also keeps the unsigned subtraction from wrapping when there are
            // few cables or none.
            if (kCableSpacing * count > kMinLane) extent += kCableSpacing * count - kMinLane;
        };
        grow(layout.size[0], counts[kLeftColumn]);
        grow(layout.size[0], counts[kRightColumn]);
        grow(layout.size[1], counts[kTopRow]);
        grow(layout.size[1], counts[kBottomRow]);
    }
    SetConnectedCable(kAudioData, m_AudioConnections, &audioList, &midiList, &wclkList);
    SetConnectedCable(kMIDIData, m_MIDIConnections, &audioList, &midiList, &wclkList);
    SetWClkConnectedCable(m_WClkConnections, &wclkList);
    // The adapters are needed until the word-clock cables have been placed. The other two lists
    // can simply go out of scope, as their nodes are not theirs.
    Delete_Vector_NodeInfo(kWClkData, &wclkList);
}

// Pointers obtained earlier from the GetAudioConnections family or through a hit-test map's cables
// must not be used after this.
void CNodeManager::DeleteConnection() {
    for (CConnection* cable : m_AudioConnections) delete cable;
    for (CConnection* cable : m_MIDIConnections) delete cable;
    for (CConnection* cable : m_WClkConnections) {
        // The plugs of a word-clock cable belong to the cable and go with it, while those of audio
        // and MIDI cables are left alone.
        for (CTarnBasePlug* plug : cable->m_InputPlugs) delete plug;
        for (CTarnBasePlug* plug : cable->m_OutputPlugs) delete plug;
        delete cable;
    }
    m_AudioConnections.clear();
    m_MIDIConnections.clear();
    m_WClkConnections.clear();
    // Until ChkAreaCnt runs again, every slot counts as holding the smallest node, so positions
    // worked out in between would be too close together.
    FreeSlotSizes();
}
