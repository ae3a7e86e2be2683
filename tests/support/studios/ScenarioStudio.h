// A studio kept as a scenario file (a generated one printed by a failed case, made smaller by hand, or any other
// studio of the same devices) read back into what the studios' tests check it against: each node's kind found by
// its model and parameters, its names and speed, each bus's other client, the patch.
#pragma once

#include <string>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

// std::runtime_error naming what it cannot read (a node of no kind DeviceKinds.h has, malformed JSON).
GeneratedStudio studioOfScenario(const std::string& json);

}  // namespace tarn_test::studios
