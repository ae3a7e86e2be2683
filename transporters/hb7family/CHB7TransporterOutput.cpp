// CHB7Transporter: the parameters of the transmit streams that decide how a stream is packed on the bus and how
// much isochronous bandwidth it asks for. Speed, transfer delay and blocking mode live in the chips; the block
// count and the overhead live in the transporter and the HAL EEPROM area. Transmit id 0 is the HB7's, id t the
// LQ6 chip t - 1's.
#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "CMetaTransporter.h"
#include "HB7CachingRules.h"
#include "HB7ChipRouting.h"
#include "HB7Status.h"

using namespace hb7;

namespace {
// Both limits are inclusive and apply only when SetOutputOverhead is given a new value: 32 and 512
// are accepted, 31 and 513 are refused with kParamError.
constexpr UInt32 kSmallestOverhead = 32;
constexpr UInt32 kLargestOverhead = 512;
}  // namespace

// --- Speed ---

OSStatus CHB7Transporter::GetOutputSpeed(UInt32 id, UInt32* speed, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    return CachedGet(
        *this, speed, cached,
        [&](UInt32* value, bool c) {
            // The lambda takes auto& because the HB7 and the LQ6 are different classes; each must
            // offer a method of this name and signature. The routed index is unnamed since the
            // speed belongs to the whole chip's transmitter.
            return RouteToChip(*this, false, id, [&](auto& chip, UInt32) { return chip.GetOutputSpeed(value, c); });
        },
        [&](UInt32 value) -> OSStatus {
            if (OSStatus status = m_initTable->SetOutputSpeed(id, value); status != noErr) return status;
            // Speed is one of the inputs of GetOutputBandwidth, so a newly recorded speed also
            // needs a new bandwidth request. A failed table write returns before this.
            return UpdateTARNBandwidthRequest(id);
        });
}

OSStatus CHB7Transporter::SetOutputSpeed(UInt32 id, UInt32 speed, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    // The parts handed over are the current value read from the cache, the chip write, and the
    // recording step with its bandwidth request. Stops::Transmitter is passed for speed alone; the
    // transfer delay and blocking mode setters do not pass it.
    return CachedSet(
        *this, speed, cached, [&](UInt32* current) { return GetOutputSpeed(id, current, true); },
        [&](UInt32 value) {
            return RouteToChip(*this, false, id, [&](auto& chip, UInt32) { return chip.SetOutputSpeed(value); });
        },
        [&](UInt32 value) -> OSStatus {
            if (OSStatus status = m_initTable->SetOutputSpeed(id, value); status != noErr) return status;
            return UpdateTARNBandwidthRequest(id);
        },
        Stops::Transmitter);
}

// --- Block count and overhead: the transporter's own values, kept in the HAL EEPROM area ---

OSStatus CHB7Transporter::GetOutputMaxDataBlocks(UInt32 id, UInt32* blocks, bool) {
    // The id check must come before the array access below, which has no bounds check of its own.
    // The unnamed cached argument has no use, as there is no chip value to compare with.
    if (id >= m_numOutputStreams) return kParamError;
    if (!IsUnderControl()) return kNotUnderControl;
    *blocks = m_outputMaxBlocks[id];
    return noErr;
}

OSStatus CHB7Transporter::GetOutputOverhead(UInt32 id, UInt32* overhead, bool) {
    if (id >= m_numOutputStreams) return kParamError;
    if (!IsUnderControl()) return kNotUnderControl;
    *overhead = m_outputOverhead[id];
    return noErr;
}

// Stores a changed block count or overhead with the transmitter stopped, asks the device for the bandwidth it
// now needs and, when that worked, writes the HAL EEPROM area.
OSStatus CHB7Transporter::StoreOutputPacking(UInt32 id, UInt32 value, bool blocks) {
    return WhileStopped(*this, false, [&]() -> OSStatus {
        if (blocks) {
            // The member has to change before the bandwidth request further down, because
            // GetOutputBandwidth takes the block count and overhead from these arrays.
            m_outputMaxBlocks[id] = value;
            HALEEPROMSetMaxBlocks(id, value);
        } else {
            m_outputOverhead[id] = value;
            HALEEPROMSetOverhead(id, value);
        }
        UpdateParameterGeneration();
        if (OSStatus status = UpdateTARNBandwidthRequest(id); status != noErr) return status;
        return HALEEPROMUpdate();
    });
}

OSStatus CHB7Transporter::SetOutputMaxDataBlocks(UInt32 id, UInt32 blocks, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    if (!IsUnderControl()) return kNotUnderControl;
    // An unchanged value leaves early only in cached mode. Otherwise it still passes through the
    // range check, which depends on the current rate, and is dropped afterwards without stopping
    // the transmitter.
    if (cached && blocks == m_outputMaxBlocks[id]) return noErr;
    UInt32 rate = 0;
    if (OSStatus status = GetSFC(false, id, &rate, true); status != noErr) return status;
    // The bus runs 8000 isochronous cycles a second, so a packet must hold at least the rate
    // divided by 8000, rounded up: 44100 gives 52099 / 8000 = 6 blocks and 96000 gives 12. The
    // upper limit is the SYT interval for the rate.
    if (blocks < (rate + 7999) / 8000 || blocks > CMetaTransporter::SFCToSYTInterval(rate)) return kParamError;
    if (blocks == m_outputMaxBlocks[id]) return noErr;
    return StoreOutputPacking(id, blocks, true);
}

OSStatus CHB7Transporter::SetOutputOverhead(UInt32 id, UInt32 overhead, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    if (!IsUnderControl()) return kNotUnderControl;
    if (cached && overhead == m_outputOverhead[id]) return noErr;
    if (overhead < kSmallestOverhead || overhead > kLargestOverhead) return kParamError;
    if (overhead == m_outputOverhead[id]) return noErr;
    // The false selects the overhead branch of StoreOutputPacking; the block count passes true.
    return StoreOutputPacking(id, overhead, false);
}

// --- Transfer delay: the chips keep the 16-bit cycle form, the operations speak in ticks ---

OSStatus CHB7Transporter::GetOutputTransferDelay(UInt32 id, UInt32* ticks, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    return CachedGet(
        *this, ticks, cached,
        [&](UInt32* value, bool c) {
            UInt16 cycleTime = 0;
            const OSStatus status =
                RouteToChip(*this, false, id, [&](auto& chip, UInt32) { return chip.GetTransferDelay(&cycleTime, c); });
            // The conversion to ticks happens only after a successful read, so a failure does not
            // pass on the placeholder 0 as a delay.
            if (status == noErr) *value = CycleTimeToCycleOffset(cycleTime);
            return status;
        },
        [&](UInt32 value) { return m_initTable->SetOutputTransferDelay(id, value); });
}

OSStatus CHB7Transporter::SetOutputTransferDelay(UInt32 id, UInt32 ticks, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    return CachedSet(
        *this, ticks, cached, [&](UInt32* current) { return GetOutputTransferDelay(id, current, true); },
        [&](UInt32 value) {
            // Only the chip gets the cycle form. The init table receives the original ticks, so
            // the two stores use different units for the same delay.
            const UInt16 cycleTime = CycleTimeFromCycleOffset(value);
            return RouteToChip(*this, false, id, [&](auto& chip, UInt32) { return chip.SetTransferDelay(cycleTime); });
        },
        [&](UInt32 value) { return m_initTable->SetOutputTransferDelay(id, value); });
}

// Calling the two-argument form means m_cachingModeForGet decides about caching, whatever the
// caller passed here.
OSStatus CHB7Transporter::GetSYTDelay(UInt32 id, UInt32* delay, bool) { return GetOutputTransferDelay(id, delay); }

// --- Blocking mode ---

OSStatus CHB7Transporter::GetBlockingMode(UInt32 id, bool* blocking, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    return CachedGet(
        *this, blocking, cached,
        [&](bool* value, bool c) {
            return RouteToChip(*this, false, id, [&](auto& chip, UInt32) { return chip.GetBlockingMode(value, c); });
        },
        [&](bool value) { return m_initTable->SetBlockingMode(id, value); });
}

OSStatus CHB7Transporter::SetBlockingMode(UInt32 id, bool blocking, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    // Unlike the speed setter, the recording step makes no bandwidth request: blocking mode is not
    // an input of CalculateBandwidth.
    return CachedSet(
        *this, blocking, cached, [&](bool* current) { return GetBlockingMode(id, current, true); },
        [&](bool value) {
            return RouteToChip(*this, false, id, [&](auto& chip, UInt32) { return chip.SetBlockingMode(value); });
        },
        [&](bool value) { return m_initTable->SetBlockingMode(id, value); });
}

// --- Derived values ---

OSStatus CHB7Transporter::GetOutputSamplePeriod(UInt32 id, UInt32* period, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    // This read goes to the chip without CachedGet and has no init table entry to maintain, so the
    // control check is made here directly.
    if (!IsUnderControl()) return kNotUnderControl;
    UInt16 difference = 0;
    const OSStatus status =
        RouteToChip(*this, false, id, [&](auto& chip, UInt32) { return chip.GetWCKIDifference(&difference, cached); });
    // The chip delivers 16 bits, widened here; on failure the caller's period keeps its old value.
    if (status == noErr) *period = difference;
    return status;
}

OSStatus CHB7Transporter::GetOutputBandwidth(UInt32 id, UInt32* bandwidth, bool cached) {
    if (id >= m_numOutputStreams) return kParamError;
    UInt32 speed = 0, overhead = 0, sequences = 0, blocks = 0;
    if (OSStatus status = GetOutputSpeed(id, &speed, cached); status != noErr) return status;
    // The short overload is enough here because the overhead getter ignores its caching argument.
    // The first of the four reads that fails ends the call, leaving bandwidth unwritten.
    if (OSStatus status = GetOutputOverhead(id, &overhead); status != noErr) return status;
    if (OSStatus status = GetOutputNumSequences(id, &sequences, cached); status != noErr) return status;
    if (OSStatus status = GetOutputMaxDataBlocks(id, &blocks, cached); status != noErr) return status;
    *bandwidth = CMetaTransporter::CalculateBandwidth(speed, overhead, sequences, blocks);
    return noErr;
}

OSStatus CHB7Transporter::GetOutputNumSequences(UInt32 id, UInt32* count, bool cached) {
    std::vector<UInt32> types;
    if (OSStatus status = GetSequenceTypeList(false, id, types); status != noErr) return status;
    // Counts are summed locally, so an error halfway leaves the caller's count alone. Types with 2
    // and 1 sequences give 3, and an empty type list gives 0 with noErr.
    UInt32 total = 0;
    for (UInt32 type : types) {
        UInt32 n = 0;
        if (OSStatus status = GetNumSequences(false, id, type, &n, cached); status != noErr) return status;
        total += n;
    }
    *count = total;
    return noErr;
}
