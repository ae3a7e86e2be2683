/*
 * Turns the command line into a DemoOptions value and holds the help text. Parsing reads the
 * arguments from left to right and stops at the first one it refuses, leaving the reason in the
 * error field. Nothing is printed, opened or thrown on here, so the caller has to look at the
 * error and help fields before it uses the scenario path.
 */
#include "DemoOptions.h"

#include <string_view>

namespace demo {

namespace {

constexpr std::string_view kScenario = "--scenario";
// The equals sign is part of the prefix, so "--scenarios" matches neither form and is refused as
// unknown.
constexpr std::string_view kScenarioEquals = "--scenario=";

}  // namespace

DemoOptions parseOptions(int argc, const char* const* argv) {
    DemoOptions options;
    // Starts at 1 because argv[0] is the program's name. An error ends the loop, so the first
    // refusal is the one reported.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            // Parsing goes on after a help request, so "--help --bad" returns with both help and
            // error set.
            options.help = true;
        } else if (argument == kScenario || argument.starts_with(kScenarioEquals)) {
            if (argument != kScenario) {
                // Cuts the 11 characters of the prefix: "--scenario=a.json" gives "a.json", and a
                // bare "--scenario=" gives an empty path, refused below.
                options.scenarioFile = argument.substr(kScenarioEquals.size());
            } else if (i + 1 < argc && argv[i + 1][0] != '-') {
                // An option after --scenario is an option, not a file ("./-name.json" names such a file).
                options.scenarioFile = argv[++i];
            }
            // Also catches "--scenario" as the last argument, before another option or before an
            // empty argument.
            if (options.scenarioFile.empty()) options.error = "--scenario needs the path of a scenario file";
        } else {
            options.error = "unknown option \"" + std::string(argument) + "\"";
        }
    }
    return options;
}

// One literal with static storage, so the caller must not free it. The exit codes in it are
// written out by hand and have to be kept in step with the kExit constants.
const char* usageText() {
    return "Usage: tarn_demo [--scenario FILE]\n"
           "\n"
           "Runs Tarn's main job on a simulated FireWire network: connects every device a plug-in recognises\n"
           "(word clock from the clock master to the others, audio to and from the computer, or the patch the\n"
           "scenario gives), saves the live configuration as the last-configuration pair, disconnects everything,\n"
           "applies the pair again and compares the network with the patched one: devices by GUID, plugs by\n"
           "device, kind, direction and number, connections by their two ends, the word-clock master and the\n"
           "sample rate. Devices on the bus that no plug-in recognises are listed and left out.\n"
           "\n"
           "It writes HOME/Tarn/mainsave.tnc and HOME/Tarn/backupsave.tnc (replacing an earlier save) and nothing\n"
           "else that outlives it; the enabler's trace is kept in a temporary folder only when the run ends with\n"
           "another exit code than 0 and something was traced.\n"
           "\n"
           "Without --scenario and with TARN_SIM_SOCKET set it runs on the simulator daemon's network, which must\n"
           "serve the built-in studio: on another studio it changes nothing there and fails. Streams that other\n"
           "programs left running on the daemon's devices are stopped, and the report says whose.\n"
           "\n"
           "Options:\n"
           "  --scenario FILE  run on the simulated network that FILE describes (see fwsim/README.md) instead of\n"
           "                   the built-in studio; it needs at least two recognised devices besides the computer.\n"
           "                   The network is the demo's own, also where TARN_SIM_SOCKET names the simulator\n"
           "                   daemon's socket\n"
           "  --help, -h       print this text and exit\n"
           "\n"
           "Exit codes:\n"
           "  0  the configuration was saved and restored, and the restored network is the patched one\n"
           "  1  the configuration was saved and restored, but the restored network differs\n"
           "  2  the demo failed (a bad option, a refused scenario or patch, a daemon serving another studio, a save\n"
           "     or restore that failed, or a report that could not be written to standard output); the reason is\n"
           "     on standard error\n"
           "  3  as 0, but devices were left out: no plug-in recognised them, or they are on a bus the demo does\n"
           "     not manage\n";
}

}  // namespace demo
