// CTransporter: the claim of a node through its enabler-address register, the input-port address, and the
// pseudo address spaces through which the node writes to this computer.
#include <optional>

#include "BusyRetry.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CTransporter.h"
#include "ClaimsLeftOnDevices.h"
#include "CompareAndSwapLoop.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

constexpr UInt64 kOffsetMask = 0x0000FFFFFFFFFFFFull;
// Both address spaces take one quadlet: an interrupt value, or up to 4 bytes of input-port data.
constexpr UInt32 kNotificationSpaceBytes = 4;

bool isFree(UInt64 address) { return (address >> 48) == 0xFFFF; }

UInt64 withNodeID(UInt16 nodeID, UInt64 address) { return (UInt64{nodeID} << 48) | (address & kOffsetMask); }

}  // namespace

struct CTransporter::LocalAndDeviceIDs {
    UInt16 localNodeID = 0;
    UInt16 deviceNodeID = 0;
    UInt32 generation = VelmorTarn::kNoGeneration;
};

OSStatus CTransporter::ReadNodeIDs(LocalAndDeviceIDs* ids) const {
    UInt16 busID = 0;
    UInt32 unused = 0;
    if (OSStatus status = m_bus->GetBusID(&busID, &unused); status != noErr) return status;
    UInt16 localNode = 0;
    UInt32 localGeneration = 0;
    if (OSStatus status = m_bus->GetLocalDevice()->GetNodeID(&localNode, &localGeneration); status != noErr) {
        return status;
    }
    UInt16 deviceNode = 0;
    UInt32 deviceGeneration = 0;
    if (OSStatus status = m_device.GetNodeID(&deviceNode, &deviceGeneration); status != noErr) return status;
    if (localGeneration != deviceGeneration) return kFWGenerationErr;
    ids->localNodeID = static_cast<UInt16>((busID << 6) | localNode);
    ids->deviceNodeID = static_cast<UInt16>((busID << 6) | deviceNode);
    ids->generation = localGeneration;
    return noErr;
}

// A compare-and-swap of the free value with itself changes nothing and answers what the register holds.
OSStatus CTransporter::ReadClaimRegister(const LocalAndDeviceIDs& ids, UInt64 offset, UInt64* value) const {
    return SwapClaimRegister(ids, offset, kFreeAddress, kFreeAddress, value);
}

OSStatus CTransporter::SwapClaimRegister(const LocalAndDeviceIDs& ids, UInt64 offset, UInt64 expected,
                                         UInt64 replacement, UInt64* found) const {
    C1394Interface* computer = m_bus->GetInterfacePtr();
    const UInt64 address = withNodeID(ids.deviceNodeID, offset);
    return fw1394::RetryWhileBusy([&] {
        return computer->CompareAndSwapAbsolute(address, ids.generation, expected, replacement, found);
    });
}

OSStatus CTransporter::ReleaseClaimRegister(UInt64 offset, UInt64 expected) const {
    UInt64 found = 0;
    return fw1394::RetryWhileBusy(
        [&] { return m_device.CompareAndSwap(offset, expected, kFreeAddress, &found, nullptr); });
}

void CTransporter::DisposeInterruptSpace() {
    if (m_interruptSpace == nullptr) return;
    m_bus->GetInterfacePtr()->DisposeAddressSpace(m_interruptSpace);
    m_interruptSpace = nullptr;
}

void CTransporter::DisposeInputPortSpace() {
    if (m_inputPortSpace == nullptr) return;
    m_bus->GetInterfacePtr()->DisposeAddressSpace(m_inputPortSpace);
    m_inputPortSpace = nullptr;
}

// The register is claimed by swapping the free value for our interrupt space's address straight away: the old
// value the swap returns is what a read would have answered, so the same swap reads and claims. Then: a free
// register is ours; one that holds our own space's address is ours already; one that holds another address of
// this computer is under this computer's control but not ours; anything else is another party's. A swap lost
// to another party is decided again on the value it returned.
OSStatus CTransporter::ClaimEnablerAddress(const LocalAndDeviceIDs& ids) {
    const UInt64 reg = GetAddressTARNEnablerAddress();
    C1394Interface* computer = m_bus->GetInterfacePtr();
    const bool hadSpace = m_interruptSpace != nullptr;
    const UInt64 addressBefore = m_interruptAddress;
    UInt64 guid = 0;
    GetGUID(&guid);
    bool owned = false;
    // The value the register is taken to hold: the free value before the first swap, then what a swap found.
    std::optional<UInt64> known = kFreeAddress;
    auto read = [&](UInt64& current) {
        if (known) {
            current = *known;
            known.reset();
            return OSStatus{noErr};
        }
        return ReadClaimRegister(ids, reg, &current);
    };
    auto decide = [&](UInt64 current) -> fw1394::CasStep<UInt64> {
        if (isFree(current) || isClaimLeftOnDevice(guid, ids.generation, current)) {
            if (m_interruptSpace == nullptr) {
                if (OSStatus status = computer->AllocateAddressSpace(kNotificationSpaceBytes,
                                                                     &CTransporter::Interrupt, this,
                                                                     &m_interruptSpace);
                    status != noErr) {
                    m_interruptSpace = nullptr;
                    return fw1394::CasStep<UInt64>::finish(status);
                }
            }
            UInt64 spaceAddress = 0;
            if (OSStatus status = computer->AddressSpaceGetAddress(m_interruptSpace, &spaceAddress);
                status != noErr) {
                return fw1394::CasStep<UInt64>::finish(status);
            }
            m_interruptAddress = withNodeID(ids.localNodeID, spaceAddress);
            owned = true;
            return fw1394::CasStep<UInt64>::swapTo(m_interruptAddress);
        }
        owned = m_interruptSpace != nullptr && current == m_interruptAddress;
        if (!owned && (current >> 48) != ids.localNodeID) return fw1394::CasStep<UInt64>::finish(kTarnDeviceNotOurs);
        return fw1394::CasStep<UInt64>::finish(noErr);
    };
    auto swap = [&](UInt64 expected, UInt64 next, UInt64& found) {
        const OSStatus status = SwapClaimRegister(ids, reg, expected, next, &found);
        if (status == noErr) known = found;
        return status;
    };
    const OSStatus status = fw1394::CompareAndSwapLoop<UInt64>(read, decide, swap);
    m_owned = status == noErr && owned;
    if (m_owned) forgetClaimsLeftOnDevice(guid);
    if (status == noErr && !owned) {
        // Another object of this computer holds the device: the space made for the swap is not needed.
        if (!hadSpace) DisposeInterruptSpace();
        m_interruptAddress = addressBefore;
    }
    return status;
}

OSStatus CTransporter::SetEnablerAddress() {
    const UInt64 heldBefore = m_owned ? m_interruptAddress : kFreeAddress;
    const UInt32 generationBefore = m_controlGeneration;
    CAutoOpener<C1394Interface> computerOpener(m_bus->GetInterfacePtr());
    LocalAndDeviceIDs ids;
    OSStatus status = ReadNodeIDs(&ids);
    if (status == noErr) status = ClaimEnablerAddress(ids);
    if (status == noErr) {
        m_underControl = true;
        m_controlGeneration = ids.generation;
        // Input-port notifications registered before a bus reset need the node to know our address again.
        if (m_inputPortSpace != nullptr) {
            if (OSStatus inputStatus = SetInputPortAddress(); inputStatus != noErr) {
                ClearEnablerAddress();
                return inputStatus;
            }
        }
        return noErr;
    }
    // The device may still hold the claim this object had, or the one it was swapping in.
    if (heldBefore != kFreeAddress) NoteClaimLeft(heldBefore, generationBefore);
    if (m_interruptAddress != kFreeAddress && m_interruptAddress != heldBefore)
        NoteClaimLeft(m_interruptAddress, ids.generation);
    DisposeInterruptSpace();
    m_controlGeneration = VelmorTarn::kNoGeneration;
    m_owned = false;
    m_underControl = false;
    m_interruptAddress = kFreeAddress;
    return status;
}

void CTransporter::NoteClaimLeft(UInt64 address, UInt32 generation) const {
    UInt64 guid = 0;
    if (generation == VelmorTarn::kNoGeneration || GetGUID(&guid) != noErr) return;
    noteClaimLeftOnDevice(guid, generation, address);
}

bool CTransporter::IsUnderControl() const {
    if (!m_underControl) return false;
    UInt32 generation = VelmorTarn::kNoGeneration;
    return m_bus->GetBusGeneration(&generation) == noErr && generation == m_controlGeneration;
}

OSStatus CTransporter::ClearEnablerAddress() {
    OSStatus status = noErr;
    if (IsUnderControl() && m_owned) {
        ClearInputPortAddress();
        status = ReleaseClaimRegister(GetAddressTARNEnablerAddress(), m_interruptAddress);
        // A release the device did not take leaves the claim on it.
        if (status != noErr) NoteClaimLeft(m_interruptAddress, m_controlGeneration);
    }
    DisposeInterruptSpace();
    m_underControl = false;
    m_owned = false;
    m_interruptAddress = kFreeAddress;
    m_controlGeneration = VelmorTarn::kNoGeneration;
    return status;
}

// As the enabler-address claim, on the input-port address register with the input-port space; a register that
// holds anything but our own input-port address is another party's.
OSStatus CTransporter::SetInputPortAddress() {
    if (!m_owned || !IsUnderControl()) return kTarnDeviceNotOurs;
    CAutoOpener<C1394Interface> computerOpener(m_bus->GetInterfacePtr());
    C1394Interface* computer = m_bus->GetInterfacePtr();
    const UInt64 reg = GetAddressTARNSerialPortDataAddress();
    LocalAndDeviceIDs ids;
    OSStatus status = ReadNodeIDs(&ids);
    if (status == noErr) {
        auto read = [&](UInt64& current) { return ReadClaimRegister(ids, reg, &current); };
        auto decide = [&](UInt64 current) -> fw1394::CasStep<UInt64> {
            if (!isFree(current)) {
                const bool ours = m_inputPortSpace != nullptr && current == m_inputPortAddress;
                return fw1394::CasStep<UInt64>::finish(ours ? OSStatus{noErr} : OSStatus{kTarnDeviceNotOurs});
            }
            if (m_inputPortSpace == nullptr) {
                if (OSStatus allocated = computer->AllocateAddressSpace(kNotificationSpaceBytes,
                                                                        &CTransporter::InputPort, this,
                                                                        &m_inputPortSpace);
                    allocated != noErr) {
                    m_inputPortSpace = nullptr;
                    return fw1394::CasStep<UInt64>::finish(allocated);
                }
            }
            UInt64 spaceAddress = 0;
            if (OSStatus got = computer->AddressSpaceGetAddress(m_inputPortSpace, &spaceAddress); got != noErr) {
                return fw1394::CasStep<UInt64>::finish(got);
            }
            m_inputPortAddress = withNodeID(ids.localNodeID, spaceAddress);
            return fw1394::CasStep<UInt64>::swapTo(m_inputPortAddress);
        };
        auto swap = [&](UInt64 expected, UInt64 next, UInt64& found) {
            return SwapClaimRegister(ids, reg, expected, next, &found);
        };
        status = fw1394::CompareAndSwapLoop<UInt64>(read, decide, swap);
    }
    if (status == noErr) {
        m_inputPortGeneration = ids.generation;
        return noErr;
    }
    DisposeInputPortSpace();
    m_inputPortAddress = kFreeAddress;
    m_inputPortGeneration = VelmorTarn::kNoGeneration;
    return status;
}

OSStatus CTransporter::ClearInputPortAddress() {
    if (m_inputPortSpace == nullptr) return noErr;
    OSStatus status = noErr;
    if (m_owned && IsUnderControl()) {
        status = ReleaseClaimRegister(GetAddressTARNSerialPortDataAddress(), m_inputPortAddress);
    }
    DisposeInputPortSpace();
    m_inputPortAddress = kFreeAddress;
    m_inputPortGeneration = VelmorTarn::kNoGeneration;
    return status;
}

void CTransporter::Interrupt(IEEE1394AddressSpace* space, UInt16, UInt16, UInt64 address, UInt32 length,
                             const UInt8* data, void* refcon) {
    auto* self = static_cast<CTransporter*>(refcon);
    if (self == nullptr || space == nullptr || space != self->m_interruptSpace || data == nullptr) return;
    if ((address & kOffsetMask) != (self->m_interruptAddress & kOffsetMask) || length != 4) return;
    self->InterruptBody(data[0]);
}

void CTransporter::InputPort(IEEE1394AddressSpace* space, UInt16, UInt16, UInt64 address, UInt32 length,
                             const UInt8* data, void* refcon) {
    auto* self = static_cast<CTransporter*>(refcon);
    if (self == nullptr || space == nullptr || space != self->m_inputPortSpace || data == nullptr) return;
    if ((address & kOffsetMask) != (self->m_inputPortAddress & kOffsetMask) || length < 1 || length > 4) return;
    self->InputPortBody(length, data);
}
