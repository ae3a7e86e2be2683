// The demo runs the system's main job on a simulated studio network (see MainJob.h). Its options and exit codes
// are in usageText (DemoOptions.cpp); the README says the same for users.
#include <cstdio>
#include <cstring>
#include <exception>

#include "DemoOptions.h"
#include "DemoSystem.h"
#include "MainJob.h"
#include "ReportOutput.h"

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
