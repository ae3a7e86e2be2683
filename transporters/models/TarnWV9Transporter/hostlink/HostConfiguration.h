// What the WV9 board's host instrument reports over the serial link, and how one received packet changes it.
// The transporter keeps an SHostConfiguration, hands the write handler's copy of each packet to ApplyHostPacket
// on its receive thread and acts on the fields taken (channel maps and stream counts after the plug counts, the
// configuration-ROM rewrite after the rate mask).
#pragma once

#include <string>

#include "HostPacketFormat.h"
#include "MacTypes.h"

class CSerialPacket;

namespace wv9 {

// Until the host reports, the board is taken to have 8 audio inputs, 16 audio outputs and 4 MIDI ports each
// way, and no sample rate of the host is known.
inline constexpr UInt8 kDefaultNumAudioIn = 8;
inline constexpr UInt8 kDefaultNumAudioOut = 16;
inline constexpr UInt8 kDefaultNumMIDIIn = 4;
inline constexpr UInt8 kDefaultNumMIDIOut = 4;

struct SHostConfiguration {
    char version[8] = {};  // at most 5 characters, so always terminated
    UInt32 moduleID = 0;   // 24 bits
    char moduleName[kModuleNameChars] = {};  // not terminated when the name has 32 characters
    UInt8 numAudioIn = kDefaultNumAudioIn;
    UInt8 numAudioOut = kDefaultNumAudioOut;
    UInt8 numMIDIIn = kDefaultNumMIDIIn;
    UInt8 numMIDIOut = kDefaultNumMIDIOut;
    UInt8 sfcMask = 0;  // bit 0 44100, bit 1 48000, bit 2 88200, bit 3 96000 Hz
};

// The fields of a packet in the order they are taken; the first missing one ends the packet, so the answer is
// the last field taken (kAll when the packet was complete).
enum class EHostFields : UInt32 { kNone, kVersion, kModuleID, kModuleName, kPlugCounts, kSFCMask, kAll = kSFCMask };

// Takes the fields of a packet into `host` in order until one is missing. An invalid packet takes nothing; a
// text value cut short leaves the characters it copied in the version or name.
EHostFields ApplyHostPacket(const CSerialPacket& packet, SHostConfiguration& host);

// The module name as text, bounded by its 32 bytes.
std::string ModuleNameText(const SHostConfiguration& host);

// The copy of one write into the serial space that the write handler passes to the receive thread, so that the
// board's next write cannot change a packet before it is parsed.
struct SSerialRxPacket {
    UInt32 length = 0;
    UInt8 data[kSerialSpaceBytes] = {};
};

// The write handler's decision. A write is a host packet when it lands at the start of the serial space
// (bits 47..0 of serialAddress, whose bits 63..48 hold the computer's node id) and fits in the space; its bytes
// are then copied into *packet and the answer is true. Any other write is ignored and leaves *packet alone.
bool TakeSerialRxWrite(UInt64 serialAddress, UInt64 writeAddress, UInt32 length, const UInt8* data,
                       SSerialRxPacket* packet);

// The packet's bytes in hexadecimal for the trace, eight a line, each line ended by a newline.
std::string FormatPacketDump(UInt32 length, const UInt8* data);

}  // namespace wv9
