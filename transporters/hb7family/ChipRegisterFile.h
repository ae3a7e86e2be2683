// The register cache of one chip of an HB7-family device (the HB7 or an LQ6): one-byte registers at consecutive
// addresses, read and written through the owning transporter's retried block access. A cached read answers from
// the cache; an uncached read refreshes the cache byte; writes always reach the chip and update the cache only
// when the byte was written. Two-byte values are big-endian over two registers, the high byte written first.
#pragma once

#include <vector>

#include "MacTypes.h"

class CHB7Transporter;

namespace hb7 {

class ChipRegisterFile {
public:
    ChipRegisterFile(const CHB7Transporter* owner, UInt64 base, UInt32 count);

    UInt32 count() const { return static_cast<UInt32>(m_bytes.size()); }
    UInt64 base() const { return m_base; }

    // The whole file in one block read; -19 when another byte count arrived.
    OSStatus Refresh();
    // -50 for a register beyond the file; -19 / -20 for a transfer of other than one byte.
    OSStatus Get(UInt32 offset, UInt8* value, bool cached);
    OSStatus Set(UInt32 offset, UInt8 value);
    // Prints the title line, then the registers as read from the chip, sixteen to a line (a failing read
    // shows 00).
    void Dump(const char* title);

    // Bit fields: value = (register >> shift) & mask. The set is a read-modify-write of the cached byte.
    OSStatus GetField(UInt32 offset, UInt8 mask, UInt8 shift, UInt32* value, bool cached);
    OSStatus SetField(UInt32 offset, UInt8 mask, UInt8 shift, UInt32 value);
    OSStatus GetFlag(UInt32 offset, UInt8 bit, bool* value, bool cached);
    OSStatus SetFlag(UInt32 offset, UInt8 bit, bool value);
    OSStatus Get16(UInt32 offset, UInt16* value, bool cached);
    OSStatus Set16(UInt32 offset, UInt16 value);

    // Channel registers: 0 is no channel (kNoIsochChannel), else 0x40 OR channel.
    OSStatus GetChannel(UInt32 offset, UInt32* channel, bool cached);
    // A 12-bit difference: the high register holds bits 4-11, the low register's bits 0-3 hold bits 0-3.
    OSStatus GetDifference(UInt32 highOffset, UInt32 lowOffset, UInt16* value, bool cached);

private:
    const CHB7Transporter* m_owner;
    UInt64 m_base;
    std::vector<UInt8> m_bytes;
};

// Channel register values of the chips.
constexpr UInt8 kChannelValid = 0x40;
constexpr UInt8 kChannelMask = 0x3F;
UInt32 DecodeChannel(UInt8 value);
UInt8 EncodeChannel(UInt32 channel);  // 0 for none

// Bit-size codes of the digital-audio and external-clock fields.
UInt32 DecodeBitSize(UInt32 code);
UInt32 EncodeBitSize(UInt32 bits);

// A word-clock-input difference read at most every 50 ms while the millisecond clock runs.
struct DifferenceMemo {
    UInt16 value = 0;
    UInt64 time = 0;  // ms; 0 = never
    OSStatus Get(ChipRegisterFile& registers, UInt32 highOffset, UInt32 lowOffset, UInt16* out, bool cached);
};

// Algorithms the two chips share on their own registers.
// Blocking mode: bit 6 of the transmit control register, bit 7 forced to the owner's cached transmit state.
OSStatus SetBlockingModeOn(ChipRegisterFile& registers, CHB7Transporter* owner, UInt32 controlRegister,
                           bool blocking);
// A receive FIFO's channel: a FIFO that loses its channel stops at once; one that gets a channel while the
// device receives starts at once.
OSStatus SetRxFifoChannel(ChipRegisterFile& registers, CHB7Transporter* owner, UInt32 channelRegister,
                          UInt32 controlRegister, UInt32 channel);
// SYT synchronisation channel registers: 0 off, else 0x40 OR channel.
OSStatus GetSYTChannel(ChipRegisterFile& registers, UInt32 offset, UInt32* channel, bool cached);
OSStatus SetSYTChannel(ChipRegisterFile& registers, UInt32 offset, UInt32 channel);

}  // namespace hb7
