// Isochronous channels and bandwidth at the resource manager (IEEE 1394 CHANNELS_AVAILABLE_HI/LO and
// BANDWIDTH_AVAILABLE), by compare-and-swap in the current bus generation.
#include <algorithm>
#include <bit>

#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CompareAndSwapLoop.h"
#include "FireWireAddress.h"
#include "IsochResourceRegisters.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using fw1394::CasStep;
using fw1394::CompareAndSwapLoop;

// The target of one register operation: resourceManager fills both fields together, so that node
// id and generation belong to the same topology map.
struct C1394Bus::ResourceRegister {
    UInt16 node = 0;            // the resource manager's node id
    UInt32 generation = 0;      // the current bus generation
    UInt64 address(UInt32 offsetLow) const {
        return fw1394::BusAddress(node, (UInt64{fw1394::kCSRAddressHigh} << 32) | offsetLow);
    }
};

namespace {

// Channel c: its register and its bit (channel 0 is the most significant bit of _HI).
UInt32 channelRegister(UInt32 channel) {
    // Channel 31 is the last one in _HI and channel 32 the first in _LO.
    return channel < 32 ? fw1394::kChannelsAvailableHiLow : fw1394::kChannelsAvailableLoLow;
}
// Channel 33 gives 33 % 32 = 1 and so 0x40000000, the second highest bit of _LO; channel 31 gives
// 0x00000001 in _HI.
UInt32 channelMask(UInt32 channel) { return 0x80000000u >> (channel % 32); }

}  // namespace

// Both values come from the topology map, so the generation is the one the map was built for, not
// a fresh reading. When there is no map, the exception from GetResourceManagerNodeID passes
// through to the caller.
OSStatus C1394Bus::resourceManager(ResourceRegister& reg) const {
    UInt16 physicalID = 0;
    if (const OSStatus status = GetResourceManagerNodeID(&physicalID, &reg.generation); status != noErr)
        return status;
    // Without a contender there is no resource manager to ask.
    if (physicalID > 0x3F) return kIOReturnNoDevice;
    // The map holds just the physical id, while addressing the register takes a full node id on
    // the local bus.
    reg.node = fw1394::LocalNodeID(physicalID);
    return noErr;
}

// Combines the two registers so that channel 0 is bit 63 and channel 63 is bit 0, a set bit
// meaning free. The reads are separate transactions, so an allocation by another node between them
// can show in one half only. The outputs are written only after both reads succeed.
OSStatus C1394Bus::GetChannelsAvailable(UInt64* channels, UInt32* generation) const {
    ResourceRegister reg;
    if (const OSStatus status = resourceManager(reg); status != noErr) return status;
    UInt32 high = 0;
    UInt32 low = 0;
    const UInt32 generationNow = reg.generation;
    OSStatus status =
        m_interface->ReadQuadletAbsolute(reg.address(fw1394::kChannelsAvailableHiLow), generationNow, &high);
    if (status == noErr)
        status = m_interface->ReadQuadletAbsolute(reg.address(fw1394::kChannelsAvailableLoLow), generationNow, &low);
    if (status != noErr) return status;
    if (channels != nullptr) *channels = (UInt64{high} << 32) | low;
    if (generation != nullptr) *generation = reg.generation;
    return noErr;
}

OSStatus C1394Bus::GetChannelsAvailableRegister(UInt32* low, UInt32* high, UInt32 generation) {
    ResourceRegister reg;
    if (const OSStatus status = resourceManager(reg); status != noErr) return status;
    if (generation != reg.generation) return kFWGenerationErr;
    UInt32 value = 0;
    OSStatus status =
        m_interface->ReadQuadletAbsolute(reg.address(fw1394::kChannelsAvailableHiLow), generation, &value);
    if (status != noErr) return status;
    // Stored before the second read, so if that one fails the caller has a new high half and an
    // unchanged low half.
    if (high != nullptr) *high = value;
    status = m_interface->ReadQuadletAbsolute(reg.address(fw1394::kChannelsAvailableLoLow), generation, &value);
    if (status != noErr) return status;
    if (low != nullptr) *low = value;
    return noErr;
}

// Allocation clears the channel's bit and release sets it. Allocating channel 1 when _HI holds
// 0xC0000000 uses mask 0x40000000 and leaves 0x80000000; releasing it restores the bit.
OSStatus C1394Bus::changeChannelBit(UInt32 channel, UInt32 generation, bool allocate) {
    // The range is checked before the mapping, which wraps: channel 64 would select _LO with mask
    // 0x80000000, the bit of channel 32.
    if (channel >= fw1394::kIsochChannelCount) return kIOReturnBadArgument;
    ResourceRegister reg;
    if (const OSStatus status = resourceManager(reg); status != noErr) return status;
    // A caller holding another generation made its decision for a different state of the bus, so
    // nothing is read or changed for it.
    if (generation != reg.generation) return kFWGenerationErr;
    const UInt64 address = reg.address(channelRegister(channel));
    const UInt32 mask = channelMask(channel);
    return CompareAndSwapLoop<UInt32>(
        [&](UInt32& value) { return m_interface->ReadQuadletAbsolute(address, generation, &value); },
        [mask, allocate](UInt32 value) {
            const bool free = (value & mask) != 0;
            if (allocate) {
                // A channel that is already taken ends the loop without a write, so allocating the
                // same channel twice fails the second time.
                if (!free) return CasStep<UInt32>::finish(kFWChannelNotFreeErr);
                return CasStep<UInt32>::swapTo(value & ~mask);
            }
            if (free) return CasStep<UInt32>::finish(noErr);  // already released
            return CasStep<UInt32>::swapTo(value | mask);
        },
        [&](UInt32 expected, UInt32 next, UInt32& found) {
            // The swap takes effect only if the register still holds `expected`, so a change
            // another node made since the read is not overwritten.
            return m_interface->CompareAndSwapAbsolute(address, generation, expected, next, &found);
        });
}

OSStatus C1394Bus::AllocateChannel(UInt32 channel, UInt32 generation) {
    return changeChannelBit(channel, generation, true);
}

OSStatus C1394Bus::AllocateChannel(UInt32* channel, UInt32 generation) {
    // Checked before anything else because the trace at the end reads *channel even when the
    // allocation failed.
    if (channel == nullptr) return kIOReturnBadArgument;
    ResourceRegister reg;
    OSStatus status = resourceManager(reg);
    if (status == noErr && generation != reg.generation) status = kFWGenerationErr;
    if (status == noErr) {
        // The lowest free channel: CHANNELS_AVAILABLE_HI first, _LO only when _HI has none left.
        UInt64 address = 0;
        // The steps of the loop share these variables: the read step sets the address and first
        // channel, the choice step sets `chosen`, and the swap step uses the address.
        UInt32 firstChannel = 0;
        UInt32 chosen = 0;
        status = CompareAndSwapLoop<UInt32>(
            [&](UInt32& value) {
                // Each read starts again at _HI and resets both variables, since an earlier read
                // may have left them pointing at _LO.
                address = reg.address(fw1394::kChannelsAvailableHiLow);
                firstChannel = 0;
                OSStatus read = m_interface->ReadQuadletAbsolute(address, generation, &value);
                if (read == noErr && value == 0) {
                    address = reg.address(fw1394::kChannelsAvailableLoLow);
                    firstChannel = 32;
                    read = m_interface->ReadQuadletAbsolute(address, generation, &value);
                }
                return read;
            },
            [&](UInt32 value) {
                if (value == 0) return CasStep<UInt32>::finish(kFWNoChannelFreeErr);
                // The count of leading zeros is the channel's place in its register. If _LO holds
                // 0x1FFFFFFF, the count is 3, the channel is 32 + 3 = 35, and clearing 0x10000000
                // leaves 0x0FFFFFFF.
                const auto bit = static_cast<UInt32>(std::countl_zero(value));
                chosen = firstChannel + bit;
                return CasStep<UInt32>::swapTo(value & ~(0x80000000u >> bit));
            },
            [&](UInt32 expected, UInt32 next, UInt32& found) {
                return m_interface->CompareAndSwapAbsolute(address, generation, expected, next, &found);
            });
        // On failure the caller's value stays as it was, and that old value is what the trace
        // shows.
        if (status == noErr) *channel = chosen;
    }
    TarnTrace("C1394Bus::AllocateChannel Chan %u Result %d\n", static_cast<unsigned>(*channel),
              static_cast<int>(status));
    return status;
}

OSStatus C1394Bus::ReleaseChannel(UInt32 channel, UInt32 generation) {
    return changeChannelBit(channel, generation, false);
}

OSStatus C1394Bus::GetBandwidthAvailable(UInt32* units, UInt32* generation) const {
    ResourceRegister reg;
    if (const OSStatus status = resourceManager(reg); status != noErr) return status;
    UInt32 value = 0;
    const OSStatus status =
        m_interface->ReadQuadletAbsolute(reg.address(fw1394::kBandwidthAvailableLow), reg.generation, &value);
    // Written even when the read failed, while the generation is written only on success, so the
    // status must be checked before the units are used.
    if (units != nullptr) *units = value;
    if (status == noErr && generation != nullptr) *generation = reg.generation;
    return status;
}

OSStatus C1394Bus::AllocateBandwidth(UInt32 units, UInt32 generation) {
    // An allocation is a negative change: 100 units become a delta of -100.
    return ChangeBandwidthAvailable(-static_cast<SInt32>(units), generation);
}

OSStatus C1394Bus::ReleaseBandwidth(UInt32 units, UInt32 generation) {
    return ChangeBandwidthAvailable(static_cast<SInt32>(units), generation);
}

OSStatus C1394Bus::ChangeBandwidthAvailable(SInt32 delta, UInt32 generation) const {
    ResourceRegister reg;
    if (const OSStatus status = resourceManager(reg); status != noErr) return status;
    // A stale generation has its own status here, unlike the channel calls, which answer
    // kFWGenerationErr.
    if (generation != reg.generation) return kTarnStaleBandwidthGeneration;
    const UInt64 address = reg.address(fw1394::kBandwidthAvailableLow);
    return CompareAndSwapLoop<UInt32>(
        [&](UInt32& value) { return m_interface->ReadQuadletAbsolute(address, generation, &value); },
        [delta](UInt32 value) {
            // The register is read as a signed number and the sum is formed in 64 bits, so adding
            // two 32-bit values cannot overflow.
            const SInt64 current = static_cast<SInt32>(value);
            SInt64 next = current + delta;
            // With 100 units left, a delta of -200 gives -100 and is refused without a write; a
            // delta of -100 gives 0 and is allowed.
            if (next < 0) return CasStep<UInt32>::finish(kIOReturnNoBandwidth);
            // A release never frees more than a bus has: BANDWIDTH_AVAILABLE stays at or below its value after
            // a reset, whatever the caller claims to give back.
            if (delta > 0 && next > SInt64{fw1394::kInitialBandwidthUnits})
                next = std::max<SInt64>(current, fw1394::kInitialBandwidthUnits);
            // Nothing is written for a delta of 0 or for a release when the register is already at
            // or above the initial value. A release of 50 from 10 units below that value stops
            // exactly at it.
            if (next == current) return CasStep<UInt32>::finish(noErr);
            return CasStep<UInt32>::swapTo(static_cast<UInt32>(next));
        },
        [&](UInt32 expected, UInt32 next, UInt32& found) {
            return m_interface->CompareAndSwapAbsolute(address, generation, expected, next, &found);
        });
}
