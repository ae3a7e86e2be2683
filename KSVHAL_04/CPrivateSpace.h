// The private space of a KSV device: 32 bytes at the fixed address 0xFFFF_E000_0000 that locate the device's
// four parameter spaces (configuration, core, node controller, node application) by offset from that address
// and size in bytes.
#pragma once

#include "MacTypes.h"

class CPrivateSpace {
public:
    static constexpr UInt64 PRIVATE_SPACE_START_ABS_ADDRESS = 0xFFFFE0000000ull;
    static constexpr UInt32 PRIVATE_SPACE_BLOCK_SIZE = 32;
    static constexpr UInt32 PRIVATE_SPACE_NUM_REGISTERS = 8;
    static constexpr UInt32 PRIVATE_SPACE_REGISTER_SIZE = 4;

    static constexpr UInt64 PRIVATE_SPACE_CONFIG_PAR_SPACE_OFFSET_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x00;
    static constexpr UInt64 PRIVATE_SPACE_CONFIG_PAR_SPACE_SIZE_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x04;
    static constexpr UInt64 PRIVATE_SPACE_CORE_SPACE_OFFSET_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x08;
    static constexpr UInt64 PRIVATE_SPACE_CORE_SPACE_SIZE_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x0C;
    static constexpr UInt64 PRIVATE_SPACE_NODE_CNT_SPACE_OFFSET_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x10;
    static constexpr UInt64 PRIVATE_SPACE_NODE_CNT_SPACE_SIZE_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x14;
    static constexpr UInt64 PRIVATE_SPACE_NODE_APP_SPACE_OFFSET_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x18;
    static constexpr UInt64 PRIVATE_SPACE_NODE_APP_SPACE_SIZE_ABS_ADDRESS = PRIVATE_SPACE_START_ABS_ADDRESS + 0x1C;

    virtual ~CPrivateSpace() = default;

    // 0xFFFF_E000_0000 and 32, always.
    void GetBaseAddress(UInt64* address, UInt32* size) const;
    // Decodes the eight quadlets of a 32-byte block.
    void ParseDataBlock(const UInt8* block);
    // 0xFFFF_E000_0000 + the space's offset register (a 64-bit sum), and its size register.
    void GetBaseAddressConfigurationSpace(UInt64* address, UInt32* size) const;
    void GetBaseAddressCoreSpace(UInt64* address, UInt32* size) const;
    void GetBaseAddressNodeControllerSpace(UInt64* address, UInt32* size) const;
    void GetBaseAddressNodeApplicationSpace(UInt64* address, UInt32* size) const;
    void DebugDump() const;

private:
    UInt32 m_configParSpaceOffset = 0;
    UInt32 m_configParSpaceSize = 0;
    UInt32 m_coreParSpaceOffset = 0;
    UInt32 m_coreParSpaceSize = 0;
    UInt32 m_nodeCntParSpaceOffset = 0;
    UInt32 m_nodeCntParSpaceSize = 0;
    UInt32 m_nodeAppParSpaceOffset = 0;
    UInt32 m_nodeAppParSpaceSize = 0;
};
