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
    // when the file cannot be read or is not XML.
    bool LoadDeviceListTable();
    // True when the preset's rate is `rate` and one of its targets matches the device (never the computer's own);
    // m_name becomes the device's model text then, else empty.
    bool isTargetMatching(DeviceInfo* device, unsigned long rate, bool unused);

    std::string m_path;
    std::string m_name;
    std::vector<DeviceInfo> m_targets;
    unsigned long m_profileSampleRate = 0;
};

// Whether the file still parses as XML (a preset is only handed on when it does).
bool presetFileParses(const std::string& path);
