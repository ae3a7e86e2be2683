// Which devices present a preset leaves as they are, as the enabler's own restore pairs them (asked of the
// enabler, so that what the manager tells and what a load does cannot disagree), and how the manager names
// devices to the person: each device once, by its model name with its nickname when that says more, and with its
// GUID where another device present would read the same.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DeviceInfo.h"
#include "MacTypes.h"

class CTarnCMBusContainer;

// The core loads every preset as a template: a spare device of a missing target's model takes its place.
inline constexpr bool kPresetLoadsAsTemplate = true;

// What the manager tells of one device of the network besides its GUID: its model name, the nickname the user
// gave it and the sample rates it runs at (empty when it does not say).
struct DeviceFacts {
    std::string nickname;
    std::vector<UInt32> rates;
    std::string model;
    // Whether the rates are those the device tells it can be set to (VelmorTarn::toldSampleRates), rather than
    // those its audio output lists now (which may lack rates it takes: a WV9 that is word-clock master lists 44.1
    // kHz alone).
    bool ratesTold = false;
};

// The facts of each device of the container's network, by GUID (the computer's own aside); read on the main thread
// while no load runs.
std::map<UInt64, DeviceFacts> deviceFactsOf(CTarnCMBusContainer& container);

// What a load of one preset does with the devices present (the computer's own aside), as the enabler pairs them.
struct PresetCoverage {
    // Whether the enabler can read the file as a configuration; a preset it cannot read holds no device.
    bool readable = false;
    // The devices its pairing gives no place, in the network's order.
    std::vector<DeviceInfo> notHeld;
    // The devices it gives a place that cannot run at its rate and are left as they are: those that tell rates
    // lacking it, and, once it was loaded, those that did not take it.
    std::vector<DeviceInfo> refusedRate;
    // The devices it gives the place of a device the preset connects to the computer.
    std::vector<UInt64> joined;

    // Whether a load of it leaves the device as it is.
    bool leavesOut(UInt64 guid) const;
    // Whether it holds the device: it is readable and leaves the device in.
    bool holds(UInt64 guid) const { return readable && !leavesOut(guid); }
    // Whether a load of it connects the studio: it holds a device it connects to the computer.
    bool connectsTheComputer() const;
};

// The presets' coverages, by the preset's path.
using PresetCoverages = std::map<std::string, PresetCoverage>;

// The coverage of the preset at presetPath, made at `rate`, by its pairing and the devices' rates (`facts`). Read
// on the main thread while no load runs; throws as the enabler throws when a device goes away meanwhile.
PresetCoverage coverageOf(CTarnCMBusContainer& container, const std::string& presetPath, UInt32 rate,
                          const std::map<UInt64, DeviceFacts>& facts);

// The same once the preset has been loaded at `rate`: refusedRate then also holds the devices it gave a place
// that run at another rate (a device that tells no rate is not counted).
PresetCoverage coverageAfterLoad(CTarnCMBusContainer& container, const std::string& presetPath, UInt32 rate);

// The devices' names, one each: "VTR08", "VTR08 \"Drums\"" for a nickname that is not the model name, and
// "VTR08 (7a30080000000003)" for a device whose name another of them, or another device of the facts (the
// devices present), would read the same.
std::vector<std::string> deviceNames(const std::vector<DeviceInfo>& devices,
                                     const std::map<UInt64, DeviceFacts>& facts);
// The name of one device of the container's network, as deviceNames names it among the others present; empty when
// the network does not hold it. Reads the devices as deviceFactsOf does.
std::string deviceNameOf(CTarnCMBusContainer& container, UInt64 guid);

// "A", "A and B", "A, B and C".
std::string andList(const std::vector<std::string>& items);
// "the A", "the A and the B", "the A, the B and the C".
std::string nameList(const std::vector<std::string>& names);

// A preset as the person knows it: its file's name without folder and extension ("Studio 48000").
std::string presetTitle(const std::string& path);
