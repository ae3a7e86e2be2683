// The core space of a KSV device: its block names where the ISP, VTR, sync and comm areas lie (offsets from
// the start of the space, and equally of the block as read) and begins the plug layout table at byte 16. The
// core space owns one object per area and decodes them all out of the one block the transporter reads.
//
// Decoded so far: the four area offsets, the comm area, and the ISP and VTR areas (as many blocks as the plug
// layout table uses: none until the table is read).
#pragma once

#include <memory>

#include "CCommSpace.h"
#include "CISPSpace.h"
#include "CVTRSpace.h"
#include "MacTypes.h"

class CGenericTransporter;

class CCoreSpace {
public:
    static constexpr UInt32 CORE_SPACE_ISP_SPACE_OFFSET = 0x00;
    static constexpr UInt32 CORE_SPACE_VTR_SPACE_OFFSET = 0x04;
    static constexpr UInt32 CORE_SPACE_SYNC_SPACE_OFFSET = 0x08;
    static constexpr UInt32 CORE_SPACE_COMM_SPACE_OFFSET = 0x0C;
    static constexpr UInt32 CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET = 0x10;

    CCoreSpace();
    virtual ~CCoreSpace();
    CCoreSpace(const CCoreSpace&) = delete;
    CCoreSpace& operator=(const CCoreSpace&) = delete;

    void Terminate();

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    UInt64 GetBaseAddress() const { return m_baseAddress; }
    void SetBlockSize(UInt32 size) { m_blockSize = size; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }

    // Decodes the core block. A block too short for the four offsets, an ISP or VTR area that does not lie
    // inside the block, or a comm area outside it, is refused (ksvhal::kBadRegisterMap).
    OSStatus ParseDataBlock(const UInt8* block, UInt32 size);
    // The core space's init entries (the plug layout table's, then the sync output's) from the init entry
    // address on; -50 without one. None yet: the plug layout table and the sync space are not read.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten);

    // Null when the index is not below the number of ports (connection points).
    CISP* GetISPFromISPSpace(UInt32 index) const { return m_pISPSpace->GetISPAt(index); }
    CVTR* GetVTRFromVTRSpace(UInt32 index) const { return m_pVTRSpace->GetVTRAt(index); }

    OSStatus GetCommSpace_RxTargetPhase(UInt32* phase) const;
    OSStatus GetCommSpace_MaxRxSYTOffset(UInt32* offset) const;
    const CCommSpace* GetCommSpace() const { return m_pCommSpace.get(); }

private:
    UInt32 m_ispSpaceOffset = 0;
    UInt32 m_vtrSpaceOffset = 0;
    UInt32 m_syncSpaceOffset = 0;
    UInt32 m_commSpaceOffset = 0;
    std::unique_ptr<CISPSpace> m_pISPSpace;
    std::unique_ptr<CVTRSpace> m_pVTRSpace;
    std::unique_ptr<CCommSpace> m_pCommSpace;
    UInt64 m_baseAddress = 0;
    UInt32 m_blockSize = 0;
    UInt64 m_initEntryAbsoluteAddress = 0;
};
