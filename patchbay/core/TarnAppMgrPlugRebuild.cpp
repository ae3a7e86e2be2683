// Rebuilding a node's plug arrays at new counts: fresh plugs from the plug table that keep the identity,
// connections and names of the plugs they replace. Plugs that fall away lose their connections first.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "TarnAppMgr.h"
#include "TarnBundleTables.h"
#include "TarnPlugKinds.h"

namespace {

// Writes text into the plug's 256-byte buffer, made first when the plug has none.
void WriteText(char* (CTarnPlugCommon::*get)() const, void (CTarnPlugCommon::*set)(char*), CTarnPlugCommon& to,
               const char* text) {
    if (text == nullptr) return;
    if ((to.*get)() == nullptr) (to.*set)(DupXMLstr(nullptr));
    const std::string copy(text, strnlen(text, kTarnTextSize - 1));
    TarnFormatText((to.*get)(), kTarnTextSize, "%s", copy.c_str());
}

// The new plug takes the old one's connection records.
void MoveRecords(CTarnPlugCommon& to, const CTarnPlugCommon& from) {
    const std::uint32_t count = from.GetNumberOfConnection();
    to.SetConnectionPoint(nullptr);
    to.SetNumberOfConnection(0);
    if (count == 0 || from.GetConnectionPoint(0) == nullptr) return;
    auto* records = new tag_TarnConnectInfo[count];
    for (std::uint32_t r = 0; r < count; ++r) records[r] = *from.GetConnectionPoint(r);
    to.SetConnectionPoint(records);
    to.SetNumberOfConnection(count);
}

// The new plug stands for the same plug as the old one: it keeps the old one's identity, its endpoint, link, MUX
// and implements ids, so that a document read and written again names its plugs as it did. The fill that follows
// gives only what the plug does not hold yet (and the implements id the plug table names).
void CarryIdentity(CTarnPlugCommon& to, const CTarnPlugCommon& from) {
    const struct {
        char* (CTarnPlugCommon::*get)() const;
        void (CTarnPlugCommon::*set)(char*);
    } ids[] = {{&CTarnPlugCommon::GetUniqueUUID, &CTarnPlugCommon::SetUniqueUUID},
               {&CTarnPlugCommon::GetSubUUID, &CTarnPlugCommon::SetSubUUID},
               {&CTarnPlugCommon::GetMuxPlugUUID, &CTarnPlugCommon::SetMuxPlugUUID},
               {&CTarnPlugCommon::GetImplementsUUID, &CTarnPlugCommon::SetImplementsUUID}};
    for (const auto& id : ids) {
        if ((from.*id.get)() != nullptr) (to.*id.set)(DupXMLstr((from.*id.get)()));
    }
}

// Old and new plug arrays of one side of a node, for a rebuild.
template <typename Plug>
struct SideRebuild {
    std::unique_ptr<Plug[]> old;
    std::uint32_t oldCount = 0;
    Plug* fresh = nullptr;
    std::uint32_t count = 0;
    // The plugs that carry over: below both the old array's length and the new count.
    std::uint32_t Kept() const { return old ? std::min(oldCount, count) : 0; }
};

// With apply, the side's plugs from count on lose their connections and the side's count becomes count; both
// sides are then rebuilt at their counts. Without the plug table the count is not raised past the plugs the node
// has, so that no count ever runs past its array.
template <typename Kind, typename Disconnect, typename Fill>
int RebuildPlugs(typename Kind::Node& node, bool input, std::uint32_t count, bool apply,
                              bool keepOutputNames, Disconnect disconnect, Fill fill) {
    using Plug = typename Kind::Plug;
    TarnBundleTable table("HALUUID");
    CFDictionaryRef plugTable = table.Dictionary();
    const std::uint32_t before[2] = {Kind::Count(node, false), Kind::Count(node, true)};
    if (apply) {
        if (plugTable == nullptr) count = std::min(count, before[input]);
        const CTarnBusList* bus = node.GetOwner() != nullptr ? node.GetOwner()->GetOwner() : nullptr;
        for (std::uint32_t i = count; i < before[input]; ++i) {
            Plug* plug = Kind::PlugOf(node, input, i);
            if (plug == nullptr) continue;
            std::vector<tag_TarnConnectInfo> records;
            for (std::uint32_t r = 0; r < plug->GetNumberOfConnection(); ++r) {
                if (const tag_TarnConnectInfo* record = plug->GetConnectionPoint(r)) records.push_back(*record);
            }
            for (const tag_TarnConnectInfo& record : records) disconnect(*plug, record, bus);
        }
        if (input) node.SetInPlugNum(count);
        else node.SetOutPlugNum(count);
    }
    if (plugTable == nullptr) return 1;
    for (bool side : {true, false}) {
        SideRebuild<Plug> rebuild;
        rebuild.count = Kind::Count(node, side);
        if (rebuild.count == 0) continue;
        rebuild.oldCount = before[side];
        rebuild.old.reset(Kind::PlugOf(node, side, 0) != nullptr ? Kind::PlugOf(node, side, 0) : nullptr);
        if (rebuild.old) node.DetachPlugs(side);
        rebuild.fresh = new Plug[rebuild.count];
        for (std::uint32_t k = 0; k < rebuild.count; ++k) {
            rebuild.fresh[k].SetOwner(&node);
            if (k < rebuild.Kept()) CarryIdentity(rebuild.fresh[k], rebuild.old[k]);
            fill(side, rebuild.fresh[k], static_cast<int>(k), plugTable);
            if (k < rebuild.Kept()) MoveRecords(rebuild.fresh[k], rebuild.old[k]);
        }
        if constexpr (std::is_same_v<Plug, CTarnAudioPlug>) {
            if (side) node.SetAudioIn(rebuild.fresh);
            else node.SetAudioOut(rebuild.fresh);
        } else {
            if (side) node.SetMIDIIn(rebuild.fresh);
            else node.SetMIDIOut(rebuild.fresh);
        }
        for (std::uint32_t k = 0; k < rebuild.count; ++k) {
            Plug& plug = rebuild.fresh[k];
            plug.SetDirection(side);
            plug.SetPlugID(k);
            if (k < rebuild.Kept()) {
                WriteText(&Plug::GetNickname, &Plug::SetNickname, plug, rebuild.old[k].GetNickname());
                if (side || keepOutputNames) {
                    WriteText(&Plug::GetPlugName, &Plug::SetPlugName, plug, rebuild.old[k].GetPlugName());
                }
            } else {
                WriteText(&Plug::GetNickname, &Plug::SetNickname, plug, plug.GetPlugName());
            }
        }
    }
    return 0;
}

template <typename Plug>
void DisconnectFallingPlug(CTarnAppMgr& manager, bool input, Plug& plug, const tag_TarnConnectInfo& record,
                           const CTarnBusList* bus) {
    if constexpr (std::is_same_v<Plug, CTarnAudioPlug>) {
        CTarnAudioPlug* peer = CTarnAppMgr::SearchConnectAudioPlug(!input, &record, bus);
        if (input) manager.AudioDisconnect(peer, &plug, true, false);
        else if (peer != nullptr) manager.AudioDisconnect(&plug, peer, true, false);
        else manager.UpdateAudioConnectPoint(0, &plug, record.Guid(), record.plugID, -1);
    } else {
        CTarnMIDIPlug* peer = CTarnAppMgr::SearchConnectMIDIPlug(!input, &record, bus);
        if (input) manager.MIDIDisconnect(peer, &plug, true, false);
        else if (peer != nullptr) manager.MIDIDisconnect(&plug, peer, true, false);
        else manager.UpdateMIDIConnectPoint(0, &plug, record.Guid(), record.plugID, -1);
    }
}

}  // namespace

int CTarnAppMgr::GetAudioPlugInfo(CTarnAudioNode* node, std::uint64_t, int, bool input, std::uint32_t count,
                                  unsigned char apply) {
    if (node == nullptr) return 0;
    return RebuildPlugs<TarnAudioKind>(
        *node, input, count, apply != 0, false,
        [this, input](CTarnAudioPlug& plug, const tag_TarnConnectInfo& record, const CTarnBusList* bus) {
            DisconnectFallingPlug(*this, input, plug, record, bus);
        },
        [](bool side, CTarnAudioPlug& plug, int k, CFDictionaryRef table) {
            if (side) ProcAudioInPlug(nullptr, &plug, k, table);
            else ProcAudioOutPlug(nullptr, &plug, k, table);
        });
}

int CTarnAppMgr::GetMIDIPlugInfo(CTarnMIDINode* node, std::uint64_t, int, bool input, std::uint32_t count) {
    if (node == nullptr) return 0;
    return RebuildPlugs<TarnMIDIKind>(
        *node, input, count, true, true,
        [this, input](CTarnMIDIPlug& plug, const tag_TarnConnectInfo& record, const CTarnBusList* bus) {
            DisconnectFallingPlug(*this, input, plug, record, bus);
        },
        [](bool side, CTarnMIDIPlug& plug, int k, CFDictionaryRef table) {
            if (side) ProcMIDIInPlug(nullptr, &plug, k, table);
            else ProcMIDIOutPlug(nullptr, &plug, k, table);
        });
}

int CTarnAppMgr::GetWClkPlugInfo(CTarnAudioNode* node, std::uint64_t, int, bool input, std::uint32_t count) {
    if (node == nullptr) return 0;
    CTarnWClkNode& clock = *node->GetWClkNode();
    const std::uint32_t before = input ? clock.GetInPlugNum() : clock.GetOutPlugNum();
    if (input) clock.SetInPlugNum(count);
    else clock.SetOutPlugNum(count);
    if (count == 0) return 0;
    std::unique_ptr<CTarnWClkPlug[]> old(input ? clock.GetWClkIn(0) : clock.GetWClkOut(0));
    if (old) clock.DetachPlugs(input);
    const std::uint32_t kept = old ? std::min(before, count) : 0;
    auto* fresh = new CTarnWClkPlug[count];
    for (std::uint32_t k = 0; k < count; ++k) {
        CTarnWClkPlug& plug = fresh[k];
        plug.SetOwner(&clock);
        if (k < kept) CarryIdentity(plug, old[k]);
        if (input) ProcWClkInPlug(&plug, static_cast<int>(k), nullptr);
        else ProcWClkOutPlug(&plug, static_cast<int>(k), nullptr);
        if (k < kept) {
            MoveRecords(plug, old[k]);
            WriteText(&CTarnWClkPlug::GetNickname, &CTarnWClkPlug::SetNickname, plug, old[k].GetNickname());
        } else {
            WriteText(&CTarnWClkPlug::GetNickname, &CTarnWClkPlug::SetNickname, plug, plug.GetPlugName());
        }
        plug.SetPlugID(k);
    }
    if (input) clock.SetWClkIn(fresh);
    else clock.SetWClkOut(fresh);
    return 0;
}
