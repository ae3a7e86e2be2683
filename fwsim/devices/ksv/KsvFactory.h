// The KSV device as a scenario names it ("ksv") and its parameters.
#pragma once

#include <memory>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ModelParams.h"

namespace fwsim {

// Parameters: maxRec, linkSpeedCode, contender, vendorName, modelName, largestAcceptedBlock, transporterMode,
// currentPlugLayout, nickname, firmwareRevision, transmissionMode, transmissionModesSupported, maxTxSytOffset,
// maxRxSytOffset, rxTargetPhase, rxPhaseTolerance, firstOutputChannel, rebootMs.
std::unique_ptr<DeviceModel> makeKsvFromParams(const ModelParams& params, Speed speed);

}  // namespace fwsim
