// One device present on the network, or one row of a device table or of a preset's targets.
#pragma once

#include <string>

#include "GuidText.h"  // guidText, the preferences' form of a GUID
#include "MacTypes.h"

struct DeviceInfo {
    std::string vendor;
    unsigned long vendorID = 0;
    std::string model;     // for a device present: its model name (name string 2)
    std::string submodel;
    unsigned long modelID = 0;  // 0: the computer's own streaming driver
    unsigned long sampleRate = 0;  // a table row's rate
    UInt64 guid = 0;            // a device present

    DeviceInfo() = default;
    DeviceInfo(const DeviceInfo&) = default;
    DeviceInfo& operator=(const DeviceInfo&) = default;
};
