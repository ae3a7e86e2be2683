// Description of a simulated VTR08 device: a board with one LQ5 stream block (one output stream, nine input
// streams) behind a Tarn unit. The defaults are a VTR08 of the first model with a plain firmware and an empty
// HAL EEPROM area; tests and scenarios change what they need.
#pragma once

#include <memory>
#include <string>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

struct VTR08Device {
    UInt64 guid = 0;  // 0: the network builder picks one
    Speed speed = Speed::S400;
    UInt32 maxRec = 8;
    bool contender = true;
    std::string vendorName = "Velmor";
    std::string modelName = "VTR08";
    // The unit directory's model id (key 0x17): 8..12 are the five VTR08 models; any other is a board the
    // transporter does not recognise.
    UInt32 model = 8;
    // The 16-byte firmware-version block, from its first byte; shorter texts are padded with zeros.
    std::string version = "V1.0";
    // Size of the boot-parameter space; the init table lies at +0x300, so a smaller space holds none.
    UInt32 bootSize = 0x800;

    std::unique_ptr<DeviceModel> makeModel() const;
};

}  // namespace fwsim
