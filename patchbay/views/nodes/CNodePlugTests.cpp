// The audio and MIDI boxes' plug tests: a plug counts as connected when the model says it has connections and a
// cable of the panel holds it (a missing cable list counts every plug with connections).
#include "CAudioNode.h"
#include "CMIDINode.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"

#include <algorithm>

namespace {

// The null and count tests come first, so a null plug never reaches the cable search, where it
// could match a null entry.
template <class Plug>
bool PlugIsConnected(Plug* plug, bool isInput, std::vector<CConnection*>* cables) {
    if (plug == nullptr || plug->GetNumberOfConnection() == 0) return false;
    return CNodeView::GetPlugMode(cables, isInput, plug) != CNodeView::kPlugModeFree;
}

CTarnAudioPlug* AudioPlug(CTarnBaseNode* node, short index, bool isInput) {
    auto* audio = dynamic_cast<CTarnAudioNode*>(node);
    // The sign test must come before the cast, which would turn -1 into 4294967295. A null result
    // counts as unconnected.
    if (audio == nullptr || index < 0) return nullptr;
    const auto i = static_cast<std::uint32_t>(index);
    return isInput ? audio->GetAudioIn(i) : audio->GetAudioOut(i);
}

CTarnMIDIPlug* MIDIPlug(CTarnBaseNode* node, short index, bool isInput) {
    auto* midi = dynamic_cast<CTarnMIDINode*>(node);
    if (midi == nullptr || index < 0) return nullptr;
    const auto i = static_cast<std::uint32_t>(index);
    return isInput ? midi->GetMIDIIn(i) : midi->GetMIDIOut(i);
}

// A node of another kind has zero plugs, so FindConnectedGroup makes no pass and reports no group.
template <class Node>
short PlugCount(CTarnBaseNode* node, bool isInput) {
    auto* typed = dynamic_cast<Node*>(node);
    if (typed == nullptr) return 0;
    const std::uint32_t n = isInput ? typed->GetInPlugNum() : typed->GetOutPlugNum();
    // Plug indexes are shorts: a count of 40000 would become -25536 in a plain cast, so it is
    // capped at 32767.
    return static_cast<short>(std::min<std::uint32_t>(n, 0x7FFF));
}

}  // namespace

bool CAudioNode::IsConnected(CTarnBaseNode* node, short plug, bool isInput, std::vector<CConnection*>* cables) {
    return PlugIsConnected(AudioPlug(node, plug, isInput), isInput, cables);
}

bool CAudioNode::IsGroupConnected(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                                  std::vector<CConnection*>* cables) {
    // FindConnectedGroup calls back into IsConnected for grouped plugs, so bars and buttons follow
    // the same test.
    return FindConnectedGroup(node, isInput, first, last, from, cables, PlugCount<CTarnAudioNode>(node, isInput),
                              [&](short i) { return AudioPlug(node, i, isInput); });
}

bool CMIDINode::IsConnected(CTarnBaseNode* node, short plug, bool isInput, std::vector<CConnection*>* cables) {
    return PlugIsConnected(MIDIPlug(node, plug, isInput), isInput, cables);
}

bool CMIDINode::IsGroupConnected(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                                 std::vector<CConnection*>* cables) {
    // With from 0 and connected plugs 0 to 3 in groups 5, 5, 7, 7, this gives first 0 and last 1.
    // The caller then asks again from 2 and gets 2 and 3.
    return FindConnectedGroup(node, isInput, first, last, from, cables, PlugCount<CTarnMIDINode>(node, isInput),
                              [&](short i) { return MIDIPlug(node, i, isInput); });
}
