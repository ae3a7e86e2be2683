// A studio drawn from a seed (StudioGenerator.h): its buses, devices and patch as the generator chose them, the
// scenario file's text, and what follows from it for the programs that run on it: which devices no plug-in
// drives, which device slows others on the chain, how each device is named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DeviceKinds.h"

namespace tarn_test::studios {

struct StudioDevice {
    const DeviceKind* kind = nullptr;
    std::uint64_t guid = 0;
    int speed = 400;           // Mbit/s
    std::string params;        // the scenario's "params" without braces
    std::string nickname;      // the nickname it shows ("" for none)
    std::string modelName;     // the model name it shows

    bool plugIn() const { return kind->plugIn; }
    // As the programs name it: its nickname, else its model name.
    const std::string& shownName() const { return nickname.empty() ? modelName : nickname; }
    // The speed its link runs at, as its plug-in reports it: the one speed of its kind's hardware where it has one
    // (the HB7 family's, the VTR08's), else its node's.
    int linkSpeed() const;
};

// One FireWire interface of the computer and the devices on its bus, in chain order: the computer first, then
// each device behind the one before it.
inline constexpr int kComputerSpeed = 400;

struct StudioBus {
    std::uint64_t computerGuid = 0;
    int computerSpeed = kComputerSpeed;  // Mbit/s (generated studios: always this; a kept one may have another)
    std::vector<StudioDevice> devices;
    // What another bus client holds from the start and after every reset (nothing when both are empty).
    std::vector<int> heldChannels;
    int heldBandwidth = 0;
};

// A connection of the patch: a device's plug (numbered from 1 among its plugs of that kind and direction), or a
// stream of the computer with its name.
struct PatchEnd {
    std::uint64_t guid = 0;  // 0: the computer
    int plug = 0;
    std::string stream;
};
struct PatchConnection {
    const char* kind = "audio";  // "audio" or "midi"
    PatchEnd from;
    PatchEnd to;
};
// The patch of the first bus: the rate, the word-clock master (none: the first device with a clock output) and a
// few connections.
struct StudioPatchPlan {
    int rate = 48000;
    std::optional<std::uint64_t> clockMaster;
    std::vector<PatchConnection> connections;
};

struct GeneratedStudio {
    std::uint64_t seed = 0;
    std::vector<StudioBus> buses;  // one or two
    StudioPatchPlan patch;

    // The scenario file's JSON text (format: fwsim/README.md).
    std::string scenario() const;

    const StudioDevice* device(std::uint64_t guid) const;
    // The bus the device is on (0 the first).
    std::size_t busOf(const StudioDevice& device) const;
    // Every device of every bus, bus by bus in chain order.
    std::vector<const StudioDevice*> devices() const;
    std::vector<const StudioDevice*> devicesOnBus(std::size_t bus, bool withPlugIn) const;
    // The devices that slow others: on its bus, a device slower than a device (the computer among them) on one
    // side of it and a device on the other, which the bus then reaches at its speed at most.
    std::vector<const StudioDevice*> slowingDevices() const;
    // The devices that the bus reaches more slowly than they link: a slower device sits between them and the
    // computer.
    std::vector<const StudioDevice*> slowedDevices() const;
    // The devices behind this one on its chain that link faster than it: the bus reaches them at its speed at most.
    std::vector<const StudioDevice*> slowedBy(const StudioDevice& slower) const;
    // The rates every device of the first bus that a plug-in drives runs at, as a set of kRates bits.
    unsigned commonRates() const;
};

// The kind of that key (DeviceKind::key); throws std::invalid_argument for a key no kind has.
const DeviceKind& kindOfKey(const char* key);
// A studio of the computer and one device of the kind, at that speed, with the kind's parameters and model name.
GeneratedStudio studioOfOneDevice(const DeviceKind& kind, int speed);

}  // namespace tarn_test::studios
