/*
 * Keeps a byte cache of one chip's registers and builds fields, flags, 16-bit values, channels and
 * differences on single-byte reads and writes. Nearly everything passes through Get and Set, which
 * move one byte through the owner and keep the cache in step; Refresh replaces the whole cache in
 * one block. Field writes merge into the cached byte, so the cache must have been read from the
 * chip first, or neighbouring bits are written from stale values. The functions at the end combine
 * a cached control byte with the owner's running state.
 */
#include "ChipRegisterFile.h"

#include <string>

#include "CHB7Transporter.h"
#include "HB7Codes.h"
#include "HB7Status.h"
#include "TarnTrace.h"
#include "UTimer.h"

namespace hb7 {

namespace {
constexpr UInt8 kEnableBit = 0x80;
constexpr UInt8 kBlockingBit = 0x40;
constexpr UInt64 kDifferenceMemoMs = 50;
}  // namespace

// No transfer happens here: the cache starts as zeros and says nothing about the chip until
// Refresh succeeds.
ChipRegisterFile::ChipRegisterFile(const CHB7Transporter* owner, UInt64 base, UInt32 count)
    : m_owner(owner), m_base(base), m_bytes(count, 0) {}

OSStatus ChipRegisterFile::Refresh() {
    // Read into a separate buffer, so that a failed or short transfer leaves the old cache whole.
    std::vector<UInt8> read(m_bytes.size(), 0);
    UInt32 size = count();
    if (OSStatus status = m_owner->ReadBlockWithRetry(m_base, &size, read.data()); status != noErr) return status;
    if (size != count()) return kShortRead;
    m_bytes = std::move(read);
    return noErr;
}

OSStatus ChipRegisterFile::Get(UInt32 offset, UInt8* value, bool cached) {
    if (offset >= count()) return kParamError;
    if (!cached) {
        UInt8 byte = 0;
        UInt32 size = 1;
        if (OSStatus status = m_owner->ReadBlockWithRetry(m_base + offset, &size, &byte); status != noErr)
            return status;
        // Checked before the cache is touched, so a short read changes neither the cache nor the
        // caller's value.
        if (size != 1) return kShortRead;
        m_bytes[offset] = byte;
    }
    *value = m_bytes[offset];
    return noErr;
}

OSStatus ChipRegisterFile::Set(UInt32 offset, UInt8 value) {
    if (offset >= count()) return kParamError;
    UInt32 size = 1;
    if (OSStatus status = m_owner->WriteBlockWithRetry(m_base + offset, &size, &value); status != noErr)
        return status;
    if (size != 1) return kShortWrite;
    m_bytes[offset] = value;
    return noErr;
}

void ChipRegisterFile::Dump(const char* title) {
    TarnTrace("%s\n", title);
    constexpr char kHex[] = "0123456789abcdef";
    for (UInt32 line = 0; line < count(); line += 16) {
        std::string text;
        for (UInt32 r = line; r < line + 16 && r < count(); ++r) {
            UInt8 value = 0;
            // The status is ignored so that one bad register does not end the dump. Being
            // uncached, each successful read also updates the cache.
            Get(r, &value, false);
            text += kHex[value >> 4];
            text += kHex[value & 0xF];
            text += ' ';
        }
        TarnTrace("%x : %s\n", line, text.c_str());
    }
}

// The mask applies after the shift, so it is given right-aligned: mask 1 with shift 6 picks bit 6.
OSStatus ChipRegisterFile::GetField(UInt32 offset, UInt8 mask, UInt8 shift, UInt32* value, bool cached) {
    UInt8 byte = 0;
    if (OSStatus status = Get(offset, &byte, cached); status != noErr) return status;
    *value = (UInt32{byte} >> shift) & mask;
    return noErr;
}

OSStatus ChipRegisterFile::SetField(UInt32 offset, UInt8 mask, UInt8 shift, UInt32 value) {
    UInt8 byte = 0;
    if (OSStatus status = Get(offset, &byte, true); status != noErr) return status;
    // Clears the field's bits and puts the new ones in. Setting bit 6 of 0x81 gives field 0x40 and
    // merged 0xC1. Value bits outside the mask are dropped, not reported.
    const UInt32 field = UInt32{mask} << shift;
    const UInt32 merged = (byte & ~field) | ((value << shift) & field);
    return Set(offset, static_cast<UInt8>(merged));
}

OSStatus ChipRegisterFile::GetFlag(UInt32 offset, UInt8 bit, bool* value, bool cached) {
    UInt32 field = 0;
    if (OSStatus status = GetField(offset, 1, bit, &field, cached); status != noErr) return status;
    *value = field != 0;
    return noErr;
}

OSStatus ChipRegisterFile::SetFlag(UInt32 offset, UInt8 bit, bool value) { return SetField(offset, 1, bit, value ? 1 : 0); }

OSStatus ChipRegisterFile::Get16(UInt32 offset, UInt16* value, bool cached) {
    // Both bytes must arrive before *value is set: 0x12 and 0x34 give 0x1234.
    UInt8 high = 0, low = 0;
    if (OSStatus status = Get(offset, &high, cached); status != noErr) return status;
    if (OSStatus status = Get(offset + 1, &low, cached); status != noErr) return status;
    *value = static_cast<UInt16>((high << 8) | low);
    return noErr;
}

OSStatus ChipRegisterFile::Set16(UInt32 offset, UInt16 value) {
    if (OSStatus status = Set(offset, static_cast<UInt8>(value >> 8)); status != noErr) return status;
    return Set(offset + 1, static_cast<UInt8>(value));
}

OSStatus ChipRegisterFile::GetChannel(UInt32 offset, UInt32* channel, bool cached) {
    UInt8 byte = 0;
    if (OSStatus status = Get(offset, &byte, cached); status != noErr) return status;
    *channel = DecodeChannel(byte);
    return noErr;
}

OSStatus ChipRegisterFile::GetDifference(UInt32 highOffset, UInt32 lowOffset, UInt16* value, bool cached) {
    // High 0x12 and low 0x34 give 0x12 * 16 + 4 = 0x124; the upper half of the low register is
    // ignored.
    UInt8 high = 0, low = 0;
    if (OSStatus status = Get(highOffset, &high, cached); status != noErr) return status;
    if (OSStatus status = Get(lowOffset, &low, cached); status != noErr) return status;
    *value = static_cast<UInt16>(high * 16 + (low & 0x0F));
    return noErr;
}

// The valid bit tells channel 0 (0x40) from no channel (0x00).
UInt32 DecodeChannel(UInt8 value) { return value == 0 ? kNoIsochChannel : UInt32{value} & kChannelMask; }

UInt8 EncodeChannel(UInt32 channel) {
    return channel == kNoIsochChannel ? 0 : static_cast<UInt8>(kChannelValid | (channel & kChannelMask));
}

UInt32 DecodeBitSize(UInt32 code) { return kBitSizeByCode[code & 7]; }

UInt32 EncodeBitSize(UInt32 bits) {
    // Only the first five codes are searched, and a size not among them quietly becomes the
    // default code instead of an error.
    for (UInt32 code = 0; code < 5; ++code)
        if (kBitSizeByCode[code] == bits) return code;
    return kDefaultBitSizeCode;
}

OSStatus DifferenceMemo::Get(ChipRegisterFile& registers, UInt32 highOffset, UInt32 lowOffset, UInt16* out,
                             bool cached) {
    // A time of 0 means never read, and also a clock that returns 0; either way the chip is read.
    if (cached && time != 0) {
        // The subtraction is unsigned, so a clock that went back gives a huge value and forces a
        // read. After a read at 1000, 1049 still gets the stored value and 1050 does not.
        const UInt64 elapsed = UTimer::GetMilliseconds() - time;
        if (elapsed <= 0xFFFFFFFFu && elapsed < kDifferenceMemoMs) {
            *out = value;
            return noErr;
        }
    }
    if (OSStatus status = registers.GetDifference(highOffset, lowOffset, &value, false); status != noErr)
        return status;
    time = UTimer::GetMilliseconds();
    *out = value;
    return noErr;
}

OSStatus SetBlockingModeOn(ChipRegisterFile& registers, CHB7Transporter* owner, UInt32 controlRegister,
                           bool blocking) {
    UInt8 value = 0;
    if (OSStatus status = registers.Get(controlRegister, &value, true); status != noErr) return status;
    bool transmitting = false;
    if (OSStatus status = owner->IsRunning(false, &transmitting, true); status != noErr) return status;
    // The enable bit follows the owner's state, not the cached byte, so a stale cache cannot start
    // or stop transmission. With control 0x00 while transmitting, turning blocking on writes 0xC0.
    value = static_cast<UInt8>(transmitting ? (value | kEnableBit) : (value & ~kEnableBit));
    if (((value & kBlockingBit) != 0) == blocking) return noErr;
    value = static_cast<UInt8>(blocking ? (value | kBlockingBit) : (value & ~kBlockingBit));
    return registers.Set(controlRegister, value);
}

OSStatus SetRxFifoChannel(ChipRegisterFile& registers, CHB7Transporter* owner, UInt32 channelRegister,
                          UInt32 controlRegister, UInt32 channel) {
    UInt8 control = 0;
    if (OSStatus status = registers.Get(controlRegister, &control, true); status != noErr) return status;
    if (channel == kNoIsochChannel) {
        // Stopped before the channel is cleared, so that the FIFO does not run without a channel;
        // if stopping fails, the channel stays.
        if ((control & kEnableBit) != 0) {
            if (OSStatus status = registers.Set(controlRegister, static_cast<UInt8>(control & ~kEnableBit));
                status != noErr)
                return status;
        }
        return registers.Set(channelRegister, 0);
    }
    // The channel goes in before the enable bit, so the FIFO starts on the right channel. One
    // already running just switches over.
    if (OSStatus status = registers.Set(channelRegister, EncodeChannel(channel)); status != noErr) return status;
    bool receiving = false;
    if (OSStatus status = owner->IsRunning(true, &receiving, true); status != noErr) return status;
    if (receiving && (control & kEnableBit) == 0)
        return registers.Set(controlRegister, static_cast<UInt8>(control | kEnableBit));
    return noErr;
}

OSStatus GetSYTChannel(ChipRegisterFile& registers, UInt32 offset, UInt32* channel, bool cached) {
    return registers.GetChannel(offset, channel, cached);
}

OSStatus SetSYTChannel(ChipRegisterFile& registers, UInt32 offset, UInt32 channel) {
    return registers.Set(offset, EncodeChannel(channel));
}

}  // namespace hb7
