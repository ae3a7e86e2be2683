// The node manager's edits from the panels: connect, disconnect, move, remove and replace nodes, word-clock master.
#include <algorithm>
#include <memory>
#include <set>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CNodeManagerWalk.h"
#include "TarnMIDINode.h"

using namespace tarn_node_layout;

namespace {

// What the model answers when a replace cannot go ahead.
constexpr int kReplaceRefused = 3;

// A word-clock node given for a node stands for its device's audio node.
CTarnBaseNode* DeviceNode(CTarnBaseNode* node) {
    // A null node fails the cast and comes back as null, so callers may pass one through.
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(node)) return adapter->GetAudioNode();
    return node;
}

// Null in gives null out, so callers need to test only the device.
CTarnNodeList* DeviceOf(CTarnBaseNode* node) { return node != nullptr ? node->GetOwner() : nullptr; }

// Whether any plug of the device holds a connection record.
bool DeviceIsWired(const CTarnNodeList& device) {
    const CTarnAudioNode* audio = device.GetAudioNode();
    const CTarnMIDINode* midi = device.GetMIDINode();
    // Walks one plug list through its accessor, passing over null entries, and stops at the first
    // plug with a connection.
    const auto wired = [](std::uint32_t count, auto plugAt) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto* plug = plugAt(i);
            if (plug != nullptr && plug->GetNumberOfConnection() != 0) return true;
        }
        return false;
    };
    if (audio != nullptr) {
        // Clock plugs are reached through the audio node, so a device without one is judged by its
        // MIDI plugs alone.
        const CTarnWClkNode* clock = audio->GetWClkNode();
        if (wired(audio->GetInPlugNum(), [&](std::uint32_t i) { return audio->GetAudioIn(i); }) ||
            wired(audio->GetOutPlugNum(), [&](std::uint32_t i) { return audio->GetAudioOut(i); }) ||
            wired(clock->GetOutPlugNum(), [&](std::uint32_t i) { return clock->GetWClkOut(i); }) ||
            wired(clock->GetInPlugNum(), [&](std::uint32_t i) { return clock->GetWClkIn(i); })) {
            return true;
        }
    }
    return midi != nullptr && (wired(midi->GetInPlugNum(), [&](std::uint32_t i) { return midi->GetMIDIIn(i); }) ||
                               wired(midi->GetOutPlugNum(), [&](std::uint32_t i) { return midi->GetMIDIOut(i); }));
}

// Runs remove(pair) for the pairs a cable index selects: all of them for 0, else only pair index - 1.
template <typename Remove>
int ForSelectedPairs(const CConnection* cable, std::uint32_t index, Remove&& remove) {
    if (cable == nullptr) return 0;
    // Inputs and outputs are paired by position and the surplus of the longer list is ignored. The
    // count is taken once, so remove must not shorten either list below it.
    const std::size_t pairs = std::min(cable->m_InputPlugs.size(), cable->m_OutputPlugs.size());
    // The index counts from 1: 3 selects pair 2. With only two pairs, 2 < 2 fails and the answer
    // is 0 with nothing removed.
    if (index != 0) return index - 1 < pairs ? remove(index - 1) : 0;
    for (std::size_t j = 0; j < pairs; ++j) {
        // The first failure ends the run and the later pairs are not tried, unlike in Connect.
        if (const int result = remove(j); result != 0) return result;
    }
    return 0;
}

}  // namespace

// Pairs the lists by position up to the shorter one. The input's type picks the audio or MIDI
// call, and an input of neither type counts as 0.
int CNodeManager::Connect(std::vector<CTarnBasePlug*>& inputs, std::vector<CTarnBasePlug*>& outputs) {
    if (m_pAppMgr == nullptr) return 0;
    const std::shared_ptr<void> busy = ShowBusy();
    // Every pair is tried; the first failure is what the user must hear about, not only the last pair's result.
    int first = 0;
    for (std::size_t i = 0; i < inputs.size() && i < outputs.size(); ++i) {
        int result = 0;
        if (auto* in = dynamic_cast<CTarnAudioPlug*>(inputs[i])) {
            result = m_pAppMgr->AudioConnect(dynamic_cast<CTarnAudioPlug*>(outputs[i]), in);
        } else if (auto* midiIn = dynamic_cast<CTarnMIDIPlug*>(inputs[i])) {
            result = m_pAppMgr->MIDIConnect(dynamic_cast<CTarnMIDIPlug*>(outputs[i]), midiIn);
        }
        // Pairs answering 0, 5 and 7 make the whole call answer 5.
        if (first == 0) first = result;
    }
    return first;
}

// Works as Connect does, but needs no casts because both lists already hold clock plugs.
int CNodeManager::WClkConnect(std::vector<CTarnWClkPlug*>& inputs, std::vector<CTarnWClkPlug*>& outputs) {
    if (m_pAppMgr == nullptr) return 0;
    const std::shared_ptr<void> busy = ShowBusy();
    int first = 0;
    for (std::size_t i = 0; i < inputs.size() && i < outputs.size(); ++i) {
        const int result = m_pAppMgr->WClkConnect(outputs[i], inputs[i]);
        if (first == 0) first = result;
    }
    return first;
}

// The order of the arguments turns round here: this takes the output first, PlaneDisconnect the
// input.
int CNodeManager::Disconnect(CTarnBasePlug* output, CTarnBasePlug* input) { return PlaneDisconnect(input, output); }

int CNodeManager::PlaneDisconnect(CTarnBasePlug* input, CTarnBasePlug* output) {
    if (m_pAppMgr == nullptr || output == nullptr || input == nullptr) return 0;
    const std::shared_ptr<void> busy = ShowBusy();
    int result = 0;
    // The output's type picks the call here, while Connect goes by the input's.
    if (auto* audioOut = dynamic_cast<CTarnAudioPlug*>(output)) {
        result = m_pAppMgr->AudioDisconnect(audioOut, dynamic_cast<CTarnAudioPlug*>(input), true, true);
    } else if (auto* midiOut = dynamic_cast<CTarnMIDIPlug*>(output)) {
        result = m_pAppMgr->MIDIDisconnect(midiOut, dynamic_cast<CTarnMIDIPlug*>(input), true, true);
    } else {
        // Leaves before the group step, so plugs of other kinds keep their group number.
        return 0;
    }
    // A pair taken out of a group cable no longer belongs to it.
    for (CTarnBasePlug* plug : {output, input}) {
        if (plug->IsGroup(nullptr)) plug->SetGroupID(0);
    }
    return result;
}

int CNodeManager::Disconnect(CConnection* cable, std::uint32_t index, std::vector<CConnection*>*) {
    return ForSelectedPairs(cable, index, [&](std::size_t j) {
        return PlaneDisconnect(cable->m_InputPlugs[j], cable->m_OutputPlugs[j]);
    });
}

int CNodeManager::WClkDisconnect(CTarnWClkPlug* output, CTarnWClkPlug* input) {
    return PlaneWClkDisconnect(input, output);
}

int CNodeManager::PlaneWClkDisconnect(CTarnWClkPlug* input, CTarnWClkPlug* output) {
    if (m_pAppMgr == nullptr) return 0;
    const std::shared_ptr<void> busy = ShowBusy();
    return m_pAppMgr->WClkDisconnect(output, input, true);
}

int CNodeManager::WClkDisconnect(CConnection* cable, std::uint32_t index, std::vector<CConnection*>*) {
    // The cable lists hold base plugs, but the model call takes clock plugs, so the clock plug is
    // taken out of its adapter. A plug that is no adapter gives null.
    const auto wrapped = [](CTarnBasePlug* plug) {
        auto* adapter = dynamic_cast<CPlugAdapter*>(plug);
        return adapter != nullptr ? adapter->m_pWClkPlug : nullptr;
    };
    return ForSelectedPairs(cable, index, [&](std::size_t j) {
        return PlaneWClkDisconnect(wrapped(cable->m_InputPlugs[j]), wrapped(cable->m_OutputPlugs[j]));
    });
}

int CNodeManager::MoveNode(CTarnBaseNode* node, ENodeAreaType area, std::uint32_t slot) {
    if (node == nullptr) return 0;
    // Must run before SetPosition: it reads the node's old place to work out the shifts, and it
    // moves the other nodes but not this one.
    const std::uint32_t target = MoveAreaPosition(node, area, slot);
    node->SetPosition({area, static_cast<std::int32_t>(target)});
    // Comes last so that the cables are rebuilt from the new positions.
    RebuildConnection();
    return 0;
}

// Shifts the other nodes of the same kind to make room and returns the slot the node itself should
// take. With A, B, C, D in slots 0 to 3, moving A to slot 3 of the same area gives target 2: B
// goes to 0, C to 1, and D to 2 and back to 3. The result is B, C, A, D.
std::uint32_t CNodeManager::MoveAreaPosition(CTarnBaseNode* node, ENodeAreaType area, std::uint32_t slot) {
    if (node == nullptr) return slot;
    const CPoint old = node->GetPosition();
    // A negative stored slot counts as 0, since cast to unsigned it would become a huge number and
    // the comparison below would fail.
    const auto oldSlot = static_cast<std::uint32_t>(std::max(old.y, 0));
    // The node leaves its old place first, so a later slot of the same area moves up by one.
    const std::uint32_t target = (old.x == area && oldSlot < slot) ? slot - 1 : slot;
    // Audio and MIDI nodes are numbered separately, so a move shifts only nodes of its own kind.
    // For other kinds nothing is shifted.
    const bool audio = dynamic_cast<CTarnAudioNode*>(node) != nullptr;
    const bool midi = dynamic_cast<CTarnMIDINode*>(node) != nullptr;
    if (!audio && !midi) return target;
    ForEachDevice(m_pAppMgr, [&](CTarnNodeList& device) {
        CTarnBaseNode* other = audio ? static_cast<CTarnBaseNode*>(device.GetAudioNode()) : device.GetMIDINode();
        if (other == nullptr || other == node) return;
        const CPoint p = other->GetPosition();
        std::int32_t s = p.y;
        // Closing must come before opening because target already counts the node as gone. In the
        // example above, opening first would take C from 2 to 3 and back to 2, the slot meant for
        // A.
        if (p.x == old.x && s >= old.y) --s;  // close the gap left behind
        if (p.x == area && s >= static_cast<std::int32_t>(target)) ++s;  // open one at the target
        other->SetPosition({p.x, s});
    });
    return target;
}

// Works on the whole device, whichever of its nodes is given: clock, MIDI and audio connections
// are dropped first, then the object is deleted by its GUID, and the cables are rebuilt last.
int CNodeManager::DisposeNode(CTarnBaseNode* node) {
    CTarnNodeList* device = DeviceOf(DeviceNode(node));
    if (m_pAppMgr == nullptr || device == nullptr) return 0;
    CTarnAudioNode* audio = device->GetAudioNode();
    m_pAppMgr->WClkDisconnectAll2(audio);
    m_pAppMgr->MIDIDisconnectAll2(device->GetMIDINode());
    m_pAppMgr->AudioDisconnectAll2(audio);
    m_pAppMgr->DeleteDisableObject(audio->GetGuid());
    m_pAppMgr->ConnectAllNodes(2500, false, false);
    RebuildConnection();
    return 0;
}

int CNodeManager::ReplaceNode(CTarnBaseNode* replacement, CTarnBaseNode* replaced) {
    const std::shared_ptr<void> busy = ShowBusy();
    CTarnBaseNode* newNode = DeviceNode(replacement);
    CTarnBaseNode* oldNode = DeviceNode(replaced);
    CTarnNodeList* newDevice = DeviceOf(newNode);
    CTarnNodeList* oldDevice = DeviceOf(oldNode);
    if (m_pAppMgr == nullptr || newDevice == nullptr || oldDevice == nullptr) return kReplaceRefused;
    // Both nodes are non-null here, because a null node would have given a null device above.
    if (newNode->GetNodeID() != oldNode->GetNodeID()) return kReplaceRefused;
    if (DeviceIsWired(*newDevice)) return kReplaceRefused;
    // Whatever non-zero code the model answers, the caller gets kReplaceRefused. The old device is
    // disposed of only after a success, so a refusal leaves it in place.
    if (m_pAppMgr->ReplaceNode(oldDevice, newDevice) != 0) return kReplaceRefused;
    DisposeNode(oldNode);
    return 0;
}

// A new master gets a number of its own through SetMasterWClockNo. Otherwise the node takes over
// the reference's number, or keeps its present one when there is no reference.
int CNodeManager::SetNodeMasterSlave(CTarnWClkNode* node, bool master, CTarnWClkNode* reference) {
    if (m_pAppMgr == nullptr || node == nullptr) return 0;
    const int result = m_pAppMgr->SetWordClockMaster(node->GetOwner(), master, 0);
    if (master) {
        SetMasterWClockNo(node);
    } else if (reference != nullptr) {
        node->SetWClockNo(reference->GetWClockNo());
    }
    return result;
}

// Gives the node the lowest number from 1 that no other master uses: with others at 1, 2 and 4 it
// gets 3.
void CNodeManager::SetMasterWClockNo(CTarnWClkNode* node) {
    if (node == nullptr) return;
    // A master already feeding others keeps its number, which its slaves carry too.
    for (std::uint32_t i = 0; i < node->GetOutPlugNum(); ++i) {
        const CTarnWClkPlug* plug = node->GetWClkOut(i);
        if (plug != nullptr && plug->GetNumberOfConnection() != 0) return;
    }
    std::set<std::uint32_t> taken;
    ForEachDevice(m_pAppMgr, [&](CTarnNodeList& device) {
        const CTarnWClkNode* other = device.GetAudioNode()->GetWClkNode();
        // The node itself is left out, so its present number counts as free and it may get the
        // same one again.
        if (other != node && other->IsMasterNode() != 0) taken.insert(other->GetWClockNo());
    });
    std::uint32_t number = 1;
    while (taken.count(number) != 0) ++number;
    node->SetWClockNo(number);
}
