// The three kinds of plug seen the same way: which node of a node list holds them, how many each side has and
// plug i of a side. Walks over plugs of any kind are written once against these.
#pragma once

#include "TarnNodeList.h"

struct TarnAudioKind {
    using Node = CTarnAudioNode;
    using Plug = CTarnAudioPlug;
    static Node* NodeOf(const CTarnNodeList& list) { return list.GetAudioNode(); }
    static std::uint64_t GuidOf(const CTarnNodeList& list) { return list.GetAudioNode()->GetGuid(); }
    static std::uint32_t Count(const Node& node, bool input) { return input ? node.GetInPlugNum() : node.GetOutPlugNum(); }
    static Plug* PlugOf(const Node& node, bool input, std::uint32_t i) {
        return input ? node.GetAudioIn(i) : node.GetAudioOut(i);
    }
};

struct TarnMIDIKind {
    using Node = CTarnMIDINode;
    using Plug = CTarnMIDIPlug;
    static Node* NodeOf(const CTarnNodeList& list) { return list.GetMIDINode(); }
    static std::uint64_t GuidOf(const CTarnNodeList& list) { return list.GetMIDINode()->GetGuid(); }
    static std::uint32_t Count(const Node& node, bool input) { return input ? node.GetInPlugNum() : node.GetOutPlugNum(); }
    static Plug* PlugOf(const Node& node, bool input, std::uint32_t i) {
        return input ? node.GetMIDIIn(i) : node.GetMIDIOut(i);
    }
};

// Word-clock plugs belong to the audio node's word-clock node and carry the audio node's GUID.
struct TarnWClkKind {
    using Node = CTarnWClkNode;
    using Plug = CTarnWClkPlug;
    static Node* NodeOf(const CTarnNodeList& list) {
        return list.GetAudioNode() != nullptr ? list.GetAudioNode()->GetWClkNode() : nullptr;
    }
    static std::uint64_t GuidOf(const CTarnNodeList& list) { return list.GetAudioNode()->GetGuid(); }
    static std::uint32_t Count(const Node& node, bool input) { return input ? node.GetInPlugNum() : node.GetOutPlugNum(); }
    static Plug* PlugOf(const Node& node, bool input, std::uint32_t i) {
        return input ? node.GetWClkIn(i) : node.GetWClkOut(i);
    }
};

// Calls visit(nodeList, node, plug) for every plug of one side of every node list of the chain from first,
// until visit answers true (found); answers whether it did.
template <typename Kind, typename Visit>
bool TarnVisitPlugs(CTarnNodeList* first, bool input, Visit&& visit) {
    for (CTarnNodeList* list = first; list != nullptr; list = list->GetNextNode()) {
        typename Kind::Node* node = Kind::NodeOf(*list);
        if (node == nullptr) continue;
        for (std::uint32_t i = 0; i < Kind::Count(*node, input); ++i) {
            typename Kind::Plug* plug = Kind::PlugOf(*node, input, i);
            if (plug != nullptr && visit(*list, *node, *plug)) return true;
        }
    }
    return false;
}
