// The node manager's attribute services and lookups: nicknames, colours, icons, LEDs, codes, the device's other
// node, connected plugs and the bandwidth list.
#include <cstring>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CNodeManagerWalk.h"
#include "TarnMIDINode.h"
#include "TarnText.h"

using namespace tarn_node_layout;

namespace {

// Texts compare as the dialogs show them: at most 255 characters.
bool TextsDiffer(const char* held, const std::uint8_t* text) {
    // strncmp also stops at the first terminator, so texts of different length compare correctly,
    // while two texts that differ only beyond the limit count as equal.
    return std::strncmp(held, reinterpret_cast<const char*>(text), kTarnTextSize - 1) != 0;
}

// The API passes text as unsigned bytes while the string routines take char; the cast changes only
// the pointer type, so null stays null.
const char* AsText(const std::uint8_t* text) { return reinterpret_cast<const char*>(text); }

// An adapter answers for its device's audio node; the device is reached through that.
const CTarnBaseNode* Resolved(const CTarnBaseNode* node) {
    // A dynamic_cast of null gives null, so a null node falls through to the plain return and
    // comes back as null.
    if (const auto* adapter = dynamic_cast<const CNodeAdapter*>(node)) return adapter->GetAudioNode();
    return node;
}

// The check and set methods for nickname, colour and icon go through here, so an adapter, an audio
// node and a MIDI node of one device all reach the same stored values. Null means that there is no
// node or that the node has no owner.
CTarnNodeList* DeviceOf(const CTarnBaseNode* node) {
    const CTarnBaseNode* resolved = Resolved(node);
    return resolved != nullptr ? resolved->GetOwner() : nullptr;
}

}  // namespace

// True means that the text differs from the held nickname. With no device, no nickname buffer or
// no text there is nothing to compare, and the answer is false.
bool CNodeManager::CheckNodeNickname(const CTarnBaseNode* node, const std::uint8_t* text) const {
    const CTarnNodeList* device = DeviceOf(node);
    if (device == nullptr || device->GetNickname() == nullptr || text == nullptr) return false;
    return TextsDiffer(device->GetNickname(), text);
}

std::uint32_t CNodeManager::SetNodeNickname(CTarnBaseNode* node, const std::uint8_t* text) {
    CTarnNodeList* device = DeviceOf(node);
    // The result is 0 on this path as well as after a change, so a caller can't tell from it
    // whether a nickname was stored.
    if (device == nullptr) return 0;
    // The copy is cut to 255 bytes so the buffer stays terminated; a device without a buffer gets one.
    device->SetNickname(DupXMLstr(AsText(text), device->GetNickname()));
    return 0;
}

// The same test as for a device nickname, but the text is held by the plug itself, so no owner is
// looked up.
bool CNodeManager::CheckPlugNickname(const CTarnBasePlug* plug, const std::uint8_t* text) const {
    if (plug == nullptr || plug->GetNickname() == nullptr || text == nullptr) return false;
    return TextsDiffer(plug->GetNickname(), text);
}

// The present buffer goes into DupXMLstr and the returned pointer is stored back, so the plug must
// keep that result and not assume that the old pointer still holds.
std::uint32_t CNodeManager::SetPlugNickname(CTarnBasePlug* plug, const std::uint8_t* text) {
    if (plug == nullptr) return 0;
    // Copies only up to the text's end, never a fixed 256 bytes past a shorter text.
    plug->SetNickname(DupXMLstr(AsText(text), plug->GetNickname()));
    return 0;
}

bool CNodeManager::CheckNodeBackColor(const CTarnBaseNode* node, COLORREF colour) const {
    const CTarnNodeList* device = DeviceOf(node);
    // Without a device the answer is false, the same as for an unchanged colour.
    return device != nullptr && !(device->GetBackColor() == colour);
}

// The colour is kept on the device, so setting it through one node changes it for the device's
// other node too.
std::uint32_t CNodeManager::SetNodeBackColor(CTarnBaseNode* node, COLORREF colour) {
    if (CTarnNodeList* device = DeviceOf(node)) device->SetBackColor(colour);
    return 0;
}

bool CNodeManager::CheckNodeIcon(const CTarnBaseNode* node, std::uint32_t icon) const {
    const CTarnNodeList* device = DeviceOf(node);
    return device != nullptr && device->GetNodeIcon() != icon;
}

std::uint32_t CNodeManager::SetNodeIcon(CTarnBaseNode* node, std::uint32_t icon) {
    if (CTarnNodeList* device = DeviceOf(node)) device->SetNodeIcon(icon);
    return 0;
}

std::uint32_t CNodeManager::SetNodeLed(CTarnBaseNode* node, bool on) {
    // Resolved returns a const pointer, but Identify is called with a mutable one; the cast
    // restores the access that the caller's non-const node already gave. An adapter is swapped for
    // its audio node first.
    if (m_pAppMgr != nullptr) m_pAppMgr->Identify(const_cast<CTarnBaseNode*>(Resolved(node)), on);
    return 0;
}

std::uint32_t CNodeManager::Update(int what) {
    if (m_pAppMgr != nullptr) m_pAppMgr->Update(what);
    return 0;
}

// The three data codes are read from the app manager on each call and not cached here; 0 is the
// answer while no app manager is set.
std::uint32_t CNodeManager::GetIEC60958DataCode() const {
    return m_pAppMgr != nullptr ? m_pAppMgr->GetIEC60958DataCode() : 0;
}
std::uint32_t CNodeManager::GetRawAudioDataCode() const {
    return m_pAppMgr != nullptr ? m_pAppMgr->GetRawAudioDataCode() : 0;
}
std::uint32_t CNodeManager::GetMIDIDataCode() const { return m_pAppMgr != nullptr ? m_pAppMgr->GetMIDIDataCode() : 0; }

CTarnBaseNode* CNodeManager::GetSameNode(const CTarnBaseNode* node) const {
    // Adapters are turned away here and not resolved to their audio node, so only a real audio or
    // MIDI node has a counterpart.
    if (node == nullptr || dynamic_cast<const CNodeAdapter*>(node) != nullptr) return nullptr;
    CTarnNodeList* device = node->GetOwner();
    if (device == nullptr) return nullptr;
    if (dynamic_cast<const CTarnAudioNode*>(node) != nullptr) return device->GetMIDINode();
    if (dynamic_cast<const CTarnMIDINode*>(node) != nullptr) return device->GetAudioNode();
    return nullptr;
}

// Static entry for callers that hold no manager: it forwards to the current one and gives null
// when there is none.
CTarnBaseNode* CNodeManager::FindSameNode(const CTarnBaseNode* node) {
    return sCurrNodeManager != nullptr ? sCurrNodeManager->GetSameNode(node) : nullptr;
}

// Appends, for every plug of one side of the node and each of its records in order, the plug at the record's
// other end (inputs named by output records, outputs by input records) where it exists.
void CNodeManager::AppendConnectedPlugs(CTarnBaseNode* node, bool audio, bool input,
                                        std::vector<CTarnBasePlug*>& plugs) const {
    auto* audioNode = dynamic_cast<CTarnAudioNode*>(node);
    auto* midiNode = dynamic_cast<CTarnMIDINode*>(node);
    // The node must be of the kind that the audio flag asks for. A mismatch, or a null node,
    // leaves the list untouched.
    if (audio ? audioNode == nullptr : midiNode == nullptr) return;
    const std::uint32_t count = audio ? (input ? audioNode->GetInPlugNum() : audioNode->GetOutPlugNum())
                                      : (input ? midiNode->GetInPlugNum() : midiNode->GetOutPlugNum());
    for (std::uint32_t i = 0; i < count; ++i) {
        const CTarnBasePlug* plug =
            audio ? static_cast<CTarnBasePlug*>(input ? audioNode->GetAudioIn(i) : audioNode->GetAudioOut(i))
                  : (input ? midiNode->GetMIDIIn(i) : midiNode->GetMIDIOut(i));
        // A null plug ends this loop at once and the next index is tried. The list is neither
        // cleared nor checked for duplicates, so two records that name the same plug add it twice.
        for (std::uint32_t r = 0; plug != nullptr && r < plug->GetNumberOfConnection(); ++r) {
            if (CTarnBasePlug* peer = GetBasePlug(plug->GetConnectionPoint(r), audio, !input)) plugs.push_back(peer);
        }
    }
}

void CNodeManager::GetConnectedOutputPlugList(CTarnBaseNode* node, bool audio, std::vector<CTarnBasePlug*>& plugs) const {
    AppendConnectedPlugs(node, audio, false, plugs);
}

void CNodeManager::GetConnectedInputPlugList(CTarnBaseNode* node, bool audio, std::vector<CTarnBasePlug*>& plugs) const {
    AppendConnectedPlugs(node, audio, true, plugs);
}

std::uint32_t CNodeManager::GetAvailBandWidLists(std::vector<strResourceInfo*>& lists) {
    if (m_pAppMgr == nullptr) return 0;
    // Called before the loops, so the interface and bus lists are read after it has run.
    m_pAppMgr->GetResourceInfo();
    for (std::uint32_t i = 0; i < m_pAppMgr->GetNumberOfInterface(); ++i) {
        CTarnInterfaceList* interfaceList = m_pAppMgr->GetInterfaceList(i);
        for (std::uint32_t b = 0; interfaceList != nullptr && b < interfaceList->GetNumberOfBuses(); ++b) {
            const CTarnBusList* bus = interfaceList->GetBusList(b);
            if (bus == nullptr) continue;
            // The stored figure is the used share: a bus with 37.5 available is listed as 62.5.
            // Each entry is allocated here and handed over as a raw pointer, so the caller has to
            // delete it.
            lists.push_back(new strResourceInfo{i, b, 100.0f - bus->GetAvailableBandWidth()});
        }
    }
    return 0;
}
