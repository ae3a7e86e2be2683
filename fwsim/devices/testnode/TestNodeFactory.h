// The test node as a scenario names it ("testnode") and its parameters.
#pragma once

#include <memory>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

// Parameters: maxRec, contender, vendorId, vendorName, modelId, modelName, tarnVendor, tarnModel,
// claimAtReset ("clear" or "keep"), coreVersion.
std::unique_ptr<DeviceModel> makeTestNodeFromParams(const ModelParams& params, Speed speed);

}  // namespace fwsim
