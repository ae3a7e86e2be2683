// The host instrument a WV9 board sits in, as far as the board's serial link shows it: whether it has enabled
// the link, and the configuration packet it answers the computer's request byte (0xF8) with.
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"
#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

struct WV9Host {
    // Bit 1 of the board's host-reset monitor: the host has enabled serial communication.
    bool serialEnabled = true;
    // Its report. By default the board's own identity (module id 0xF9, "WV9"), the board's default counts and
    // all four rates, so a board in a studio keeps its configuration ROM.
    std::string version = "1.0";  // at most 5 characters
    UInt32 moduleId = 0x0000F9;   // 24 bits
    std::string moduleName = "WV9";  // at most 32 characters
    UInt8 audioIn = 8;
    UInt8 audioOut = 16;
    UInt8 midiIn = 4;
    UInt8 midiOut = 4;
    UInt8 sfcMask = 0x0F;  // bit 0 44100, bit 1 48000, bit 2 88200, bit 3 96000 Hz
    // When not empty, the bytes the board writes in place of configurationPacket(): a packet cut short on its
    // way, or one made by hand.
    std::vector<UInt8> packetAsSent;
    // How long after the request byte the board writes the host's packet to the computer.
    UInt32 answerMs = 1;

    // The packet the board writes: 0xF0, the field area's length, the five fields, 0xF7. A text of the limit's
    // length is sent without its zero byte.
    std::vector<UInt8> configurationPacket() const;
};

// The 4 packet bytes of a 24-bit module id: byte 0 carries bit 7 of each of the three id bytes (bit 2 for the
// high byte), the other three their low 7 bits.
std::vector<UInt8> encodeWV9ModuleId(UInt32 id);

// Scenario keys of the host (profile "wv9"): hostSerial (true/false), hostVersion, hostModuleId (hex),
// hostModuleName, hostAudioIn, hostAudioOut, hostMIDIIn, hostMIDIOut, hostSFCMask.
WV9Host wv9HostFromParams(const ModelParams& params, WV9Host host);

}  // namespace fwsim
