// The ISP space of a KSV device: an array of 48-byte ISP blocks in the core space, without a count of its own
// (the core space says how many to read). The space turns them into CISP objects, position i at base + 48 i.
#pragma once

#include <memory>
#include <vector>

#include "CISP.h"
#include "MacTypes.h"

class CCoreSpace;

class CISPSpace {
public:
    explicit CISPSpace(CCoreSpace* owner) : m_pCoreSpace(owner) {}
    virtual ~CISPSpace();
    CISPSpace(const CISPSpace&) = delete;
    CISPSpace& operator=(const CISPSpace&) = delete;

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    UInt64 GetBaseAddress() const { return m_baseAddress; }
    // Rebuilds the list from `count` blocks at `area`. The blocks must lie in the `available` bytes that were
    // read from `area` on: a count that reaches past them is refused (-50) with the list empty.
    OSStatus ParseDataBlock(const UInt8* area, UInt32 count, UInt32 available);
    // -108 (and the list emptied) when the port cannot be made.
    OSStatus AddISP(const KSV_ISP_REGISTER_BLOCK_ENTRY* entry, UInt64 address, UInt32 index);
    // Null past the end.
    CISP* GetISPAt(UInt32 index) const;
    UInt32 GetNumISPs() const { return static_cast<UInt32>(m_ports.size()); }
    // -50 when there is no port at index.
    OSStatus SetIsochChannel(UInt32 index, UInt32 channel, CGenericTransporter* t);
    OSStatus GetIsochChannel(UInt32 index, UInt32* channel) const;
    void Terminate();
    void DebugDump() const;

private:
    // The owner, kept with the space though no operation of the space needs it.
    [[maybe_unused]] CCoreSpace* m_pCoreSpace;
    std::vector<std::unique_ptr<CISP>> m_ports;
    UInt64 m_baseAddress = 0;
};
