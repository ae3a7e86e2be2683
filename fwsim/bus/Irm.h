// The isochronous resource manager's registers (IEEE 1394 serial-bus registers BUS_MANAGER_ID,
// BANDWIDTH_AVAILABLE, CHANNELS_AVAILABLE_HI and _LO) with real 32-bit compare-and-swap. A bus reset puts them
// back to their initial values; resources that another bus client holds (pre-allocated) are taken again at once.
#pragma once

#include <memory>
#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

class IsochResourceManager {
public:
    // IEEE 1394: 4915 allocation units (of 20.3 ns in a 125 us cycle) are free after a reset.
    static constexpr UInt32 kInitialBandwidth = 4915;
    static constexpr UInt32 kAllChannelsFree = 0xFFFFFFFF;
    static constexpr UInt32 kNoBusManager = 0x3F;
    static constexpr UInt32 kChannelCount = 64;

    IsochResourceManager();

    // Back to the initial values, then the pre-allocations and the bus manager's id.
    void reset(UInt32 busManagerId);
    // Channels and bandwidth held by another bus client across resets (applied now and after every reset).
    void setPreallocated(std::vector<UInt8> channels, UInt32 bandwidthUnits);
    // Another bus client wins these in the second the next reset gives, before anyone else asks (IEEE 1394 gives
    // every holder that second, and any client may ask in it): taken right after that reset's pre-allocations, for
    // that generation only. A client that keeps them takes them again after each later reset: setPreallocated.
    void takeAtNextReset(std::vector<UInt8> channels, UInt32 bandwidthUnits);

    UInt32 bandwidthAvailable() const { return m_bandwidth; }
    UInt32 channelsAvailableHi() const { return m_channelsHi; }
    UInt32 channelsAvailableLo() const { return m_channelsLo; }
    UInt32 busManagerId() const { return m_busManagerId; }
    bool channelFree(UInt8 channel) const;

    // Direct changes, as another bus client's successful lock would make them.
    void takeChannel(UInt8 channel);
    void takeBandwidth(UInt32 units);

    // Register access at a CSR offset (0xFFFF_F000_021C .. 0x0228). Anything else: address error.
    IOReturn read(UInt64 offset, UInt32& value) const;
    IOReturn compareSwap(UInt64 offset, UInt32 expected, UInt32 replacement, UInt32& old);

    // The registers as a range to map at 0xFFFF_F000_021C: 16 bytes on the resource manager's node, 4 bytes
    // (BUS_MANAGER_ID alone) on the root when that is another node.
    std::shared_ptr<RegisterRange> registerRange();

private:
    UInt32* registerAt(UInt64 offset);

    UInt32 m_busManagerId = kNoBusManager;
    UInt32 m_bandwidth = kInitialBandwidth;
    UInt32 m_channelsHi = kAllChannelsFree;
    UInt32 m_channelsLo = kAllChannelsFree;
    std::vector<UInt8> m_preChannels;
    UInt32 m_preBandwidth = 0;
    std::vector<UInt8> m_nextResetChannels;
    UInt32 m_nextResetBandwidth = 0;
};

// IEEE 1394 resource registers: channel 0 is the most significant bit of CHANNELS_AVAILABLE_HI, channel 32 that
// of CHANNELS_AVAILABLE_LO.
constexpr UInt32 channelMask(UInt8 channel) { return 0x80000000u >> (channel % 32); }

}  // namespace fwsim
