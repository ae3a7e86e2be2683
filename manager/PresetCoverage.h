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
};

// The facts of each device of the container's network, by GUID (the computer's own aside); read on the main thread
// while no load runs.
std::map<UInt64, DeviceFacts> deviceFactsOf(CTarnCMBusContainer& container);

// The devices present (the computer's own aside) that a load of the preset at presetPath leaves as they are, in
// the network's order. Read on the main thread while no load runs; throws as the enabler throws when a device goes
// away meanwhile.
std::vector<DeviceInfo> devicesNotHeld(CTarnCMBusContainer& container, const std::string& presetPath);

// The devices' names, one each: "VTR08", "VTR08 \"Drums\"" for a nickname that is not the model name, and
// "VTR08 (7a30080000000003)" for a device whose name another of them, or another device of the facts (the
// devices present), would read the same.
std::vector<std::string> deviceNames(const std::vector<DeviceInfo>& devices,
                                     const std::map<UInt64, DeviceFacts>& facts);

// "A", "A and B", "A, B and C".
std::string andList(const std::vector<std::string>& items);
// "the A", "the A and the B", "the A, the B and the C".
std::string nameList(const std::vector<std::string>& names);

// A preset as the person knows it: its file's name without folder and extension ("Studio 48000").
std::string presetTitle(const std::string& path);
