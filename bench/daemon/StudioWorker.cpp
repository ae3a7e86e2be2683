/*
 * Holds both ends of a conversation over a socket pair: StudioWorker forks and re-executes the
 * running program, and runStudioWorker answers from the child. The child builds the studio, a
 * Session and its patch before it writes its first line, and the parent's constructor blocks until
 * that line arrives. From then on run() writes one command and blocks for one reply, so the two
 * sides stay in step. Timed commands pass through timed(), whose figures answer() prints in the
 * order run() parses them. Closing the parent's socket ends the child's loop, which lets the
 * destructor reap the process.
 */
#include "StudioWorker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "CPlugInManager.h"
#include "ETarnException.h"
#include "FailureText.h"
#include "HALPlugInInterfaces.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "NetworkSummary.h"
#include "PatchSection.h"
#include "SimulatedStudio.h"
#include "StudioPatch.h"
#include "TarnTestRoot.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/network/Network.h"

namespace studiobench {

namespace {

const char kTransporterFolder[] = "/Library/Application Support/Tarn/HAL";
const char kStreamDevicePlugIns[] = "/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns";
constexpr char kSocketVariable[] = "TARN_SIM_SOCKET";

// The transactions the nodes of the process's own network logged since the last look (none on the daemon's).
long takeTransactions() {
    fwsim::Network* network = fwsim::Network::active();
    if (network == nullptr) return 0;
    // Held across both the count and the clearing, so a thread that logs under this mutex cannot
    // slip a transaction in between and have it lost.
    std::lock_guard lock(network->mutex());
    long count = 0;
    for (std::size_t c = 0; c < network->controllerCount(); ++c) {
        for (fwsim::Node* node : network->controller(c).bus().nodes()) {
            count += static_cast<long>(node->log().size());
            node->clearLog();
        }
    }
    return count;
}

double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A timed step: the wall and CPU time `step` takes, and the transactions of the process's own network.
template <class F>
void timed(WorkerFigures& figures, F&& step) {
    // Throws away what was logged before the step. It runs before the clocks are read, as the
    // second count runs after them, so walking the logs is not charged to the step. If the step
    // throws, the figures stay as they were.
    takeTransactions();
    const double wall = seconds(CLOCK_MONOTONIC);
    const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    step();
    figures.wallSeconds = seconds(CLOCK_MONOTONIC) - wall;
    figures.cpuSeconds = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    figures.transactions = takeTransactions();
}

// The service with the bus manager of the first bus, given back as the demo does.
class Session {
public:
    Session() : m_service(VelmorTarn::createtCMS()) {}
    ~Session() {
        // The bus managers go while the service still exists; m_plugIns is alive here too, since
        // members are destroyed after this body.
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void enumerate(WorkerFigures& figures) {
        timed(figures, [&] { m_service->enumerateAndCreateBusManagers(&m_plugIns, m_busManagers); });
        if (m_busManagers.empty()) throw std::runtime_error("the computer has no FireWire bus");
        figures.devices = devices();
    }
    // Connects the studio as the scenario's patch says and keeps the configuration that makes it.
    void patch(const demo::PatchSection& section) {
        demo::patchStudio(busManager(), section);
        // Read after patching, so the text describes the connected studio. The connection count
        // taken next is what apply() measures its result against.
        m_service->getConfiguration(m_configuration);
        m_connections = connections();
    }
    void disconnect() { m_service->disconnectAll(); }
    void apply(WorkerFigures& figures) {
        // Each Session starts with an empty configuration, so after release and enumerate an apply
        // is refused until patch has run again.
        if (m_configuration.empty()) throw std::runtime_error("nothing was patched to apply");
        timed(figures, [&] { m_service->setConfiguration(m_configuration, false, false, true); });
        figures.devices = devices();
        // Compares the number of connections: if patch() counted 12 and 11 exist now, the command
        // fails. Like the device count, this is done outside the timed part.
        if (connections() != m_connections) throw std::runtime_error("the configuration did not come back whole");
    }
    VelmorTarn::ItCMS& service() { return *m_service; }

private:
    VelmorTarn::ITarnBusManager& busManager() {
        if (m_busManagers.empty()) throw std::runtime_error("the bus was not enumerated");
        return *m_busManagers.front();
    }
    int devices() { return static_cast<int>(demo::studioDevices(busManager()).size()); }
    std::size_t connections() { return demo::NetworkSummary::of(busManager()).connections.size(); }

    VelmorTarn::ItCMS* m_service;
    CPlugInManager m_plugIns{"Tarn/HAL", IID_IHALFactory};
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
    std::string m_configuration;
    std::size_t m_connections = 0;
};

// send may accept only part of the text, so the loop goes on from what was sent. MSG_NOSIGNAL
// turns a closed peer into a false return, where SIGPIPE would by default kill the process. The
// line itself must hold no newline, as the reader splits there.
bool writeLine(int socket, const std::string& line) {
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string answer(const WorkerFigures& figures) {
    char line[128];
    std::snprintf(line, sizeof line, "done %.9f %.9f %d %ld", figures.wallSeconds, figures.cpuSeconds,
                  figures.devices, figures.transactions);
    return line;
}

}  // namespace

int runStudioWorker(int socket, const std::string& scenarioFile) {
    std::unique_ptr<Session> session;
    // Runs f, answering "error <why>" when the enabler or the worker throws.
    auto guarded = [&](auto&& f) -> std::string {
        try {
            return f();
        } catch (ETarnCode code) {
            // The session may not exist yet when its own construction throws, so the offending
            // device is asked for only when there is a service to ask.
            return "error " + demo::describeFailure(code, session ? session->service().getOffendingDevice() : nullptr);
        } catch (VelmorTarn::ETarnException& failure) {
            return "error " + demo::describeFailure(VelmorTarn::OSStatusOfETarnException(failure), nullptr);
        } catch (const std::exception& error) {
            return std::string("error ") + error.what();
        }
    };
    TarnTestRoot root;
    // Console output off, as the service starts by default: its trace lines cost what they cost a user.
    root.writeApplicationProperties({{"EnableConsoleDebugOutput", "0"}});
    root.installStagedBundles(kTransporterFolder);
    root.installStagedBundles(kStreamDevicePlugIns);
    // Optional because its constructor may throw inside guarded; left empty, it tells the command
    // loop that the studio did not start. It is declared out here so that it outlives the start-up
    // step.
    std::optional<demo::SimulatedStudio> studio;
    demo::PatchSection patch;
    const std::string ready = guarded([&] {
        studio.emplace(scenarioFile);
        patch = demo::readPatchSection(scenarioFile);
        WorkerFigures figures;
        session = std::make_unique<Session>();
        session->enumerate(figures);
        session->patch(patch);
        return "ready " + std::to_string(figures.devices);
    });
    if (!writeLine(socket, ready)) return 1;

    std::string pending;
    char buffer[256];
    for (;;) {
        // The stream keeps no message borders, so bytes gather in pending until a newline shows.
        // If "pa" and then "tch\nrel" arrive, the command is "patch" and "rel" waits for the rest.
        const std::size_t end = pending.find('\n');
        if (end == std::string::npos) {
            const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the benchmark is done
            pending.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        const std::string command = pending.substr(0, end);
        pending.erase(0, end + 1);
        const std::string reply = guarded([&] {
            if (!studio) throw std::runtime_error("the studio did not start");
            WorkerFigures figures;
            if (command == "release") {
                // Leaves the network as a fresh start finds it: nothing connected, nobody managing it.
                if (session) session->disconnect();
                // Reached only if disconnecting did not throw; otherwise the session is kept and
                // release can be sent again. With no session, release still answers done.
                session.reset();
            } else if (command == "enumerate") {
                // Without this, the assignment would create the new service first and then destroy
                // the old Session, whose destructor calls releaseCMS.
                if (session) throw std::runtime_error("a service is running: release it first");
                session = std::make_unique<Session>();
                session->enumerate(figures);
            } else if (!session) {
                // Stands before the commands below so that they can use session without a check of
                // their own.
                throw std::runtime_error("no service: enumerate first");
            } else if (command == "patch") {
                session->patch(patch);
            } else if (command == "disconnect") {
                session->disconnect();
            } else if (command == "apply") {
                session->apply(figures);
            } else {
                throw std::runtime_error("unknown command \"" + command + "\"");
            }
            return answer(figures);
        });
        if (!writeLine(socket, reply)) break;
    }
    // Locals die in reverse order of declaration, so without this the studio and the test root
    // would be gone before the session was given back.
    session.reset();
    return 0;
}

StudioWorker::StudioWorker(const std::string& scenarioFile, const std::string& daemonSocket) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        m_why = std::string("socketpair: ") + std::strerror(errno);
        return;
    }
    // The descriptor keeps its number across fork and exec, so it can travel as a word of the
    // command line.
    const std::string childEnd = std::to_string(ends[1]);
    m_pid = fork();
    if (m_pid == 0) {
        // The child keeps its end across exec; the link to the daemon is chosen from the environment at its first
        // IOKit call.
        close(ends[0]);
        const int flags = fcntl(ends[1], F_GETFD);
        fcntl(ends[1], F_SETFD, flags & ~FD_CLOEXEC);
        // An inherited value must be removed, or a worker meant to have its own network would
        // still find a daemon's socket named.
        if (daemonSocket.empty())
            unsetenv(kSocketVariable);
        else
            setenv(kSocketVariable, daemonSocket.c_str(), 1);
        const char* argv[] = {"studio-worker", kWorkerFlag, childEnd.c_str(), scenarioFile.c_str(), nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(argv));
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent.
        _exit(127);
    }
    // While the parent held this end too, its recv would never report the end of the stream after
    // the child died.
    close(ends[1]);
    if (m_pid < 0) {
        close(ends[0]);
        m_why = std::string("fork: ") + std::strerror(errno);
        return;
    }
    m_socket = ends[0];
    std::string line;
    if (!readLine(line)) return;
    if (line.rfind("ready ", 0) != 0) {
        m_why = line;
        return;
    }
    // Skips the six characters of "ready ", so "ready 4" gives 4.
    m_devices = std::atoi(line.c_str() + 6);
}

StudioWorker::~StudioWorker() {
    // Must come before waitpid: the worker waits in recv for a command, and both processes would
    // block for good.
    if (m_socket >= 0) close(m_socket);  // the worker ends when it reads the end of its input
    if (m_pid > 0) {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool StudioWorker::readLine(std::string& line) {
    char buffer[256];
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        // Bytes past the newline stay in m_pending for the next call.
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_why = "the worker ended";
            return false;
        }
        m_pending.append(buffer, static_cast<std::size_t>(n));
    }
}

bool StudioWorker::run(const std::string& command, WorkerFigures& figures) {
    // A failed start is refused here, which keeps the constructor's reason in m_why.
    if (m_socket < 0 || m_devices == 0) return false;
    if (!writeLine(m_socket, command)) {
        m_why = "the worker ended";
        return false;
    }
    std::string line;
    if (!readLine(line)) return false;
    std::istringstream words(line);
    std::string word;
    words >> word;
    // An error reply leaves figures untouched and the worker running, so another command may
    // follow.
    if (word != "done") {
        m_why = line;
        return false;
    }
    words >> figures.wallSeconds >> figures.cpuSeconds >> figures.devices >> figures.transactions;
    return true;
}

}  // namespace studiobench
