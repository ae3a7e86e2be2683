/*
 * Builds a device's link in its bus's chain, recognises special devices by their texts and moves
 * one device's identity into another link. The audio and MIDI nodes point back at the list that
 * made them, so an identity moves without them.
 */
#include "TarnNodeList.h"

#include <cstring>
#include <utility>

#include "TarnBusList.h"

CTarnNodeList::CTarnNodeList() : m_midi(new CTarnMIDINode), m_audio(new CTarnAudioNode) {
    m_midi->SetOwner(this);
    m_audio->SetOwner(this);
}

// The next node list belongs to the bus, which deletes the chain.
CTarnNodeList::~CTarnNodeList() {
    // Deletes whichever nodes are held now, so a node handed to another list must first be
    // replaced here, or both lists would delete it.
    delete m_audio;
    delete m_midi;
}

bool CTarnNodeList::IsZK16Card() const {
    constexpr char kZK16ModelID[] = "1179648";
    const char* module = GetModuleName();
    const char* model = GetModelID();
    // Part of the module name is enough, but the model text must match whole: "11796480" does not
    // count.
    return (module != nullptr && std::strstr(module, "ZK16-Tarn") != nullptr) ||
           (model != nullptr && std::strcmp(model, kZK16ModelID) == 0);
}

bool CTarnNodeList::IsTemplateNode() const {
    // 14 characters, not a full 16-digit GUID.
    constexpr char kTemplateGuidText[] = "ffffffffffffff";
    return GetGuidStr() != nullptr && std::strcmp(GetGuidStr(), kTemplateGuidText) == 0;
}

bool CTarnNodeList::CheckSameInterface(const CTarnNodeList* a, const CTarnNodeList* b) {
    if (a == nullptr || b == nullptr || a->GetOwner() == nullptr || b->GetOwner() == nullptr) return false;
    // Compares the interface objects themselves, not the index that SetID stored.
    return a->GetOwner()->GetOwner() == b->GetOwner()->GetOwner();
}

void CTarnNodeList::TakeIdentityFrom(CTarnNodeList& src, bool keepNickname) {
    m_moduleName.Adopt(src.m_moduleName.Take());
    if (keepNickname) src.m_nickname.Adopt(nullptr);
    else m_nickname.Adopt(src.m_nickname.Take());
    m_pcNode = std::move(src.m_pcNode);
    m_vendorID.Adopt(src.m_vendorID.Take());
    m_modelID.Adopt(src.m_modelID.Take());
    m_guidStr.Adopt(src.m_guidStr.Take());
    m_vendorName.Adopt(src.m_vendorName.Take());
    // The array moves but src keeps its count, so src's record lookups answer null afterwards.
    m_metadata = std::move(src.m_metadata);
    m_transporterUUID.Adopt(src.m_transporterUUID.Take());
    m_portConType.Adopt(src.m_portConType.Take());
    m_portID.Adopt(src.m_portID.Take());
    // Plain numbers are copied, so src still holds these four.
    m_elementType = src.m_elementType;
    m_mode = src.m_mode;
    m_maxIn = src.m_maxIn;
    m_maxOut = src.m_maxOut;
}
