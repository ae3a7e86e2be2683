// CLQ5: register access, caches, running state and the option fields.
#include "CLQ5.h"

#include "CVTR08Transporter.h"
#include "ETarnException.h"
#include "LQ5RegisterMap.h"
#include "MacErrors.h"
#include "TarnTrace.h"
#include "UTimer.h"
#include "VTR08AddressMap.h"

using namespace lq5;

namespace {

// How long a word-clock difference read stays good for cached reads: the device measures it continuously, and
// a reading older than this no longer says what the clock does.
constexpr UInt64 kWCKIDifferenceLifetimeMs = 49;

// The input blocks in the order running state and start look at them: MIDI first, then audio 1..8.
constexpr UInt32 kStartOrder[] = {0xD0, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0};
// Stop disables the audio blocks first, then the MIDI block.
constexpr UInt32 kStopOrder[] = {0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0};

// Pairs a sample size in bits with the code that stands for it in the three-bit size field (mask
// 0x1C) of the external clock and DA input registers.
struct BitSizeCode {
    UInt32 bits;
    UInt8 code;
};
// The codes do not follow the order of the sizes, so both directions search this table instead of
// computing. Only 0 to 4 have a row; a three-bit field can also hold 5 to 7, which decode to the
// default.
constexpr BitSizeCode kBitSizeCodes[] = {{16, 4}, {18, 3}, {20, 2}, {32, 0}, {24, 1}};
// The two defaults must stay a pair that matches the row {24, 1}, so that a size which falls back
// when encoded reads back as the same 24 bits.
constexpr UInt32 kDefaultBitSize = 24;
constexpr UInt8 kDefaultBitSizeCode = 1;

}  // namespace

// Does nothing with its arguments; the register accessors call it after each single-register read
// from the device and before each write.
void desribeLQ5Register(unsigned int, UInt32, bool) {}

// A size without a row is not an error: 17, for example, gives code 1, and the setters then write
// 24 bits and report success.
UInt8 CLQ5::EncodeBitSize(UInt32 bits) {
    for (const BitSizeCode& row : kBitSizeCodes)
        if (row.bits == bits) return row.code;
    return kDefaultBitSizeCode;
}

// The codes without a row, 5 to 7, come back as 24 bits, so a getter never reports a size outside
// the table.
UInt32 CLQ5::DecodeBitSize(UInt8 code) {
    for (const BitSizeCode& row : kBitSizeCodes)
        if (row.code == code) return row.bits;
    return kDefaultBitSize;
}

// Fills both caches before anything else, because the field setters and Start and Stop build their
// writes from cached bytes. The owner must therefore be ready for device access and know its
// addresses when it creates this object. A failed first read throws the plugin exception, a failed
// blocking-mode step throws the status itself as an ETarnCode.
CLQ5::CLQ5(CVTR08Transporter* owner) : m_owner(owner) {
    bool running = false;
    if (RegisterCacheRefresh() != noErr || IsRunning(true, &running, false) != noErr ||
        IsRunning(false, &running, false) != noErr) {
        VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    }
    // The firmware streams reliably only in blocking mode (empty packets when a cycle has no data block).
    UInt8 control = 0;
    // The control byte is read fresh and only gains the blocking bit, so an output that is already
    // enabled stays enabled.
    OSStatus status = GetRegisterData(kOutputControl, &control, false);
    if (status == noErr) status = SetRegisterData(kOutputControl, static_cast<UInt8>(control | kBlockingModeBit));
    if (status != noErr) throw static_cast<ETarnCode>(status);
    TarnTrace("CLQ5::CLQ5 - forced blocking mode ON\n");
}

// Brings the caches and both running flags back in line with the device. If the block read fails,
// the running flags keep their former values.
OSStatus CLQ5::ReadAgain() {
    if (OSStatus status = RegisterCacheRefresh(); status != noErr) return status;
    // The block just read holds every enable bit: the running states come from it, not from the chip again.
    bool running = false;
    if (OSStatus status = ReadRunning(true, &running, true); status != noErr) return status;
    return ReadRunning(false, &running, true);
}

// An uncached read goes to the device and refreshes the cache entry on the way; a cached one costs
// no device access and can only fail on its arguments. When the device read fails, both the cache
// entry and the caller's value stay as they were.
OSStatus CLQ5::GetRegisterData(UInt32 reg, UInt8* value, bool cached) {
    if (reg >= kRegisterCount || value == nullptr) return paramErr;
    if (!cached) {
        UInt8 byte = 0;
        if (OSStatus status = m_owner->ReadBytes(m_owner->GetAddressCoreLQ5() + reg, &byte, 1); status != noErr)
            return status;
        m_registers[reg] = byte;
        desribeLQ5Register(reg, byte, false);
    }
    *value = m_registers[reg];
    return noErr;
}

// Writes through: the device comes first, and the cache takes the value only after the write
// succeeded. Later read-modify-write steps start from the cache, so it must not hold a byte that
// the device did not accept.
OSStatus CLQ5::SetRegisterData(UInt32 reg, UInt8 value) {
    if (reg >= kRegisterCount) return paramErr;
    TarnTrace("CLQ5::SetRegisterData(%x, %x)\n", reg, value);
    desribeLQ5Register(reg, value, true);
    if (OSStatus status = m_owner->WriteBytes(m_owner->GetAddressCoreLQ5() + reg, &value, 1); status != noErr)
        return status;
    m_registers[reg] = value;
    return noErr;
}

// Same caching rules as GetRegisterData, but for the separate receive-delay area, which has its
// own base address and cache. The index counts bytes here, not the 16-bit offsets that
// GetReceiveDelayOffset handles.
OSStatus CLQ5::GetReceiveDelayOffsetRegisterData(UInt32 index, UInt8* value, bool cached) {
    if (index >= vtr08::kRxDelayOffsetBytes || value == nullptr) return paramErr;
    if (!cached) {
        UInt8 byte = 0;
        if (OSStatus status = m_owner->ReadBytes(m_owner->GetAddressRxDelayOffsetRegister() + index, &byte, 1);
            status != noErr) {
            return status;
        }
        m_receiveDelay[index] = byte;
    }
    *value = m_receiveDelay[index];
    return noErr;
}

OSStatus CLQ5::SetReceiveDelayOffsetRegisterData(UInt32 index, UInt8 value) {
    if (index >= vtr08::kRxDelayOffsetBytes) return paramErr;
    if (OSStatus status = m_owner->WriteBytes(m_owner->GetAddressRxDelayOffsetRegister() + index, &value, 1);
        status != noErr) {
        return status;
    }
    m_receiveDelay[index] = value;
    return noErr;
}

// Reads each of the two areas in one transfer. They succeed or fail separately: an error from the
// second read comes back after the register cache has already been renewed.
OSStatus CLQ5::RegisterCacheRefresh() {
    if (OSStatus status = m_owner->ReadBytes(m_owner->GetAddressCoreLQ5(), m_registers, sizeof m_registers);
        status != noErr) {
        return status;
    }
    return m_owner->ReadBytes(m_owner->GetAddressRxDelayOffsetRegister(), m_receiveDelay, sizeof m_receiveDelay);
}

// The cached answer is the flag kept by Start, Stop and ReadRunning, not the enable bits in the
// register cache. The uncached one reads the enable bits from the device and updates that flag.
OSStatus CLQ5::IsRunning(bool input, bool* running, bool cached) {
    if (running == nullptr) return paramErr;
    if (cached) {
        *running = input ? m_inputRunning : m_outputRunning;
        return noErr;
    }
    return ReadRunning(input, running, false);
}

// The output has a single enable bit, while the input counts as running as soon as one of its nine
// blocks is enabled. The parameter cachedRegisters chooses only where the bytes come from; the
// running flag is updated either way. On a failed read the flag and the caller's value stay
// unchanged.
OSStatus CLQ5::ReadRunning(bool input, bool* running, bool cachedRegisters) {
    bool found = false;
    if (!input) {
        UInt8 control = 0;
        if (OSStatus status = GetRegisterData(kOutputControl, &control, cachedRegisters); status != noErr)
            return status;
        found = (control & kEnableBit) != 0;
        m_outputRunning = found;
    } else {
        for (UInt32 block : kStartOrder) {
            UInt8 control = 0;
            if (OSStatus status = GetRegisterData(block + kBlockControl, &control, cachedRegisters); status != noErr)
                return status;
            // The first enabled block settles the answer. With only block 0x60 enabled, 0xD0, 0x50
            // and 0x60 are looked at and the rest are not, so an uncached call refreshes the cache
            // only that far.
            if ((control & kEnableBit) != 0) {
                found = true;
                break;
            }
        }
        m_inputRunning = found;
    }
    *running = found;
    return noErr;
}

// For the output, the start register is written before the enable bit, and the flag is set only
// when both writes succeeded. For the input, each block is enabled on its own, and a failed write
// ends the loop with the earlier blocks enabled and the flag unchanged.
OSStatus CLQ5::Start(bool input) {
    if (!input) {
        OSStatus status = SetRegisterData(kOutputStart, kOutputStartValue);
        if (status == noErr) status = SetEnableFlag(false, true);
        if (status == noErr) m_outputRunning = true;
        return status;
    }
    bool anyEnabled = false;
    for (UInt32 block : kStartOrder) {
        UInt8 control = 0;
        UInt8 channel = 0;
        GetRegisterData(block + kBlockControl, &control, true);
        GetRegisterData(block + kBlockChannel, &channel, true);
        // A block whose channel register is 0 is not switched on, and one that is already enabled
        // is not written again. If no block qualifies, Start still returns noErr but the input
        // counts as not running.
        if ((control & kEnableBit) == 0 && channel != 0) {
            if (OSStatus status = SetRegisterData(block + kBlockControl, static_cast<UInt8>(control | kEnableBit));
                status != noErr) {
                return status;
            }
            control |= kEnableBit;
        }
        anyEnabled = anyEnabled || (control & kEnableBit) != 0;
    }
    m_inputRunning = anyEnabled;
    return noErr;
}

// Clears only the enable bits and keeps the other bits from the cache.
OSStatus CLQ5::Stop(bool input) {
    if (!input) {
        UInt8 control = 0;
        GetRegisterData(kOutputControl, &control, true);
        OSStatus status = SetRegisterData(kOutputControl, static_cast<UInt8>(control & ~kEnableBit));
        if (status == noErr) m_outputRunning = false;
        return status;
    }
    for (UInt32 block : kStopOrder) {
        UInt8 control = 0;
        GetRegisterData(block + kBlockControl, &control, true);
        // Blocks that are already off cost no device write. After a failure part way, a second
        // Stop therefore skips the blocks that were cleared and goes on with the remaining ones.
        if ((control & kEnableBit) == 0) continue;
        if (OSStatus status = SetRegisterData(block + kBlockControl, static_cast<UInt8>(control & ~kEnableBit));
            status != noErr) {
            return status;
        }
    }
    m_inputRunning = false;
    return noErr;
}

OSStatus CLQ5::GetEnableFlag(bool input, bool* enabled, bool cached) {
    if (enabled == nullptr) return paramErr;
    UInt8 value = 0;
    OSStatus status = GetRegisterData(input ? kInputControl : kOutputControl, &value, cached);
    if (status == noErr) *enabled = (value & kEnableBit) != 0;
    return status;
}

// Writes the whole register rather than merging a bit. The output value carries the blocking bit
// in both cases, so enabling or disabling does not undo the mode the constructor forced. The
// running flags are left to the caller, as Start does for the output.
OSStatus CLQ5::SetEnableFlag(bool input, bool enabled) {
    const UInt8 enable = enabled ? kEnableBit : 0;
    return input ? SetRegisterData(kInputControl, enable)
                 : SetRegisterData(kOutputControl, static_cast<UInt8>(enable | kBlockingModeBit));
}

// The mask is given in register position and the result is shifted down to bit 0. With mask 0x1C
// and shift 2, a byte of 0x0D gives 0x0C and then 3, the code for 18 bits.
OSStatus CLQ5::GetField(UInt32 reg, UInt8 mask, UInt8 shift, UInt8* value, bool cached) {
    if (value == nullptr) return paramErr;
    UInt8 byte = 0;
    OSStatus status = GetRegisterData(reg, &byte, cached);
    if (status == noErr) *value = static_cast<UInt8>((byte & mask) >> shift);
    return status;
}

// Merges the field into the cached byte, so one write is enough and the neighbouring fields keep
// their cached values. Writing 2 with mask 0x1C and shift 2 into 0x81 gives 0x89. Masking after
// the shift drops bits that do not fit, so an oversized value cannot spill into another field.
OSStatus CLQ5::SetField(UInt32 reg, UInt8 mask, UInt8 shift, UInt8 value) {
    UInt8 byte = 0;
    GetRegisterData(reg, &byte, true);
    return SetRegisterData(reg, static_cast<UInt8>((byte & ~mask) | ((value << shift) & mask)));
}

// Joins two registers, high byte first: 0x12 and 0x34 give 0x1234. The caller's value is set only
// when both reads succeed.
OSStatus CLQ5::GetWord(UInt32 high, UInt32 low, UInt16* value, bool cached) {
    if (value == nullptr) return paramErr;
    UInt8 h = 0;
    UInt8 l = 0;
    OSStatus status = GetRegisterData(high, &h, cached);
    if (status == noErr) status = GetRegisterData(low, &l, cached);
    if (status == noErr) *value = static_cast<UInt16>((h << 8) | l);
    return status;
}

// Two separate device writes, high byte first; the low byte is not sent when the high one fails.
OSStatus CLQ5::SetWord(UInt32 high, UInt32 low, UInt16 value) {
    OSStatus status = SetRegisterData(high, static_cast<UInt8>(value >> 8));
    if (status == noErr) status = SetRegisterData(low, static_cast<UInt8>(value));
    return status;
}

OSStatus CLQ5::GetTransferDelay(UInt16* cycleTime, bool cached) {
    return GetWord(kTransferDelayHigh, kTransferDelayLow, cycleTime, cached);
}
OSStatus CLQ5::SetTransferDelay(UInt16 cycleTime) { return SetWord(kTransferDelayHigh, kTransferDelayLow, cycleTime); }

OSStatus CLQ5::GetWCKIDifference(UInt16* difference, bool cached) {
    if (difference == nullptr) return paramErr;
    const UInt64 now = UTimer::GetMilliseconds();
    // A read time of 0 means that nothing has been read yet. A cached call accepts a reading up to
    // and including 49 ms old; an older one is replaced from the device, as it is for an uncached
    // call.
    if (cached && m_wckiReadTime != 0 && now - m_wckiReadTime <= kWCKIDifferenceLifetimeMs) {
        *difference = m_wckiDifference;
        return noErr;
    }
    UInt8 high = 0;
    UInt8 low = 0;
    // Both bytes bypass the register cache, since that cache does not record the age of its
    // entries.
    OSStatus status = GetRegisterData(kWCKIDifferenceHigh, &high, false);
    if (status == noErr) status = GetRegisterData(kWCKIDifferenceLow, &low, false);
    if (status != noErr) return status;
    // The value has 12 bits: the high register holds the upper eight and the low register's lower
    // nibble the rest, so 0xAB and 0x5C give 0xABC.
    m_wckiDifference = static_cast<UInt16>((high << 4) | (low & 0x0F));
    m_wckiReadTime = UTimer::GetMilliseconds();
    *difference = m_wckiDifference;
    return noErr;
}

// Three settings share this register: the format in bits 0 and 1, the size code in bits 2 to 4 and
// the enable in bit 7. Each setter goes through SetField and so keeps the other two.
OSStatus CLQ5::GetExtClockFormat(UInt8* v, bool cached) { return GetField(kExtClock, 0x03, 0, v, cached); }
OSStatus CLQ5::SetExtClockFormat(UInt8 v) { return SetField(kExtClock, 0x03, 0, v); }
OSStatus CLQ5::GetExtClockBitSize(UInt32* v, bool cached) {
    if (v == nullptr) return paramErr;
    UInt8 code = 0;
    OSStatus status = GetField(kExtClock, 0x1C, 2, &code, cached);
    if (status == noErr) *v = DecodeBitSize(code);
    return status;
}
OSStatus CLQ5::SetExtClockBitSize(UInt32 v) { return SetField(kExtClock, 0x1C, 2, EncodeBitSize(v)); }
OSStatus CLQ5::GetExtClockEnable(bool* v, bool cached) {
    if (v == nullptr) return paramErr;
    UInt8 bit = 0;
    OSStatus status = GetField(kExtClock, 0x80, 7, &bit, cached);
    if (status == noErr) *v = bit != 0;
    return status;
}
OSStatus CLQ5::SetExtClockEnable(bool v) { return SetField(kExtClock, 0x80, 7, v ? 1 : 0); }
// Format and size code sit at the same bit positions as in the external clock register.
OSStatus CLQ5::GetDAInFormat(UInt8* v, bool cached) { return GetField(kDAIn, 0x03, 0, v, cached); }
OSStatus CLQ5::SetDAInFormat(UInt8 v) { return SetField(kDAIn, 0x03, 0, v); }
OSStatus CLQ5::GetDAInBitSize(UInt32* v, bool cached) {
    if (v == nullptr) return paramErr;
    UInt8 code = 0;
    OSStatus status = GetField(kDAIn, 0x1C, 2, &code, cached);
    if (status == noErr) *v = DecodeBitSize(code);
    return status;
}
OSStatus CLQ5::SetDAInBitSize(UInt32 v) { return SetField(kDAIn, 0x1C, 2, EncodeBitSize(v)); }
OSStatus CLQ5::GetAutoMute(UInt8* v, bool cached) { return GetRegisterData(kAutoMute, v, cached); }
OSStatus CLQ5::SetAutoMute(UInt8 v) { return SetRegisterData(kAutoMute, v); }
OSStatus CLQ5::GetRxSYTDelayOffset(SInt16* v, bool cached) {
    if (v == nullptr) return paramErr;
    UInt16 word = 0;
    OSStatus status = GetWord(kRxSYTDelayHigh, kRxSYTDelayLow, &word, cached);
    // The offset travels as a two's complement word: -2 is stored as 0xFF and 0xFE and comes back
    // as -2.
    if (status == noErr) *v = static_cast<SInt16>(word);
    return status;
}
OSStatus CLQ5::SetRxSYTDelayOffset(SInt16 v) {
    return SetWord(kRxSYTDelayHigh, kRxSYTDelayLow, static_cast<UInt16>(v));
}
// MCK uses bits 2 and 3 of the PLL register and VCO bits 0 and 1, so either can be set without
// changing the other.
OSStatus CLQ5::GetPLLMCK(UInt8* v, bool cached) { return GetField(kPLL, 0x0C, 2, v, cached); }
OSStatus CLQ5::SetPLLMCK(UInt8 v) { return SetField(kPLL, 0x0C, 2, v); }
OSStatus CLQ5::GetPLLVCO(UInt8* v, bool cached) { return GetField(kPLL, 0x03, 0, v, cached); }
OSStatus CLQ5::SetPLLVCO(UInt8 v) { return SetField(kPLL, 0x03, 0, v); }
OSStatus CLQ5::GetSYTCopy(bool* v, bool cached) {
    if (v == nullptr) return paramErr;
    UInt8 bit = 0;
    OSStatus status = GetField(kSYTCopy, kSYTCopyBit, 2, &bit, cached);
    if (status == noErr) *v = bit != 0;
    return status;
}
// The shift of 2 has to match the position of kSYTCopyBit, here and in the getter; otherwise the
// mask would remove the shifted bit and the option could not be switched on.
OSStatus CLQ5::SetSYTCopy(bool v) { return SetField(kSYTCopy, kSYTCopyBit, 2, v ? 1 : 0); }

// Eight signed offsets are stored as byte pairs, high byte first: index 3 uses bytes 6 and 7.
OSStatus CLQ5::GetReceiveDelayOffset(UInt32 index, SInt16* v, bool cached) {
    if (index > 7 || v == nullptr) return paramErr;
    UInt8 high = 0;
    UInt8 low = 0;
    OSStatus status = GetReceiveDelayOffsetRegisterData(2 * index, &high, cached);
    if (status == noErr) status = GetReceiveDelayOffsetRegisterData(2 * index + 1, &low, cached);
    if (status == noErr) *v = static_cast<SInt16>((high << 8) | low);
    return status;
}

OSStatus CLQ5::SetReceiveDelayOffset(UInt32 index, SInt16 v) {
    if (index > 7) return paramErr;
    const auto word = static_cast<UInt16>(v);
    OSStatus status = SetReceiveDelayOffsetRegisterData(2 * index, static_cast<UInt8>(word >> 8));
    if (status == noErr) status = SetReceiveDelayOffsetRegisterData(2 * index + 1, static_cast<UInt8>(word));
    return status;
}

// Inputs are numbered from 1, while the mask starts at bit 0: input 3 is bit 2, mask 0x04.
OSStatus CLQ5::GetRxMute(UInt32 n, bool* mute, bool cached) {
    if (n < 1 || n > 8 || mute == nullptr) return paramErr;
    UInt8 mask = 0;
    OSStatus status = GetRegisterData(kRxMute, &mask, cached);
    if (status == noErr) *mute = (mask & (1u << (n - 1))) != 0;
    return status;
}

OSStatus CLQ5::SetRxMute(UInt32 n, bool mute) {
    if (n < 1 || n > 8) return paramErr;
    UInt8 mask = 0;
    GetRegisterData(kRxMute, &mask, true);
    const auto bit = static_cast<UInt8>(1u << (n - 1));
    const auto changed = static_cast<UInt8>(mute ? (mask | bit) : (mask & ~bit));
    // Compares with the cached mask, so setting a state that already holds causes no device write.
    // The two setters that replace the whole mask write every time.
    return changed == mask ? OSStatus{noErr} : SetRegisterData(kRxMute, changed);
}

OSStatus CLQ5::SetRxMute(UInt8 mask) { return SetRegisterData(kRxMute, mask); }
OSStatus CLQ5::SetRxMuteAll(bool mute) { return SetRegisterData(kRxMute, mute ? 0xFF : 0x00); }

// Reads every register from the device, so a dump also renews the register cache. Failed reads
// show only in the trace; the result is noErr regardless.
OSStatus CLQ5::RegisterDump() {
    TarnTrace("HB7 Register Dump\n");
    for (UInt32 row = 0; row < kRegisterCount; row += 16) {
        TarnTrace("%x : ", row);
        // Always runs through 16 columns; a number at or past kRegisterCount would be refused by
        // GetRegisterData and appear as an unreadable one.
        for (UInt32 reg = row; reg < row + 16; ++reg) {
            UInt8 value = 0;
            // A register that cannot be read shows as "--", so the columns stay where they are.
            if (GetRegisterData(reg, &value, false) == noErr) TarnTrace("%02x ", value);
            else TarnTrace("-- ");
        }
        TarnTrace("\n");
    }
    return noErr;
}
