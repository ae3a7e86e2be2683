/*
 * Runs a simulated FireWire daemon for tests in two ways: as a server on a thread inside the test
 * process, or as a spawned program whose output is read through pipes. Both can serve the same
 * small scenario from a temporary folder. The resource helpers speak to either through a client,
 * each change being a register read followed by a compare-and-swap on the value read. Setup
 * failures are thrown as exceptions, while refusals by the bus or a service come back as a status
 * that a test can check.
 */
#include "DaemonTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ScenarioLoader.h"

extern char** environ;

namespace daemontest {

using namespace fwsim;

namespace {

// Bounds each poll rather than a whole read, so every piece of output that arrives starts the wait
// afresh.
constexpr int kPipeBoundMs = 10000;

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/tarn-simd-test-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = name;
}

TempFolder::~TempFolder() {
    // With an error code, remove_all reports a file system failure there instead of throwing out
    // of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

const char kTwoNodeScenario[] = R"({
  "name": "Two test nodes",
  "controllers": [
    { "computer": { "guid": "0x000A2700000000AA" },
      "nodes": [
        { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
        { "model": "testnode", "guid": "0x4C7E1500000000B2", "params": { "modelName": "Right" } }
      ] }
  ]
})";

std::unique_ptr<Network> twoNodeNetwork() {
    ScenarioLoad load = loadScenarioText(kTwoNodeScenario, "two-nodes.json");
    if (!load.network) throw std::runtime_error(load.error);
    // The network is a member of a local, which a return does not move by itself; a unique_ptr
    // cannot be copied.
    return std::move(load.network);
}

daemon::ServerOptions optionsFor(const std::string& socketPath) {
    daemon::ServerOptions options;
    options.socketPath = socketPath;
    options.allowedUid = geteuid();
    options.virtualTime = true;
    return options;
}

namespace {

daemon::ServerOptions keepingLogs(daemon::ServerOptions options, bool keepLogs) {
    options.keepLogs = keepLogs;
    return options;
}

}  // namespace

// The members are built in the order the struct declares them: virtual time first, the folder
// before the socket path inside it, the network before the server that refers to it. Destruction
// runs backwards, so the server's thread has ended before the network and folder go.
ServedStudio::ServedStudio(bool keepLogs)
    : network(twoNodeNetwork()),
      socket(folder.path() + "/simd.sock"),
      server(std::make_unique<ServerThread>(*network, keepingLogs(optionsFor(socket), keepLogs))) {}

ServerThread::ServerThread(Network& network, daemon::ServerOptions options) : m_server(network, std::move(options)) {
    // Starting on the caller's thread means the error text is settled when the constructor
    // returns; a server that failed to start gets no thread.
    m_startError = m_server.start();
    if (m_startError.empty()) m_thread = std::thread([this] { m_server.serve(); });
}

double ServerThread::cpuSeconds() {
    clockid_t clock;
    timespec used{};
    // joinable is asked first because a thread that was never started has no handle to query.
    // Seconds and nanoseconds are then joined: 2 s and 500000000 ns give 2.5.
    if (!m_thread.joinable() || pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

ServerThread::~ServerThread() {
    // The stop must precede the join, which waits for serve() to return; destroying a thread still
    // joinable would end the process.
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
}

namespace {

UInt16 resourceManager(daemon::SimClient& client) {
    const wire::BusInfoReply info = client.busInfo();
    if (info.resourceManagerId == 0xFFFF) throw std::runtime_error("the bus has no resource manager");
    return info.resourceManagerId;
}

UInt32 readRegister(daemon::SimClient& client, UInt64 offset) {
    wire::TransactionRequest read;
    read.kind = static_cast<UInt8>(TxKind::ReadQuadlet);
    // Looked up afresh for each request, since a bus reset may give the role to another node or
    // renumber it.
    read.destination = resourceManager(client);
    read.offset = offset;
    const wire::TransactionReply reply = client.transaction(read);
    if (reply.status != kIOReturnSuccess) throw std::runtime_error("a resource register cannot be read");
    return reply.quadlet;
}

// One compare-and-swap of a resource register from the value read before it, as a bus client makes it.
IOReturn swapRegister(daemon::SimClient& client, UInt64 offset, UInt32 (*change)(UInt32 value, UInt32 by), UInt32 by) {
    const UInt32 before = readRegister(client, offset);
    wire::TransactionRequest lock;
    lock.kind = static_cast<UInt8>(TxKind::Lock32);
    lock.destination = resourceManager(client);
    lock.offset = offset;
    lock.generation = client.busInfo().generation;
    lock.failOnReset = true;
    lock.expected = before;
    lock.replacement = change(before, by);
    const wire::TransactionReply reply = client.transaction(lock);
    if (reply.status != kIOReturnSuccess) return reply.status;
    // A lock that finds another value still completes successfully, so only the old value tells
    // whether the swap took place. If 0xFFFFFFFF was read but another client has since taken
    // channel 9, old is 0xFFBFFFFF and the result is kIOReturnCannotLock; nothing is retried here.
    return reply.old == before ? kIOReturnSuccess : kIOReturnCannotLock;
}

}  // namespace

UInt32 channelsHi(daemon::SimClient& client) { return readRegister(client, kChannelsAvailableHiOffset); }

UInt32 channelsLo(daemon::SimClient& client) { return readRegister(client, kChannelsAvailableLoOffset); }

UInt32 bandwidthAvailable(daemon::SimClient& client) { return readRegister(client, kBandwidthAvailableOffset); }

// Channel 0 is the top bit and a set bit means free: channel 7 clears 0x01000000, turning
// 0xFFFFFFFF into 0xFEFFFFFF. The shift is defined only up to 31.
IOReturn allocateChannel(daemon::SimClient& client, UInt8 channel) {
    return swapRegister(
        client, kChannelsAvailableHiOffset, [](UInt32 value, UInt32 c) { return value & ~(0x80000000u >> c); }, channel);
}

// The subtraction is unsigned, so the caller must ask for no more than is left: 320 out of 1000
// leaves 680.
IOReturn allocateBandwidth(daemon::SimClient& client, UInt32 units) {
    return swapRegister(client, kBandwidthAvailableOffset, [](UInt32 value, UInt32 n) { return value - n; }, units);
}

IOReturn releaseChannel(daemon::SimClient& client, UInt8 channel) {
    return swapRegister(
        client, kChannelsAvailableHiOffset, [](UInt32 value, UInt32 c) { return value | (0x80000000u >> c); }, channel);
}

IOReturn releaseBandwidth(daemon::SimClient& client, UInt32 units) {
    return swapRegister(client, kBandwidthAvailableOffset, [](UInt32 value, UInt32 n) { return value + n; }, units);
}

IOReturn callOpen(daemon::SimClient& client, UInt32 connection) {
    wire::ServiceCallRequest open;
    open.connection = connection;
    open.selector = 0;
    return client.call(open).status;
}

IOReturn openStreamDevice(daemon::SimClient& client, UInt32& connection) {
    const wire::ServiceOpenedReply opened = client.openService(wire::ServiceKind::StreamDevice);
    if (opened.status != kIOReturnSuccess) return opened.status;
    // Stored before the open selector is called, so a caller refused exclusive access still holds
    // the connection and can try callOpen on it again later.
    connection = opened.connection;
    return callOpen(client, connection);
}

bool readUntil(int fd, std::string& text, const std::function<bool(const std::string&)>& done) {
    // Text kept from an earlier read is tested first, so a condition already met returns without
    // waiting.
    while (!done(text)) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, kPipeBoundMs) <= 0) return false;
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // At the end of the pipe the text so far decides, which makes a predicate that is never
        // satisfied return false even after reading everything.
        if (n <= 0) return done(text);
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

bool endsWithLine(const std::string& text) { return !text.empty() && text.back() == '\n'; }

Daemon::Daemon(const std::string& program, const std::string& socket, const std::string& scenario, bool virtualTime) {
    int out[2];
    int err[2];
    // Close-on-exec keeps these descriptors out of the daemon; the copies dup2 makes on its
    // standard output and error do not inherit the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        // Settings inherited from whoever runs the tests are dropped, so the daemon sees only the
        // TARN_SIM_ variables added below.
        if (line.rfind("TARN_SIM_", 0) != 0) environment.push_back(line);
    }
    environment.push_back("TARN_SIM_SOCKET=" + socket);
    environment.push_back("TARN_SIM_SCENARIO=" + scenario);
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete, because a later push_back could move the
    // strings they point into.
    for (std::string& line : environment) envp.push_back(line.data());
    envp.push_back(nullptr);
    std::string path = program;
    char option[] = "--virtual-time";
    // On real time the option's place holds the null that ends the list.
    char* argv[] = {path.data(), virtualTime ? option : nullptr, nullptr};
    const int spawned = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must let go of the write ends, or its reads would never see the pipes end when
    // the daemon exits.
    close(out[1]);
    close(err[1]);
    m_out = out[0];
    m_err = err[0];
    if (spawned != 0) throw std::runtime_error("tarn-simd cannot be started");
}

Daemon::~Daemon() {
    // waitForExit resets the pid once the process is reaped, so a number the system may have
    // reused is not signalled.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_out);
    close(m_err);
}

std::string Daemon::startLine() {
    // What is read stays in the member, so waitForExit later returns the start line along with the
    // rest.
    readUntil(m_out, m_stdout, endsWithLine);
    return m_stdout;
}

int Daemon::waitForExit(std::string& out, std::string& err) {
    const auto never = [](const std::string&) { return false; };
    readUntil(m_out, m_stdout, never);
    readUntil(m_err, m_stderr, never);
    out = m_stdout;
    err = m_stderr;
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    // A daemon ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace daemontest
