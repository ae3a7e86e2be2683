// The demo runs the system's main job on a simulated studio network (see MainJob.h). Its options and exit codes
// are in usageText (DemoOptions.cpp); the README says the same for users.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "DemoOptions.h"
#include "DemoSystem.h"
#include "MainJob.h"
#include "ReportOutput.h"
#include "SimulatedStudio.h"

namespace {

// Whatever was written to out reached it; a full disk or a closed pipe counts as a failure.
bool flushedWhole(std::FILE* out) {
    const bool whole = demo::flushReport(out);
    if (!whole) {
        std::fprintf(stderr, "tarn_demo: the report could not be written to standard output: %s\n",
                     std::strerror(demo::reportWriteError()));
    }
    return whole;
}

}  // namespace

int main(int argc, char** argv) {
    const demo::DemoOptions options = demo::parseOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "tarn_demo: %s\n\n%s", options.error.c_str(), demo::usageText());
        return demo::kExitFailed;
    }
    if (options.help) {
        std::fputs(demo::usageText(), stdout);
        return flushedWhole(stdout) ? demo::kExitRestoredEqual : demo::kExitFailed;
    }
    // The option names the studio the person asked for: its file's studio runs on a network of the demo's own, also
    // where the session's TARN_SIM_SOCKET would put every program on the simulator daemon's studio.
    if (const std::string socket = demo::daemonSocket(); !options.scenarioFile.empty() && !socket.empty()) {
        std::fprintf(stderr,
                     "tarn_demo: --scenario names the studio: %s runs on a simulated network of the demo's own, not "
                     "on the simulator daemon's at %s (TARN_SIM_SOCKET)\n",
                     options.scenarioFile.c_str(), socket.c_str());
        demo::stayOffTheDaemon();
    }
    try {
        demo::DemoSystem system(TARN_DEMO_STAGE_DIR);
        system.sendTraceToLog();
        int exitCode = demo::runMainJob(system.console(), options.scenarioFile);
        if (!flushedWhole(system.console())) exitCode = demo::kExitFailed;
        if (exitCode != demo::kExitRestoredEqual && system.keepTrace()) {
            std::fprintf(stderr, "tarn_demo: the enabler's trace of this run is kept in %s\n",
                         system.logPath().c_str());
        }
        return exitCode;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarn_demo: the demo could not set up its system: %s\n", error.what());
    }
    return demo::kExitFailed;
}
