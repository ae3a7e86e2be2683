// CHB7Transporter: stream routing and the per-stream values every stream has: counts, isochronous channel,
// event type, the sample-rate read and the capability lists. Each id reaches its chip through RouteToChip.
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
constexpr UInt32 kMaxSpeed = 400;
// Rates up to and including this one get kVCOSingleRate in the init table and higher ones get
// kVCODoubleRate: 48000 gives 1, 88200 gives 3.
constexpr UInt32 kSingleRateTop = 48000;
constexpr UInt8 kVCOSingleRate = 1;
constexpr UInt8 kVCODoubleRate = 3;
}  // namespace

OSStatus CHB7Transporter::GetMaxSpeed(UInt32* speed) {
    *speed = kMaxSpeed;
    return noErr;
}

// Answered from the members, without reading the device or checking control.
OSStatus CHB7Transporter::GetMaxIsochChannels(bool input, UInt32* count) {
    *count = input ? m_numInputStreams : m_numOutputStreams;
    return noErr;
}

// Receive ids below GetMaxRxMIDI() take the single-stream path in the init table; from that id
// upward a receive stream counts as audio. An output id never does, whatever its number.
bool CHB7Transporter::IsAudioReceive(bool input, UInt32 id) const { return input && id >= GetMaxRxMIDI(); }

// The receive FIFOs are shared, so a change of one audio receive stream's channel, rate or sequence may move
// others: the receive-audio part of the table is copied from the chips as a whole.
OSStatus CHB7Transporter::RecordAudioReceive() {
    // Both refreshes run even if the first one fails, so the table takes over what can still be
    // read; when both fail, the first error is the one returned.
    const OSStatus parameters = RefreshInitTableAudioOutputParameters();
    const OSStatus assign = RefreshInitTableAudioOutputAssign();
    return parameters != noErr ? parameters : assign;
}

// A stream's block count must stay within what its rate allows; the bandwidth request follows either way.
OSStatus CHB7Transporter::FitMaxBlocksToRate(UInt32 id, UInt32 rate) {
    UInt32 blocks = 0;
    if (OSStatus status = GetOutputMaxDataBlocks(id, &blocks, true); status != noErr) return status;
    // The lower bound in the test below is the rate divided by 8000 isochronous cycles per second,
    // rounded up: 44100 needs 6 blocks, 96000 needs 12. A count outside the bounds is replaced by
    // the upper one.
    const UInt32 largest = CMetaTransporter::SFCToSYTInterval(rate);
    if (blocks >= (rate + 7999) / 8000 && blocks <= largest) return UpdateTARNBandwidthRequest(id);
    return SetOutputMaxDataBlocks(id, largest, false);
}

// --- Isochronous channel ---

OSStatus CHB7Transporter::RecordIsochChannel(bool input, UInt32 id, UInt32 channel) {
    // Audio receive must leave before the single-stream setter, which would record this id and
    // miss other streams that moved with it.
    if (IsAudioReceive(input, id)) return RecordAudioReceive();
    if (OSStatus status = m_initTable->SetIsochChannel(input, id, channel); status != noErr) return status;
    // A transmit channel also goes to the device's channel request, which SetTARNChannelRequest
    // writes to the register before it updates the table and its own cache.
    return input ? OSStatus{noErr} : SetTARNChannelRequest(id, channel);
}

OSStatus CHB7Transporter::GetIsochChannel(bool input, UInt32 id, UInt32* channel, bool cached) {
    return CachedGet(
        *this, channel, cached,
        [&](UInt32* value, bool c) {
            // RouteToChip supplies the chip and the stream's number on that chip. The lambda is
            // generic, so a chip type reached this way must offer the method with these arguments.
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.GetIsochChannel(input, local, value, c); });
        },
        [&](UInt32 value) { return RecordIsochChannel(input, id, value); });
}

OSStatus CHB7Transporter::SetIsochChannel(bool input, UInt32 id, UInt32 channel, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    // The broadcast channel is refused in both directions with its own error, ahead of the range
    // check. That check covers output alone; a receive id and channel go on to the routing as they
    // are.
    if (channel == kBroadcastChannel) return kBroadcastChannelRefused;
    if (!input && (id >= m_numOutputStreams || channel > kHighestChannel)) return kParamError;
    return CachedSet(
        *this, channel, cached, [&](UInt32* current) { return GetIsochChannel(input, id, current, true); },
        [&](UInt32 value) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.SetIsochChannel(input, local, value); });
        },
        [&](UInt32 value) { return RecordIsochChannel(input, id, value); }, input ? Stops::Nothing : Stops::Transmitter);
}

// --- Event type ---

OSStatus CHB7Transporter::GetEventType(bool input, UInt32 id, UInt32* type, bool cached) {
    // The record step stores this one stream's type for audio receive too, unlike channel and
    // rate, which reload the whole receive-audio part.
    return CachedGet(
        *this, type, cached,
        [&](UInt32* value, bool c) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.GetEventType(input, local, value, c); });
        },
        [&](UInt32 value) { return m_initTable->SetEventType(input, id, value); });
}

OSStatus CHB7Transporter::SetEventType(bool input, UInt32 id, UInt32 type, bool cached) {
    // A change of event type names the receiver or the transmitter as what it stops, whereas a
    // receive channel change names nothing.
    return CachedSet(
        *this, type, cached, [&](UInt32* current) { return GetEventType(input, id, current, true); },
        [&](UInt32 value) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.SetEventType(input, local, value); });
        },
        [&](UInt32 value) { return m_initTable->SetEventType(input, id, value); },
        input ? Stops::Receiver : Stops::Transmitter);
}

// --- Sample rate read ---

OSStatus CHB7Transporter::GetSFC(bool input, UInt32 id, UInt32* sfc, bool cached) {
    return CachedGet(
        *this, sfc, cached,
        [&](UInt32* value, bool c) {
            return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.GetSFC(input, local, value, c); });
        },
        [&](UInt32 rate) -> OSStatus {
            if (IsAudioReceive(input, id)) {
                if (OSStatus status = RecordAudioReceive(); status != noErr) return status;
                // Streams on the HB7 are finished once the table is refreshed. Higher ids sit on
                // an LQ6, whose PLL entry in the table must also match the rate.
                if (id < m_numHB7InputStreams) return noErr;
                UInt32 chip = 0;
                RxIsochIDToLQ6Index(id, &chip, nullptr);
                return m_initTable->SetPLLVCO(chip, rate <= kSingleRateTop ? kVCOSingleRate : kVCODoubleRate);
            }
            // The new rate is recorded before the block count is fitted to it; a receive stream
            // has no block count to fit and ends here.
            if (OSStatus status = m_initTable->SetSFC(input, id, rate); status != noErr) return status;
            return input ? OSStatus{noErr} : FitMaxBlocksToRate(id, rate);
        });
}

// --- Capability lists: no cache is involved ---

OSStatus CHB7Transporter::GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& types) {
    if (!IsUnderControl()) return kNotUnderControl;
    // The list is passed by reference and neither cleared nor inspected here, so what becomes of
    // earlier contents is up to the chip.
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.GetEventTypeList(input, local, types); });
}

OSStatus CHB7Transporter::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) {
    if (!IsUnderControl()) return kNotUnderControl;
    return RouteToChip(*this, input, id, [&](auto& chip, UInt32 local) { return chip.GetSFCList(input, local, rates); });
}
