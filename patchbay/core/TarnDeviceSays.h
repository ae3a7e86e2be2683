// What a device on the network says of itself, read through the wrapper whenever the model is filled from the
// devices: the plugs it has at the rate it runs at (as the enabler lists them, for the plug layout the device runs
// in now), the rates it can be set to, where it tells them, and the rates its plug-in lists for its streams now.
// The device table gives a model's plugs and rates; where the device itself tells, its own word holds, and the
// rates its plug-in lists are among its rates whatever the table lists.
#pragma once

#include <cstdint>

// A device's audio and MIDI plugs each way.
struct STarnPlugCounts {
    std::uint32_t audioIn = 0;
    std::uint32_t audioOut = 0;
    std::uint32_t midiIn = 0;
    std::uint32_t midiOut = 0;
};

struct STarnDeviceSays {
    bool plugsTold = false;  // the enabler listed the device's plugs
    std::uint32_t rate = 0;  // the rate the device runs at, at which it has those plugs
    STarnPlugCounts plugs;
    // The rates the device can be set to, in the bits of the model's rate masks; 0 when it does not tell.
    std::uint32_t rateMask = 0;
    // The rates its plug-in lists for its streams now, in the same bits; 0 when it lists none or cannot be asked.
    // They may lack rates the device takes (a WV9 on its own clock lists 44.1 kHz alone), never hold one it does not.
    std::uint32_t listedMask = 0;
};
