// What the sample-rate window tells the person about a rate: the preset the change loads and which devices of the
// network it leaves out (the preset holds no place for them, or they cannot run at the rate), or, when no preset
// at the rate connects the computer to a device of the network that runs at it, that the rate cannot be had; the
// notice after a preset was restored that leaves devices out; and the sentence naming the devices on another
// interface, which are not managed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CTarnCMDoc.h"
#include "DeviceInfo.h"
#include "FireWireInterfaces.h"
#include "PresetCoverage.h"

// The preset, then one sentence per reason, each device named once: "The change loads the preset "Studio 96000".",
// "At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only.". A device the preset gives no place is said
// to run at other rates only when the rates it gives lack this one and either it tells the rates it can be set to
// or the preset holds no device of its model (which would run at it); a device that did not take the rate when the
// preset was loaded always is.
std::string presetNote(unsigned long rate, const CTarnCMDoc& preset, const PresetCoverage& coverage,
                       const std::map<UInt64, DeviceFacts>& facts);

// "No preset at 96 kHz connects the computer to a device on the network that can run at that rate: the sample rate
// cannot be changed to it.", then one sentence for the devices the preset at the rate (its coverage) would hold but
// that cannot run at it ("At 96 kHz the KSV Device is left out: it runs at 44.1 and 48 kHz only.").
std::string noPresetNote(unsigned long rate, const PresetCoverage& coverage,
                         const std::map<UInt64, DeviceFacts>& facts);
// "The preset "Studio 96000" for 96 kHz cannot be read: the sample rate cannot be changed to it."
std::string unreadablePresetNote(unsigned long rate, const std::string& presetPath);

// The notice after a preset was restored that leaves devices present as they are: "The preset "Studio 48000" was
// made for other devices: the VTR08 "Drums" is not in it and keeps its own settings.", then one sentence for the
// devices that did not take its rate ("At 48 kHz the ZK16 is left out: it runs at 44.1 kHz only.").
std::string presetLeftOutNotice(unsigned long rate, const std::string& presetPath, const PresetCoverage& coverage,
                                const std::map<UInt64, DeviceFacts>& facts);

// The sentence that names the devices on another FireWire interface, which the manager does not manage, as it
// names devices among those present (`facts`): "Devices on another FireWire interface are not managed: the ZK16
// and the Second."; empty without such devices. A device whose ROM names no model is named by its GUID.
std::string otherInterfaceNote(const std::vector<VelmorTarn::UnmanagedDevice>& devices,
                               const std::map<UInt64, DeviceFacts>& facts);
