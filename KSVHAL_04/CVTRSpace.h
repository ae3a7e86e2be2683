// The VTR space of a KSV device: an array of 28-byte VTR blocks in the core space, without a count of its own.
// The space turns them into CVTR objects, position i at base + 28 i, each named by the record its
// VTR_NAME_OFFSET points to in the core block.
#pragma once

#include <memory>
#include <vector>

#include "CVTR.h"
#include "MacTypes.h"

class CVTRSpace {
public:
    CVTRSpace() = default;
    virtual ~CVTRSpace();
    CVTRSpace(const CVTRSpace&) = delete;
    CVTRSpace& operator=(const CVTRSpace&) = delete;

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    UInt64 GetBaseAddress() const { return m_baseAddress; }
    // Rebuilds the list from `count` blocks at `area`, which must lie in the `available` bytes read from there
    // (else -50, list empty). Names come from the core block of `coreSize` bytes; a name record that does not
    // lie inside it leaves that VTR unnamed.
    OSStatus ParseDataBlock(const UInt8* area, UInt32 count, UInt32 available, const UInt8* coreBlock,
                            UInt32 coreSize);
    // -108 (and the list emptied) when the VTR cannot be made.
    OSStatus AddVTR(const KSV_VTR_REGISTER_BLOCK_ENTRY* entry, const KSV_STRING32& name, UInt64 address,
                    UInt32 index);
    // Null past the end.
    CVTR* GetVTRAt(UInt32 index) const;
    UInt32 GetNumVTRs() const { return static_cast<UInt32>(m_vtrs.size()); }
    // Whether an attached VTR uses that ISP.
    bool IsVtrAttached(UInt32 ispId) const;
    void Terminate();
    void DebugDump() const;

private:
    std::vector<std::unique_ptr<CVTR>> m_vtrs;
    UInt64 m_baseAddress = 0;
};
