// The devices a program's note names, as the connection manager names them in a list ("the QD4", "the KSV Device
// "Front Desk"", "the VTR08 (7a30080000000003)", joined by commas and "and"): each name matched to the devices of
// the generated studio it can mean.
#pragma once

#include <string>
#include <vector>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

struct NamedDevice {
    std::string name;                              // as the text gives it, without "the "
    std::vector<const StudioDevice*> candidates;   // the studio's devices it can mean
};

// The names of a list of devices ("the A, the B and the C"), each with the devices of `among` it can mean.
std::vector<NamedDevice> namedDevices(const std::string& list, const std::vector<const StudioDevice*>& among);

}  // namespace tarn_test::studios
