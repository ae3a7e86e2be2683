#include "DaemonTestSupport.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "fwsim/bus/FwAddress.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace daemontest {

using namespace fwsim;

TempFolder::TempFolder() {
    char name[] = "/tmp/tarn-simd-test-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = name;
}

TempFolder::~TempFolder() {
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
    return std::move(load.network);
}

daemon::ServerOptions optionsFor(const std::string& socketPath) {
    daemon::ServerOptions options;
    options.socketPath = socketPath;
    options.allowedUid = geteuid();
    options.virtualTime = true;
    return options;
}

ServedStudio::ServedStudio()
    : network(twoNodeNetwork()),
      socket(folder.path() + "/simd.sock"),
      server(std::make_unique<ServerThread>(*network, optionsFor(socket))) {}

ServerThread::ServerThread(Network& network, daemon::ServerOptions options) : m_server(network, std::move(options)) {
    m_startError = m_server.start();
    if (m_startError.empty()) m_thread = std::thread([this] { m_server.serve(); });
}

double ServerThread::cpuSeconds() {
    clockid_t clock;
    timespec used{};
    if (!m_thread.joinable() || pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

ServerThread::~ServerThread() {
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
    return reply.old == before ? kIOReturnSuccess : kIOReturnCannotLock;
}

}  // namespace

UInt32 channelsHi(daemon::SimClient& client) { return readRegister(client, kChannelsAvailableHiOffset); }

UInt32 bandwidthAvailable(daemon::SimClient& client) { return readRegister(client, kBandwidthAvailableOffset); }

IOReturn allocateChannel(daemon::SimClient& client, UInt8 channel) {
    return swapRegister(
        client, kChannelsAvailableHiOffset, [](UInt32 value, UInt32 c) { return value & ~(0x80000000u >> c); }, channel);
}

IOReturn allocateBandwidth(daemon::SimClient& client, UInt32 units) {
    return swapRegister(client, kBandwidthAvailableOffset, [](UInt32 value, UInt32 n) { return value - n; }, units);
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
    connection = opened.connection;
    return callOpen(client, connection);
}

}  // namespace daemontest
