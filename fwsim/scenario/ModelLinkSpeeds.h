// The device models whose link runs at one speed, whatever node a scenario puts them on. The programs take that
// speed from the device's transporter as the fastest it runs (the HB7 family's answers 400 Mbit/s, the VTR08's
// 200). A node may run faster than its link (its PHY repeats the bus's traffic at the PHY's own speed) but never
// slower, as the link sends through it: a scenario that puts such a device on a slower node describes a device
// that cannot be, which the programs would find reached more slowly than it runs. The test node, the KSV device
// and the asynchronous-port device give their link the node's speed.
#pragma once

#include <optional>
#include <string_view>

#include "fwsim/bus/FwAddress.h"

namespace fwsim {

struct ModelLinkSpeed {
    const char* model;   // the scenario's "model"
    Speed link;
    const char* device;  // for the loader's message
};

inline constexpr ModelLinkSpeed kModelLinkSpeeds[] = {
    {"hb7", Speed::S400, "an HB7-family device"},
    {"vtr08", Speed::S200, "a VTR08 board"},
};

// The model's row; none when its link runs at its node's speed.
inline std::optional<ModelLinkSpeed> linkSpeedOf(std::string_view model) {
    for (const ModelLinkSpeed& row : kModelLinkSpeeds) {
        if (model == row.model) return row;
    }
    return std::nullopt;
}

}  // namespace fwsim
