// What the daemon tests share: a private temporary folder, a small studio, a server on a thread of the test,
// and the isochronous-resource steps a bus client takes through the daemon.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "PlatformClock.h"
#include "fwsim/daemon/SimClient.h"
#include "fwsim/daemon/SimServer.h"

namespace daemontest {

// A folder of mode 0700 under /tmp, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The computer and two test nodes.
extern const char kTwoNodeScenario[];
std::unique_ptr<fwsim::Network> twoNodeNetwork();

// A started server serving on its own thread until destroyed.
class ServerThread {
public:
    ServerThread(fwsim::Network& network, fwsim::daemon::ServerOptions options);
    ~ServerThread();
    const std::string& startError() const { return m_startError; }
    fwsim::daemon::SimServer::Traffic traffic() const { return m_server.traffic(); }
    // The CPU time the server's thread has used so far (0 when it did not start).
    double cpuSeconds();

private:
    fwsim::daemon::SimServer m_server;
    std::string m_startError;
    std::thread m_thread;
};

fwsim::daemon::ServerOptions optionsFor(const std::string& socketPath);

// Reads what a pipe holds until `done` says enough or the pipe ends; false when the bound (10 s) passed first.
bool readUntil(int fd, std::string& text, const std::function<bool(const std::string&)>& done);
bool endsWithLine(const std::string& text);

// The daemon program (tarn-simd at `program`) serving the scenario file on the socket, with its standard output
// and error on pipes; killed when destroyed.
class Daemon {
public:
    Daemon(const std::string& program, const std::string& socket, const std::string& scenario,
           bool virtualTime = true);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // The first line on standard output, or empty when none came within the bound.
    std::string startLine();
    // Standard output and error to their end, then the exit status.
    int waitForExit(std::string& out, std::string& err);
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_stdout;
    std::string m_stderr;
};

// The two-node network served on a socket under a temporary folder, on virtual time, while it lives; keeping
// its nodes' and services' logs when asked.
struct ServedStudio {
    explicit ServedStudio(bool keepLogs = false);
    platform::VirtualTimeScope virtualTime;
    TempFolder folder;
    std::unique_ptr<fwsim::Network> network;
    std::string socket;
    std::unique_ptr<ServerThread> server;
};

// CHANNELS_AVAILABLE_HI and _LO as the isochronous resource manager has them.
UInt32 channelsHi(fwsim::daemon::SimClient& client);
UInt32 channelsLo(fwsim::daemon::SimClient& client);
// Takes the channel (0-31) with a compare-and-swap at the resource manager, as a bus client does; the status.
IOReturn allocateChannel(fwsim::daemon::SimClient& client, UInt8 channel);
// BANDWIDTH_AVAILABLE as the isochronous resource manager has it.
UInt32 bandwidthAvailable(fwsim::daemon::SimClient& client);
// Takes that many bandwidth units with a compare-and-swap at the resource manager; the status.
IOReturn allocateBandwidth(fwsim::daemon::SimClient& client, UInt32 units);
// Gives the channel (0-31), or that many units, back the same way.
IOReturn releaseChannel(fwsim::daemon::SimClient& client, UInt8 channel);
IOReturn releaseBandwidth(fwsim::daemon::SimClient& client, UInt32 units);
// Opens the stream device and calls its open selector; the selector's status (the connection in `connection`).
IOReturn openStreamDevice(fwsim::daemon::SimClient& client, UInt32& connection);
IOReturn callOpen(fwsim::daemon::SimClient& client, UInt32 connection);

}  // namespace daemontest
