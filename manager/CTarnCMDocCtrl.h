// The presets and the supported device models, read at start from the application's property list
// "TarnManager" and its preset folder, and the matcher that picks the preset for the devices present. Whether a
// preset holds a device is the enabler's pairing alone (PresetCoverage): a preset at the rate fits when it holds
// a device the matcher considers, that is when it leaves fewer than all of them out, and connects the studio (it
// joins a device it holds to the computer).
#pragma once

#include <string>
#include <vector>

#include "CFDictionary.h"
#include "CFPropertyList.h"
#include "CTarnCMDoc.h"
#include "DeviceInfo.h"
#include "PresetCoverage.h"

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

    // Gives each device the model text of its table row as its submodel; a device without a row (and the
    // computer's own device) keeps none, and stays: a preset may hold it all the same.
    void ComplementDeviceInfo(std::vector<DeviceInfo>* devices);

    // Picks the preset for the devices present (every one, listed in the device table or not), as `coverages` says
    // the enabler pairs each preset with them; see the matcher's comments. `name` becomes the preset's title ("Studio 48000") and
    // `guid` the GUID text of the device it was chosen for. Answers whether one was found; the outputs may have
    // changed even when not.
    bool GetConfigurationInfo(std::vector<DeviceInfo> devices, unsigned long& rate, std::string& path,
                              std::string& guid, std::string& name, bool usePreferences, bool rateWindowOpen,
                              bool& showProgress, const PresetCoverages& coverages);

    // The preset read from that file; null for none.
    const CTarnCMDoc* documentAt(const std::string& path) const;
    // The first preset at the rate that the enabler cannot read (by `coverages`); null for none.
    const CTarnCMDoc* unreadablePresetAt(unsigned long rate, const PresetCoverages& coverages) const;

    // The device's row of the device table (the first whose model text begins the device's); null for none, and
    // for the computer's own device.
    const DeviceInfo* rowOf(const DeviceInfo& device) const;

    std::string m_presetFolder;
    std::vector<CTarnCMDoc*> m_docs;
    std::vector<DeviceInfo> m_deviceTable;
};
