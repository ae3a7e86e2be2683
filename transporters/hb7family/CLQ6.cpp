// CLQ6: construction, raw register access, running state, FIFO halving, transmit and clock settings, the dump.
#include "CLQ6.h"


#include "CHB7Transporter.h"
#include "HB7ChipFailure.h"
#include "HB7Status.h"
#include "LQ6RegisterMap.h"

using namespace hb7;
using namespace lq6::reg;

namespace {
constexpr UInt8 kEnable = 0x80;
constexpr UInt8 kEnableBit = 7;
constexpr UInt8 kTxBlocking = 0x40;
constexpr UInt8 kTxEnableWrite = 0x10;  // bit 4, set with every enable write
constexpr UInt8 kTxHighRate = 0x08;
// Bit 6 of the receive enable register. In the transmit enable register the same bit is
// kTxBlocking and the high-rate flag is bit 3, so the masks are not interchangeable.
constexpr UInt8 kRxHighRate = 0x40;
// `base` is the register of FIFO 0; the same register of the following FIFOs lies kFifoStride
// further on for each.
UInt32 FifoReg(UInt32 base, UInt32 fifo) { return base + kFifoStride * fifo; }
}  // namespace

CLQ6::CLQ6(CHB7Transporter* owner, UInt32 index)
    : m_owner(owner), m_index(index), m_registers(owner, owner->GetAddressCoreLQ6(index), kCount) {
    // A constructor has no status to return, so failures go through RaiseOnFailure. The whole
    // register block is read first because later methods, such as SetEnableFlag and Start, work
    // from cached registers.
    RaiseOnFailure(RefreshRegisterCache());
    // The output pointer is the same member that ReadRunning stores into; both writes put in the
    // same value.
    RaiseOnFailure(IsRunning(true, &m_rxRunning, false));
    RaiseOnFailure(IsRunning(false, &m_txRunning, false));
}

OSStatus CLQ6::ReadAgain() {
    if (OSStatus status = RefreshRegisterCache(); status != noErr) return status;
    // The block just read holds every enable bit: the running states come from it, not from the chip again.
    bool receiving = false, transmitting = false;
    // The two locals are thrown away: the calls are made because ReadRunning stores its result in
    // m_rxRunning and m_txRunning.
    if (OSStatus status = ReadRunning(true, &receiving, true); status != noErr) return status;
    return ReadRunning(false, &transmitting, true);
}

OSStatus CLQ6::RefreshRegisterCache() { return m_registers.Refresh(); }
OSStatus CLQ6::GetRegisterData(UInt32 offset, UInt8* value, bool cached) { return m_registers.Get(offset, value, cached); }
OSStatus CLQ6::SetRegisterData(UInt32 offset, UInt8 value) { return m_registers.Set(offset, value); }

// --- Running state ---

OSStatus CLQ6::IsRunning(bool input, bool* running, bool cached) {
    // The cached answer comes from the two members, which ReadRunning, Start and Stop keep up to
    // date, and not from the cached registers.
    if (cached) {
        *running = input ? m_rxRunning : m_txRunning;
        return noErr;
    }
    return ReadRunning(input, running, false);
}

// Transmit has a single enable bit, while receive counts as running as soon as one FIFO is
// enabled. The member is updated only on success, so after a failed read it keeps its former
// value.
OSStatus CLQ6::ReadRunning(bool input, bool* running, bool cachedRegisters) {
    if (!input) {
        if (OSStatus status = m_registers.GetFlag(kTxEnable, kEnableBit, running, cachedRegisters); status != noErr)
            return status;
        m_txRunning = *running;
        return noErr;
    }
    bool receiving = false;
    // The search ends at the first enabled FIFO. If FIFO 2 is the first one enabled, an uncached
    // call reads the control registers of FIFOs 0, 1 and 2 and no further.
    for (UInt32 f = 0; f < kFifos && !receiving; ++f)
        if (OSStatus status = m_registers.GetFlag(FifoReg(kFifoControl, f), kEnableBit, &receiving, cachedRegisters);
            status != noErr)
            return status;
    m_rxRunning = receiving;
    *running = receiving;
    return noErr;
}

OSStatus CLQ6::SetEnableFlag(bool input, bool enable, bool highRate) {
    // The receive register is composed afresh from the two flags: enabled at high rate gives 0xC0,
    // enabled alone gives 0x80.
    if (input) return m_registers.Set(kRxEnable, static_cast<UInt8>((enable ? kEnable : 0) | (highRate ? kRxHighRate : 0)));
    UInt8 current = 0;
    if (OSStatus status = m_registers.Get(kTxEnable, &current, true); status != noErr) return status;
    // Of the old transmit value only the blocking bit survives; the rest is built from the
    // arguments. A cached 0xC8 with enable and highRate both false becomes 0x50: blocking kept,
    // kTxEnableWrite added.
    const UInt8 value = static_cast<UInt8>((current & kTxBlocking) | (enable ? kEnable : 0) | kTxEnableWrite |
                                           (highRate ? kTxHighRate : 0));
    return m_registers.Set(kTxEnable, value);
}

OSStatus CLQ6::Start(bool input, bool highRate) {
    if (!input) {
        // This write sets the rate flag with the enable bit clear; the start itself is the
        // kTxStart command that follows, so the rate is in place before it.
        if (OSStatus status = SetEnableFlag(false, false, highRate); status != noErr) return status;
        if (OSStatus status = m_registers.Set(kControl, kTxStart); status != noErr) return status;
        // Taken from the accepted command, not read back: the enable bit was just written as 0.
        m_txRunning = true;
        return noErr;
    }
    bool receiving = false;
    for (UInt32 f = 0; f < kFifos; ++f) {
        UInt8 control = 0, channel = 0;
        if (OSStatus status = m_registers.Get(FifoReg(kFifoControl, f), &control, true); status != noErr) return status;
        // A FIFO that is already enabled is not written again but still counts as receiving.
        if ((control & kEnable) == 0) {
            if (OSStatus status = m_registers.Get(FifoReg(kFifoChannel, f), &channel, true); status != noErr)
                return status;
            // A channel register of 0 marks a FIFO with nothing to receive; it stays disabled and
            // does not count.
            if (channel == 0) continue;
            // Only the enable bit is added, so the other control bits keep their values: 0x05
            // becomes 0x85.
            if (OSStatus status = m_registers.Set(FifoReg(kFifoControl, f), static_cast<UInt8>(control | kEnable));
                status != noErr)
                return status;
        }
        receiving = true;
    }
    // If no FIFO is enabled or has a channel, the call still returns noErr, but the receiver is
    // recorded as not running.
    m_rxRunning = receiving;
    return noErr;
}

OSStatus CLQ6::Stop(bool input) {
    if (!input) {
        if (OSStatus status = m_registers.SetFlag(kTxEnable, kEnableBit, false); status != noErr) return status;
        m_txRunning = false;
        return noErr;
    }
    for (UInt32 f = 0; f < kFifos; ++f) {
        UInt8 control = 0;
        if (OSStatus status = m_registers.Get(FifoReg(kFifoControl, f), &control, true); status != noErr) return status;
        // FIFOs that are already off are passed over, which saves a write to the chip.
        if ((control & kEnable) == 0) continue;
        // Only the enable bit is cleared. The channel registers stay as they are, so a later Start
        // finds the same FIFOs and enables them again.
        if (OSStatus status = m_registers.Set(FifoReg(kFifoControl, f), static_cast<UInt8>(control & ~kEnable));
            status != noErr)
            return status;
    }
    // Reached only when the whole loop has succeeded; after an error the receiver still counts as
    // running, although some FIFOs may already be off.
    m_rxRunning = false;
    return noErr;
}

// For receive this reads the enable bit of kRxEnable, which is separate from the FIFO enable bits
// behind IsRunning, so the two answers can differ.
OSStatus CLQ6::GetEnableFlag(bool input, bool* enabled, bool cached) {
    return m_registers.GetFlag(input ? kRxEnable : kTxEnable, kEnableBit, enabled, cached);
}

// Confines reception to the FIFOs below kHighRateFifos. The upper streams are disconnected first,
// then the lower streams are moved off the upper FIFOs, and last the upper FIFOs lose their
// channels. An error returns at once and leaves the steps done so far in place.
OSStatus CLQ6::HalveFifos() {
    for (UInt32 s = kHighRateFifos; s < kRxStreams; ++s)
        if (OSStatus status = SetRxAudioIsochChannel(s, kNoIsochChannel); status != noErr) return status;
    // A disconnected stream still names a FIFO, possibly a lower one, and would count as its
    // client. Pointing each upper stream at the FIFO of its own number lets the lower FIFOs become
    // free for the loop below.
    for (UInt32 s = kHighRateFifos; s < kRxStreams; ++s)
        if (OSStatus status = SetRxAudioOutFifoNumber(s, s); status != noErr) return status;

    for (UInt32 s = 0; s < kHighRateFifos; ++s) {
        UInt32 fifo = 0;
        if (OSStatus status = GetRxAudioOutFifoNumber(s, &fifo); status != noErr) return status;
        if (fifo < kHighRateFifos) continue;
        UInt32 channel = 0, eventType = 0, sfc = 0, dataType = 0, number = 0;
        if (OSStatus status = RxAudioFifoGetParameters(fifo, &channel, &eventType, &sfc, &dataType, &number);
            status != noErr)
            return status;
        UInt32 target = RxAudioFifoFindBySequence(channel, number);
        // The search returns the lowest match, so a result in the upper half means no lower FIFO
        // carries this sequence. The same test has to catch kNoFifo, which must therefore not be
        // below kHighRateFifos.
        if (target >= kHighRateFifos) {
            target = RxAudioFifoFindAvailable();
            if (target >= kHighRateFifos) return kBadState;
            // Once set up, the target can be found by sequence: if streams 0 and 1 share an upper
            // FIFO, stream 0 claims a free lower one and stream 1 then finds and joins it.
            if (OSStatus status = RxAudioFifoSetParameters(target, channel, eventType, sfc, dataType, number);
                status != noErr)
                return status;
        }
        if (OSStatus status = SetRxAudioOutFifoNumber(s, target); status != noErr) return status;
    }

    // This has to come last: the loop above reads the channel and format to carry over from these
    // upper FIFOs, and lower streams receive through them until they are moved.
    for (UInt32 f = kHighRateFifos; f < kFifos; ++f)
        if (OSStatus status = RxAudioFifoSetIsochChannel(f, kNoIsochChannel); status != noErr) return status;
    return noErr;
}

// --- Transmit and clock settings ---

OSStatus CLQ6::GetSYTSynchChannel(UInt32* channel, bool cached) { return GetSYTChannel(m_registers, kSYTSyncChannel, channel, cached); }
OSStatus CLQ6::SetSYTSynchChannel(UInt32 channel) { return SetSYTChannel(m_registers, kSYTSyncChannel, channel); }

OSStatus CLQ6::GetOutputSpeed(UInt32* speed, bool cached) {
    UInt32 code = 0;
    // The speed code is a two-bit field in bits 4 and 5.
    if (OSStatus status = m_registers.GetField(kTxSpeed, 0x3, 4, &code, cached); status != noErr) return status;
    *speed = CHB7Transporter::DecodeSpeed(code);
    return noErr;
}
OSStatus CLQ6::SetOutputSpeed(UInt32 speed) {
    // The register is written whole, with zero in the bits outside the code: a code of 2 is stored
    // as 0x20.
    return m_registers.Set(kTxSpeed, static_cast<UInt8>(CHB7Transporter::EncodeSpeed(speed) << 4));
}
OSStatus CLQ6::GetTransferDelay(UInt16* delay, bool cached) { return m_registers.Get16(kTxTransferDelay, delay, cached); }
OSStatus CLQ6::SetTransferDelay(UInt16 delay) { return m_registers.Set16(kTxTransferDelay, delay); }
// Bit 6 is kTxBlocking, the bit that SetEnableFlag carries over from the cached register, so the
// mode outlasts a start.
OSStatus CLQ6::GetBlockingMode(bool* blocking, bool cached) { return m_registers.GetFlag(kTxEnable, 6, blocking, cached); }
OSStatus CLQ6::SetBlockingMode(bool blocking) { return SetBlockingModeOn(m_registers, m_owner, kTxEnable, blocking); }
// Bits 4 and 3 of kClockFlags hold the two sides and bit 2 holds the SYT copy flag, so the setters
// change single flags instead of writing the register.
OSStatus CLQ6::GetBitClock(bool side, bool* value, bool cached) { return m_registers.GetFlag(kClockFlags, side ? 4 : 3, value, cached); }
OSStatus CLQ6::SetBitClock(bool side, bool value) { return m_registers.SetFlag(kClockFlags, side ? 4 : 3, value); }
OSStatus CLQ6::GetSYTCopy(bool* value, bool cached) { return m_registers.GetFlag(kClockFlags, 2, value, cached); }
OSStatus CLQ6::SetSYTCopy(bool value) { return m_registers.SetFlag(kClockFlags, 2, value); }
// kPLL holds two two-bit fields, MCK in bits 2 and 3 and VCO in bits 0 and 1: MCK 1 with VCO 3
// reads as 0x07. Both setters go through SetField with their own shift for that reason.
OSStatus CLQ6::GetPLLMCK(UInt32* value, bool cached) { return m_registers.GetField(kPLL, 0x3, 2, value, cached); }
OSStatus CLQ6::SetPLLMCK(UInt32 value) { return m_registers.SetField(kPLL, 0x3, 2, value); }
OSStatus CLQ6::GetPLLVCO(UInt32* value, bool cached) { return m_registers.GetField(kPLL, 0x3, 0, value, cached); }
OSStatus CLQ6::SetPLLVCO(UInt32 value) { return m_registers.SetField(kPLL, 0x3, 0, value); }
OSStatus CLQ6::GetAutoMute(UInt32* value, bool cached) { return m_registers.GetField(kAutoMute, 0x7, 0, value, cached); }
OSStatus CLQ6::SetAutoMute(UInt32 value) { return m_registers.SetField(kAutoMute, 0x7, 0, value); }
OSStatus CLQ6::GetAutoChannelReset(bool* value, bool cached) { return m_registers.GetFlag(kAutoChannelReset, 0, value, cached); }
OSStatus CLQ6::SetAutoChannelReset(bool value) { return m_registers.SetFlag(kAutoChannelReset, 0, value); }
OSStatus CLQ6::GetWCKIPhase(UInt32* value, bool cached) { return m_registers.GetField(kWCKIPhase, 0x7F, 0, value, cached); }
OSStatus CLQ6::SetWCKIPhase(UInt32 value) { return m_registers.SetField(kWCKIPhase, 0x7F, 0, value); }
OSStatus CLQ6::GetWCKOPhase(UInt32* value, bool cached) { return m_registers.GetField(kWCKOPhase, 0x7F, 0, value, cached); }
OSStatus CLQ6::SetWCKOPhase(UInt32 value) { return m_registers.SetField(kWCKOPhase, 0x7F, 0, value); }
OSStatus CLQ6::GetEWCKIEnable(bool* value, bool cached) { return m_registers.GetFlag(kEWCKIEnable, 7, value, cached); }
// Unlike the flag setters above, this writes the whole register, as 0x80 or 0.
OSStatus CLQ6::SetEWCKIEnable(bool value) { return m_registers.Set(kEWCKIEnable, value ? kEnable : 0); }
// The register byte is a signed number in two's complement, so 0xFF comes back as -1.
OSStatus CLQ6::GetEWCKINormalize(SInt8* value, bool cached) {
    UInt8 byte = 0;
    if (OSStatus status = m_registers.Get(kEWCKINormalize, &byte, cached); status != noErr) return status;
    *value = static_cast<SInt8>(byte);
    return noErr;
}
OSStatus CLQ6::SetEWCKINormalize(SInt8 value) { return m_registers.Set(kEWCKINormalize, static_cast<UInt8>(value)); }
OSStatus CLQ6::GetEWCKIDifference(UInt16* value, bool cached) {
    return m_registers.GetDifference(kEWCKIDifferenceHigh, kEWCKIDifferenceLow, value, cached);
}
OSStatus CLQ6::GetEWCKODifference(UInt16* value, bool cached) {
    return m_registers.GetDifference(kEWCKODifferenceHigh, kEWCKODifferenceLow, value, cached);
}
OSStatus CLQ6::GetEWCKIPhaseDifference(UInt16* value, bool cached) { return m_registers.Get16(kEWCKIPhaseDifference, value, cached); }

// The 16 bits are taken as signed: 0xFFF0 is an offset of -16. The caller's value is left alone if
// the read fails.
OSStatus CLQ6::GetRxSYTDelayOffset(SInt16* offset, bool cached) {
    UInt16 value = 0;
    if (OSStatus status = m_registers.Get16(kRxSYTDelayOffset, &value, cached); status != noErr) return status;
    *offset = static_cast<SInt16>(value);
    return noErr;
}
OSStatus CLQ6::SetRxSYTDelayOffset(SInt16 offset) { return m_registers.Set16(kRxSYTDelayOffset, static_cast<UInt16>(offset)); }

OSStatus CLQ6::GetReceiveDelayOffset(UInt32 fifo, SInt16* offset, bool cached) {
    if (fifo >= kFifos) return kParamError;
    UInt16 value = 0;
    // Each FIFO has a 16-bit offset, two registers wide, so FIFO 3 starts 6 registers after the
    // base. The range check above keeps the address inside this block.
    if (OSStatus status = m_registers.Get16(kReceiveDelayOffset + 2 * fifo, &value, cached); status != noErr)
        return status;
    *offset = static_cast<SInt16>(value);
    return noErr;
}

OSStatus CLQ6::SetReceiveDelayOffset(UInt32 fifo, SInt16 offset) {
    if (fifo >= kFifos) return kParamError;
    return m_registers.Set16(kReceiveDelayOffset + 2 * fifo, static_cast<UInt16>(offset));
}

OSStatus CLQ6::GetWCKIDifference(UInt16* value, bool cached) {
    return m_wckiDifference.Get(m_registers, kWCKIDifferenceHigh, kWCKIDifferenceLow, value, cached);
}

// The direction is ignored: both sides have the same number of interfaces.
OSStatus CLQ6::GetNumDigitalAudio(bool, UInt32* count) {
    *count = kDigitalAudioInterfaces;
    return noErr;
}

OSStatus CLQ6::GetNumRxSYTFifo(UInt32* count) {
    *count = kFifos;
    return noErr;
}

// `n` is not checked here; the accessors below compare it with kDigitalAudioInterfaces before they
// call. One register per side and interface holds the bit size in bits 0 to 2, the four-sequence
// flag in bit 3 and LSB-first in bit 4.
UInt32 CLQ6::DAFormatRegister(bool side, UInt32 n) const { return (side ? kDAFormatInput : kDAFormatOutput) + n; }

OSStatus CLQ6::GetDAFormatLSBFirst(bool side, UInt32 n, bool* value, bool cached) {
    if (n >= kDigitalAudioInterfaces) return kParamError;
    return m_registers.GetFlag(DAFormatRegister(side, n), 4, value, cached);
}
OSStatus CLQ6::SetDAFormatLSBFirst(bool side, UInt32 n, bool value) {
    if (n >= kDigitalAudioInterfaces) return kParamError;
    return m_registers.SetFlag(DAFormatRegister(side, n), 4, value);
}
OSStatus CLQ6::GetDAFormat4SeqPerLine(bool side, UInt32 n, bool* value, bool cached) {
    if (n >= kDigitalAudioInterfaces) return kParamError;
    return m_registers.GetFlag(DAFormatRegister(side, n), 3, value, cached);
}
OSStatus CLQ6::SetDAFormat4SeqPerLine(bool side, UInt32 n, bool value) {
    if (n >= kDigitalAudioInterfaces) return kParamError;
    return m_registers.SetFlag(DAFormatRegister(side, n), 3, value);
}
OSStatus CLQ6::GetDAFormatBitSize(bool side, UInt32 n, UInt32* bits, bool cached) {
    if (n >= kDigitalAudioInterfaces) return kParamError;
    UInt32 code = 0;
    if (OSStatus status = m_registers.GetField(DAFormatRegister(side, n), 0x7, 0, &code, cached); status != noErr)
        return status;
    *bits = DecodeBitSize(code);
    return noErr;
}
OSStatus CLQ6::SetDAFormatBitSize(bool side, UInt32 n, UInt32 bits) {
    if (n >= kDigitalAudioInterfaces) return kParamError;
    // Only the three-bit size field is addressed, since the two flags live in the same register.
    return m_registers.SetField(DAFormatRegister(side, n), 0x7, 0, EncodeBitSize(bits));
}

OSStatus CLQ6::GetRxMute(UInt32 stream, bool* mute, bool cached) {
    if (stream >= kRxStreams) return kParamError;
    // Eight streams share one mute register: stream 13 is bit 5 of the second register.
    return m_registers.GetFlag(kRxMute + stream / 8, static_cast<UInt8>(stream % 8), mute, cached);
}

OSStatus CLQ6::SetRxMute(UInt32 stream, bool mute) {
    if (stream >= kRxStreams) return kParamError;
    bool current = false;
    const UInt8 bit = static_cast<UInt8>(stream % 8);
    if (OSStatus status = m_registers.GetFlag(kRxMute + stream / 8, bit, &current, true); status != noErr) return status;
    // The cached bit decides, so repeating a mute state causes no write.
    if (current == mute) return noErr;
    return m_registers.SetFlag(kRxMute + stream / 8, bit, mute);
}

// Bit n of the mask stands for stream n, and the lowest byte goes to the first register:
// 0x00000100 mutes stream 8 alone and unmutes the others. The four writes are separate, so an
// error can leave the earlier registers changed.
OSStatus CLQ6::SetRxMute(UInt32 mask) {
    for (UInt32 i = 0; i < 4; ++i)
        if (OSStatus status = m_registers.Set(kRxMute + i, static_cast<UInt8>(mask >> (8 * i))); status != noErr)
            return status;
    return noErr;
}

// The single argument selects the mask overload, which writes the four registers without comparing
// them with the cache.
OSStatus CLQ6::SetRxMuteAll(bool mute) { return SetRxMute(mute ? 0xFFFFFFFFu : 0u); }

void CLQ6::DumpRegisters() { m_registers.Dump("LQ6 (#0) Register Dump"); }
