// Description of a test node: a Tarn device with the common register map and nothing device-specific, for
// tests of the FireWire layer, the claim and the notifications. Fields have the defaults of a plain test node.
#pragma once

#include <memory>
#include <string>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

// What the node does with its claim registers at a bus reset.
enum class ClaimAtReset : UInt8 { Clear, Keep };

struct TestNode {
    UInt64 guid = 0;  // 0: the network builder picks one
    Speed speed = Speed::S400;
    UInt32 maxRec = 8;
    bool contender = true;
    UInt32 vendorId = 0x4C7E15;
    std::string vendorName = "Velmor";
    UInt32 modelId = 0x00F0FF;
    std::string modelName = "Tarn Test Node";
    // Unit keys 0x38 and 0x39: which transporter bundle drives the node.
    UInt32 tarnVendor = 0x4C7E15;
    UInt32 tarnModel = 0x00F0FF;
    ClaimAtReset claimAtReset = ClaimAtReset::Clear;
    UInt32 coreVersion = 0x00010000;

    std::unique_ptr<DeviceModel> makeModel() const;
};

}  // namespace fwsim
