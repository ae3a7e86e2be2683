// Whether the streams a program asks of a generated studio's bus fit there, worked out from IEEE 1394's allocation
// unit (AllocationUnits.h), not by the transporters' arithmetic: each stream's units from its sequences, its data
// blocks at the rate, the speed the bus runs the streams at and its model's overhead, each stream a channel; against
// what the bus has free beside another client's channels and units. A studio test takes a refusal for want of
// bandwidth only where this says the streams do not fit, naming the part that found no room.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "AllocationUnits.h"
#include "GeneratedStudio.h"

namespace tarn_test::studios {

// A device whose output runs (every output stream of it), at the rate it runs at.
struct Sender {
    std::uint64_t guid = 0;
    int rate = 48000;
};

// What a program asks of the first bus.
struct StreamRequest {
    // In the order they start.
    std::vector<Sender> senders;
    // The sequences (audio and MIDI) of each output stream of the computer, which starts after the devices, and
    // the rate they run at.
    std::vector<int> computerStreams;
    int computerRate = 48000;
    // Every device with a connection, the senders among them: the enabler runs every stream at the fastest speed
    // the slowest of them can take.
    std::set<std::uint64_t> connected;
    // A restore starts each sender at the speed its own path gives it (with nothing connected the bus runs at the
    // computer's), and the connections then bring the running senders down to the bus's speed, one after another in
    // the order of their GUIDs, each taking the units it lacks there; the computer starts after that.
    bool sendersStartAtTheirOwnSpeed = false;
    // What streams outside the request hold and go on holding (a device another program left sending).
    int unitsHeldElsewhere = 0;
    int channelsHeldElsewhere = 0;
};

// What one part of the request takes: a device's outputs, or the computer's.
struct BusShare {
    const StudioDevice* device = nullptr;  // null: the computer
    int units = 0;
    int channels = 0;
    bool slowedDown = false;  // the units a running device lacks at the bus's speed, not a start
};

struct BusVerdict {
    int speed = 0;  // Mbit/s
    int freeUnits = 0;
    int freeChannels = 0;
    std::vector<BusShare> shares;  // in the order taken

    int neededUnits() const;
    int neededChannels() const;
    bool fits() const { return shortOf() == nullptr; }
    // The first share, in the order taken, that finds too few units or channels left; null when all fit.
    const BusShare* shortOf() const;
    // "at 200 Mbit/s 3844 of 4515 units and 4 of 62 channels: the VTR08 7a30080000b37e01 968, ..., the computer 303"
    std::string text() const;
};

// The bus's free resources beside another client's (IEEE 1394: 4915 units after a reset).
inline constexpr int kBusUnits = kIsochronousUnits;
inline constexpr int kBusChannels = 64;

// The speed the bus reaches a device at: the slowest node from the computer to it, and its own link as its plug-in
// reports it.
int reachableSpeed(const GeneratedStudio& studio, const StudioDevice& device);

BusVerdict judgeBus(const GeneratedStudio& studio, const StreamRequest& request);

}  // namespace tarn_test::studios
