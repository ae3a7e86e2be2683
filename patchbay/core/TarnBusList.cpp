/*
 * Frees the chain of node lists a bus owns and looks up a device's audio or MIDI node in it by
 * GUID.
 */
#include "TarnBusList.h"

// Every node list reachable through the chain goes, also those beyond the device count.
CTarnBusList::~CTarnBusList() {
    CTarnNodeList* node = m_root;
    while (node != nullptr) {
        // The link lives in the node list about to be deleted, so it is read first.
        CTarnNodeList* next = node->GetNextNode();
        delete node;
        node = next;
    }
}

CTarnAudioNode* CTarnBusList::SearchAudioNode(std::uint64_t guid) const {
    CTarnNodeList* node = m_root;
    // The chain may be shorter than the device count, so whichever ends first stops the search.
    for (std::uint32_t i = 0; i < m_devices && node != nullptr; ++i, node = node->GetNextNode()) {
        if (node->GetAudioNode() != nullptr && node->GetAudioNode()->GetGuid() == guid) return node->GetAudioNode();
    }
    return nullptr;
}

CTarnMIDINode* CTarnBusList::SearchMIDINode(std::uint64_t guid) const {
    CTarnNodeList* node = m_root;
    for (std::uint32_t i = 0; i < m_devices && node != nullptr; ++i, node = node->GetNextNode()) {
        if (node->GetMIDINode() != nullptr && node->GetMIDINode()->GetGuid() == guid) return node->GetMIDINode();
    }
    return nullptr;
}
