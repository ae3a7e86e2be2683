// CGenericTransporter: reading the device's register spaces, and the claim of the device that reads them.
#include <new>

#include "CConfigurationSpace.h"
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "CNodeApplicationSpace.h"
#include "CNodeControllerSpace.h"
#include "CPrivateSpace.h"
#include "KSVStatus.h"
#include "MacErrors.h"

namespace {

// A node's address space has 48 bits; a space must end inside it.
constexpr UInt64 kNodeAddressSpaceEnd = 0x0001'0000'0000'0000ull;

}  // namespace

void CGenericTransporter::FreeKSVSpace() {
    m_pPrivateSpace.reset();
    m_pNodeControllerSpace.reset();
    m_pCoreSpace.reset();
    m_pConfigurationSpace.reset();
    m_pNodeApplicationSpace.reset();
}

void CGenericTransporter::SetKSVSpaceBaseAddresses() {
    UInt64 address = 0;
    UInt32 size = 0;
    m_pPrivateSpace->GetBaseAddressConfigurationSpace(&address, &size);
    m_pConfigurationSpace->SetBaseAddress(address);
    m_pConfigurationSpace->SetBlockSize(size);
    m_pPrivateSpace->GetBaseAddressCoreSpace(&address, &size);
    m_pCoreSpace->SetBaseAddress(address);
    m_pCoreSpace->SetBlockSize(size);
    m_pPrivateSpace->GetBaseAddressNodeControllerSpace(&address, &size);
    m_pNodeControllerSpace->SetBaseAddress(address);
    m_pNodeControllerSpace->SetBlockSize(size);
    m_pPrivateSpace->GetBaseAddressNodeApplicationSpace(&address, &size);
    m_pNodeApplicationSpace->SetBaseAddress(address);
    m_pNodeApplicationSpace->SetBlockSize(size);
}

OSStatus CGenericTransporter::ReadSpaceBlock(UInt64 address, UInt32 size, bool in48ByteUnits,
                                             std::vector<UInt8>& block) const {
    if (address >= kNodeAddressSpaceEnd || kNodeAddressSpaceEnd - address < size) return ksvhal::kBadRegisterMap;
    try {
        block.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    UInt32 moved = size;
    const OSStatus status = in48ByteUnits ? ReadBlockWithRetryS(address, &moved, block.data())
                                          : ReadBlockWithRetry(address, &moved, block.data());
    if (status != noErr) return status;
    return moved == size ? OSStatus{noErr} : ksvhal::kReadCountError;
}

OSStatus CGenericTransporter::UpdateSpaces() {
    KSV_TRACE("UpdateSpaces");
    FreeKSVSpace();
    m_pPrivateSpace.reset(new (std::nothrow) CPrivateSpace());
    m_pNodeControllerSpace.reset(new (std::nothrow) CNodeControllerSpace());
    try {
        m_pCoreSpace = std::make_unique<CCoreSpace>();
    } catch (const std::bad_alloc&) {
        m_pCoreSpace.reset();
    }
    m_pConfigurationSpace.reset(new (std::nothrow) CConfigurationSpace());
    m_pNodeApplicationSpace.reset(new (std::nothrow) CNodeApplicationSpace());
    if (!m_pPrivateSpace || !m_pNodeControllerSpace || !m_pCoreSpace || !m_pConfigurationSpace ||
        !m_pNodeApplicationSpace) {
        FreeKSVSpace();
        return memFullErr;
    }

    UInt64 address = 0;
    UInt32 size = 0;
    std::vector<UInt8> block;
    m_pPrivateSpace->GetBaseAddress(&address, &size);
    if (OSStatus status = ReadSpaceBlock(address, size, false, block); status != noErr) return status;
    m_pPrivateSpace->ParseDataBlock(block.data());
    SetKSVSpaceBaseAddresses();

    // The configuration space, in 48-byte pieces.
    m_pPrivateSpace->GetBaseAddressConfigurationSpace(&address, &size);
    if (OSStatus status = ReadSpaceBlock(address, size, true, block); status != noErr) return status;
    if (OSStatus status = m_pConfigurationSpace->ParseDataBlock(block.data(), size); status != noErr) return status;

    m_pPrivateSpace->GetBaseAddressCoreSpace(&address, &size);
    if (OSStatus status = ReadSpaceBlock(address, size, false, block); status != noErr) return status;
    if (OSStatus status = m_pCoreSpace->ParseDataBlock(block.data(), size); status != noErr) return status;

    // A node-controller block too short for its registers leaves nothing to control the device with.
    m_pPrivateSpace->GetBaseAddressNodeControllerSpace(&address, &size);
    if (OSStatus status = ReadSpaceBlock(address, size, false, block); status != noErr) return status;
    if (OSStatus status = m_pNodeControllerSpace->ParseDataBlock(block.data(), size); status != noErr) {
        return status;
    }

    // The layout the device runs, the input streams it offers, and its init entry table, so that it starts up
    // as it now stands.
    UInt32 layout = 0;
    if (OSStatus status = m_pNodeControllerSpace->GetCurrentPlugLayout(&layout); status != noErr) return status;
    if (OSStatus status = m_pCoreSpace->SetCurrentPlugLayout(layout); status != noErr) return status;
    if (OSStatus status = InitialiseIsochIDMappingTable(); status != noErr) return status;
    return KSVCreateInitEntryTable();
}

OSStatus CGenericTransporter::SetEnablerAddress() {
    KSV_TRACE("SetEnablerAddress");
    if (OSStatus status = CTransporter::SetEnablerAddress(); status != noErr) return status;
    if (OSStatus status = UpdateSpaces(); status != noErr) {
        CTransporter::ClearEnablerAddress();
        return status;
    }
    UpdateParameterGeneration();

    // A failed rate query leaves no stream model to work with: give the device back.
    std::vector<UInt32> internalList;
    std::vector<UInt32> externalList;
    OSStatus status = GetSFCListByClockType(true, false, 0, internalList);
    if (status == noErr) status = GetSFCListByClockType(false, false, 0, externalList);
    if (status != noErr) {
        CTransporter::ClearEnablerAddress();
        return status;
    }
    m_sfcListsDiffer = internalList.size() != externalList.size();
    m_cachedSFC = ksvhal::kNoRate;

    // The output MIDI sequences can move to a second stream only on a layout of exactly two output ports: on
    // the second when one of them carries nothing, on the first when both carry sequences.
    UInt32 ports = 0;
    UInt32 used = 0;
    status = NumOutputPorts(&ports);
    if (status == noErr) status = GetMaxIsochChannels(false, &used);
    if (status == noErr && ports == 2 && used != 1) status = Use2ndIsochChannel(used != 2);
    if (status != noErr) {
        CTransporter::ClearEnablerAddress();
        return status;
    }

    if (status = InitializeChannelMap(); status != noErr) CTransporter::ClearEnablerAddress();
    return status;
}

OSStatus CGenericTransporter::ClearEnablerAddress() { return CTransporter::ClearEnablerAddress(); }
