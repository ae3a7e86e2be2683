// Whether the streams a program asks of a generated studio's bus fit there, worked out from IEEE 1394's allocation
// unit (AllocationUnits.h), not by the transporters' arithmetic: each stream's units from its sequences, its data
// blocks at the rate, the speed the bus runs the streams at and its model's overhead, each stream a channel; against
// what the bus has free beside another client's channels and units. A studio test takes a refusal for want of
// bandwidth only where this says the streams do not fit, naming a part that can have found no room.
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

// How the streams are asked of the bus.
enum class Asking {
    // One after another in the request's order (the senders, then the computer), each at the bus's speed.
    InOrder,
    // As a restore of a configuration asks them (restoreShares): the order is open in part, so more than one part
    // can be the one that finds no room.
    Restore,
};

// What a program asks of the first bus.
struct StreamRequest {
    // In the order they start: for a restore, the order its devices start their outputs before any connection is
    // made (its devices of their own GUID in the file's order, then its spares from the file's last device to its
    // first).
    std::vector<Sender> senders;
    // The sequences (audio and MIDI) of each output stream of the computer, which starts after the devices, and
    // the rate they run at.
    std::vector<int> computerStreams;
    int computerRate = 48000;
    // Every device with a connection, the senders among them: the enabler runs every stream at the fastest speed
    // the slowest of them can take.
    std::set<std::uint64_t> connected;
    Asking asking = Asking::InOrder;
    // A restore: devices that send nothing before the connections and start sending once they stand, with the
    // senders, before the computer (a device standing in for a master the file has and the bus lacks, whose clock
    // output the restore connects to the devices and the computer the master clocked).
    std::vector<Sender> sendersOnceConnected = {};
    // A restore: devices that start sending only when the restore gives them their word-clock role, after the
    // computer (a device standing in for a master the file has and the bus lacks), in that order.
    std::vector<Sender> sendersOnTheirClockRole = {};
    // What streams outside the request hold and go on holding (a device another program left sending).
    int unitsHeldElsewhere = 0;
    int channelsHeldElsewhere = 0;
};

// What one part of the request takes at the bus's speed: a device's outputs, or the computer's.
struct BusShare {
    const StudioDevice* device = nullptr;  // null: the computer
    int units = 0;
    int channels = 0;
};

struct BusVerdict {
    int speed = 0;  // Mbit/s
    int freeUnits = 0;
    int freeChannels = 0;
    std::vector<BusShare> shares;  // in the order asked (a restore: the order its outputs start in at the end)
    // The parts that can be the one that finds no room: none where everything fits.
    std::vector<const BusShare*> mayFindNoRoom;

    int neededUnits() const;
    int neededChannels() const;
    bool fits() const { return neededUnits() <= freeUnits && neededChannels() <= freeChannels; }
    // Whether the share of that device (null: the computer's) can be the one that finds no room.
    bool mayBeShortOf(const StudioDevice* device) const;
    // Asked in order: the one share that finds no room; null when all fit.
    const BusShare* shortOf() const;
    // Asked in order: whether that share finds too few channels (a device's and the computer's channels are taken
    // before their units, so where both are short the channels are said); else it finds too few units.
    bool shortOfChannels() const;
    // "at 200 Mbit/s 3844 of 4515 units and 4 of 62 channels: the VTR08 7a30080000b37e01 968, ..., the computer 303"
    std::string text() const;
};

// The bus's free resources beside another client's (IEEE 1394: 4915 units after a reset).
inline constexpr int kBusUnits = kIsochronousUnits;
inline constexpr int kBusChannels = 64;

// The speed the bus reaches a device at: the slowest node from the computer to it, and its own link as its plug-in
// reports it.
int reachableSpeed(const GeneratedStudio& studio, const StudioDevice& device);

// The name a verdict gives a share: "the computer", or the device's name and GUID.
std::string nameOf(const BusShare& share);

BusVerdict judgeBus(const GeneratedStudio& studio, const StreamRequest& request);

}  // namespace tarn_test::studios
