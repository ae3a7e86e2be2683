// The HB7/LQ6 device as a scenario names it ("hb7") and its parameters.
#pragma once

#include <memory>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

// Parameters: board ("drq3", "vtr04", "vtr05"), lq6Count (0-4, VTR05 only), maxRec, vendorId, vendorName,
// modelId, modelName, tarnVendor, tarnModel (the unit keys 0x38/0x39), versionText; profile ("hb7", "zk16", the
// ZK16 card, "wv9", the WV9 board, or "rj6", the RJ6) with modeSwitch ("zk16" or "zk8") for the ZK16 card.
std::unique_ptr<DeviceModel> makeHB7FromParams(const ModelParams& params, Speed speed);

}  // namespace fwsim
