// What the sample-rate window tells the person about a rate: which devices of the network the change leaves out
// (the preset at that rate holds no place for them) and, when a device says so, that it cannot run at the rate.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CTarnCMDoc.h"
#include "DeviceInfo.h"
#include "PresetCoverage.h"

// One sentence per reason, each device named once: "At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz
// only.", "At 96 kHz the VTR08 \"Drums\" and the VTR08 \"Keys\" are left out: they run at 44.1 and 48 kHz only.";
// empty when the preset holds every device present.
std::string leftOutNote(unsigned long rate, const std::vector<DeviceInfo>& present, const CTarnCMDoc& preset,
                        const std::map<UInt64, DeviceFacts>& facts);
