// Scenario files: a JSON description of the simulated network. A scenario names the computer's controllers, the
// nodes on each bus with their device models and parameters, and the isochronous resources that another bus
// client holds. The loader builds the network and runs the power-on bus resets, or refuses the file with a
// message that names the fault and where it is.
//
// {
//   "name": "Two test nodes",
//   "controllers": [
//     { "computer": { "guid": "0x000A270000000001", "speed": 400, "maxRec": 10 },
//       "irm": { "channels": [ 0 ], "bandwidth": 320 },
//       "nodes": [ { "model": "testnode", "guid": "0x4C7E150000000001", "speed": 400, "present": true,
//                    "contender": true, "params": { "tarnModel": "0x00F0FE" } } ] } ]
// }
#pragma once

#include <memory>
#include <string>

#include "fwsim/network/Network.h"

namespace fwsim {

struct ScenarioLoad {
    std::unique_ptr<Network> network;  // null when refused
    std::string name;
    std::string error;                 // why the scenario was refused, naming the place of the fault
    // The same apart, for a program that says them in its own words: what the scenario came from (its file) and
    // the fault; error is "<source>: <fault>".
    std::string source;
    std::string fault;
};

ScenarioLoad loadScenarioText(const std::string& json, const std::string& sourceName);
ScenarioLoad loadScenarioFile(const std::string& path);
// The built-in studio: a scenario file staged with the programs, under the system root. A program started by
// hand gets it from the IOKit stand-in unless the variable names another file; the demo runs on it too.
constexpr char kStudioScenarioPath[] = "/Library/Application Support/Tarn/Simulator/studio.json";
constexpr char kScenarioVariable[] = "TARN_SIM_SCENARIO";
ScenarioLoad loadStudioScenario();

}  // namespace fwsim
