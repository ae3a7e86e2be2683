/*
 * Re-makes recorded connections of one side of a node, at the latest when the object is destroyed.
 * The status word is held by reference and read only at that moment, so it must outlive the
 * object, and a nonzero value cancels the work. Each record joins a plug index on this node to a
 * peer's GUID and plug ID, and its kind decides between the audio and the MIDI path.
 */
#include "TarnConnectionSaverEx.h"

#include <algorithm>
#include <utility>

#include "TarnAppMgr.h"

namespace {
// A busy bus answers -4162; a connect that meets it is tried again, five times in all.
constexpr int kBusBusy = -4162;
constexpr int kConnectAttempts = 5;

// The call sits in the loop condition, so an answer other than busy, success or failure alike,
// ends the loop; a fifth busy answer gives up without a report.
template <typename Connect>
void ConnectRetrying(Connect connect) {
    for (int attempt = 0; attempt < kConnectAttempts && connect() == kBusBusy; ++attempt) {
    }
}
}  // namespace

// The node is located first; the record list starts empty.
CTarnConnectionSaverEx::CTarnConnectionSaverEx(CTarnAppMgr* manager, unsigned long& status, std::uint64_t guid,
                                               bool inputSide, bool second)
    : m_status(status), m_manager(manager), m_guid(guid), m_inputSide(inputSide), m_second(second) {
    if (m_manager != nullptr) (void)m_manager->GetDeviceLocation();
}

CTarnConnectionSaverEx::~CTarnConnectionSaverEx() {
    // Called from a destructor, this runs the class's own Reconnect, not an override in a derived
    // class.
    if (!m_done) Reconnect();
}

void CTarnConnectionSaverEx::SortConnectionPair() {
    // Records of one peer keep the order they were saved in.
    auto key = [](const Pair& p) { return std::pair{p.record.guidHigh, p.record.guidLow}; };
    std::stable_sort(m_pairs, m_pairs + m_count, [&key](const Pair& a, const Pair& b) { return key(a) < key(b); });
}

void CTarnConnectionSaverEx::Reconnect() {
    if (m_done || m_manager == nullptr) return;
    // A failure also counts as done, so a later call does nothing even if the status word returns
    // to 0.
    if (m_status != 0) {
        m_done = true;
        return;
    }
    // Both nodes are looked up only now, so no pointer from before the rebuild is used.
    CTarnAudioNode* audio = m_manager->SearchAudioNode(m_guid);
    CTarnMIDINode* midi = m_manager->SearchMIDINode(m_guid);
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const Pair& pair = m_pairs[i];
        const std::uint64_t peer = pair.record.Guid();
        if (pair.kind == m_manager->GetAudioTypeCode() && audio != nullptr) {
            const std::uint32_t own = m_inputSide ? audio->GetInPlugNum() : audio->GetOutPlugNum();
            CTarnAudioNode* other = m_manager->SearchAudioNode(peer);
            // The rebuild may have left fewer plugs: with 8 remaining, a record for index 8 is
            // skipped, as is one whose peer is gone.
            if (pair.ownIndex >= own || other == nullptr) continue;
            CTarnAudioPlug* out = m_inputSide ? other->GetAudioOut(pair.record.plugID) : audio->GetAudioOut(pair.ownIndex);
            CTarnAudioPlug* in = m_inputSide ? audio->GetAudioIn(pair.ownIndex) : other->GetAudioIn(pair.record.plugID);
            ConnectRetrying([&] { return m_manager->AudioConnect(out, in); });
        } else if (pair.kind == m_manager->GetMIDITypeCode() && midi != nullptr) {
            const std::uint32_t own = m_inputSide ? midi->GetInPlugNum() : midi->GetOutPlugNum();
            CTarnMIDINode* other = m_manager->SearchMIDINode(peer);
            if (pair.ownIndex >= own || other == nullptr) continue;
            CTarnMIDIPlug* out = m_inputSide ? other->GetMIDIOut(pair.record.plugID) : midi->GetMIDIOut(pair.ownIndex);
            CTarnMIDIPlug* in = m_inputSide ? midi->GetMIDIIn(pair.ownIndex) : other->GetMIDIIn(pair.record.plugID);
            ConnectRetrying([&] { return m_manager->MIDIConnect(out, in); });
        }
    }
    m_done = true;
}
