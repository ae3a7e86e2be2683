// Which devices present a preset holds, paired as the enabler's restore pairs them (by GUID, then a spare device of
// the same model for a target that is missing), and how the manager names the others to the person: each device
// once, by its model name with its nickname when that says more, and with its GUID where two would read the same.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CTarnCMDoc.h"
#include "DeviceInfo.h"
#include "MacTypes.h"

class CTarnCMBusContainer;

// What the manager tells of one device of the network besides its model: the nickname the user gave it and the
// sample rates it runs at (empty when it does not say).
struct DeviceFacts {
    std::string nickname;
    std::vector<UInt32> rates;
};

// The facts of each device of the container's network, by GUID (the computer's own aside); read on the main thread
// while no load runs.
std::map<UInt64, DeviceFacts> deviceFactsOf(CTarnCMBusContainer& container);

// The devices present (the computer's own aside) that a restore of the preset leaves as they are, in their order.
std::vector<DeviceInfo> devicesNotHeld(const std::vector<DeviceInfo>& present, const CTarnCMDoc& preset);

// The devices' names, one each: "VTR08", "VTR08 \"Drums\"" for a nickname that is not the model name, and
// "VTR08 (7a30080000000003)" for devices whose names would otherwise be the same.
std::vector<std::string> deviceNames(const std::vector<DeviceInfo>& devices,
                                     const std::map<UInt64, DeviceFacts>& facts);

// "A", "A and B", "A, B and C".
std::string andList(const std::vector<std::string>& items);
// "the A", "the A and the B", "the A, the B and the C".
std::string nameList(const std::vector<std::string>& names);

// A preset as the person knows it: its file's name without folder and extension ("Studio 48000").
std::string presetTitle(const std::string& path);
