/*
 * Keeps the resource manager's four 32-bit registers and answers reads and compare-and-swap locks
 * on them. A bus request enters through IrmRange, which turns its range-relative offset back into
 * a CSR offset; registerAt then picks the register, so read and compareSwap share one address
 * check. Claims of other clients sit in two lists, one replayed at each reset and one used up by
 * the next reset.
 */
#include "fwsim/bus/Irm.h"

#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Transaction.h"

namespace fwsim {

namespace {

class IrmRange : public RegisterRange {
public:
    IrmRange(IsochResourceManager& irm, UInt64 base) : m_irm(irm), m_base(base) {}

    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        // The registers are whole quadlets, so a block read gets through only when it is aligned
        // and exactly 4 bytes long.
        if (length != 4 || offset % 4 != 0) return kIOFireWireTypeError;
        UInt32 value = 0;
        const IOReturn status = m_irm.read(m_base + offset, value);
        if (status == kIOReturnSuccess) storeBig32(out, value);
        return status;
    }
    IOReturn lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) override {
        if (size != 4) return kIOFireWireTypeError;
        UInt32 previous = 0;
        const IOReturn status = m_irm.compareSwap(m_base + offset, static_cast<UInt32>(expected),
                                                  static_cast<UInt32>(replacement), previous);
        old = previous;
        return status;
    }

private:
    // Held by reference: the manager must outlive each range that registerRange hands out.
    IsochResourceManager& m_irm;
    UInt64 m_base;
};

}  // namespace

IsochResourceManager::IsochResourceManager() { reset(kNoBusManager); }

void IsochResourceManager::reset(UInt32 busManagerId) {
    // The registers must be full again before the claims are replayed, because taking only clears
    // bits and subtracts units.
    m_busManagerId = busManagerId;
    m_bandwidth = kInitialBandwidth;
    m_channelsHi = kAllChannelsFree;
    m_channelsLo = kAllChannelsFree;
    for (UInt8 channel : m_preChannels) takeChannel(channel);
    takeBandwidth(m_preBandwidth);
    for (UInt8 channel : m_nextResetChannels) takeChannel(channel);
    takeBandwidth(m_nextResetBandwidth);
    m_nextResetChannels.clear();
    m_nextResetBandwidth = 0;
}

void IsochResourceManager::takeAtNextReset(std::vector<UInt8> channels, UInt32 bandwidthUnits) {
    m_nextResetChannels.insert(m_nextResetChannels.end(), channels.begin(), channels.end());
    m_nextResetBandwidth += bandwidthUnits;
}

void IsochResourceManager::setPreallocated(std::vector<UInt8> channels, UInt32 bandwidthUnits) {
    // Applied now and remembered for later resets. Repeated calls add up; a channel named twice
    // does no harm, as its bit is already clear.
    for (UInt8 channel : channels) takeChannel(channel);
    takeBandwidth(bandwidthUnits);
    m_preChannels.insert(m_preChannels.end(), channels.begin(), channels.end());
    m_preBandwidth += bandwidthUnits;
}

bool IsochResourceManager::channelFree(UInt8 channel) const {
    if (channel >= kChannelCount) return false;
    // Channel 33 is looked up in m_channelsLo with mask 0x40000000, the second bit from the top.
    return ((channel < 32 ? m_channelsHi : m_channelsLo) & channelMask(channel)) != 0;
}

void IsochResourceManager::takeChannel(UInt8 channel) {
    if (channel >= kChannelCount) return;
    (channel < 32 ? m_channelsHi : m_channelsLo) &= ~channelMask(channel);
}

// Clamps at 0 instead of wrapping: taking 5000 units from 4915 leaves 0.
void IsochResourceManager::takeBandwidth(UInt32 units) { m_bandwidth = units > m_bandwidth ? 0 : m_bandwidth - units; }

UInt32* IsochResourceManager::registerAt(UInt64 offset) {
    switch (offset) {
        case kBusManagerIdOffset: return &m_busManagerId;
        case kBandwidthAvailableOffset: return &m_bandwidth;
        case kChannelsAvailableHiOffset: return &m_channelsHi;
        case kChannelsAvailableLoOffset: return &m_channelsLo;
        default: return nullptr;
    }
}

IOReturn IsochResourceManager::read(UInt64 offset, UInt32& value) const {
    // registerAt returns a writable pointer and so is not const; this method only reads through
    // it.
    const UInt32* reg = const_cast<IsochResourceManager*>(this)->registerAt(offset);
    if (reg == nullptr) return kIOFireWireAddressError;
    value = *reg;
    return kIOReturnSuccess;
}

IOReturn IsochResourceManager::compareSwap(UInt64 offset, UInt32 expected, UInt32 replacement, UInt32& old) {
    UInt32* reg = registerAt(offset);
    if (reg == nullptr) return kIOFireWireAddressError;
    old = *reg;
    // A mismatch also returns success. The requester learns of it from old, which is filled either
    // way.
    if (old == expected) *reg = replacement;
    return kIOReturnSuccess;
}

std::shared_ptr<RegisterRange> IsochResourceManager::registerRange() {
    return std::make_shared<IrmRange>(*this, kBusManagerIdOffset);
}

}  // namespace fwsim
