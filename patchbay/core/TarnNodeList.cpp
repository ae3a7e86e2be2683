#include "TarnNodeList.h"

#include "TarnBusList.h"

CTarnNodeList::CTarnNodeList() : m_midi(new CTarnMIDINode), m_audio(new CTarnAudioNode) {
    m_midi->SetOwner(this);
    m_audio->SetOwner(this);
}

// The next node list belongs to the bus, which deletes the chain.
CTarnNodeList::~CTarnNodeList() {
    delete m_audio;
    delete m_midi;
}

bool CTarnNodeList::CheckSameInterface(const CTarnNodeList* a, const CTarnNodeList* b) {
    if (a == nullptr || b == nullptr || a->GetOwner() == nullptr || b->GetOwner() == nullptr) return false;
    return a->GetOwner()->GetOwner() == b->GetOwner()->GetOwner();
}
