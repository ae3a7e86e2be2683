// A program of the studio runs on the daemon's studio: it loads a connection manager's preset as the manager does
// (the preset's devices that are not here kept as placeholders meanwhile, then let go) and gives the network up as
// the manager does to launch the patchbay (everything disconnected), then ends, as a program that went before the
// one under test. With --leave-running it ends without disconnecting anything, as a program that quits leaving its
// connections to the devices (the computer's streams end with it; the devices' go on).
//
//   tarn-apply-preset [--leave-running] <preset, a path on the Mac such as "/Library/Application Support/...">
//
// Exit status 0 once applied; 1 with the reason on standard error when the preset cannot be read or the enabler
// refuses it; 2 for a wrong command line. The enabler's service sends the standard streams elsewhere, so the
// reason goes to a copy of standard error taken before.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CPlugInManager.h"
#include "ETarnException.h"
#include "HostPath.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads the preset and gives the network up; empty, else why not.
std::string applyAndGiveUp(const std::string& text, bool leaveRunning) {
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    CPlugInManager plugIns("Tarn/HAL", IID_IHALFactory);
    std::vector<VelmorTarn::ITarnBusManager*> busManagers;
    std::string failure;
    try {
        service->enumerateAndCreateBusManagers(&plugIns, busManagers);
        service->setConfiguration(text, true, true, true);
        for (VelmorTarn::ITarnBusManager* busManager : busManagers) busManager->destroyAllPlaceholderDevices();
        if (!leaveRunning) service->disconnectAll();
    } catch (const VelmorTarn::ETarnException& e) {
        failure = std::string("the enabler refused it: ") + e.what();
    } catch (ETarnCode code) {
        failure = "the enabler refused it with code " + std::to_string(code);
    } catch (...) {
        failure = "the enabler refused it";
    }
    for (VelmorTarn::ITarnBusManager* busManager : busManagers) delete busManager;
    VelmorTarn::releaseCMS();
    return failure;
}

}  // namespace

int main(int argc, char** argv) {
    const bool leaveRunning = argc == 3 && std::string(argv[1]) == "--leave-running";
    if (argc != 2 && !leaveRunning) {
        std::fprintf(stderr, "usage: tarn-apply-preset [--leave-running] <preset>\n");
        return 2;
    }
    const char* preset = argv[argc - 1];
    const std::string text = fileText(platform::HostPath(preset));
    if (text.empty()) {
        std::fprintf(stderr, "tarn-apply-preset: %s cannot be read\n", preset);
        return 1;
    }
    std::FILE* errors = fdopen(dup(STDERR_FILENO), "w");
    const std::string failure = applyAndGiveUp(text, leaveRunning);
    if (failure.empty()) return 0;
    if (errors != nullptr) std::fprintf(errors, "tarn-apply-preset: %s: %s\n", preset, failure.c_str());
    return 1;
}
