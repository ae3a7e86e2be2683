// CHB7Transporter: the Tarn-space registers the device's firmware acts on: the bandwidth and channel requests
// of each output stream and the TX control state.
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "HB7Status.h"
#include "UTimer.h"

using namespace hb7;

namespace {
// The TX control state changes only when the firmware starts or suspends a transmitter, so a read younger than
// this answers from the memo.
constexpr UInt64 kTxControlMemoMs = 50;
}  // namespace

// The request caches track the device: an uncached read that finds another value takes it over and records it
// in the init table so the device asks for it again after a power cycle.
OSStatus CHB7Transporter::GetRequest(UInt32 n, UInt64 address, UInt32* cache, UInt32* value, bool cached,
                                     bool bandwidth) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (n >= m_numOutputStreams) return kParamError;
    if (cached) {
        *value = cache[n];
        return noErr;
    }
    UInt16 read = 0;
    if (OSStatus status = ReadUInt16(address, &read); status != noErr) return status;
    if (read != cache[n]) {
        cache[n] = read;
        RecordRequestInInitTable(n, read, bandwidth);
    }
    *value = read;
    return noErr;
}

OSStatus CHB7Transporter::SetRequest(UInt32 n, UInt64 address, UInt32* cache, UInt32 value, bool bandwidth) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (n >= m_numOutputStreams) return kParamError;
    if (OSStatus status = WriteUInt16(address, static_cast<UInt16>(value)); status != noErr) return status;
    if (OSStatus status = RecordRequestInInitTable(n, value, bandwidth); status != noErr) return status;
    const OSStatus status = InitTableUpdate();
    if (status == noErr) cache[n] = value;
    return status;
}

OSStatus CHB7Transporter::GetTARNBandwidthRequest(UInt32 n, UInt32* value, bool cached) {
    return GetRequest(n, GetAddressTARNBandwidthRequest(n), m_bandwidthRequest, value, cached, true);
}

OSStatus CHB7Transporter::SetTARNBandwidthRequest(UInt32 n, UInt32 value) {
    return SetRequest(n, GetAddressTARNBandwidthRequest(n), m_bandwidthRequest, value, true);
}

OSStatus CHB7Transporter::GetTARNChannelRequest(UInt32 n, UInt32* value, bool cached) {
    return GetRequest(n, GetAddressTARNChannelRequest(n), m_channelRequest, value, cached, false);
}

OSStatus CHB7Transporter::SetTARNChannelRequest(UInt32 n, UInt32 value) {
    return SetRequest(n, GetAddressTARNChannelRequest(n), m_channelRequest, value, false);
}

OSStatus CHB7Transporter::UpdateTARNBandwidthRequest(UInt32 n) {
    bool running = false;
    if (OSStatus status = IsRunning(false, &running, true); status != noErr) return status;
    if (!running) return noErr;
    UInt32 units = 0;
    if (OSStatus status = GetOutputBandwidth(n, &units, true); status != noErr) return status;
    return SetTARNBandwidthRequest(n, units);
}

OSStatus CHB7Transporter::GetTARNTxControlRegister(UInt8* state) {
    std::lock_guard model(m_modelMutex);  // the memo is shared with the monitor thread
    if (!IsUnderControl()) return kNotUnderControl;
    if (m_txControlTime != 0 && UTimer::GetMilliseconds() - m_txControlTime < kTxControlMemoMs) {
        *state = m_txControl;
        return noErr;
    }
    UInt8 byte = 0;
    UInt32 size = 1;
    if (OSStatus status = ReadBlockWithRetry(GetAddressTARNTxControlRegister(), &size, &byte); status != noErr)
        return status;
    if (size != 1) return kShortRead;
    m_txControlTime = UTimer::GetMilliseconds();
    m_txControl = byte;
    *state = byte;
    return noErr;
}

OSStatus CHB7Transporter::SetTARNTxControlRegister(UInt8 state) {
    if (!IsUnderControl()) return kNotUnderControl;
    UInt32 size = 1;
    if (OSStatus status = WriteBlockWithRetry(GetAddressTARNTxControlRegister(), &size, &state); status != noErr)
        return status;
    return size == 1 ? noErr : kShortWrite;
}

OSStatus CHB7Transporter::RecordRequestInInitTable(UInt32 n, UInt32 value, bool bandwidth) {
    if (m_initTable == nullptr) return noErr;
    return bandwidth ? m_initTable->SetTARNBandwidthRequest(n, value) : m_initTable->SetTARNChannelRequest(n, value);
}
