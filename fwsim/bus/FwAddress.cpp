/*
 * Turns a rate in Mbit/s into its link-speed code; anything but 100, 200, 400 or 800 gives
 * nullopt.
 */
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

std::optional<Speed> speedFromMbps(UInt32 mbps) {
    switch (mbps) {
        case 100: return Speed::S100;
        case 200: return Speed::S200;
        case 400: return Speed::S400;
        case 800: return Speed::S800;
        default: return std::nullopt;
    }
}

}  // namespace fwsim
