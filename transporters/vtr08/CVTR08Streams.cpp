// CVTR08Transporter: running state (and whether the board transmits, read from it alone), start and stop with the
// bus resources they take and give back, channels, the SYT synchronisation channel, the device's sample rate, the
// Tarn requests, the TX control byte and the stream status queries.
#include <array>

#include "C1394Bus.h"
#include "CLQ5.h"
#include "CVTR08InitTable.h"
#include "CVTR08Transporter.h"
#include "FirstFailure.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "VTR08AddressMap.h"
#include "VTR08Tables.h"

using namespace vtr08;

namespace {

// IEEE 1394 reserves channel 31 for broadcast: no stream of a device may use it.
constexpr UInt32 kBroadcastChannel = 31;
constexpr OSStatus kForbiddenChannel = 4613;
// Checked for output streams alone; for an input, SetIsochChannel tests just the broadcast channel
// and the stream index.
constexpr UInt32 kHighestChannel = 63;
constexpr UInt32 kHighestRate = 48000;
// Bit 0 of the TX control byte. Start writes it as the whole byte, while IsRunning, Stop and
// ReadSendingFromDevice test it as a mask and so ignore the other bits.
constexpr UInt8 kTxRunning = 0x01;
// One bit per stream, set when the error register has been merged and that stream has not yet
// reported from it.
constexpr UInt8 kAllFresh = 0xFF;
constexpr UInt32 kAudio = 0;

}  // namespace

// Gives paramErr for an index at or beyond the stream count of its direction, so a direction with
// no streams refuses even index 0.
OSStatus CVTR08Transporter::CheckStream(bool input, UInt32 n) const {
    if (!Ready()) return kTarnDeviceNotOurs;
    return n < (input ? m_numInputStreams : m_numOutputStreams) ? OSStatus{noErr} : paramErr;
}

OSStatus CVTR08Transporter::IsRunning(bool input, bool* running) {
    return IsRunning(input, running, m_cachingModeForGet);
}

// With cached true this hands out the remembered flag without touching the device. With cached
// false it asks the device and stores the answer in m_inputRunning or m_outputRunning, which Stop,
// SetSFC, SetSYTSynchChannel and UpdateTARNBandwidthRequest act on later. A query that fails
// leaves the flag as it was.
OSStatus CVTR08Transporter::IsRunning(bool input, bool* running, bool cached) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (running == nullptr) return paramErr;
    bool& state = input ? m_inputRunning : m_outputRunning;
    if (!cached) {
        bool found = false;
        if (input) {
            // The stored enable flag is enough to count the input as running; m_pLQ5 is asked when
            // the flag is not set.
            HALEEPROMGetRxEnableFlag(&found);
            if (!found) {
                if (OSStatus status = m_pLQ5->IsRunning(true, &found, false); status != noErr) return status;
            }
        } else {
            UInt8 control = 0;
            // A failed register read is not returned here: it counts as not transmitting, and the
            // bandwidth requests below decide. A nonzero request on one output stream is enough,
            // and the loop ends at the first one found.
            found = GetTxControlRegister(&control) == noErr && (control & kTxRunning) != 0;
            for (UInt32 n = 0; !found && n < m_numOutputStreams; ++n) {
                UInt32 units = 0;
                if (OSStatus status = GetTARNBandwidthRequest(n, &units, false); status != noErr) return status;
                found = units != 0;
            }
        }
        state = found;
    }
    *running = state;
    return noErr;
}

// Leaves m_outputRunning alone, unlike the uncached IsRunning. The pointer is written before any
// check, so it must not be null.
OSStatus CVTR08Transporter::ReadSendingFromDevice(bool* sending) {
    *sending = false;
    // TX control alone says whether the board transmits: a bandwidth request left behind, which the uncached
    // IsRunning also takes for running, is what a program asked for, not what the board does.
    UInt8 control = 0;
    // On failure *sending is already false, so the caller has to look at the status before taking
    // false to mean that the board is silent.
    if (OSStatus status = GetTxControlRegister(&control); status != noErr) return status;
    *sending = (control & kTxRunning) != 0;
    return noErr;
}

// Input and output take different paths. The input needs no bus bandwidth: it sets the enable flag
// and starts m_pLQ5 and the init table. The output computes its bandwidth, records it as the
// request, takes it from the bus and then switches the transmitter on. The early returns on the
// output path leave before the transmitter or the bus bandwidth is touched.
OSStatus CVTR08Transporter::Start(bool input) {
    if (!Ready()) return kTarnDeviceNotOurs;
    bool running = false;
    if (OSStatus status = IsRunning(input, &running, true); status != noErr) return status;
    UpdateParameterGeneration();
    FirstFailure result;
    if (input) {
        HALEEPROMSetRxEnableFlag(true);
        result.take(HALEEPROMUpdate());
        OSStatus started = m_pLQ5->Start(true);
        if (started == noErr) {
            // Set as soon as m_pLQ5 has started, before the table is tried. If the table step then
            // fails, a later Stop(true) still sees a running input and does its work.
            m_inputRunning = true;
            started = m_pInitTable->Start(true);
        }
        result.take(started);
    } else {
        UInt32 generation = 0;
        // IEEE 1394 resources belong to one bus generation, so the number is fetched before
        // anything is taken and the same number goes with the take below.
        if (OSStatus status = m_bus->GetBusGeneration(&generation); status != noErr) return status;
        UInt32 bandwidth = 0;
        if (OSStatus status = GetOutputBandwidth(0, &bandwidth, true); status != noErr) return status;
        // A zero bandwidth is refused before it is written, because a request of 0 is how Stop
        // marks an output that wants nothing.
        if (bandwidth == 0) return kTarnBadState;
        if (OSStatus status = SetTARNBandwidthRequest(0, bandwidth); status != noErr) return status;
        UInt32 channel = VelmorTarn::kNoIsochChannel;
        // The cached read returns the value that the successful write above has just stored, so
        // the amount taken from the bus is the amount requested from the device.
        OSStatus allocated = GetTARNBandwidthRequest(0, &bandwidth, true);
        if (allocated == noErr) allocated = GetTARNChannelRequest(0, &channel, true);
        if (allocated == noErr) {
            allocated = TakeOutputBandwidth(0, bandwidth, generation);
            if (allocated != noErr) m_bus->ReleaseChannel(channel, generation);
        }
        OSStatus transmitting = noErr;
        if (m_numOutputStreams != 0 && allocated == noErr) {
            // The bandwidth is held before the board begins to send. If this write fails, the
            // bandwidth goes back and m_outputRunning keeps its value.
            transmitting = SetTxControlRegister(kTxRunning);
            if (transmitting != noErr) {
                ReleaseHeldBandwidth();
                if (GetTARNChannelRequest(0, &channel, true) == noErr) m_bus->ReleaseChannel(channel, generation);
            } else {
                const OSStatus table = m_pInitTable->Start(false);
                // The board transmits from the register write on, whatever the table step
                // returned. Without this flag Stop(false) would return early and leave it sending.
                m_outputRunning = true;
                if (table == noErr) m_pLQ5->Start(false);
            }
        }
        result.take(transmitting);
        result.take(allocated);
    }
    // Reached after a failed step too, so table entries changed before the failure are still
    // passed on.
    result.take(InitTableUpdate());
    return result.status;
}

// Works from the cached state: when the flag says stopped, nothing is sent to the device. To stop
// a stream that another program started, an uncached IsRunning has to set the flag first.
OSStatus CVTR08Transporter::Stop(bool input) {
    if (!Ready()) return kTarnDeviceNotOurs;
    bool running = false;
    if (OSStatus status = IsRunning(input, &running, true); status != noErr) return status;
    if (!running) return noErr;
    UpdateParameterGeneration();
    FirstFailure result;
    if (input) {
        // The steps run in the order m_pLQ5, table, enable flag, and the first failure ends them.
        // m_inputRunning is cleared after the last one, so a Stop that failed halfway can be
        // called again.
        OSStatus status = m_pLQ5->Stop(true);
        if (status == noErr) status = m_pInitTable->Stop(true);
        if (status == noErr) {
            HALEEPROMSetRxEnableFlag(false);
            status = HALEEPROMUpdate();
            if (status == noErr) m_inputRunning = false;
        }
        result.take(status);
    } else {
        UInt32 bandwidth = 0;
        UInt32 channel = 0;
        UInt8 control = 0;
        // The old request is read before it is cleared, because the write of 0 below also sets the
        // cache to 0 and the amount would be lost to AdoptOutputBandwidth further down.
        OSStatus status = GetTARNBandwidthRequest(0, &bandwidth, true);
        if (status == noErr) status = GetTARNChannelRequest(0, &channel, true);
        // A request left nonzero would make the uncached IsRunning report a running output even
        // with the transmitter off.
        if (status == noErr && bandwidth != 0) status = SetTARNBandwidthRequest(0, 0);
        if (status == noErr) status = GetTxControlRegister(&control);
        // The flag says running but the board no longer transmits. There is no transmitter to
        // switch off, so what remains is to give back the held bandwidth and correct the flag.
        if (status == noErr && (control & kTxRunning) == 0) {
            status = ReleaseHeldBandwidth();
            m_outputRunning = false;
        } else if (status == noErr) {
            // Transmitting without a start of this transporter's: another program started it and left it running,
            // holding what the request records, unless a bus reset came since.
            AdoptOutputBandwidth(0, bandwidth);
            // The transmitter goes off before the bandwidth is given back; the other way round,
            // the board would still be sending on bandwidth that others may take. If the write
            // fails, the bandwidth stays held and the flag stays set.
            status = SetTxControlRegister(0);
            if (status == noErr) {
                // From here the board is silent, so the table step and the release are both tried
                // even if the first fails, and the flag is cleared in either case.
                FirstFailure released;
                released.take(m_pInitTable->Stop(false));
                released.take(ReleaseHeldBandwidth());
                status = released.status;
                m_outputRunning = false;
            }
        }
        result.take(status);
    }
    result.take(InitTableUpdate());
    return result.status;
}

// What the output stream holds in this generation (CTransporter keeps what the start took, and in which
// generation): a bus reset since the start has given it back already, or the enabler had it taken again.
OSStatus CVTR08Transporter::ReleaseHeldBandwidth() { return GiveOutputBandwidthBack(0); }

OSStatus CVTR08Transporter::SetIsochChannel(bool input, UInt32 n, UInt32 channel) {
    return SetIsochChannel(input, n, channel, m_cachingModeForSet);
}

// Writes the channel to m_pLQ5 first, then to the init table, and for an output also to the
// channel request on the device. A failure returns at once and does not undo earlier steps, so
// m_pLQ5 may already have the new channel.
OSStatus CVTR08Transporter::SetIsochChannel(bool input, UInt32 n, UInt32 channel, bool cached) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (channel == kBroadcastChannel) return kForbiddenChannel;
    if (input ? n >= m_numInputStreams : (n >= m_numOutputStreams || channel > kHighestChannel)) return paramErr;
    if (cached) {
        UInt32 current = 0;
        // A failed read of the current channel does not end the call; it falls through to a full
        // write. Passing cached as false forces the write even when the channel is unchanged.
        if (GetIsochChannel(input, n, &current, true) == noErr && current == channel) return noErr;
    }
    UpdateParameterGeneration();
    OSStatus status = m_pLQ5->SetIsochChannel(input, n, channel);
    if (status != noErr) return status;
    // Input 0 is left out: it is the MIDI input, as GetSequenceInfoRxStatus shows, and gives no
    // presentation time here. Removing a channel leaves the synchronisation channel as it is.
    if (input && n > 0 && channel != VelmorTarn::kNoIsochChannel) {
        bool sytCopy = true;
        GetLQ5SYTCopy(&sytCopy, true);
        // Without SYT copy the device takes its presentation time from the input it listens to.
        if (!sytCopy) {
            status = m_pLQ5->SetSYTSynchChannel(channel);
            if (status == noErr) status = m_pInitTable->SetSYTSynchChannel(channel);
            if (status != noErr) return status;
        }
    }
    status = m_pInitTable->SetIsochChannel(input, n, channel);
    if (status == noErr && !input) status = SetTARNChannelRequest(n, channel);
    if (status == noErr) status = InitTableUpdate();
    return status;
}

OSStatus CVTR08Transporter::SetSYTSynchChannel(UInt32 channel) { return SetSYTSynchChannel(channel, m_cachingModeForSet); }

// Selects the channel to synchronise to and turns SYT copy on, or turns copy off when given
// kNoIsochChannel. Both directions are stopped for the change and those that ran are started
// again.
OSStatus CVTR08Transporter::SetSYTSynchChannel(UInt32 channel, bool cached) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (channel == kBroadcastChannel) return kForbiddenChannel;
    if (cached) {
        UInt32 current = 0;
        bool sytCopy = false;
        m_pLQ5->GetSYTSynchChannel(&current, true);
        m_pLQ5->GetSYTCopy(&sytCopy, true);
        // The channel alone is not enough to skip the work. With SYT copy off, SetIsochChannel
        // also stores a synchronisation channel, say 5; a call asking for 5 here must still go
        // through to turn copy on.
        if (current == channel && sytCopy == (channel != VelmorTarn::kNoIsochChannel)) return noErr;
    }
    // Taken before the stops, since Stop clears both flags and the restart below would otherwise
    // find nothing to start.
    const bool outputWasRunning = m_outputRunning;
    const bool inputWasRunning = m_inputRunning;
    if (OSStatus status = Stop(false); status != noErr) return status;
    if (OSStatus status = Stop(true); status != noErr) return status;
    UpdateParameterGeneration();
    FirstFailure result;
    OSStatus status = noErr;
    if (channel != VelmorTarn::kNoIsochChannel) {
        status = m_pLQ5->SetSYTSynchChannel(channel);
        if (status == noErr) status = SetLQ5SYTCopy(true, true);
        if (status == noErr) status = m_pInitTable->SetSYTSynchChannel(channel);
    } else {
        status = SetLQ5SYTCopy(false, true);
    }
    if (status == noErr) status = InitTableUpdate();
    result.take(status);
    // The directions that were running run again, also after a failed change.
    if (inputWasRunning) result.take(Start(true));
    if (outputWasRunning) result.take(Start(false));
    return result.status;
}

OSStatus CVTR08Transporter::SetSFC(bool input, UInt32 n, UInt32 rate) { return SetSFC(input, n, rate, m_cachingModeForSet); }

// Any valid stream index can be used to set the rate, but the change reaches the whole device.
// Order matters: refuse bad rates, stop both directions, write m_pLQ5, then the init table, then
// restart what ran.
OSStatus CVTR08Transporter::SetSFC(bool input, UInt32 n, UInt32 rate, bool cached) {
    if (OSStatus status = CheckStream(input, n); status != noErr) return status;
    if (cached) {
        UInt32 current = 0;
        if (GetSFC(input, n, &current, true) == noErr && current == rate) return noErr;
    }
    // The device's streams run at 48 kHz at most; refuse before anything is stopped or written.
    if (rate > kHighestRate) return paramErr;
    const bool outputWasRunning = m_outputRunning;
    const bool inputWasRunning = m_inputRunning;
    if (OSStatus status = Stop(false); status != noErr) return status;
    if (OSStatus status = Stop(true); status != noErr) {
        // The output was stopped a moment ago and nothing has been written yet, so it is put back
        // to running before the failure is returned.
        if (outputWasRunning) Start(false);
        return status;
    }
    UpdateParameterGeneration();
    // The rate is the device's: every audio input and the output take it.
    for (UInt32 i = 1; i < m_numInputStreams; ++i) {
        // Starts at 1 because input 0 carries MIDI; the init table further down does get the rate
        // for input 0 as well.
        if (OSStatus status = m_pLQ5->SetSFC(true, i, rate); status != noErr) {
            if (inputWasRunning) Start(true);
            if (outputWasRunning) Start(false);
            return status;
        }
    }
    FirstFailure result;
    result.take(m_pLQ5->SetSFC(false, 0, rate));
    // The table is left alone when m_pLQ5 refused the output rate, so it does not record a rate
    // the device did not take.
    if (result.status == noErr) {
        for (UInt32 i = 0; i < m_numInputStreams; ++i) result.take(m_pInitTable->SetSFC(true, i, rate));
        for (UInt32 i = 0; i < m_numOutputStreams; ++i) {
            result.take(m_pInitTable->SetSFC(false, i, rate));
            UInt32 sequences = 0;
            result.take(GetNumSequences(false, i, kAudio, &sequences, true));
            result.take(m_pInitTable->SetNumSequences(false, i, kAudio, sequences));
            UInt32 blocks = 0;
            result.take(GetOutputMaxDataBlocks(i, &blocks, true));
            const UInt32 interval = SFCToSYTInterval(rate);
            // The bus has 8000 cycles a second, so the left test asks for enough blocks per
            // packet, rounded up: 48000 gives 55999 / 8000 = 6, 44100 also gives 6, and 32000
            // gives 4. Fewer than that could not carry the rate. A value outside the window from
            // there up to the SYT interval is replaced by the interval.
            if (blocks < (rate + 7999) / 8000 || blocks > interval) result.take(SetOutputMaxDataBlocks(i, interval, false));
            else result.take(UpdateTARNBandwidthRequest(i));
        }
        result.take(InitTableUpdate());
    }
    if (inputWasRunning) Start(true);
    if (outputWasRunning) result.take(Start(false));
    return result.status;
}

// Adds the register's bits to those not yet reported instead of replacing them, so an error seen
// while answering one query stays for the query it belongs to. Setting the fresh bits lets each
// stream's next query answer from this one read.
OSStatus CVTR08Transporter::MergeErrorRegister() {
    UInt32 bits = 0;
    if (OSStatus status = ReadQuadletWithRetry(GetAddressErrorRegister(), &bits); status != noErr) return status;
    m_errorBits |= bits;
    m_audioRxStatusFresh = kAllFresh;
    m_midiRxStatusFresh = kAllFresh;
    return noErr;
}

// Reads the register on every call that has a channel set. With no channel there is nothing to
// lock to, so the answer is false with noErr.
OSStatus CVTR08Transporter::GetSYTSynchStatus(bool* locked) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (locked == nullptr) return paramErr;
    UInt32 channel = VelmorTarn::kNoIsochChannel;
    if (OSStatus status = GetSYTSynchChannel(&channel); status != noErr) return status;
    if (channel == VelmorTarn::kNoIsochChannel) {
        *locked = false;
        return noErr;
    }
    if (OSStatus status = MergeErrorRegister(); status != noErr) return status;
    *locked = (m_errorBits & kErrorSYTUnlocked) == 0;
    // Reporting uses the bit up: the next call says locked unless the register shows the error
    // again. The other bits stay for GetSequenceInfoRxStatus.
    m_errorBits &= ~kErrorSYTUnlocked;
    return noErr;
}

// Each status is reported once. A stream whose fresh bit is set answers from the bits already
// collected and clears its bit; asked again before another merge, it reads the register anew. So
// polling several inputs in turn costs one read per round, not one per input.
OSStatus CVTR08Transporter::GetSequenceInfoRxStatus(UInt32 n, UInt32 type, UInt32, UInt32, UInt32* status, bool) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (n >= m_numInputStreams || status == nullptr) return paramErr;
    if (n == 0) {
        // Input 0 accepts type 1 only, while the other inputs take kAudio, which is 0.
        if (type != 1) return paramErr;
        if ((m_midiRxStatusFresh & 1) == 0) {
            if (OSStatus s = MergeErrorRegister(); s != noErr) return s;
        }
        *status = (m_errorBits & kErrorMIDIInput) != 0 ? 2 : 0;
        m_errorBits &= ~kErrorMIDIInput;
        m_midiRxStatusFresh = static_cast<UInt8>(m_midiRxStatusFresh & ~1u);
        return noErr;
    }
    UInt32 channel = VelmorTarn::kNoIsochChannel;
    if (OSStatus s = GetIsochChannel(true, n, &channel); s != noErr) return s;
    // An input that listens to no channel reports 0 without a register read, and this comes before
    // the type is checked.
    if (channel == VelmorTarn::kNoIsochChannel) {
        *status = 0;
        return noErr;
    }
    if (type != kAudio) return paramErr;
    // Audio inputs count from 1 and the bits from 0: input 1 uses 0x01 and input 3 uses 0x04.
    const auto fresh = static_cast<UInt8>(1u << (n - 1));
    if ((m_audioRxStatusFresh & fresh) == 0) {
        if (OSStatus s = MergeErrorRegister(); s != noErr) return s;
    }
    *status = ((m_errorBits & errorStatus1Bit(n)) != 0 ? 1 : 0) | ((m_errorBits & errorStatus2Bit(n)) != 0 ? 2 : 0);
    // Both error bits of this input are dropped after the report. With the first set the status
    // was 1, with the second 2, with both 3.
    m_errorBits &= ~(errorStatus1Bit(n) | errorStatus2Bit(n));
    m_audioRxStatusFresh = static_cast<UInt8>(m_audioRxStatusFresh & ~fresh);
    return noErr;
}

// The board has one TX control byte, so stream and type make no difference. The whole byte is
// compared, not bit 0 alone: 1 gives 0, 0 gives 1, and a byte such as 3 gives 2 although IsRunning
// takes it for running.
OSStatus CVTR08Transporter::GetSequenceInfoTxStatus(UInt32, UInt32, UInt32, UInt32, UInt32* status, bool) {
    if (status == nullptr) return paramErr;
    UInt8 control = 0;
    if (OSStatus s = GetTxControlRegister(&control); s != noErr) return s;
    *status = control == 1 ? 0 : control == 0 ? 1 : 2;
    return noErr;
}

// Shared by the bandwidth and channel requests; the caller supplies the address, the cached field
// and the init table setter. The cached path still checks the stream and the pointer but does no
// bus read.
OSStatus CVTR08Transporter::ReadTARNRequest(UInt32 n, UInt64 address, UInt32& cache, UInt32* value, bool cached,
                                            OSStatus (CVTR08InitTable::*record)(UInt32, UInt32)) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    if (value == nullptr) return paramErr;
    if (!cached) {
        UInt8 bytes[2] = {};
        if (OSStatus status = ReadBytes(address, bytes, sizeof bytes); status != noErr) return status;
        // The device keeps the request as two bytes, high byte first: 0x01, 0x2C reads as 300.
        const UInt32 read = UInt32{bytes[0]} << 8 | bytes[1];
        // A value changed behind this object's back is taken into the cache and the init table, so
        // that neither keeps the older request.
        if (read != cache) {
            cache = read;
            (m_pInitTable.get()->*record)(n, read);
        }
    }
    *value = cache;
    return noErr;
}

// Writes the device first, then the init table, and the cache last. If one of these fails the
// cache keeps the old value, so later cached reads do not report a request that was not fully
// recorded.
OSStatus CVTR08Transporter::WriteTARNRequest(UInt32 n, UInt64 address, UInt32& cache, UInt32 value,
                                             OSStatus (CVTR08InitTable::*record)(UInt32, UInt32)) {
    if (OSStatus status = CheckStream(false, n); status != noErr) return status;
    const UInt8 bytes[2] = {static_cast<UInt8>(value >> 8), static_cast<UInt8>(value)};
    if (OSStatus status = WriteBytes(address, bytes, sizeof bytes); status != noErr) return status;
    OSStatus status = (m_pInitTable.get()->*record)(n, value);
    if (status == noErr) status = InitTableUpdate();
    if (status == noErr) cache = value;
    return status;
}

OSStatus CVTR08Transporter::GetTARNBandwidthRequest(UInt32 n, UInt32* units, bool cached) {
    return ReadTARNRequest(n, GetAddressTARNBandwidthRequest(n), m_bandwidthRequest, units, cached,
                           &CVTR08InitTable::SetTARNBandwidthRequest);
}

OSStatus CVTR08Transporter::SetTARNBandwidthRequest(UInt32 n, UInt32 units) {
    return WriteTARNRequest(n, GetAddressTARNBandwidthRequest(n), m_bandwidthRequest, units,
                            &CVTR08InitTable::SetTARNBandwidthRequest);
}

OSStatus CVTR08Transporter::GetTARNChannelRequest(UInt32 n, UInt32* channel, bool cached) {
    return ReadTARNRequest(n, GetAddressTARNChannelRequest(n), m_channelRequest, channel, cached,
                           &CVTR08InitTable::SetTARNChannelRequest);
}

OSStatus CVTR08Transporter::SetTARNChannelRequest(UInt32 n, UInt32 channel) {
    return WriteTARNRequest(n, GetAddressTARNChannelRequest(n), m_channelRequest, channel,
                            &CVTR08InitTable::SetTARNChannelRequest);
}

// Does nothing while the output is stopped: Start(false) computes and writes the request itself,
// and an early one would make the uncached IsRunning report a running output.
OSStatus CVTR08Transporter::UpdateTARNBandwidthRequest(UInt32 n) {
    if (!m_outputRunning) return noErr;
    UInt32 units = 0;
    OSStatus status = GetOutputBandwidth(n, &units, true);
    if (status == noErr) status = SetTARNBandwidthRequest(n, units);
    return status;
}

OSStatus CVTR08Transporter::GetTxControlRegister(UInt8* value) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (value == nullptr) return paramErr;
    return ReadBytes(GetAddressTxControlRegister(), value, 1);
}

// Replaces the whole byte, so bits set besides kTxRunning are lost; there is no read before the
// write.
OSStatus CVTR08Transporter::SetTxControlRegister(UInt8 value) {
    if (!Ready()) return kTarnDeviceNotOurs;
    return WriteBytes(GetAddressTxControlRegister(), &value, 1);
}

OSStatus CVTR08Transporter::GetOutputBandwidth(UInt32 stream, UInt32* units) { return GetOutputBandwidth(stream, units, true); }

// Combines speed, overhead, sequence count and blocks per packet. Each read depends on the success
// of the one before, and *units is written only when all four succeeded, so the caller's value
// survives a failure.
OSStatus CVTR08Transporter::GetOutputBandwidth(UInt32 n, UInt32* units, bool cached) {
    if (units == nullptr) return paramErr;
    UInt32 speed = 0;
    UInt32 sequences = 0;
    UInt32 blocks = 0;
    UInt32 overhead = 0;
    OSStatus status = GetOutputSpeed(n, &speed, cached);
    if (status == noErr) status = GetOutputNumSequences(n, &sequences, cached);
    if (status == noErr) status = GetOutputMaxDataBlocks(n, &blocks, cached);
    if (status == noErr) status = GetOutputOverhead(n, &overhead);
    if (status == noErr) *units = CalculateBandwidth(speed, overhead, sequences, blocks);
    return status;
}

OSStatus CVTR08Transporter::GetOutputNumSequences(UInt32 stream, UInt32* count) {
    return GetOutputNumSequences(stream, count, true);
}

// Adds up the sequences of every type the stream lists: 2 of one type and 1 of another give 3. The
// sum is stored after the last type was read, so a failure leaves *count untouched.
OSStatus CVTR08Transporter::GetOutputNumSequences(UInt32 n, UInt32* count, bool cached) {
    if (count == nullptr) return paramErr;
    std::vector<UInt32> types;
    if (OSStatus status = GetSequenceTypeList(false, n, types); status != noErr) return status;
    UInt32 sum = 0;
    for (UInt32 type : types) {
        UInt32 k = 0;
        if (OSStatus status = GetNumSequences(false, n, type, &k, cached); status != noErr) return status;
        sum += k;
    }
    *count = sum;
    return noErr;
}

// Measures the rate instead of returning the one set: the sample period is read from the device,
// uncached, and turned into the nearest supported rate. *rate is 0 when the measurement fails.
OSStatus CVTR08Transporter::GetActualSFC(UInt32* rate) {
    if (!Ready()) return kTarnDeviceNotOurs;
    if (rate == nullptr) return paramErr;
    *rate = 0;
    UInt32 period = 0;
    // A period of 512 ticks gives 24576000 / 512 = 48000; 557 ticks give 44122, which CheckFsRange
    // turns into 44100.
    if (OSStatus status = GetOutputSamplePeriod(0, &period, false); status != noErr) return status;
    // No period measured: the device has no word clock to measure a rate from.
    if (period == 0) return kTarnBadState;
    // The period is counted in ticks of the 24.576 MHz master clock.
    *rate = CheckFsRange(24576000 / period);
    return noErr;
}

// The limits lie midway between neighbouring rates: (32000 + 44100) / 2 = 38050 and (44100 +
// 48000) / 2 = 46050. On kModel2, 32000 is never returned, so a measured 32000 comes out as 44100
// there.
UInt32 CVTR08Transporter::CheckFsRange(UInt32 fs) {
    if (fs < 38050 && m_model != kModel2) return 32000;
    if (fs > 46049) return 48000;
    return 44100;
}
