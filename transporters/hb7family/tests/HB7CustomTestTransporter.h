// A concrete device on the custom layer for the tests: its hooks answer fixed values and record what the
// recovery hands them.
#pragma once

#include <string>
#include <vector>

#include "CHB7CustomTransporter.h"

// Stands in for a real device by answering the custom layer's hooks from constants and public
// fields. The detection and word clock hooks write and read the same two flags, so a property set
// through the layer shows up when it is read back. The two init-table hooks leave those flags
// alone and append a word to a list, from which a test learns what the recovery passed and in what
// order.
class HB7CustomTestTransporter : public CHB7CustomTransporter {
public:
    HB7CustomTestTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject)
        : CHB7CustomTransporter(bus, device, subject, nullptr) {}

    OSStatus IsDetectionFast(bool* fast) override { *fast = detectionFast; return noErr; }
    OSStatus SetDetectionFast(bool fast) override { detectionFast = fast; return noErr; }
    OSStatus IsWordClockMaster(bool* master) override { *master = wordClockMaster; return noErr; }
    OSStatus SetWordClockMaster(bool master, UInt32*) override { wordClockMaster = master; return noErr; }
    // The arguments are ignored: the same two rates come back whatever clock is asked about.
    OSStatus GetSFCListByClockType(bool, bool, UInt32, std::vector<UInt32>& rates) override {
        rates = {44100, 48000};
        return noErr;
    }
    // The 2 surfaces under the property "ModelDependMode", not under "NodeType".
    OSStatus GetNodeType(UInt32* type) override { *type = 2; return noErr; }
    // Joins the lookup type's number and the key, so a test sees both at once: type 3 with key 10
    // gives "3:10".
    std::string lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) override {
        return std::to_string(static_cast<UInt32>(type)) + ":" + std::to_string(key);
    }
    UInt32 GetMaxTxAudio() const override { return 16; }
    UInt32 GetMaxRxAudio() const override { return 16; }
    // The recovery test looks for this 300 in the boot memory's HAL area.
    UInt32 GetOverHeadDefault() const override { return 300; }
    OSStatus SetDetectionFastOnInitTable(bool fast) override { recovered.push_back(fast ? "fast" : "slow"); return noErr; }
    OSStatus SetWordClockMasterOnInitTable(bool master) override {
        recovered.push_back(master ? "master" : "slave");
        return noErr;
    }
    // Hands out a reference to a member, valid only as long as this transporter lives.
    const DefaultParameters& GetDefaultParameters() const override { return parameters; }
    const hb7::DefaultHB7Options& GetDefaultHB7Options() const override { return hb7::kDefaultHB7OptionsVTR05; }
    const hb7::DefaultLQ6Options& GetDefaultLQ6Options() const override { return hb7::kDefaultLQ6Options; }
    const DefaultCustomParams& GetDefaultPADICustomParams() const override { return custom; }

    bool detectionFast = false;
    bool wordClockMaster = true;
    DefaultParameters parameters = {0, 11, 48000, 64, 1, 1, 0, 400, 0x3344, 8, 352, 0, 0xFFFFFFFF, 0xFFFFFFFF, {}};
    DefaultCustomParams custom = {true, false};
    // Grows in call order and is not emptied by this class.
    std::vector<std::string> recovered;
};
