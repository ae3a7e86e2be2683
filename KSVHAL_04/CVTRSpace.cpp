/*
 * Builds and owns the VTRs of a device from one array of register blocks and finds them again by
 * position. The base address must be set before parsing, since each VTR's own address is derived
 * from it.
 */
#include "CVTRSpace.h"

#include <new>

#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"

CVTRSpace::~CVTRSpace() { Terminate(); }

OSStatus CVTRSpace::ParseDataBlock(const UInt8* area, UInt32 count, UInt32 available, const UInt8* coreBlock,
                                   UInt32 coreSize) {
    KSV_TRACE("ParseDataBlock count %u", count);
    Terminate();
    // Dividing avoids the overflow that multiplying a large count could cause. The old VTRs are
    // already gone here, so a refused count leaves the space empty.
    if (count > available / KSV_VTR_REGISTER_BLOCK_ENTRY::kBytes) return ksvhal::kBadRegisterMap;
    for (UInt32 i = 0; i < count; ++i) {
        KSV_VTR_REGISTER_BLOCK_ENTRY entry;
        entry.Unpack(area + i * KSV_VTR_REGISTER_BLOCK_ENTRY::kBytes);
        KSV_STRING32 name;
        if (entry.nameOffset <= coreSize && coreSize - entry.nameOffset >= KSV_STRING32::kImageBytes) {
            name = coreBlock + entry.nameOffset;
        }
        const UInt64 address = m_baseAddress + UInt64{i} * KSV_VTR_REGISTER_BLOCK_ENTRY::kBytes;
        if (OSStatus status = AddVTR(&entry, name, address, i); status != noErr) return status;
    }
    return noErr;
}

OSStatus CVTRSpace::AddVTR(const KSV_VTR_REGISTER_BLOCK_ENTRY* entry, const KSV_STRING32& name, UInt64 address,
                           UInt32 index) {
    try {
        m_vtrs.push_back(std::make_unique<CVTR>(entry, name, address, index));
    } catch (const std::bad_alloc&) {
        Terminate();
        return memFullErr;
    }
    return noErr;
}

CVTR* CVTRSpace::GetVTRAt(UInt32 index) const { return index < m_vtrs.size() ? m_vtrs[index].get() : nullptr; }

// Compares cached ids and attach states without device traffic; a detached VTR that still holds
// the id does not count.
bool CVTRSpace::IsVtrAttached(UInt32 ispId) const {
    for (const auto& vtr : m_vtrs) {
        UInt32 id = 0;
        vtr->GetISPID(&id);
        if (vtr->IsAttached() && id == ispId) return true;
    }
    return false;
}

void CVTRSpace::Terminate() { m_vtrs.clear(); }

void CVTRSpace::DebugDump() const {
    for (const auto& vtr : m_vtrs) vtr->DebugDump();
}
