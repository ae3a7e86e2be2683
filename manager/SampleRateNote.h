// What the sample-rate window tells the person about a rate: the preset the change loads and which devices of the
// network it leaves out (the preset holds no place for them, or they cannot run at the rate), or, when no preset
// at the rate holds a device of the network, that the rate cannot be had.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CTarnCMDoc.h"
#include "DeviceInfo.h"
#include "PresetCoverage.h"

// The preset, then one sentence per reason, each device named once: "The change loads the preset "Studio 96000".",
// "At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only.". A device is said to run at other rates only
// when the rates it gives lack this one and the preset holds no device of its model (which would run at it).
std::string presetNote(unsigned long rate, const CTarnCMDoc& preset, const std::vector<DeviceInfo>& notHeld,
                       const std::map<UInt64, DeviceFacts>& facts);

// "No preset at 96 kHz holds a device on the network: the sample rate cannot be changed to it."
std::string noPresetNote(unsigned long rate);
