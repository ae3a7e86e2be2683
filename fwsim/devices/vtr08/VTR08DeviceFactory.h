// The VTR08 device as a scenario names it ("vtr08") and its parameters.
#pragma once

#include <memory>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

// Parameters: maxRec, contender, vendorName, modelName, model (the unit's model id, a number), version (the
// firmware-version text, at most 16 characters), bootSize (the boot-parameter space's size in bytes).
std::unique_ptr<DeviceModel> makeVTR08FromParams(const ModelParams& params, Speed speed);

}  // namespace fwsim
