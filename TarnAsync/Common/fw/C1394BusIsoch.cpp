// The isochronous resource registers of the bus's IRM: reads, and changes by read and compare-and-swap, repeated
// until the swap finds the value read (another node may change a register between the two).
#include <optional>

#include "C1394Bus.h"
#include "C1394BusVars.h"
#include "C1394Interface.h"
#include "FireWireStatus.h"
#include "IEEE1394DeviceObject.h"
#include "IrmRegisters.h"

namespace tarnasync {

namespace {

// What a change makes of the value read: the value to swap in, or a status that ends it without a swap.
struct Change {
    // When set, the loop returns this status at once and replacement is ignored.
    std::optional<IOReturn> done;
    UInt32 replacement = 0;
};

// The one read-and-swap loop. A lost swap (the register no longer held the value read) reads again; a
// transaction error ends it, and nothing has changed unless a swap succeeded.
template <class Decide>
IOReturn SwapRegister(C1394Interface& interface, UInt64 address, UInt32 generation, Decide decide) {
    // There is no limit on the rounds: the loop ends with a successful swap, a transaction error
    // or a status from decide.
    for (;;) {
        UInt32 value = 0;
        IOReturn result = interface.ReadQuadletAbsolute(address, generation, &value);
        if (result != kIOReturnSuccess) return result;
        // Decided anew from each value read, so the replacement always keeps what other nodes
        // changed in the meantime.
        const Change change = decide(value);
        if (change.done) return *change.done;
        UInt32 old = 0;
        result = interface.CompareAndSwapAbsolute(address, generation, value, change.replacement, &old);
        if (result != kIOReturnSuccess) return result;
        // The swap reports what the register held. Having read 0xF0 and got 0xF0 back, the
        // replacement is in; any other value means nothing was written and the round is repeated.
        if (old == value) return kIOReturnSuccess;
    }
}

}  // namespace

// Finds the IRM and reads the register under the generation its node ID belongs to, because node
// numbers may be reassigned at a reset. The generation output is optional and is written only on
// success.
IOReturn C1394Bus::ReadIRMRegister(UInt32 offset, UInt32* value, UInt32* generation) {
    if (!IsOpen()) return kIOReturnNotOpen;
    UInt16 irm = 0;
    UInt32 irmGeneration = 0;
    const IOReturn found = GetResourceManagerNodeID(&irm, &irmGeneration);
    if (found != kIOReturnSuccess) return found;
    const IOReturn read = m_interface->ReadQuadletAbsolute(IRMRegisterAddress(irm, offset), irmGeneration, value);
    if (read == kIOReturnSuccess && generation != nullptr) *generation = irmGeneration;
    return read;
}

IOReturn C1394Bus::GetChannelsAvailable(UInt64* mask, UInt32* generation) {
    UInt32 hi = 0;
    UInt32 lo = 0;
    IOReturn result = ReadIRMRegister(kChannelsAvailableHiOffset, &hi, generation);
    // The halves come from two separate reads; the generation handed back is that of the first. In
    // the joined mask channel 0 is bit 63 and channel 63 is bit 0.
    if (result == kIOReturnSuccess) result = ReadIRMRegister(kChannelsAvailableLoOffset, &lo, nullptr);
    if (result == kIOReturnSuccess && mask != nullptr) *mask = (UInt64{hi} << 32) | lo;
    return result;
}

IOReturn C1394Bus::GetBandwidthAvailable(UInt32* units, UInt32* generation) {
    return ReadIRMRegister(kBandwidthAvailableOffset, units, generation);
}

IOReturn C1394Bus::GetBroadcastChannel(UInt32* value, UInt32* generation) {
    UInt32 read = 0;
    const IOReturn result = ReadIRMRegister(kBroadcastChannelOffset, &read, generation);
    if (result != kIOReturnSuccess) return result;
    // Stored before the valid bit is tested, so the caller sees the register's contents even when
    // the answer is kIOReturnUnsupported.
    if (value != nullptr) *value = read;
    return (read & kBroadcastChannelValid) != 0 ? kIOReturnSuccess : kIOReturnUnsupported;
}

IOReturn C1394Bus::GetBusManagerNodeID(UInt16* nodeID, UInt32* generation) {
    UInt32 read = 0;
    const IOReturn result = ReadIRMRegister(kBusManagerIdOffset, &read, generation);
    // Only the low 16 bits of the register are passed on.
    if (result == kIOReturnSuccess && nodeID != nullptr) *nodeID = static_cast<UInt16>(read);
    return result;
}

IOReturn C1394Bus::ChangeChannel(UInt32 channel, UInt32 generation, bool allocate) {
    if (!IsOpen()) return kIOReturnNotOpen;
    if (channel >= kChannelCount) return kIOReturnBadArgument;
    UInt16 irm = 0;
    UInt32 irmGeneration = 0;
    const IOReturn found = GetResourceManagerNodeID(&irm, &irmGeneration);
    if (found != kIOReturnSuccess) return found;
    // A stale generation is refused before any transaction is sent.
    if (generation != irmGeneration) return kBusResetStatus;
    const UInt32 bit = ChannelBit(channel);
    return SwapRegister(*m_interface, IRMRegisterAddress(irm, ChannelRegister(channel)), generation,
                        [bit, allocate](UInt32 value) {
                            // A set bit means the channel is free. With the bit 0x40000000,
                            // allocating turns 0xFFFFFFFF into 0xBFFFFFFF, and releasing turns it
                            // back.
                            const bool free = (value & bit) != 0;
                            if (allocate && !free) return Change{kFWChannelNotFreeErr};
                            // Releasing a channel that is already free succeeds without a swap.
                            if (!allocate && free) return Change{kIOReturnSuccess};
                            return Change{std::nullopt, allocate ? value & ~bit : value | bit};
                        });
}

IOReturn C1394Bus::AllocateChannel(UInt32 channel, UInt32 generation) { return ChangeChannel(channel, generation, true); }

IOReturn C1394Bus::ReleaseChannel(UInt32 channel, UInt32 generation) { return ChangeChannel(channel, generation, false); }

// Chooses the channel itself, so unlike ChangeChannel it has to pick the register and the bit
// again in every round.
IOReturn C1394Bus::AllocateChannel(UInt32* channel, UInt32 generation) {
    if (!IsOpen()) return kIOReturnNotOpen;
    UInt16 irm = 0;
    UInt32 irmGeneration = 0;
    const IOReturn found = GetResourceManagerNodeID(&irm, &irmGeneration);
    if (found != kIOReturnSuccess) return found;
    if (generation != irmGeneration) return kBusResetStatus;
    for (;;) {
        // The lowest free channel: HI first, then LO.
        UInt32 offset = kChannelsAvailableHiOffset;
        UInt32 first = 0;
        UInt32 value = 0;
        IOReturn result = m_interface->ReadQuadletAbsolute(IRMRegisterAddress(irm, offset), generation, &value);
        if (result != kIOReturnSuccess) return result;
        // LO is read only when HI has no free channel; first then shifts the result to channels 32
        // to 63.
        if (value == 0) {
            offset = kChannelsAvailableLoOffset;
            first = 32;
            result = m_interface->ReadQuadletAbsolute(IRMRegisterAddress(irm, offset), generation, &value);
            if (result != kIOReturnSuccess) return result;
            if (value == 0) return kFWNoChannelFreeErr;
        }
        // The value is not zero here, so the search ends. HI at 0 and LO at 0x20000000 give
        // distance 2 and thus channel 34.
        UInt32 distance = 0;
        while ((value & (0x8000'0000u >> distance)) == 0) ++distance;
        const UInt32 bit = 0x8000'0000u >> distance;
        UInt32 old = 0;
        result = m_interface->CompareAndSwapAbsolute(IRMRegisterAddress(irm, offset), generation, value, value & ~bit,
                                                     &old);
        if (result != kIOReturnSuccess) return result;
        // After a lost swap the search starts over from HI, since the channel seen as free may be
        // taken by now.
        if (old == value) {
            if (channel != nullptr) *channel = first + distance;
            return kIOReturnSuccess;
        }
    }
}

IOReturn C1394Bus::ChangeBandwidth(SInt32 delta, UInt32 generation) {
    if (!IsOpen()) return kIOReturnNotOpen;
    // Held through the whole read-and-swap loop, because the IRM's handle comes from the node list
    // and is used under the same lock.
    StBusVarsLocker lock(*m_vars);
    IEEE1394DeviceObject* irm = nullptr;
    const IOReturn found = m_vars->IRMForChangeLocked(generation, &irm);
    if (found != kIOReturnSuccess) return found;
    return SwapRegister(*m_interface, IRMRegisterAddress(irm->NodeID(), kBandwidthAvailableOffset), generation,
                        [delta](UInt32 value) {
                            // The sum is taken in 64 bits so that it cannot overflow. With 4915
                            // units left, allocating 1000 writes 3915; allocating 5000 gives -85,
                            // which ends with kIOReturnNoBandwidth and no swap.
                            const SInt64 changed = SInt64{static_cast<SInt32>(value)} + delta;
                            if (changed < 0) return Change{kIOReturnNoBandwidth};
                            return Change{std::nullopt, static_cast<UInt32>(changed)};
                        });
}

IOReturn C1394Bus::AllocateBandwidth(UInt32 units, UInt32 generation) {
    // An allocation is a negative change and a release a positive one; ChangeBandwidth treats both
    // alike.
    return ChangeBandwidth(-static_cast<SInt32>(units), generation);
}

IOReturn C1394Bus::ReleaseBandwidth(UInt32 units, UInt32 generation) {
    return ChangeBandwidth(static_cast<SInt32>(units), generation);
}

}  // namespace tarnasync
