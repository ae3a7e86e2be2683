/*
 * Builds simulated networks for tests and gives typed access to what is on them. A network comes
 * from one of two paths: a computer and its devices are added one by one and then started, or the
 * scenario loader hands over a finished network that only has to be made the active one. Lookups
 * go from a controller's bus to a node by its present physical id and then to its device model,
 * and throw std::out_of_range when there is no match. Transactions and time steps go to the bus of
 * one chosen controller.
 */
#include "fwsim/testing/SimNetwork.h"

#include "PlatformClock.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace fwsim {

namespace {
constexpr UInt64 kFirstTestGuid = 0x4C7E150000000001ull;

// Whatever links the test builder builds the networks it runs on, before or after its first IOKit call: the
// stand-in must never slip the built-in studio in under it.
const bool kNetworksComeFromTheBuilder = (Network::setStudioOnFirstUse(false), true);
}  // namespace

SimNetwork::SimNetwork(const Computer& computer) : m_network(std::make_unique<Network>()) {
    m_network->addController(computer);
}

// The loader has already run the power-on bus resets, so this path skips start() and its
// additional reset.
SimNetwork::SimNetwork(std::unique_ptr<Network> network) : m_network(std::move(network)) { m_network->activate(); }

SimNetwork::SimNetwork(SimNetwork&& other) noexcept = default;
SimNetwork& SimNetwork::operator=(SimNetwork&& other) noexcept = default;
SimNetwork::~SimNetwork() = default;

void SimNetwork::addDevice(UInt64 guid, Speed speed, std::unique_ptr<DeviceModel> model) {
    ++m_devices;
    // The count also rises for a device that brings its own GUID, so the generated number follows
    // the device's position: after one device with a GUID, the next without one gets
    // 0x4C7E150000000002.
    controller().addNode(guid != 0 ? guid : kFirstTestGuid + m_devices - 1, speed, std::move(model));
}

// Call this once the devices are added, so that the power-on reset finds them on the bus.
void SimNetwork::start() {
    m_network->start();
    m_network->activate();
}

SimNetwork SimNetwork::fromScenarioFile(const std::string& path) {
    ScenarioLoad load = loadScenarioFile(path);
    if (!load.network) throw std::runtime_error(load.error);
    return SimNetwork(std::move(load.network));
}

SimNetwork SimNetwork::fromScenarioText(const std::string& json) {
    ScenarioLoad load = loadScenarioText(json, "scenario");
    if (!load.network) throw std::runtime_error(load.error);
    return SimNetwork(std::move(load.network));
}

SimNetwork SimNetwork::defaultStudio() { return fromScenarioFile(TARN_STUDIO_SCENARIO); }

Node& SimNetwork::node(UInt8 physicalId, std::size_t controller) {
    Node* n = bus(controller).nodeByPhysicalId(physicalId);
    if (n == nullptr) throw std::out_of_range("no node with physical id " + std::to_string(physicalId));
    return *n;
}

TestNodeModel& SimNetwork::testNode(UInt8 physicalId, std::size_t controller) {
    // A node with no model fails here as well, because dynamic_cast of a null pointer gives null.
    auto* model = dynamic_cast<TestNodeModel*>(node(physicalId, controller).model());
    if (model == nullptr) throw std::out_of_range("node " + std::to_string(physicalId) + " is not a test node");
    return *model;
}

KsvModel& SimNetwork::ksv(UInt8 physicalId, std::size_t controller) {
    auto* model = dynamic_cast<KsvModel*>(node(physicalId, controller).model());
    if (model == nullptr) throw std::out_of_range("node " + std::to_string(physicalId) + " is not a KSV device");
    return *model;
}

void SimNetwork::advanceMs(UInt64 ms, std::size_t controller) {
    // The clock is moved first, so that events falling inside the step count as due. Only the
    // chosen controller's bus is run here, although the clock is shared.
    platform::Clock::advanceUs(ms * 1000);
    bus(controller).runDueEvents();
}

HB7DeviceModel& SimNetwork::hb7(UInt8 physicalId, std::size_t controller) {
    auto* model = dynamic_cast<HB7DeviceModel*>(node(physicalId, controller).model());
    if (model == nullptr) throw std::out_of_range("node " + std::to_string(physicalId) + " is not an HB7 device");
    return *model;
}

VTR08DeviceModel& SimNetwork::vtr08(UInt8 physicalId, std::size_t controller) {
    auto* model = dynamic_cast<VTR08DeviceModel*>(node(physicalId, controller).model());
    if (model == nullptr) throw std::out_of_range("node " + std::to_string(physicalId) + " is not a VTR08 device");
    return *model;
}

AsyncPortModel& SimNetwork::asyncPort(UInt8 physicalId, std::size_t controller) {
    auto* model = dynamic_cast<AsyncPortModel*>(node(physicalId, controller).model());
    if (model == nullptr)
        throw std::out_of_range("node " + std::to_string(physicalId) + " is not an asynchronous-port device");
    return *model;
}

Response SimNetwork::fromComputer(Request request, std::size_t controller) {
    // Any source the caller set is replaced. The id is read for each call, and the request is a
    // copy, so a test can send the same Request again.
    request.source = computer(controller).nodeId();
    return bus(controller).execute(request);
}

}  // namespace fwsim
