// The studio of a program started by hand. Such a program includes nothing of the simulator and never builds a
// network: the first time it reaches the registry with no network active, the stand-in builds one from the
// scenario file TARN_SIM_SCENARIO names, or else from the built-in studio staged under the system root, and
// keeps it for the rest of the process, as the machine's hardware would be, on its own time (StudioTime.h). A
// file that cannot be used leaves the machine without FireWire and says why on standard error, naming the file
// and the fault.
#include <cstdlib>
#include <mutex>
#include <string>

#include "IOObjectTable.h"
#include "RemoteLink.h"
#include "StartupStandardError.h"
#include "StudioTime.h"
#include "TarnIOStudio.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace iokitsim {

namespace {

// Why the studio's file was refused; written once, by buildStudio, before anyone can read it.
TarnIOStudioRefusal& studioFileFault() {
    static TarnIOStudioRefusal refusal;
    return refusal;
}

void buildStudio() {
    if (!fwsim::Network::studioOnFirstUse()) return;
    const char* named = std::getenv(fwsim::kScenarioVariable);
    const bool fromVariable = named != nullptr && *named != '\0';
    fwsim::ScenarioLoad load = fromVariable ? fwsim::loadScenarioFile(named) : fwsim::loadStudioScenario();
    if (!load.network) {
        studioFileFault() = TarnIOStudioRefusal{load.source, load.fault};
        platform::SayOnStartupStandardError(std::string("IOKit: no simulated FireWire network: the ") +
                                            (fromVariable ? "scenario named by TARN_SIM_SCENARIO" : "built-in studio") +
                                            " was refused: " + load.error + "\n");
        return;
    }
    // The hardware lives as long as the process: nothing may outlive it, so it is never given back.
    fwsim::Network* network = load.network.release();
    network->activate();
    KeepStudioTime(*network);
}

}  // namespace

fwsim::Network* activeNetwork() {
    // A program on the shared studio has no network of its own: the daemon's is reached through the link.
    if (RemoteLink::instance()) return nullptr;
    if (fwsim::Network* network = fwsim::Network::active()) return network;
    static std::once_flag once;
    std::call_once(once, buildStudio);
    return fwsim::Network::active();
}

}  // namespace iokitsim

TarnIOStudioRefusal TarnIOStudioFileRefusal() {
    // Made (or refused) as the first registry call makes it; a machine with a network has no fault to tell.
    if (iokitsim::activeNetwork() != nullptr) return {};
    return iokitsim::studioFileFault();
}

std::string TarnIOStudioFileFault() {
    const TarnIOStudioRefusal refusal = TarnIOStudioFileRefusal();
    return refusal.file.empty() ? std::string() : refusal.file + ": " + refusal.fault;
}
