// CHB7Transporter: starting and stopping the device's receiving and transmitting as wholes. Receiving starts in
// the chips themselves. Transmitting is the firmware's: the transporter asks for each stream's bandwidth in the
// Tarn space, allocates it at the bus's isochronous resource manager, and sets TX control to 1. Both directions
// are recorded in the init table so the device resumes them after power-up. Whether the device transmits is also
// read from it alone, for clients that must know what it does now rather than what this transporter last did.
#include "C1394Bus.h"
#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "FirstFailure.h"
#include "HB7Status.h"
#include "TarnTrace.h"

using namespace hb7;

namespace {
constexpr UInt32 kSingleRateTop = 48000;
constexpr UInt8 kTxStart = 1;
constexpr UInt8 kTxStop = 0;
// Every state in which the firmware transmits or waits to transmit is odd.
constexpr UInt8 kTxActiveBit = 0x01;
}  // namespace

OSStatus CHB7Transporter::IsRunning(bool input, bool* running, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    bool& memo = input ? m_inputRunning : m_outputRunning;
    if (cached) {
        *running = memo;
        return noErr;
    }
    bool found = false;
    if (input) {
        HALEEPROMGetRxEnableFlag(&found);
        if (!found) {
            if (OSStatus status = m_hb7->IsRunning(true, &found, false); status != noErr) return status;
        }
        for (UInt32 i = 0; !found && i < m_numLQ6; ++i)
            if (OSStatus status = m_lq6[i]->IsRunning(true, &found, false); status != noErr) return status;
    } else {
        // A TX control that cannot be read counts as not transmitting.
        UInt8 state = 0;
        found = GetTARNTxControlRegister(&state) == noErr && (state & kTxActiveBit) != 0;
    }
    memo = found;
    *running = found;
    return noErr;
}

OSStatus CHB7Transporter::ReadSendingFromDevice(bool* sending) {
    *sending = false;
    if (!IsUnderControl()) return kNotUnderControl;
    // Unlike the uncached IsRunning, a TX control that cannot be read is no answer: the device said nothing.
    UInt8 state = 0;
    if (OSStatus status = GetTARNTxControlRegister(&state); status != noErr) return status;
    *sending = (state & kTxActiveBit) != 0;
    return noErr;
}

OSStatus CHB7Transporter::Start(bool input) {
    if (!IsUnderControl()) return kNotUnderControl;
    bool running = false;
    if (OSStatus status = IsRunning(input, &running, true); status != noErr) return status;
    if (running) return noErr;
    UpdateParameterGeneration();
    TarnTrace("CHB7Transporter::Start - actually starting device (%d)\n", input ? 1 : 0);

    FirstFailure result;
    if (input) {
        HALEEPROMSetRxEnableFlag(true);
        result.take(HALEEPROMUpdate());
        for (UInt32 i = m_numLQ6; i-- > 0;) {
            UInt32 rate = 0;
            OSStatus status = m_lq6[i]->GetSFC(true, 0, &rate, true);
            if (status == noErr) status = m_lq6[i]->Start(true, rate > kSingleRateTop);
            if (status == noErr) {
                m_inputRunning = true;
                status = m_initTable->Start(true, i + 1);
            }
            result.take(status);
        }
        OSStatus status = m_hb7->Start(true);
        if (status == noErr) {
            m_inputRunning = true;
            status = m_initTable->Start(true, 0);
        }
        result.take(status);
    } else {
        UInt32 generation = 0;
        if (OSStatus status = m_bus->GetBusGeneration(&generation); status != noErr) return status;
        const OSStatus transmitting = StartTransmitting(generation);
        result.take(transmitting);
        result.take(InitTableUpdate());
        // A start that reports a failure is taken back whole, or its bandwidth would stay taken with no caller
        // knowing of it.
        if (transmitting == noErr && result.status != noErr && m_numOutputStreams != 0) AbandonTransmitting();
        return result.status;
    }
    result.take(InitTableUpdate());
    return result.status;
}

// Asks for every stream's bandwidth, highest id first, then takes it at the resource manager in the same order,
// recording what it took, then tells the firmware to transmit. A failure gives back what this call took.
OSStatus CHB7Transporter::StartTransmitting(UInt32 generation) {
    const UInt32 count = m_numOutputStreams;
    for (UInt32 id = count; id-- > 0;) {
        UInt32 bandwidth = 0;
        OSStatus status = GetOutputBandwidth(id, &bandwidth, true);
        if (status == noErr && bandwidth == 0) status = kIOReturnNoBandwidth;
        if (status == noErr) status = SetTARNBandwidthRequest(id, bandwidth);
        if (status != noErr) {
            // The firmware was not told to transmit, and nothing was taken at the resource manager: the requests
            // already written are withdrawn where the device answers, and are written anew by the next start in
            // any case. A memo left set would make every later start answer "running" at once (after a bus reset
            // too, when the enabler starts the device again on the channels it took again), and the device would
            // never transmit again.
            for (UInt32 above = id + 1; above < count; ++above) SetTARNBandwidthRequest(above, 0);
            m_outputRunning = false;
            return status;
        }
        m_outputRunning = true;
    }

    // A start never finds bandwidth of its own still taken (a stop or a failed start gave it back), unless a
    // TX control that read stopped let it start a firmware that transmits: what that one took goes back first.
    ReleaseHeldBandwidth();
    for (UInt32 id = count; id-- > 0;) {
        UInt32 bandwidth = 0;
        OSStatus status = GetTARNBandwidthRequest(id, &bandwidth, true);
        if (status == noErr) status = TakeOutputBandwidth(id, bandwidth, generation);
        if (status != noErr) {
            ReleaseHeldBandwidth();
            // The firmware was never told to transmit: a memo left set would make every later start answer
            // "running" at once, and the device would never transmit again.
            m_outputRunning = false;
            return status;
        }
    }
    if (count == 0) return noErr;

    OSStatus status = SetTARNTxControlRegister(kTxStart);
    if (status != noErr) {
        ReleaseHeldBandwidth();
        m_outputRunning = false;
        return status;
    }
    if (status = ConfirmTransmitting(generation); status != noErr) {
        AbandonTransmitting();
        return status;
    }
    for (UInt32 id = count; id-- > 0;) m_initTable->Start(false, id);
    return noErr;
}

// What the firmware shows after the start. A bus reset since the allocations took them back, and a firmware that
// stays stopped transmits nothing for them: either way the start has failed.
OSStatus CHB7Transporter::ConfirmTransmitting(UInt32 generation) {
    UInt32 now = 0;
    if (OSStatus status = m_bus->GetBusGeneration(&now); status != noErr) return status;
    if (now != generation) return kIOFireWireBusReset;
    UInt8 state = 0;
    m_txControlTime = 0;
    if (OSStatus status = GetTARNTxControlRegister(&state); status != noErr) return status;
    return (state & kTxActiveBit) != 0 ? OSStatus{noErr} : kBadState;
}

// After a start that told the firmware to transmit and then failed: the firmware is told to stop, then the
// requests are withdrawn and their bandwidth given back. A firmware that cannot be told to stop (it does not
// answer, or a bus reset has made it wait for a new claim) may go on transmitting: the transmitter then counts as
// running and keeps its requests and its recorded bandwidth, so that the next stop tells it again and gives the
// bandwidth back, once; giving it back now would leave it transmitting on bandwidth nobody holds.
void CHB7Transporter::AbandonTransmitting() {
    if (SetTARNTxControlRegister(kTxStop) != noErr) {
        m_outputRunning = true;
        return;
    }
    for (UInt32 id = 0; id < m_numOutputStreams; ++id) {
        UInt32 requested = 0;
        if (GetTARNBandwidthRequest(id, &requested, true) == noErr && requested != 0) SetTARNBandwidthRequest(id, 0);
    }
    ReleaseHeldBandwidth();
    m_outputRunning = false;
}

// Only the bandwidth goes back. The channels stay: the enabler took them and gives them back itself, so releasing
// them here would leave it listing channels the resource manager shows as free, which any other client may then
// take while the device transmits. After a bus reset the resource manager's registers start again from their
// initial values: giving back there what was taken before would count bandwidth twice or free another client's, so
// only what each stream holds in this generation goes back (after a reset, what the enabler had it take again).
OSStatus CHB7Transporter::ReleaseHeldBandwidth() {
    FirstFailure result;
    for (UInt32 id = kMaxOutputStreams; id-- > 0;) result.take(GiveOutputBandwidthBack(id));
    return result.status;
}

OSStatus CHB7Transporter::Stop(bool input) {
    if (!IsUnderControl()) return kNotUnderControl;
    bool running = false;
    if (OSStatus status = IsRunning(input, &running, true); status != noErr) return status;
    if (!running) return noErr;
    UpdateParameterGeneration();
    TarnTrace("CHB7Transporter::Stop - actually stopping device (%d)\n", input ? 1 : 0);

    FirstFailure result;
    result.take(input ? StopReceiving() : StopTransmitting());
    result.take(InitTableUpdate());
    return result.status;
}

OSStatus CHB7Transporter::StopReceiving() {
    for (UInt32 i = m_numLQ6; i-- > 0;) {
        if (OSStatus status = m_lq6[i]->Stop(true); status != noErr) return status;
        if (OSStatus status = m_initTable->Stop(true, i + 1); status != noErr) return status;
    }
    if (OSStatus status = m_hb7->Stop(true); status != noErr) return status;
    if (OSStatus status = m_initTable->Stop(true, 0); status != noErr) return status;
    HALEEPROMSetRxEnableFlag(false);
    if (OSStatus status = HALEEPROMUpdate(); status != noErr) return status;
    m_inputRunning = false;
    return noErr;
}

// Withdraws the requests, tells the firmware to stop and gives back exactly the bandwidth the start took. The
// firmware is told to stop whatever its TX control reads: the transmitter runs by this transporter's start, and a
// read that answers "stopped" for a firmware that transmits would leave it on the air with nothing held for it.
OSStatus CHB7Transporter::StopTransmitting() {
    UInt32 requested[kMaxOutputStreams] = {};
    for (UInt32 id = m_numOutputStreams; id-- > 0;) {
        UInt32 channel = kNoIsochChannel;
        if (OSStatus status = GetTARNBandwidthRequest(id, &requested[id], true); status != noErr) return status;
        if (OSStatus status = GetTARNChannelRequest(id, &channel, true); status != noErr) return status;
        if (requested[id] != 0) {
            if (OSStatus status = SetTARNBandwidthRequest(id, 0); status != noErr) return status;
        }
    }
    // A firmware found transmitting that this transporter did not start (another program, or an earlier session,
    // did) holds what its requests say, unless a bus reset came since.
    for (UInt32 id = m_numOutputStreams; id-- > 0;) AdoptOutputBandwidth(id, requested[id]);
    if (OSStatus status = SetTARNTxControlRegister(kTxStop); status != noErr) return status;
    FirstFailure result;
    for (UInt32 id = m_numOutputStreams; id-- > 0;) result.take(m_initTable->Stop(false, id));
    result.take(ReleaseHeldBandwidth());
    m_outputRunning = false;
    return result.status;
}
