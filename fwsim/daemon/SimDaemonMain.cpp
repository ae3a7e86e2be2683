// tarn-simd: one simulated studio for every program of the user. It builds the network from the scenario file
// TARN_SIM_SCENARIO names, or from the built-in studio staged with the programs, and serves it on the socket
// TARN_SIM_SOCKET names (default: tarn/simd.sock in XDG_RUNTIME_DIR, else /tmp/tarn-simd-<uid>/simd.sock) until
// SIGINT or SIGTERM. It runs in the foreground and says on standard output where it serves.
//
//   tarn-simd [--virtual-time]
//
// --virtual-time: the daemon's clock stands still until a client moves it (for tests that drive time).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PlatformClock.h"
#include "fwsim/daemon/SimServer.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace {

fwsim::daemon::SimServer* g_server = nullptr;

void onStopSignal(int) {
    if (g_server != nullptr) g_server->stop();
}

int usage() {
    std::fprintf(stderr, "usage: tarn-simd [--virtual-time]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool virtualTime = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--virtual-time") == 0) {
            virtualTime = true;
        } else {
            return usage();
        }
    }
    if (virtualTime) platform::Clock::setVirtual(true);

    const char* named = std::getenv(fwsim::kScenarioVariable);
    const bool fromVariable = named != nullptr && *named != '\0';
    fwsim::ScenarioLoad load = fromVariable ? fwsim::loadScenarioFile(named) : fwsim::loadStudioScenario();
    if (!load.network) {
        std::fprintf(stderr, "tarn-simd: the %s was refused: %s\n",
                     fromVariable ? "scenario named by TARN_SIM_SCENARIO" : "built-in studio", load.error.c_str());
        return 1;
    }

    fwsim::daemon::ServerOptions options;
    options.socketPath = fwsim::daemon::defaultSocketPath();
    options.allowedUid = geteuid();
    options.virtualTime = virtualTime;
    options.studio = load.name;
    options.log = [](const std::string& line) { std::fprintf(stderr, "tarn-simd: %s\n", line.c_str()); };
    fwsim::daemon::SimServer server(*load.network, options);
    if (const std::string why = server.start(); !why.empty()) {
        std::fprintf(stderr, "tarn-simd: %s\n", why.c_str());
        return 1;
    }

    g_server = &server;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("tarn-simd: serving \"%s\" on %s%s (stop with Ctrl-C)\n",
                load.name.empty() ? "the simulated studio" : load.name.c_str(), options.socketPath.c_str(),
                virtualTime ? " on virtual time" : "");
    std::fflush(stdout);
    server.serve();
    g_server = nullptr;
    std::printf("tarn-simd: stopped\n");
    std::fflush(stdout);
    return 0;
}
