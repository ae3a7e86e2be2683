// CHB7: construction, raw register access, running state, transmit and clock settings, the register dump.
#include "CHB7.h"


#include "CHB7Transporter.h"
#include "HB7ChipFailure.h"
#include "HB7RegisterMap.h"
#include "HB7Status.h"

using namespace hb7;
using namespace hb7::reg;

namespace {
// The same bit in two forms: Start, Stop and SetEnableFlag work on whole bytes with the mask,
// while the flag helpers take the bit number. 1 << 7 is 0x80, so a change to one needs the same
// change to the other.
constexpr UInt8 kEnable = 0x80;
constexpr UInt8 kEnableBit = 7;
}  // namespace

// The refresh has to come first: IsRunning looks up the cascade bit in the register cache, even
// when it reads the enable bits from the chip. Both IsRunning calls pass cached as false, because
// the running members hold only their initial false until ReadRunning has set them.
CHB7::CHB7(CHB7Transporter* owner) : m_owner(owner), m_registers(owner, owner->GetAddressCoreHB7(), kCount) {
    RaiseOnFailure(RegisterCacheRefresh());
    RaiseOnFailure(IsRunning(true, &m_rxRunning, false));
    RaiseOnFailure(IsRunning(false, &m_txRunning, false));
}

OSStatus CHB7::ReadAgain() {
    if (OSStatus status = RegisterCacheRefresh(); status != noErr) return status;
    // The block just read holds every enable bit: the running states come from it, not from the chip again.
    bool receiving = false, transmitting = false;
    // The two locals only satisfy the out parameter; what counts is that ReadRunning stores its
    // result in m_rxRunning and m_txRunning.
    if (OSStatus status = ReadRunning(true, &receiving, true); status != noErr) return status;
    return ReadRunning(false, &transmitting, true);
}

OSStatus CHB7::RegisterCacheRefresh() { return m_registers.Refresh(); }
OSStatus CHB7::GetRegisterData(UInt32 offset, UInt8* value, bool cached) { return m_registers.Get(offset, value, cached); }
// A raw write goes to the register file alone. Setting or clearing an enable bit this way leaves
// m_rxRunning and m_txRunning as they were, so a cached IsRunning reports the change only after
// ReadRunning has run again.
OSStatus CHB7::SetRegisterData(UInt32 offset, UInt8 value) { return m_registers.Set(offset, value); }

// --- Running state ---

OSStatus CHB7::IsRunning(bool input, bool* running, bool cached) {
    // Cached here means the running members last set by ReadRunning, Start or Stop, not enable
    // bits looked up in the register cache.
    if (cached) {
        bool cascade = false;
        if (OSStatus status = GetCascadeBit(&cascade, true); status != noErr) return status;
        *running = input ? m_rxRunning : m_txRunning;
        return noErr;
    }
    return ReadRunning(input, running, false);
}

// Transmit runs when its single enable bit is set; receive runs when at least one FIFO is enabled.
// In cascade mode the audio FIFOs are left out, as they are in Start and Stop. The running member
// is assigned only after the reads it depends on have succeeded, so a failure keeps the earlier
// state.
OSStatus CHB7::ReadRunning(bool input, bool* running, bool cachedRegisters) {
    bool cascade = false;
    if (OSStatus status = GetCascadeBit(&cascade, true); status != noErr) return status;
    if (!input) {
        if (OSStatus status = m_registers.GetFlag(kTxEnable, kEnableBit, running, cachedRegisters); status != noErr)
            return status;
        m_txRunning = *running;
        return noErr;
    }
    bool receiving = false;
    // The scan ends at the first enabled FIFO. With MIDI FIFO 0 on, one flag is read and the audio
    // loop below does not run at all.
    for (UInt32 m = 0; m < kMIDIFifos && !receiving; ++m)
        if (OSStatus status =
                m_registers.GetFlag(kMIDIFifoControl + kFifoStride * m, kEnableBit, &receiving, cachedRegisters);
            status != noErr)
            return status;
    for (UInt32 f = 0; f < kAudioFifos && !receiving && !cascade; ++f)
        if (OSStatus status =
                m_registers.GetFlag(kAudioFifoControl + kFifoStride * f, kEnableBit, &receiving, cachedRegisters);
            status != noErr)
            return status;
    m_rxRunning = receiving;
    *running = receiving;
    return noErr;
}

// Transmit has one switch, but receive is started FIFO by FIFO, so receive can return noErr and
// still not be running when no FIFO has a channel.
OSStatus CHB7::Start(bool input) {
    bool cascade = false;
    if (OSStatus status = GetCascadeBit(&cascade, true); status != noErr) return status;
    if (!input) {
        if (OSStatus status = m_registers.Set(kControl, kTxStart); status != noErr) return status;
        // SetEnableFlag rebuilds the whole transmit enable byte, including the blocking bit, and
        // does not touch m_txRunning; that is why the member is set here, after both writes have
        // succeeded.
        if (OSStatus status = SetEnableFlag(false, true); status != noErr) return status;
        m_txRunning = true;
        return noErr;
    }
    bool receiving = false;
    // A FIFO without a channel stays off and does not count as receiving.
    auto startFifo = [&](UInt32 control, UInt32 channel) -> OSStatus {
        UInt8 value = 0;
        if (OSStatus status = m_registers.Get(control, &value, true); status != noErr) return status;
        // A FIFO that is already on counts as receiving without a write or a look at its channel.
        // Otherwise the enable bit is added and the rest of the control byte kept: 0x05 becomes
        // 0x85.
        if ((value & kEnable) == 0) {
            UInt8 channelByte = 0;
            if (OSStatus status = m_registers.Get(channel, &channelByte, true); status != noErr) return status;
            if (channelByte == 0) return noErr;
            if (OSStatus status = m_registers.Set(control, static_cast<UInt8>(value | kEnable)); status != noErr)
                return status;
        }
        receiving = true;
        return noErr;
    };
    // An error part way returns at once: FIFOs enabled so far stay on and m_rxRunning keeps its
    // earlier value. An uncached IsRunning then gives the state from the chip.
    for (UInt32 m = 0; m < kMIDIFifos; ++m)
        if (OSStatus status = startFifo(kMIDIFifoControl + kFifoStride * m, kMIDIFifoChannel + kFifoStride * m);
            status != noErr)
            return status;
    if (!cascade)
        for (UInt32 f = 0; f < kAudioFifos; ++f)
            if (OSStatus status = startFifo(kAudioFifoControl + kFifoStride * f, kAudioFifoChannel + kFifoStride * f);
                status != noErr)
                return status;
    m_rxRunning = receiving;
    return noErr;
}

OSStatus CHB7::Stop(bool input) {
    bool cascade = false;
    if (OSStatus status = GetCascadeBit(&cascade, true); status != noErr) return status;
    if (!input) {
        // Only the enable bit is cleared, so the blocking bit in the same register survives a stop
        // and is found again by the next Start.
        if (OSStatus status = m_registers.SetFlag(kTxEnable, kEnableBit, false); status != noErr) return status;
        m_txRunning = false;
        return noErr;
    }
    auto stopFifo = [&](UInt32 control) -> OSStatus {
        UInt8 value = 0;
        if (OSStatus status = m_registers.Get(control, &value, true); status != noErr) return status;
        // FIFOs that are already off cost no write. For the others only bit 7 goes, 0x85 becoming
        // 0x05, so the remaining control bits are there for the next Start.
        if ((value & kEnable) == 0) return noErr;
        return m_registers.Set(control, static_cast<UInt8>(value & ~kEnable));
    };
    if (!cascade)
        for (UInt32 f = 0; f < kAudioFifos; ++f)
            if (OSStatus status = stopFifo(kAudioFifoControl + kFifoStride * f); status != noErr) return status;
    for (UInt32 m = 0; m < kMIDIFifos; ++m)
        if (OSStatus status = stopFifo(kMIDIFifoControl + kFifoStride * m); status != noErr) return status;
    m_rxRunning = false;
    return noErr;
}

// For input this reads the receive enable register, which is separate from the FIFO enable bits
// that decide IsRunning; Start and Stop for receive do not write it.
OSStatus CHB7::GetEnableFlag(bool input, bool* enabled, bool cached) {
    return m_registers.GetFlag(input ? kRxEnable : kTxEnable, kEnableBit, enabled, cached);
}

// The register is written whole, not merged: bit 7 from the argument, the low bits from a constant
// chosen by cascade mode and, for transmit, bit 6 from the blocking mode.
OSStatus CHB7::SetEnableFlag(bool input, bool enable) {
    bool cascade = false;
    if (OSStatus status = GetCascadeBit(&cascade, true); status != noErr) return status;
    UInt8 value = enable ? kEnable : 0;
    if (input) return m_registers.Set(kRxEnable, static_cast<UInt8>(value | (cascade ? kRxEnableLowCascade : kRxEnableLow)));
    // Blocking mode shares the byte, so it must be fetched before the write or enabling transmit
    // would switch it off. Enabled and blocking gives 0x80 | 0x40 = 0xC0, plus the low bits.
    bool blocking = false;
    if (OSStatus status = GetBlockingMode(&blocking, true); status != noErr) return status;
    value = static_cast<UInt8>(value | (cascade ? kTxEnableLowCascade : kTxEnableLow) | (blocking ? 0x40 : 0));
    return m_registers.Set(kTxEnable, value);
}

OSStatus CHB7::GetCascadeBit(bool* cascade, bool cached) { return m_registers.GetFlag(kCascade, 7, cascade, cached); }

// --- Transmit and clock settings ---

OSStatus CHB7::GetSYTSynchChannel(UInt32* channel, bool cached) { return GetSYTChannel(m_registers, kSYTSyncChannel, channel, cached); }
OSStatus CHB7::SetSYTSynchChannel(UInt32 channel) { return SetSYTChannel(m_registers, kSYTSyncChannel, channel); }

OSStatus CHB7::GetOutputSpeed(UInt32* speed, bool cached) {
    UInt32 code = 0;
    // The speed code sits in bits 4 and 5, so a register byte of 0x20 gives code 2, which the
    // transporter turns into a speed.
    if (OSStatus status = m_registers.GetField(kTxSpeed, 0x3, 4, &code, cached); status != noErr) return status;
    *speed = CHB7Transporter::DecodeSpeed(code);
    return noErr;
}

OSStatus CHB7::SetOutputSpeed(UInt32 speed) {
    // The whole byte is replaced, so bits outside the speed code are not carried over from the old
    // value.
    return m_registers.Set(kTxSpeed, static_cast<UInt8>(CHB7Transporter::EncodeSpeed(speed) << 4));
}

OSStatus CHB7::GetTransferDelay(UInt16* delay, bool cached) { return m_registers.Get16(kTxTransferDelay, delay, cached); }
OSStatus CHB7::SetTransferDelay(UInt16 delay) { return m_registers.Set16(kTxTransferDelay, delay); }

OSStatus CHB7::GetBlockingMode(bool* blocking, bool cached) { return m_registers.GetFlag(kTxEnable, 6, blocking, cached); }
OSStatus CHB7::SetBlockingMode(bool blocking) { return SetBlockingModeOn(m_registers, m_owner, kTxEnable, blocking); }

// Three settings share this register: format in bits 0-1, the bit size code in bits 2-4 and the
// enable flag in bit 7. A byte of 0x8D reads as format 1, size code 3, enabled.
OSStatus CHB7::GetExtClockFormat(UInt32* format, bool cached) { return m_registers.GetField(kExtClock, 0x3, 0, format, cached); }
OSStatus CHB7::SetExtClockFormat(UInt32 format) { return m_registers.SetField(kExtClock, 0x3, 0, format); }
OSStatus CHB7::GetExtClockBitSize(UInt32* bits, bool cached) {
    UInt32 code = 0;
    if (OSStatus status = m_registers.GetField(kExtClock, 0x7, 2, &code, cached); status != noErr) return status;
    *bits = DecodeBitSize(code);
    return noErr;
}
OSStatus CHB7::SetExtClockBitSize(UInt32 bits) { return m_registers.SetField(kExtClock, 0x7, 2, EncodeBitSize(bits)); }
OSStatus CHB7::GetExtClockEnable(bool* enable, bool cached) { return m_registers.GetFlag(kExtClock, 7, enable, cached); }
OSStatus CHB7::SetExtClockEnable(bool enable) { return m_registers.SetFlag(kExtClock, 7, enable); }
// Format and bit size code lie at the same positions as in the external clock register.
OSStatus CHB7::GetDAInFormat(UInt32* format, bool cached) { return m_registers.GetField(kDAIn, 0x3, 0, format, cached); }
OSStatus CHB7::SetDAInFormat(UInt32 format) { return m_registers.SetField(kDAIn, 0x3, 0, format); }
OSStatus CHB7::GetDAInBitSize(UInt32* bits, bool cached) {
    UInt32 code = 0;
    if (OSStatus status = m_registers.GetField(kDAIn, 0x7, 2, &code, cached); status != noErr) return status;
    *bits = DecodeBitSize(code);
    return noErr;
}
OSStatus CHB7::SetDAInBitSize(UInt32 bits) { return m_registers.SetField(kDAIn, 0x7, 2, EncodeBitSize(bits)); }
OSStatus CHB7::GetPCorrectEnable(bool* enable, bool cached) { return m_registers.GetFlag(kPCorrect, 7, enable, cached); }
OSStatus CHB7::SetPCorrectEnable(bool enable) { return m_registers.SetFlag(kPCorrect, 7, enable); }
OSStatus CHB7::GetAutoMute(UInt8* value, bool cached) { return m_registers.Get(kAutoMute, value, cached); }
OSStatus CHB7::SetAutoMute(UInt8 value) { return m_registers.Set(kAutoMute, value); }

// The register pair holds the signed offset as its 16-bit pattern, and the casts here and in the
// setter keep that pattern: -2 is stored as 0xFFFE.
OSStatus CHB7::GetRxSYTDelayOffset(SInt16* offset, bool cached) {
    UInt16 value = 0;
    if (OSStatus status = m_registers.Get16(kRxSYTDelayOffset, &value, cached); status != noErr) return status;
    *offset = static_cast<SInt16>(value);
    return noErr;
}
OSStatus CHB7::SetRxSYTDelayOffset(SInt16 offset) { return m_registers.Set16(kRxSYTDelayOffset, static_cast<UInt16>(offset)); }

OSStatus CHB7::GetWCKIDifference(UInt16* value, bool cached) {
    return m_wckiDifference.Get(m_registers, kWCKIDifferenceHigh, kWCKIDifferenceLow, value, cached);
}

// The mute register has one bit for each audio receive stream: stream 8 is bit 0, stream 15 is bit
// 7. The range check must precede the unsigned subtraction, since a MIDI stream id would wrap to a
// large number.
OSStatus CHB7::GetRxMute(UInt32 id, bool* mute, bool cached) {
    if (id < kFirstAudioRxStream || id >= kRxStreams) return kParamError;
    return m_registers.GetFlag(kRxMute, static_cast<UInt8>(id - kFirstAudioRxStream), mute, cached);
}

OSStatus CHB7::SetRxMute(UInt32 id, bool mute) {
    if (id < kFirstAudioRxStream || id >= kRxStreams) return kParamError;
    bool current = false;
    const UInt8 bit = static_cast<UInt8>(id - kFirstAudioRxStream);
    // The wanted state is compared with the cached bit, so repeating a mute that is already set
    // causes no register write.
    if (OSStatus status = m_registers.GetFlag(kRxMute, bit, &current, true); status != noErr) return status;
    if (current == mute) return noErr;
    return m_registers.SetFlag(kRxMute, bit, mute);
}

// Replaces all eight mute bits at once, with no comparison first; a mask of 0x05 mutes streams 8
// and 10 and unmutes the others.
OSStatus CHB7::SetRxMute(UInt8 mask) { return m_registers.Set(kRxMute, mask); }
OSStatus CHB7::SetRxMuteAll(bool mute) { return m_registers.Set(kRxMute, mute ? 0xFF : 0x00); }

void CHB7::DumpRegisters() { m_registers.Dump("HB7 Register Dump"); }
