// The asynchronous-port device as a scenario names it ("asyncport") and its parameters.
#pragma once

#include <memory>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

// Parameters: maxRec, vendorName, modelName, nickname (at most 255 characters; empty: none), ports (the number
// of ports, each of 512 bytes), bootMs.
std::unique_ptr<DeviceModel> makeAsyncPortFromParams(const ModelParams& params, Speed speed);

}  // namespace fwsim
