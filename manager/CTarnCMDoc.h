// One preset file: which devices it was made for and at which sample rate.
#pragma once

#include <string>
#include <vector>

#include "DeviceInfo.h"

class CTarnCMDoc {
public:
    explicit CTarnCMDoc(const std::string& path);
    virtual ~CTarnCMDoc() = default;

    // Reads the targets ("IEEE1394Device" elements) and the profile rate (the last "NodeControlPlugProfile"); false
    // when the file cannot be read or is not XML. Which devices present the preset holds is not the preset's to say
    // but the enabler's pairing (PresetCoverage).
    bool LoadDeviceListTable();

    std::string m_path;
    std::vector<DeviceInfo> m_targets;
    unsigned long m_profileSampleRate = 0;
};
