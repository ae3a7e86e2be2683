// What the sample-rate window tells the person about a rate: which devices of the network the change leaves out
// (the preset at that rate has no place for them) and, when a device says so, that it cannot run at the rate.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CTarnCMDoc.h"
#include "DeviceInfo.h"
#include "MacTypes.h"

class CTarnCMBusContainer;

// The sample rates each device of the container's network runs at, by GUID (the computer's own aside); read on the
// main thread while no load runs.
std::map<UInt64, std::vector<UInt32>> deviceRatesOf(CTarnCMBusContainer& container);

// A device the change leaves out, and the rates it runs at (empty when it does not say).
struct LeftOutDevice {
    std::string name;
    std::vector<UInt32> rates;
};

// The devices present (the computer's own aside) that no target of the preset matches by the model rule.
std::vector<LeftOutDevice> devicesLeftOut(const std::vector<DeviceInfo>& present, const CTarnCMDoc& preset,
                                          const std::map<UInt64, std::vector<UInt32>>& rates);

// One line per device ("At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only."); empty for none.
std::string leftOutNote(unsigned long rate, const std::vector<LeftOutDevice>& devices);
