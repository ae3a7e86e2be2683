// The system's main job on the simulated studio, as the demo runs it: the service and its bus manager, the
// studio patched by hand, the live configuration saved as the last-configuration pair, everything disconnected,
// the pair applied again, and the network compared with the patched one. The report goes to the console, each
// failure with its code and meaning to standard error; no message claims what did not happen.
#pragma once

#include <cstdio>
#include <string>

namespace demo {

// Returns the exit code: kExitRestoredEqual, kExitRestoredDifferent or kExitFailed.
int runMainJob(std::FILE* console, const std::string& scenarioFile);

}  // namespace demo
