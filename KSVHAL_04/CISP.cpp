/*
 * Drives one stream port of the device through its register block and keeps a cached copy beside
 * it. Most getters answer from the cache, while the running, configured and status queries go to
 * the device. A setter writes the register, updates the cache, then writes the init entry record,
 * which is packed from that cache; if the record fails, the register is put back. Start and Stop
 * share SetStart, which also confirms the result in RUNNING. The init entry address must be set
 * before any setter can succeed.
 */
#include "CISP.h"

#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "KSVInitEntry.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

using Block = KSV_ISP_REGISTER_BLOCK_ENTRY;

// Event type codes the device knows (AM824, 24-bit x 4 audio pack, 32-bit floating point); 3 is none.
constexpr UInt32 kLargestEventType = 2;
// Used in both directions: GetEventType turns it into kNoEventType, and SetEventType writes it for
// any type above 2.
constexpr UInt32 kUndefinedEventTypeCode = 3;
// ERROR bits: bit 0 stops the stream; bits 1-3 are faults of a received stream, bit 1 of its audio only.
constexpr UInt32 kErrorStreaming = 0x1;
constexpr UInt32 kInputErrors = 0xE;
// The MIDI mask leaves out bit 1, so an audio-only fault does not count against a MIDI stream.
constexpr UInt32 kInputMidiErrors = 0xC;

}  // namespace

CISP::CISP(const KSV_ISP_REGISTER_BLOCK_ENTRY* registers, UInt64 baseAddress, UInt32 position)
    : m_registers(*registers), m_baseAddress(baseAddress), m_position(position) {}

// --- The cache ---

OSStatus CISP::GetIsochChannel(UInt32* channel) const {
    // The channel bits count only while the valid bit is set; without it the caller gets
    // kNoIsochChannel, whatever the bits hold.
    const UInt32 value = m_registers.isochChannel.value;
    *channel = (value & Block::kChannelValid) != 0 ? (value & Block::kChannelMask) : VelmorTarn::kNoIsochChannel;
    return noErr;
}

OSStatus CISP::GetEventType(UInt32* type) const {
    const UInt32 value = m_registers.eventType.value;
    *type = value == kUndefinedEventTypeCode ? kNoEventType : value;
    return noErr;
}

OSStatus CISP::GetSyncOutID(UInt32* id) const {
    *id = m_registers.wordClockId.value;
    return noErr;
}

OSStatus CISP::GetOutputSpeed(UInt32* code) const {
    *code = m_registers.speed.value;
    return noErr;
}

OSStatus CISP::GetOutputBandwidth(UInt32* bandwidth) const {
    *bandwidth = m_registers.bandwidth.value;
    return noErr;
}

OSStatus CISP::GetSYTOffset(UInt32* offset) const {
    *offset = m_registers.sytOffset.value;
    return noErr;
}

OSStatus CISP::GetSYTDelay(UInt32* delay) const {
    *delay = m_registers.sytDelay.value;
    return noErr;
}

OSStatus CISP::GetOutputOverhead(UInt32* overhead) const {
    *overhead = kOutputOverhead;
    return noErr;
}

// --- Live reads ---

bool CISP::IsActuallyRunning(CGenericTransporter* t, OSStatus* status) const {
    UInt32 value = 0;
    const OSStatus read = t->ReadQuadletWithRetry(m_baseAddress + Block::RUNNING, &value);
    if (status != nullptr) *status = read;
    // Only bit 0 tells the state. A failed read also gives false, so a caller that must tell
    // stopped from unreachable has to pass `status`.
    return read == noErr && (value & 1) != 0;
}

bool CISP::IsStreamingConfigured(CGenericTransporter* t, OSStatus* status) const {
    UInt32 value = 0;
    const OSStatus read = t->ReadQuadletWithRetry(m_baseAddress + Block::START, &value);
    if (status != nullptr) *status = read;
    return read == noErr && (value & 1) != 0;
}

// Here the read status is the result itself, and *running is false when the read fails.
OSStatus CISP::IsRunning(bool* running, CGenericTransporter* t) const {
    OSStatus status = noErr;
    *running = IsActuallyRunning(t, &status);
    return status;
}

// --- Writers ---

template <class Register>
OSStatus CISP::UpdateRegister(Register& cached, UInt32 offset, UInt32 value, CGenericTransporter* t) {
    // `cached` refers to the live cache entry, so the old value has to be copied before it is
    // overwritten.
    const Register kept = cached;
    if (OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + offset, value); status != noErr) return status;
    // The cache must change before the record is built, because CreateInitEntryTable packs
    // m_registers; the other order would store the old value.
    cached = value;
    UInt32 length = 0;
    const OSStatus status = CreateInitEntryTable(t, length);
    // The cache goes back only if the device took the old value again. If that write fails too,
    // the cache keeps the new value, which the device still holds. The caller gets the record's
    // error, not that of the undo.
    if (status != noErr && t->WriteQuadletWithRetry(m_baseAddress + offset, kept.PACK_QUAD()) == noErr) {
        cached = kept;
    }
    return status;
}

template <class Register>
OSStatus CISP::UpdateStoppedRegister(Register& cached, UInt32 offset, UInt32 value, CGenericTransporter* t) {
    OSStatus status = noErr;
    // The device is asked, not the cached RUNNING, and a failed read ends the change before
    // anything is written.
    const bool wasRunning = IsActuallyRunning(t, &status);
    if (status != noErr) return status;
    if (wasRunning) {
        if (status = Stop(t); status != noErr) return status;
    }
    const Register kept = cached;
    status = UpdateRegister(cached, offset, value, t);
    if (wasRunning) {
        // The restart is tried even when the update failed, so that a refused change does not by
        // itself leave a running port stopped.
        const OSStatus restart = Start(t);
        // A restart failure is reported only if the update succeeded; otherwise the earlier error
        // stands.
        if (status == noErr && restart != noErr) {
            status = restart;
            if (t->WriteQuadletWithRetry(m_baseAddress + offset, kept.PACK_QUAD()) == noErr) cached = kept;
        }
    }
    return status;
}

OSStatus CISP::SetIsochChannel(UInt32 channel, CGenericTransporter* t) {
    KSV_TRACE("SetIsochChannel %u", channel);
    // Clearing gives 0 for both the channel and its valid bit. Any other number is cut to six
    // bits, so 70 becomes channel 6 with the valid bit set.
    const UInt32 fields =
        channel == VelmorTarn::kNoIsochChannel ? 0 : Block::kChannelValid | (channel & Block::kChannelMask);
    return UpdateRegister(m_registers.isochChannel, Block::ISOCH_CH,
                          m_registers.isochChannel.attribute.PACK_QUAD() | fields, t);
}

OSStatus CISP::SetOutputSpeed(UInt32 code, CGenericTransporter* t) {
    KSV_TRACE("SetOutputSpeed %u", code);
    // The attribute part is carried over from the cache and only the low four bits of the code are
    // used.
    return UpdateRegister(m_registers.speed, Block::SPD, m_registers.speed.attribute.PACK_QUAD() | (code & 0xF), t);
}

OSStatus CISP::SetOutputBandwidth(UInt32 bandwidth, CGenericTransporter* t) {
    KSV_TRACE("SetOutputBandwidth %u", bandwidth);
    // Thirteen bits are kept, so the largest value is 8191. A result of 0 makes Start refuse a
    // transmitting port.
    return UpdateRegister(m_registers.bandwidth, Block::ISOCH_BW, bandwidth & 0x1FFF, t);
}

// Types 0 to 2 are written as they are. Anything larger, kNoEventType included, becomes code 3,
// which GetEventType reads back as kNoEventType.
OSStatus CISP::SetEventType(UInt32 type, CGenericTransporter* t) {
    KSV_TRACE("SetEventType %u", type);
    return UpdateStoppedRegister(m_registers.eventType, Block::CURRENT_EVT_TYPE,
                                 type <= kLargestEventType ? type : kUndefinedEventTypeCode, t);
}

OSStatus CISP::SetSYTOffset(UInt32 offset, CGenericTransporter* t) {
    KSV_TRACE("SetSYTOffset %u", offset);
    // The offset is cut to its low 16 bits and joined to the cached attribute part.
    return UpdateStoppedRegister(m_registers.sytOffset, Block::SYT_OFFSET,
                                 m_registers.sytOffset.attribute.PACK_QUAD() | (offset & 0xFFFF), t);
}

OSStatus CISP::SetStart(bool on, CGenericTransporter* t) {
    const ISP_START_REGISTER kept = m_registers.start;
    // Only bit 0 changes; the other START bits are written back as the cache has them.
    const UInt32 value = (kept.PACK_QUAD() & ~1u) | (on ? 1u : 0u);
    if (OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + Block::START, value); status != noErr) {
        return status;
    }
    m_registers.start = value;
    // The device shows RUNNING as soon as the port has started or stopped; it is read at once.
    OSStatus status = noErr;
    const bool running = IsActuallyRunning(t, &status);
    // The write may succeed without the port following it. RUNNING that disagrees with `on` counts
    // as a failure and leads to the undo below.
    if (status == noErr && running != on) status = kTarnBadState;
    if (status == noErr) {
        // RUNNING is updated in the cache before the record is packed from it.
        m_registers.running = on ? 1u : 0u;
        UInt32 length = 0;
        status = CreateInitEntryTable(t, length);
    }
    // One undo serves a failed RUNNING read, a port that did not follow and a failed record; START
    // is cached as old only once the device has taken it.
    if (status != noErr && t->WriteQuadletWithRetry(m_baseAddress + Block::START, kept.PACK_QUAD()) == noErr) {
        m_registers.start = kept;
    }
    return status;
}

OSStatus CISP::Start(CGenericTransporter* t) {
    KSV_TRACE("Start %u", m_position);
    UInt32 channel = 0;
    // The channel comes from the cache. An input without one reports success and stays as it is,
    // so starting a whole group does not fail on an unused input.
    GetIsochChannel(&channel);
    // A receiving port without a channel has nothing to receive; a transmitting one cannot send.
    if (channel == VelmorTarn::kNoIsochChannel) return IsInput() ? OSStatus{noErr} : kTarnBadState;
    // A transmitting port also needs a bandwidth other than 0.
    if (!IsInput() && m_registers.bandwidth.value == 0) return kTarnBadState;
    OSStatus status = noErr;
    if (IsActuallyRunning(t, &status)) return noErr;
    if (status != noErr) return status;
    // The port is not running here, so Stop writes only if START is still set. That clears the bit
    // first, and SetStart then sets it anew.
    if (status = Stop(t); status != noErr) return status;
    return SetStart(true, t);
}

OSStatus CISP::Stop(CGenericTransporter* t) {
    KSV_TRACE("Stop %u", m_position);
    OSStatus status = noErr;
    const bool running = IsActuallyRunning(t, &status);
    if (status != noErr) return status;
    const bool configured = IsStreamingConfigured(t, &status);
    if (status != noErr) return status;
    // Both must be off to skip the write: a port with START set but not running still has to have
    // START cleared.
    if (!running && !configured) return noErr;
    return SetStart(false, t);
}

// Packs the record from the cache, so it is only as current as m_registers; `length` is filled by
// the shared record writer.
OSStatus CISP::CreateInitEntryTable(CGenericTransporter* t, UInt32& length) {
    UInt8 record[KSV_CONFIGURATION_SPACE_INIT_ENTRY_ISP_DATA_ARRAY::kBytes];
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_ISP_DATA_ARRAY::PACK_DATA(m_registers, record);
    return ksvhal::WriteInitEntryRecord(t, m_initEntryAbsoluteAddress, record, sizeof record, length);
}

// --- Status ---

OSStatus CISP::Status(UInt32* status, UInt32 inputErrorBits, CGenericTransporter* t) {
    *status = 0;
    UInt32 error = 0;
    if (OSStatus read = t->ReadQuadletWithRetry(m_baseAddress + Block::ERROR, &error); read != noErr) return read;
    // The value just read is kept in the cache, where DebugDump prints it.
    m_registers.error = error;
    // An output is judged by START and error bit 0 alone. For an input bit 0 outranks the rest:
    // ERROR 0x3 gives 1, while 0x2 gives 2 with kInputErrors and 0 with kInputMidiErrors.
    if (!IsInput()) {
        OSStatus read = noErr;
        const bool configured = IsStreamingConfigured(t, &read);
        if (read != noErr) return read;
        *status = !configured || (error & kErrorStreaming) != 0 ? 1 : 0;
    } else if ((error & kErrorStreaming) != 0) {
        *status = 1;
    } else if ((error & inputErrorBits) != 0) {
        *status = 2;
    }
    return noErr;
}

OSStatus CISP::GetSequenceInfo_Status(UInt32* status, CGenericTransporter* t) {
    return Status(status, kInputErrors, t);
}

OSStatus CISP::GetSequenceInfo_StatusForRxMIDI(UInt32* status, CGenericTransporter* t) {
    return Status(status, kInputMidiErrors, t);
}

// Prints cached values without bus reads, so RUNNING and ERROR may be older than the device's
// state.
void CISP::DebugDump() const {
    const Block& r = m_registers;
    KSV_TRACE("ISP %u at %llx: %08x %08x %08x %08x %08x %08x %08x %08x %08x %08x %08x %08x", m_position,
              static_cast<unsigned long long>(m_baseAddress), r.start.PACK_QUAD(), r.isochChannel.PACK_QUAD(),
              r.bandwidth.PACK_QUAD(), r.eventType.PACK_QUAD(), r.wordClockId.PACK_QUAD(), r.sytOffset.PACK_QUAD(),
              r.speed.PACK_QUAD(), r.sy.PACK_QUAD(), r.sytDelay.PACK_QUAD(), r.fdf.PACK_QUAD(),
              r.running.PACK_QUAD(), r.error.PACK_QUAD());
}
