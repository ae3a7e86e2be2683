/*
 * Decodes the device's block of space offsets and sizes and turns the offsets into absolute
 * addresses. ParseDataBlock has to run first: until then the four space getters answer the block's
 * own start address with size 0.
 */
#include "CPrivateSpace.h"

#include "ByteOrder.h"
#include "CMyTrace.h"
#include "KSVRegisterRecords.h"

// Depends on no parsed data, so it can tell a caller what to read for ParseDataBlock.
void CPrivateSpace::GetBaseAddress(UInt64* address, UInt32* size) const {
    *address = PRIVATE_SPACE_START_ABS_ADDRESS;
    *size = PRIVATE_SPACE_BLOCK_SIZE;
}

// No length is passed, so the caller must supply all 32 bytes.
void CPrivateSpace::ParseDataBlock(const UInt8* block) {
    KSV_TRACE("ParseDataBlock");
    // The order here is the register order: entry 3, the core size, is read from byte 3 * 4 = 12.
    // Swapping entries would still compile but mix up the spaces.
    UInt32* const registers[PRIVATE_SPACE_NUM_REGISTERS] = {
        &m_configParSpaceOffset, &m_configParSpaceSize,   &m_coreParSpaceOffset,    &m_coreParSpaceSize,
        &m_nodeCntParSpaceOffset, &m_nodeCntParSpaceSize, &m_nodeAppParSpaceOffset, &m_nodeAppParSpaceSize};
    for (UInt32 k = 0; k < PRIVATE_SPACE_NUM_REGISTERS; ++k)
        *registers[k] = QuadletFromBusBytes(block + k * PRIVATE_SPACE_REGISTER_SIZE);
}

void CPrivateSpace::GetBaseAddressConfigurationSpace(UInt64* address, UInt32* size) const {
    *address = PRIVATE_SPACE_START_ABS_ADDRESS + m_configParSpaceOffset;
    *size = m_configParSpaceSize;
}

void CPrivateSpace::GetBaseAddressCoreSpace(UInt64* address, UInt32* size) const {
    *address = PRIVATE_SPACE_START_ABS_ADDRESS + m_coreParSpaceOffset;
    *size = m_coreParSpaceSize;
}

void CPrivateSpace::GetBaseAddressNodeControllerSpace(UInt64* address, UInt32* size) const {
    *address = PRIVATE_SPACE_START_ABS_ADDRESS + m_nodeCntParSpaceOffset;
    *size = m_nodeCntParSpaceSize;
}

void CPrivateSpace::GetBaseAddressNodeApplicationSpace(UInt64* address, UInt32* size) const {
    *address = PRIVATE_SPACE_START_ABS_ADDRESS + m_nodeAppParSpaceOffset;
    *size = m_nodeAppParSpaceSize;
}

void CPrivateSpace::DebugDump() const {
    KSV_TRACE("config %08x/%08x core %08x/%08x node controller %08x/%08x node application %08x/%08x",
              m_configParSpaceOffset, m_configParSpaceSize, m_coreParSpaceOffset, m_coreParSpaceSize,
              m_nodeCntParSpaceOffset, m_nodeCntParSpaceSize, m_nodeAppParSpaceOffset, m_nodeAppParSpaceSize);
}
