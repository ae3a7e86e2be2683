// The core space of a KSV device: its block names where the ISP, VTR, sync and comm areas lie (offsets from
// the start of the space, and equally of the block as read) and begins the plug layout table at byte 16. The
// core space owns one object per area and decodes them all out of the one block the transporter reads.
//
// Decoded so far: the four area offsets and the comm area.
#pragma once

#include <memory>

#include "CCommSpace.h"
#include "MacTypes.h"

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

    // Decodes the core block. A block too short for the four offsets, or a comm area that does not lie inside
    // the block, is refused (ksvhal::kBadRegisterMap) before anything is read out of it.
    OSStatus ParseDataBlock(const UInt8* block, UInt32 size);

    OSStatus GetCommSpace_RxTargetPhase(UInt32* phase) const;
    OSStatus GetCommSpace_MaxRxSYTOffset(UInt32* offset) const;
    const CCommSpace* GetCommSpace() const { return m_pCommSpace.get(); }

private:
    UInt32 m_ispSpaceOffset = 0;
    UInt32 m_vtrSpaceOffset = 0;
    UInt32 m_syncSpaceOffset = 0;
    UInt32 m_commSpaceOffset = 0;
    std::unique_ptr<CCommSpace> m_pCommSpace;
    UInt64 m_baseAddress = 0;
    UInt32 m_blockSize = 0;
    UInt64 m_initEntryAbsoluteAddress = 0;
};
