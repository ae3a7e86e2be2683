// The presets and the supported device models, read at start from the application's property list
// "TarnManager" and its preset folder, and the matcher that picks the preset for the devices present.
#pragma once

#include <string>
#include <vector>

#include "CFDictionary.h"
#include "CFPropertyList.h"
#include "CTarnCMDoc.h"
#include "DeviceInfo.h"

class CTarnCMDocCtrl {
public:
    CTarnCMDocCtrl() = default;
    virtual ~CTarnCMDocCtrl();
    CTarnCMDocCtrl(const CTarnCMDocCtrl&) = delete;
    CTarnCMDocCtrl& operator=(const CTarnCMDocCtrl&) = delete;

    // Reads the property list, the presets and the device table; false when any is missing (start-up fails).
    bool InitTarnCMDocCtrl();
    // The property list resource `name`.`type` of the main bundle, read from a stream; false when it was not
    // found or could not be opened (*out is then null).
    bool LoadDeviceListTable(CFStringRef name, CFStringRef type, CFPropertyListRef* out);
    bool CreateCTarnCMDocList(CFDictionaryRef dictionary);
    bool CreateCTarnCMDeviceList(CFDictionaryRef dictionary);

    // Gives each device the model text of its table row as its submodel, and drops the devices without a row (the
    // computer's own device stays).
    void ComplementDeviceInfo(std::vector<DeviceInfo>* devices);

    // Picks the preset for the devices present; see the matcher's comments. Answers whether one was found (and
    // still parses); the outputs may have changed even when not.
    bool GetConfigurationInfo(std::vector<DeviceInfo> devices, unsigned long& rate, std::string& path,
                              std::string& guid, std::string& name, bool usePreferences, bool rateWindowOpen,
                              bool& showProgress);

    // The preset read from that file; null for none.
    const CTarnCMDoc* documentAt(const std::string& path) const;

    std::string m_presetFolder;
    std::vector<CTarnCMDoc*> m_docs;
    std::vector<DeviceInfo> m_deviceTable;
};
