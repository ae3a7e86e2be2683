// tarn-large-studio [--devices N] [--no-patch] FILE: writes the scenario of a generated large studio (62 devices
// and a patch unless told otherwise) to FILE, for TARN_SIM_SCENARIO, `tarn_demo --scenario` or the daemon.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "fwsim/scenario/LargeStudio.h"

namespace {

int usage() {
    std::cerr << "usage: tarn-large-studio [--devices N] [--no-patch] FILE\n"
              << "  N from " << fwsim::kLargeStudioMinDevices << " to " << fwsim::kLargeStudioMaxDevices
              << " (default " << fwsim::kLargeStudioMaxDevices << ")\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int devices = fwsim::kLargeStudioMaxDevices;
    fwsim::StudioPatch patch = fwsim::StudioPatch::Patched;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The value is taken only when another argument follows. A trailing --devices fails this
        // test, cannot be the path because it starts with a dash, and so ends in usage().
        if (argument == "--devices" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // Without digits end stays at the start, and text after them, as in 12x, keeps it
            // short of the terminator; both are refused. The range is tested on the long, so a
            // number strtol had to clamp is refused too and the cast to int loses nothing.
            if (end == argv[i] || *end != '\0' || value < fwsim::kLargeStudioMinDevices ||
                value > fwsim::kLargeStudioMaxDevices) {
                return usage();
            }
            devices = static_cast<int>(value);
        } else if (argument == "--no-patch") {
            patch = fwsim::StudioPatch::None;
        } else if (path.empty() && !argument.starts_with("-")) {
            path = argument;
        } else {
            return usage();
        }
    }
    if (path.empty()) return usage();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << fwsim::largeStudioScenario(devices, patch);
    // Closing flushes what is still buffered, so the one test below catches a failed last write as
    // well as a failed open.
    file.close();
    if (!file) {
        std::cerr << "tarn-large-studio: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
