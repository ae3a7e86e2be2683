// Description of a simulated device that offers asynchronous ports: a unit with specifier 0x00A02D and version
// 0x000300 whose location leaf points at its descriptor, an information block with a nickname, a feature table
// whose port entry locates the port table, and the ports. The defaults are a two-port device; tests and
// scenarios change what they need.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

struct AsyncPortEntry {
    UInt32 word = 0;    // what the device says about the port (handed to clients unchanged)
    UInt32 size = 512;  // bytes the port takes per packet (16 bits)
};

struct AsyncPortDevice {
    UInt64 guid = 0;  // 0: the network builder picks one
    Speed speed = Speed::S400;
    UInt32 maxRec = 8;
    std::string vendorName = "Velmor";
    std::string modelName = "AP2";
    UInt32 vendorId = 0x4C7E15;  // root directory
    UInt32 modelId = 0x00A002;
    // A module directory with its own vendor and model ids (root key 0xC7); without it the root ids stand.
    bool moduleDirectory = true;
    UInt32 moduleVendorId = 0x4C7E15;
    UInt32 moduleModelId = 0x00A102;
    // Empty: the information block says the device has no nickname.
    std::string nickname = "Async Box";
    UInt16 nicknameWidth = 0;
    UInt16 nicknameCharacterSet = 0;
    UInt16 nicknameLanguage = 0;
    std::vector<AsyncPortEntry> ports = {{0x00010000, 512}, {0x00020000, 256}};
    // Whether the feature table lists the port entry.
    bool portFeature = true;
    // Until this long after power-on the firmware has not published its descriptor: the unit's location leaf
    // reads 0.
    UInt32 bootMs = 0;

    std::unique_ptr<DeviceModel> makeModel() const;
};

}  // namespace fwsim
