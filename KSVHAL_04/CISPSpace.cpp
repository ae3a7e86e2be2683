/*
 * Turns the register blocks read from the device into an owned list of ports, in which a port's
 * index is also its position and fixes its address. The base address must be set before parsing,
 * since it is copied into each port.
 */
#include "CISPSpace.h"

#include <new>

#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"

CISPSpace::~CISPSpace() { Terminate(); }

OSStatus CISPSpace::ParseDataBlock(const UInt8* area, UInt32 count, UInt32 available) {
    KSV_TRACE("ParseDataBlock count %u", count);
    // Destroys the old ports, so pointers taken from GetISPAt before a new parse must not be used
    // afterwards.
    Terminate();
    // Dividing avoids the overflow that count * 48 could have. With 100 bytes available two blocks
    // fit, and a count of 3 is refused.
    if (count > available / KSV_ISP_REGISTER_BLOCK_ENTRY::kBytes) return ksvhal::kBadRegisterMap;
    for (UInt32 i = 0; i < count; ++i) {
        KSV_ISP_REGISTER_BLOCK_ENTRY entry;
        entry.Unpack(area + i * KSV_ISP_REGISTER_BLOCK_ENTRY::kBytes);
        const UInt64 address = m_baseAddress + UInt64{i} * KSV_ISP_REGISTER_BLOCK_ENTRY::kBytes;
        if (OSStatus status = AddISP(&entry, address, i); status != noErr) return status;
    }
    return noErr;
}

OSStatus CISPSpace::AddISP(const KSV_ISP_REGISTER_BLOCK_ENTRY* entry, UInt64 address, UInt32 index) {
    try {
        m_ports.push_back(std::make_unique<CISP>(entry, address, index));
    } catch (const std::bad_alloc&) {
        // A partial list is not kept; ports added earlier go as well.
        Terminate();
        return memFullErr;
    }
    return noErr;
}

CISP* CISPSpace::GetISPAt(UInt32 index) const { return index < m_ports.size() ? m_ports[index].get() : nullptr; }

OSStatus CISPSpace::SetIsochChannel(UInt32 index, UInt32 channel, CGenericTransporter* t) {
    CISP* port = GetISPAt(index);
    return port == nullptr ? OSStatus{paramErr} : port->SetIsochChannel(channel, t);
}

OSStatus CISPSpace::GetIsochChannel(UInt32 index, UInt32* channel) const {
    const CISP* port = GetISPAt(index);
    return port == nullptr ? OSStatus{paramErr} : port->GetIsochChannel(channel);
}

void CISPSpace::Terminate() { m_ports.clear(); }

void CISPSpace::DebugDump() const {
    for (const auto& port : m_ports) port->DebugDump();
}
