// The device models a scenario can name, by kind. The test node and the KSV device are built in; a device
// family's library adds its model with add() before loading scenarios that use it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

// Makes a model from its parameters and the node's link speed; reports faults through params.fail().
using DeviceModelFactory = std::function<std::unique_ptr<DeviceModel>(const ModelParams& params, Speed speed)>;

namespace DeviceModels {
void add(const std::string& kind, DeviceModelFactory factory);
// Null when no model of that kind is known.
DeviceModelFactory find(const std::string& kind);
}  // namespace DeviceModels

}  // namespace fwsim
