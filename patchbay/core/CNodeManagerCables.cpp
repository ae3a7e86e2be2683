// The node manager's cables: built from the connection records on the plugs, routed through the lanes beside the
// border areas or along buses across the centre, and the panels widened to make room for the lanes.
#include <algorithm>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CNodeManagerWalk.h"
#include "TarnMIDINode.h"

using namespace tarn_node_layout;

namespace {

// Grey for cables whose source is gone or disabled.
constexpr COLORREF kDisabledCableColor{77, 100, 110};
// Word-clock buses leave a node this far out before turning, further out for each later bus.
constexpr std::int32_t kBusOffset = 20;

// Climbs from the plug to its clock node and on to the audio node that owns the clock. A gap at
// either step gives null, which the callers test for.
const CTarnAudioNode* AudioNodeOf(const CTarnWClkPlug* plug) {
    const CTarnWClkNode* clock = plug != nullptr ? plug->GetOwner() : nullptr;
    return clock != nullptr ? clock->GetOwner() : nullptr;
}

// The node whose box a cable end is drawn on: the plug's own node, or for a word-clock end the device's audio node.
const CTarnBaseNode* NodeOfPlug(const CTarnBasePlug* plug) {
    if (const auto* audio = dynamic_cast<const CTarnAudioPlug*>(plug)) return audio->GetOwner();
    if (const auto* midi = dynamic_cast<const CTarnMIDIPlug*>(plug)) return midi->GetOwner();
    // Word-clock plugs travel in cables inside a CPlugAdapter, so they need the extra climb to the
    // audio node. A null plug or another kind fails all three casts and ends in null.
    if (const auto* adapter = dynamic_cast<const CPlugAdapter*>(plug)) return AudioNodeOf(adapter->m_pWClkPlug);
    return nullptr;
}

// A plug without a node gets kNoArea and not a border area, so callers can compare areas without a
// null test of their own.
ENodeAreaType AreaOfPlug(const CTarnBasePlug* plug) {
    const CTarnBaseNode* node = NodeOfPlug(plug);
    return node != nullptr ? AreaOf(node->GetPosition()) : kNoArea;
}

std::uint32_t SideCount(const CTarnBaseNode& node, EDataType type, bool input) {
    // The static casts trust the caller to pair type and node. Whatever is not MIDI is read as
    // audio, so a word-clock type must not be passed with a clock node.
    if (type == kMIDIData) {
        const auto& midi = static_cast<const CTarnMIDINode&>(node);
        return input ? midi.GetInPlugNum() : midi.GetOutPlugNum();
    }
    const auto& audio = static_cast<const CTarnAudioNode&>(node);
    return input ? audio.GetInPlugNum() : audio.GetOutPlugNum();
}

// The index isn't checked here; callers keep it below SideCount for the same node, type and side.
CTarnBasePlug* SidePlug(const CTarnBaseNode& node, EDataType type, bool input, std::uint32_t i) {
    if (type == kMIDIData) {
        const auto& midi = static_cast<const CTarnMIDINode&>(node);
        return input ? midi.GetMIDIIn(i) : midi.GetMIDIOut(i);
    }
    const auto& audio = static_cast<const CTarnAudioNode&>(node);
    return input ? audio.GetAudioIn(i) : audio.GetAudioOut(i);
}

// How many outputs from first on form one group: each has exactly one record, all naming one device, with peer
// plug IDs counting up by one. A lone output is a group of one.
template <typename OutputAt>
std::uint32_t GroupLength(std::uint32_t first, std::uint32_t outputs, OutputAt&& outputAt) {
    // An output with no record, or with several, can't start a group. It still counts as one, so
    // the callers' loops move forward.
    const CTarnPlugCommon* head = outputAt(first);
    if (head == nullptr || head->GetNumberOfConnection() != 1) return 1;
    std::uint32_t length = 1;
    // Example: four outputs with one record each to the same device, naming plugs 4, 5, 6 and 9,
    // give a length of 3 from the first output, because 9 is not 6 + 1. The fourth then starts its
    // own group.
    while (first + length < outputs) {
        const CTarnPlugCommon* next = outputAt(first + length);
        if (next == nullptr || next->GetNumberOfConnection() != 1) break;
        const tag_TarnConnectInfo* previous = outputAt(first + length - 1)->GetConnectionPoint(0);
        const tag_TarnConnectInfo* record = next->GetConnectionPoint(0);
        // The null tests must come first. In the first round previous is the head's own record, so
        // testing it also covers the head record that is read for its Guid.
        if (record == nullptr || previous == nullptr || record->Guid() != head->GetConnectionPoint(0)->Guid() ||
            record->plugID != previous->plugID + 1) {
            break;
        }
        ++length;
    }
    return length;
}

// The lane or corner shape from pout to pin; k counts the cables already in the source area's lane.
void AddLaneOrCorner(std::vector<CPoint>& points, CPoint pout, CPoint pin, ENodeAreaType outArea,
                     ENodeAreaType inArea, std::uint32_t counters[5]) {
    // Two ends that both face sideways, or both don't, need a lane with two bends; ends of
    // different facing meet with a single corner. RebuildConnectedPoint uses the same test to size
    // the lanes, so the two must change together.
    if (FacesSideways(outArea) == FacesSideways(inArea)) {
        std::int32_t k = 0;
        // The counter rises before use, so the first cable of an area gets k = 1 and runs two
        // spacings from its plug, the second three, and so on. No two cables of one area share a
        // lane offset.
        if (outArea < 5) k = static_cast<std::int32_t>(++counters[outArea]);
        const std::int32_t beside = static_cast<std::int32_t>(kCableSpacing) * k + static_cast<std::int32_t>(kCableSpacing);
        switch (outArea) {
        case kLeftColumn:
        case kRightColumn: {
            // The lane lies to the right of the left column and to the left of the right column.
            // With pout (100, 40), pin (100, 200) and an offset of 20 from the left column, the
            // bends are (120, 40) and (120, 200).
            const std::int32_t x = outArea == kLeftColumn ? pout.x + beside : pout.x - beside;
            points.push_back({x, pout.y});
            points.push_back({x, pin.y});
            break;
        }
        case kTopRow:
        case kBottomRow: {
            // The rows mirror the columns with x and y swapped: below the plug for the top row,
            // above it for the bottom row.
            const std::int32_t y = outArea == kTopRow ? pout.y + beside : pout.y - beside;
            points.push_back({pout.x, y});
            points.push_back({pin.x, y});
            break;
        }
        default: break;
        }
    } else if (outArea == kLeftColumn || outArea == kRightColumn) {
        // The cable leaves a column horizontally, so the corner takes its height from the source:
        // pout (100, 40) to pin (300, 10) bends at (300, 40).
        points.push_back({pin.x, pout.y});
    } else if (outArea == kTopRow || outArea == kBottomRow) {
        // The cable leaves a row vertically, so here the corner keeps the source's x and takes the
        // target's y.
        points.push_back({pout.x, pin.y});
    }
    // The end point is added for every shape. A source outside the four border areas gets no bend,
    // and the cable runs straight to it.
    points.push_back(pin);
}

}  // namespace

COLORREF CConnection::GetCableColor() const {
    // Only the first output is asked, which is enough for a group because its outputs come from
    // one node. An empty cable takes the grey colour too.
    const CTarnBaseNode* node = m_OutputPlugs.empty() ? nullptr : NodeOfPlug(m_OutputPlugs.front());
    if (node == nullptr || node->IsDisableNode()) return kDisabledCableColor;
    return node->GetBackColor();
}

// The input flag names the side of the plug being looked for, which is the opposite of the side
// that holds the record. The last, unnamed argument has no effect.
CTarnBasePlug* CNodeManager::GetBasePlug(const tag_TarnConnectInfo* record, bool audio, bool input, bool) const {
    if (m_pAppMgr == nullptr || record == nullptr) return nullptr;
    const CTarnBaseNode* node = audio ? static_cast<const CTarnBaseNode*>(m_pAppMgr->SearchAudioNode(record->Guid()))
                                      : m_pAppMgr->SearchMIDINode(record->Guid());
    if (node == nullptr) return nullptr;
    const EDataType type = audio ? kAudioData : kMIDIData;
    // The plug number comes from a record that may not fit the node's present plug count, so it is
    // checked before SidePlug uses it as an index.
    if (record->plugID >= SideCount(*node, type, input)) return nullptr;
    return SidePlug(*node, type, input, record->plugID);
}

CTarnBasePlug* CNodeManager::FindBasePlug(const tag_TarnConnectInfo* record, bool audio, bool input) {
    return sCurrNodeManager != nullptr ? sCurrNodeManager->GetBasePlug(record, audio, input) : nullptr;
}

CTarnWClkPlug* CNodeManager::GetWClkBasePlug(const tag_TarnConnectInfo* record, bool input) const {
    if (m_pAppMgr == nullptr || record == nullptr) return nullptr;
    // A word-clock record is matched by the Guid of the device's audio node; the clock node is
    // then reached through that node.
    CTarnAudioNode* audio = m_pAppMgr->SearchAudioNode(record->Guid());
    if (audio == nullptr) return nullptr;
    const CTarnWClkNode* clock = audio->GetWClkNode();
    return input ? clock->GetWClkIn(record->plugID) : clock->GetWClkOut(record->plugID);
}

void CNodeManager::RebuildAudioConnection(std::vector<strNodeInfo>* list) { RebuildCables(kAudioData, list); }
void CNodeManager::RebuildMIDIConnection(std::vector<strNodeInfo>* list) { RebuildCables(kMIDIData, list); }

// Cables are appended to the member list of the type, which is not emptied here, so cables already
// in it stay and also count towards the lane widths.
void CNodeManager::RebuildCables(EDataType type, std::vector<strNodeInfo>* list) {
    if (m_pAppMgr == nullptr) return;
    std::vector<CConnection*>& cables = type == kMIDIData ? m_MIDIConnections : m_AudioConnections;
    const bool audio = type == kAudioData;
    // A device in the centre area has no place on the border, so cables to it are left out, just
    // as the loop below skips it as a source.
    const auto shown = [&](const CTarnBasePlug* peer) { return peer != nullptr && AreaOfPlug(peer) != kCentreArea; };
    ForEachDevice(m_pAppMgr, [&](CTarnNodeList& device) {
        const CTarnBaseNode* node = audio ? static_cast<CTarnBaseNode*>(device.GetAudioNode()) : device.GetMIDINode();
        if (node->IsDisableNode() || AreaOf(node->GetPosition()) == kCentreArea) return;
        const std::uint32_t outputs = SideCount(*node, type, false);
        const auto outputAt = [&](std::uint32_t i) { return SidePlug(*node, type, false, i); };
        for (std::uint32_t i = 0; i < outputs;) {
            CTarnBasePlug* output = outputAt(i);
            const std::uint32_t records = output != nullptr ? output->GetNumberOfConnection() : 0;
            // An output without records gets length 1, so the index still advances; the
            // single-cable loop below then runs zero times.
            const std::uint32_t length = records == 0 ? 1 : GroupLength(i, outputs, outputAt);
            if (length > 1) {
                auto* cable = new CConnection;
                // Marks a plug as part of this cable for the views; never 0, which means a single cable.
                const auto groupID = static_cast<std::uint32_t>(cables.size() + 1);
                // One cable stands for the whole group. Source and peer are pushed together, so
                // entry n of the inputs always belongs to entry n of the outputs, even when a
                // hidden peer is skipped.
                for (std::uint32_t k = i; k < i + length; ++k) {
                    CTarnBasePlug* source = outputAt(k);
                    CTarnBasePlug* peer = GetBasePlug(source->GetConnectionPoint(0), audio, true);
                    if (!shown(peer)) continue;
                    cable->m_InputPlugs.push_back(peer);
                    cable->m_OutputPlugs.push_back(source);
                    peer->SetGroupID(groupID);
                    source->SetGroupID(groupID);
                }
                // The cable is added even if every peer was skipped and both plug lists are empty,
                // which is why later passes test for empty lists before calling front().
                cables.push_back(cable);
            } else {
                // Each record of a lone output gets its own cable: an output with three shown
                // peers yields three cables that share it as their source.
                for (std::uint32_t r = 0; r < records; ++r) {
                    CTarnBasePlug* peer = GetBasePlug(output->GetConnectionPoint(r), audio, true);
                    if (!shown(peer)) continue;
                    auto* cable = new CConnection;
                    cable->m_InputPlugs.push_back(peer);
                    cable->m_OutputPlugs.push_back(output);
                    // Zero overwrites a group number that an earlier pass may have left on the
                    // plug.
                    peer->SetGroupID(0);
                    output->SetGroupID(0);
                    cables.push_back(cable);
                }
            }
            i += length;
        }
    });
    // Must follow the loop above, since the widths come from the finished cable list; the shifts
    // below then use them.
    ComputeLanes(type);
    const auto [left, right, top, bottom] = Layout(type).lanes;
    // Without a node list, or with all four lanes at the minimum, there is nothing to move.
    if (list == nullptr || std::max({left, right, top, bottom}) <= kMinLane) return;
    const auto l = static_cast<std::int32_t>(left), r = static_cast<std::int32_t>(right);
    const auto t = static_cast<std::int32_t>(top), b = static_cast<std::int32_t>(bottom);
    const auto minLane = static_cast<std::int32_t>(kMinLane);
    for (strNodeInfo& info : *list) {
        switch (info.area) {
        // The right column is pushed by the growth of both side lanes. If the minimum were 40 and
        // the lanes 60 and 50, it would move by 60 + 50 - 80 = 30. It then falls through, because
        // both columns also move down by the growth of the top lane.
        case kRightColumn: info.position.x += l + r - 2 * minLane; [[fallthrough]];
        case kLeftColumn: info.position.y += t - minLane; break;
        // The same for the rows: the bottom row moves down by the growth of the top and bottom
        // lanes, and both rows move right by the growth of the left lane.
        case kBottomRow: info.position.y += t + b - 2 * minLane; [[fallthrough]];
        case kTopRow: info.position.x += l - minLane; break;
        default: break;
        }
    }
}

void CNodeManager::ComputeLanes(EDataType type) {
    PanelLayout& layout = Layout(type);
    // Word-clock lanes keep the minimum width whatever the number of cables, so the nodes in that
    // panel are not pushed apart.
    if (type == kWClkData) {
        layout.lanes = {kMinLane, kMinLane, kMinLane, kMinLane};
        return;
    }
    std::uint32_t counts[5] = {};
    RebuildConnectedPoint(type == kMIDIData ? m_MIDIConnections : m_AudioConnections, counts);
    // A lane grows by one spacing per cable but never falls below the minimum. With a spacing of
    // 10 and a minimum of 40, three cables leave it at 40 and six make it 60.
    const auto lane = [](std::uint32_t n) { return std::max(kMinLane, kCableSpacing * n); };
    layout.lanes = {lane(counts[kLeftColumn]), lane(counts[kRightColumn]), lane(counts[kTopRow]),
                    lane(counts[kBottomRow])};
}

void CNodeManager::RebuildWClkConnection(std::vector<strNodeInfo>*) {
    // Reset before the early return, so without an app manager the routing step finds zero buses
    // and stops.
    m_nWClkBusNum = 0;
    if (m_pAppMgr == nullptr) return;
    ForEachDevice(m_pAppMgr, [&](CTarnNodeList& device) {
        CTarnAudioNode* audio = device.GetAudioNode();
        if (audio->IsDisableNode()) return;
        const CTarnWClkNode* clock = audio->GetWClkNode();
        const std::uint32_t outputs = clock->GetOutPlugNum();
        const auto outputAt = [&](std::uint32_t i) { return clock->GetWClkOut(i); };
        for (std::uint32_t i = 0; i < outputs;) {
            CTarnWClkPlug* output = outputAt(i);
            const std::uint32_t records = output != nullptr ? output->GetNumberOfConnection() : 0;
            // An output without records takes no bus number, so it leaves no gap between the
            // buses.
            if (records == 0) {
                ++i;
                continue;
            }
            const std::uint32_t length = GroupLength(i, outputs, outputAt);
            // Numbers start at 1 and are given per output or group, not per cable, so all cables
            // that fan out from one output share a bus. The number is used up even if no peer
            // turns out to be shown.
            const std::uint32_t bus = ++m_nWClkBusNum;
            // Adds to the last connection in the list, so the caller must push one first. A
            // rejected peer returns false before anything is allocated and leaves that connection
            // unchanged.
            const auto addPair = [&](CTarnWClkPlug* source, const tag_TarnConnectInfo* record) {
                CTarnWClkPlug* peer = GetWClkBasePlug(record, true);
                const CTarnAudioNode* peerDevice = AudioNodeOf(peer);
                if (peerDevice == nullptr || AreaOf(peerDevice->GetPosition()) == kCentreArea) return false;
                // The cable lists hold base plugs, so each clock plug is wrapped in an adapter.
                // Both adapters are new for every pair, even when several cables share one source
                // plug.
                auto* in = new CPlugAdapter;
                in->m_pWClkPlug = peer;
                auto* out = new CPlugAdapter;
                out->m_pWClkPlug = source;
                m_WClkConnections.back()->m_InputPlugs.push_back(in);
                m_WClkConnections.back()->m_OutputPlugs.push_back(out);
                return true;
            };
            if (length > 1) {
                m_WClkConnections.push_back(new CConnection);
                m_WClkConnections.back()->m_nBusNo = bus;
                // The result is ignored for a group: pairs with a shown peer are kept, and the
                // connection stays even if it ends up empty.
                for (std::uint32_t k = i; k < i + length; ++k) addPair(outputAt(k), outputAt(k)->GetConnectionPoint(0));
            } else {
                for (std::uint32_t r = 0; r < records; ++r) {
                    m_WClkConnections.push_back(new CConnection);
                    m_WClkConnections.back()->m_nBusNo = bus;
                    if (!addPair(output, output->GetConnectionPoint(r))) {
                        // The connection was pushed just above and the failed pair added no
                        // adapters to it, so it can be removed without leaving any behind.
                        delete m_WClkConnections.back();
                        m_WClkConnections.pop_back();
                    }
                }
            }
            i += length;
        }
    });
}

// The counts array must have five entries and is cleared first. Only cables that will take the
// lane shape are counted, against the area of their source; corner cables use no lane.
void CNodeManager::RebuildConnectedPoint(const std::vector<CConnection*>& cables, std::uint32_t counts[5]) {
    std::fill(counts, counts + 5, 0u);
    for (const CConnection* cable : cables) {
        if (cable->m_OutputPlugs.empty() || cable->m_InputPlugs.empty()) continue;
        const ENodeAreaType outArea = AreaOfPlug(cable->m_OutputPlugs.front());
        const ENodeAreaType inArea = AreaOfPlug(cable->m_InputPlugs.front());
        // The range test must stay in front, since outArea is used as the index and an area
        // outside the five entries would write past the array.
        if (outArea < 5 && FacesSideways(outArea) == FacesSideways(inArea)) ++counts[outArea];
    }
}

strNodeInfo* CNodeManager::GetNodeInfo(EDataType type, const CTarnBaseNode* node, std::vector<strNodeInfo>* audioList,
                                       std::vector<strNodeInfo>* midiList, std::vector<strNodeInfo>*) {
    std::vector<strNodeInfo>* list = type == kAudioData ? audioList : (type == kMIDIData ? midiList : nullptr);
    if (list == nullptr) return nullptr;
    const auto found = std::find_if(list->begin(), list->end(), [&](const strNodeInfo& info) { return info.node == node; });
    // Points into the caller's vector, so it is valid only until that vector grows or is
    // reordered. Word-clock requests have no list here and get null.
    return found != list->end() ? &*found : nullptr;
}

int CNodeManager::GetConnectPoint(CTarnBasePlug* plug, CPoint& point, std::vector<strNodeInfo>* audioList,
                                  std::vector<strNodeInfo>* midiList, std::vector<strNodeInfo>* wclkList) const {
    // Anything but a MIDI plug is looked up as audio.
    const EDataType type = dynamic_cast<const CTarnMIDIPlug*>(plug) != nullptr ? kMIDIData : kAudioData;
    const CTarnBaseNode* node = NodeOfPlug(plug);
    const strNodeInfo* info = node != nullptr ? GetNodeInfo(type, node, audioList, midiList, wclkList) : nullptr;
    // The point is left as the caller set it, and the return value is 0 here as well as on
    // success.
    if (info == nullptr) return 0;
    // Finds the plug by pointer, so its position in the node gives the index into the stored
    // points; -1 means that it isn't on that side.
    const auto indexOn = [&](bool input) -> std::int64_t {
        for (std::uint32_t i = 0; i < SideCount(*node, type, input); ++i) {
            if (SidePlug(*node, type, input, i) == plug) return i;
        }
        return -1;
    };
    const std::int64_t in = indexOn(true);
    // The output side is searched only when the plug is not an input, so at most one of the two
    // indexes is valid.
    const std::int64_t out = in < 0 ? indexOn(false) : -1;
    if (in >= 0 && static_cast<std::size_t>(in) < info->inputPoints.size()) {
        point = info->inputPoints[static_cast<std::size_t>(in)];
    } else if (out >= 0 && static_cast<std::size_t>(out) < info->outputPoints.size()) {
        point = info->outputPoints[static_cast<std::size_t>(out)];
    } else if (!info->inputPoints.empty()) {
        // When the node has no stored point at the plug's index, the cable ends at the node's
        // first input point.
        point = info->inputPoints.front();
    }
    const auto [left, right, top, bottom] = Layout(type).lanes;
    const auto l = static_cast<std::int32_t>(left), r = static_cast<std::int32_t>(right);
    const auto t = static_cast<std::int32_t>(top), b = static_cast<std::int32_t>(bottom);
    const auto minLane = static_cast<std::int32_t>(kMinLane);
    // The stored point gets the same shift per area that RebuildCables gives to the node
    // positions. If one switch changes and the other doesn't, cables no longer end at their boxes.
    switch (info->area) {
    case kRightColumn: point.x += l + r - 2 * minLane; [[fallthrough]];
    case kLeftColumn: point.y += t - minLane; break;
    case kBottomRow: point.y += t + b - 2 * minLane; [[fallthrough]];
    case kTopRow: point.x += l - minLane; break;
    default: break;
    }
    return 0;
}

void CNodeManager::SetConnectedCable(EDataType type, std::vector<CConnection*>& cables,
                                     std::vector<strNodeInfo>* audioList, std::vector<strNodeInfo>* midiList,
                                     std::vector<strNodeInfo>* wclkList) {
    (void)type;
    // The counters start from zero on each call and are shared by all cables in it, so lane
    // offsets follow the order of the cable list and come out the same when the call is repeated.
    std::uint32_t counters[5] = {};
    for (CConnection* cable : cables) {
        if (cable->m_OutputPlugs.empty() || cable->m_InputPlugs.empty()) continue;
        CPoint pout, pin;
        // Only the first plug at each end is used, so a group is drawn as one line from its first
        // output to its first input.
        GetConnectPoint(cable->m_OutputPlugs.front(), pout, audioList, midiList, wclkList);
        GetConnectPoint(cable->m_InputPlugs.front(), pin, audioList, midiList, wclkList);
        // Replaces points from an earlier call, so routing again does not lengthen the path.
        cable->m_Points = {pout};
        AddLaneOrCorner(cable->m_Points, pout, pin, AreaOfPlug(cable->m_OutputPlugs.front()),
                        AreaOfPlug(cable->m_InputPlugs.front()), counters);
    }
}

void CNodeManager::SetWClkConnectedCable(std::vector<CConnection*>& cables, std::vector<strNodeInfo>*) {
    const std::uint32_t buses = m_nWClkBusNum;
    if (buses == 0) return;
    CPoint centre, centreSize;
    GetArea(kWClkData, kCentreArea, centre, centreSize);
    // Splits the height of the centre into buses + 1 bands so that no bus lies on its edge: a
    // height of 400 with three buses gives a step of 100 and buses 100, 200 and 300 below the top.
    const std::int32_t step = centreSize.y / static_cast<std::int32_t>(buses + 1);
    const std::int32_t rightEdge = centre.x + centreSize.x;
    std::uint32_t counters[5] = {};
    // The first plug point of a word-clock node on one side, as its node list places it.
    const auto firstPoint = [&](const CTarnWClkPlug* plug, bool input, ENodeAreaType& area) {
        const CTarnAudioNode* audio = AudioNodeOf(plug);
        const CTarnWClkNode* clock = plug->GetOwner();
        area = AreaOf(audio->GetPosition());
        const std::uint32_t ins = clock->GetInPlugNum(), outs = clock->GetOutPlugNum();
        // The kind depends on whether the node has plugs on the other side as well; a node with
        // inputs only or outputs only uses the one-sided placement.
        const std::uint8_t kind = input ? (outs > 0 ? kInputPlugPoint : kOneSidedPlugPoint)
                                        : (ins > 0 ? kOutputPlugPoint : kOneSidedPlugPoint);
        return GetPlugPoint(0, input ? ins : outs, GetNodeDispPos(kWClkData, audio->GetPosition(), &m_WClk.position),
                            GetNodeSize(ins, outs), area, kind);
    };
    for (CConnection* cable : cables) {
        if (cable->m_OutputPlugs.empty() || cable->m_InputPlugs.empty()) continue;
        const CTarnWClkPlug* source = static_cast<CPlugAdapter*>(cable->m_OutputPlugs.front())->m_pWClkPlug;
        const CTarnWClkPlug* target = static_cast<CPlugAdapter*>(cable->m_InputPlugs.front())->m_pWClkPlug;
        // firstPoint uses the audio node without a null test, so this check has to come before it.
        if (AudioNodeOf(source) == nullptr || AudioNodeOf(target) == nullptr) continue;
        ENodeAreaType outArea = kNoArea, inArea = kNoArea;
        const CPoint pout = firstPoint(source, false, outArea);
        const CPoint pin = firstPoint(target, true, inArea);
        cable->m_Points = {pout};
        const bool fansOut = source->GetNumberOfConnection() >= 2;
        // A single cable within one area, or between areas of different facing, takes the lane or
        // corner shape. What remains goes by bus: cables between two different areas of the same
        // facing, and every cable of an output with two or more records.
        if (!fansOut && (outArea == inArea || FacesSideways(outArea) != FacesSideways(inArea))) {
            AddLaneOrCorner(cable->m_Points, pout, pin, outArea, inArea, counters);
            continue;
        }
        // A bus across the centre, shared by every cable of one output.
        const auto k = static_cast<std::int32_t>(cable->m_nBusNo);
        // Bus numbers start at 1, so with the centre at y = 50 and a step of 100, bus 2 runs at y
        // = 250.
        const std::int32_t busY = centre.y + k * step;
        // The offset grows with the bus number, which keeps the vertical runs of different buses
        // beside one column apart.
        const std::int32_t out = kBusOffset + static_cast<std::int32_t>(kCableSpacing) * k;
        // Adds the points between a plug and the bus. A column needs two, one level with the plug
        // and one on the bus; a row needs one, since its cable drops straight onto the bus. Other
        // areas add none.
        const auto leave = [&](CPoint p, ENodeAreaType area, bool toBus) {
            std::int32_t x = 0;
            if (area == kLeftColumn) x = p.x + out;
            else if (area == kRightColumn) x = rightEdge - out;
            else if (area == kTopRow || area == kBottomRow) {
                cable->m_Points.push_back({p.x, busY});
                return;
            } else return;
            // The same two points are used in both directions, but the path is drawn in order:
            // leaving goes from plug height to the bus, arriving from the bus to plug height.
            if (toBus) {
                cable->m_Points.push_back({x, p.y});
                cable->m_Points.push_back({x, busY});
            } else {
                cable->m_Points.push_back({x, busY});
                cable->m_Points.push_back({x, p.y});
            }
        };
        leave(pout, outArea, true);
        leave(pin, inArea, false);
        cable->m_Points.push_back(pin);
    }
    // Runs once all cables are routed; the early return for zero buses skips it.
    ClearPlugPos();
}

// Returns a new map that the caller owns, built from the panel size and cable list of the type as
// they stand at the call, so the cables should be rebuilt and routed first. Any other type gives
// null.
CConnectionMap* CNodeManager::CreateConnectionsMap(EDataType type) const {
    switch (type) {
    case kAudioData: return new CConnectionMap(GetPanelSize(type), m_AudioConnections);
    case kMIDIData: return new CConnectionMap(GetPanelSize(type), m_MIDIConnections);
    case kWClkData: return new CConnectionMap(GetPanelSize(type), m_WClkConnections);
    default: return nullptr;
    }
}
