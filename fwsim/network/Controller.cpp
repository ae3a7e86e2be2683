/*
 * Ties one bus to the registry. The constructor sets up the computer's node, its services and the
 * controller's entry, then listens for resets; each reset report goes to onReset, which removes
 * entries of nodes that left, publishes those that joined and refreshes the properties of all
 * present. m_nodeEntries, from GUID to entry, is the shared record of who is on the bus: lookups,
 * AV/C units and MIDI devices all go through it. Nodes therefore have no entry until the first
 * reset.
 */
#include "fwsim/network/Controller.h"

#include <cstring>

#include "fwsim/kernel/AsyncReceiver.h"
#include "fwsim/kernel/MIDIDeviceService.h"
#include "fwsim/kernel/StreamDevice.h"

namespace fwsim {

namespace {

// Class chains of the registry entries, most derived first.
const std::vector<std::string> kControllerClasses = {"IOFireWireController", "IOService"};
const std::vector<std::string> kLocalNodeClasses = {"IOFireWireLocalNode", "IOFireWireNub", "IOService"};
const std::vector<std::string> kDeviceNodeClasses = {"IOFireWireDevice", "IOFireWireNub", "IOService"};
// The name comes from the service class itself, so the registry entry and the service cannot
// disagree.
const std::vector<std::string> kStreamDeviceClasses = {StreamDevice::kClassName, "IOService"};
const std::vector<std::string> kAsyncReceiverClasses = {AsyncReceiverService::kClassName, "IOService"};
const std::vector<std::string> kAvcUnitClasses = {"IOFireWireAVCUnit", "IOService"};
const std::vector<std::string> kMIDIDeviceClasses = {MIDIDeviceService::kClassName, "IOService"};

constexpr char kGuidProperty[] = "GUID";
constexpr char kNodeIdProperty[] = "FireWire Node ID";
constexpr char kSelfIdsProperty[] = "FireWire Self IDs";
// The speed code (0 S100 .. 3 S800) of the path from the computer to the node.
constexpr char kSpeedProperty[] = "FireWire Speed";
constexpr char kTypeProperty[] = "Type";

}  // namespace

// The reset observer is added last, when the computer's node, the services and the controller's
// entry that onReset works with are in place.
Controller::Controller(std::size_t index, const Computer& description, Registry& registry,
                       std::shared_ptr<std::recursive_mutex> mutex)
    : m_index(index), m_registry(registry), m_bus(std::move(mutex)) {
    auto computer = std::make_unique<ComputerModel>(description);
    // The plain pointer is taken before ownership moves into the node, which keeps the model alive
    // from then on.
    m_computer = computer.get();
    m_computerNode = &m_bus.addNode(std::make_unique<Node>(description.guid, description.speed, std::move(computer)));
    m_streamDevice = std::make_shared<StreamDevice>(description.guid, static_cast<UInt32>(description.speed));
    m_asyncReceiver = std::make_shared<AsyncReceiverService>(m_bus, *m_computer);
    // The root is the parent in both planes, service and FireWire.
    m_entry = m_registry.add(kControllerClasses, m_registry.root(), m_registry.root());
    m_resetObserver = m_bus.addResetObserver([this](const ResetReport& report) { onReset(report); });
}

// The observer goes first, so that no reset can call into a controller being destroyed. Removing
// the entry also removes everything below it in the service plane.
Controller::~Controller() {
    m_bus.removeResetObserver(m_resetObserver);
    m_registry.remove(m_entry);
}

Node& Controller::addNode(UInt64 guid, Speed speed, std::unique_ptr<DeviceModel> model) {
    return m_bus.addNode(std::make_unique<Node>(guid, speed, std::move(model)));
}

EntryId Controller::entryOf(UInt64 guid) const {
    std::lock_guard lock(m_bus.mutex());
    auto it = m_nodeEntries.find(guid);
    return it == m_nodeEntries.end() ? kNoEntry : it->second;
}

// The map is keyed by GUID, so the reverse lookup walks it. The controller's own entry is not in
// the map and yields nullopt.
std::optional<UInt64> Controller::guidOf(EntryId entry) const {
    std::lock_guard lock(m_bus.mutex());
    for (const auto& [guid, id] : m_nodeEntries)
        if (id == entry) return guid;
    return std::nullopt;
}

void Controller::overrideSelfIds(std::optional<std::vector<UInt8>> bytes) {
    std::lock_guard lock(m_bus.mutex());
    m_selfIdsOverride = std::move(bytes);
    // Published at once, without waiting for a reset; clearing the override brings back the bus's
    // real self-IDs the same way.
    publishSelfIds();
}

EntryId Controller::addAvcUnit(UInt64 guid) {
    std::lock_guard lock(m_bus.mutex());
    auto it = m_nodeEntries.find(guid);
    if (it == m_nodeEntries.end()) return kNoEntry;
    // Without a FireWire parent the unit appears in the service plane alone. That is enough for it
    // to go with its node, because removal follows the service plane.
    const EntryId unit = m_registry.add(kAvcUnitClasses, it->second);
    m_registry.setProperty(unit, kGuidProperty, Property::ofNumber(guid, 64));
    return unit;
}

void Controller::publishSelfIds() {
    std::vector<UInt8> bytes;
    if (m_selfIdsOverride) {
        bytes = *m_selfIdsOverride;
    } else {
        // The property holds the self-ID quadlets as host numbers, one after the other.
        const std::vector<UInt32> selfIds = m_bus.selfIds();
        // Four bytes for each quadlet: 3 self-IDs make 12 bytes.
        bytes.resize(selfIds.size() * 4);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(bytes.data(), selfIds.data(), bytes.size());
    }
    m_registry.setProperty(m_entry, kSelfIdsProperty, Property::ofData(std::move(bytes)));
}

// The properties and the service are attached before registerService, because that call runs the
// publish listeners, and they may look at the entry straight away.
MIDIDeviceService& Controller::publishMIDIDevice(const MIDIDeviceDescription& description) {
    std::lock_guard lock(m_bus.mutex());
    auto device = std::make_shared<MIDIDeviceService>(description, m_bus.mutex());
    auto local = m_nodeEntries.find(m_computerNode->guid());
    // Before the computer's node has joined the bus the controller's entry stands in as parent.
    const EntryId parent = local == m_nodeEntries.end() ? m_entry : local->second;
    const EntryId id = m_registry.add(kMIDIDeviceClasses, parent);
    m_registry.setProperty(id, kGuidProperty, Property::ofNumber(description.guid, 64));
    m_registry.setProperty(id, kTypeProperty, Property::ofNumber(description.type, 32));
    m_registry.attachKernelService(id, device);
    m_midiDevices.emplace_back(id, device);
    m_registry.registerService(id);
    return *device;
}

void Controller::terminateMIDIDevice(const MIDIDeviceService& device) {
    std::lock_guard lock(m_bus.mutex());
    // Matched by the object's address, not its GUID, so two devices with the same description stay
    // distinct. A device that is not in the list is ignored.
    for (auto it = m_midiDevices.begin(); it != m_midiDevices.end(); ++it)
        if (it->second.get() == &device) {
            m_registry.remove(it->first);
            // Kept alive: a client may still hold the service through its connection.
            it->first = kNoEntry;
            return;
        }
}

// Gives a node that has just joined its entry in both planes. The node id and speed are left to
// onReset, which sets them for joined and remaining nodes alike.
void Controller::publishNode(Node& node) {
    const bool local = &node == m_computerNode;
    const EntryId id = m_registry.add(local ? kLocalNodeClasses : kDeviceNodeClasses, m_entry, m_entry);
    m_registry.setProperty(id, kGuidProperty, Property::ofNumber(node.guid(), 64));
    m_nodeEntries[node.guid()] = id;
    if (local) {
        // The service entries are new each time the computer's node joins, since the old ones went
        // with its previous entry, but the service objects attached to them are the same ones and
        // keep their state.
        m_streamDeviceEntry = m_registry.add(kStreamDeviceClasses, id);
        m_registry.attachKernelService(m_streamDeviceEntry, m_streamDevice);
        m_asyncReceiverEntry = m_registry.add(kAsyncReceiverClasses, id);
        m_registry.attachKernelService(m_asyncReceiverEntry, m_asyncReceiver);
    }
}

// The order matters: departures are handled before arrivals, and the topology message is sent once
// all entries and properties are up to date, so a client that reads the registry on hearing it
// sees the new bus.
void Controller::onReset(const ResetReport& report) {
    // The computer's node hears first that the bus is being reset (it has no entry before it joins).
    const auto local = m_nodeEntries.find(m_computerNode->guid());
    if (local != m_nodeEntries.end()) m_registry.postMessage(local->second, kIOMessageServiceIsSuspended);
    publishSelfIds();

    for (UInt64 guid : report.left) {
        auto it = m_nodeEntries.find(guid);
        if (it == m_nodeEntries.end()) continue;
        // Sent before the removal, because removing an entry also drops the interests registered
        // on it.
        m_registry.postMessage(it->second, kIOFWMessageServiceIsRequestingClose);
        m_registry.remove(it->second);
        // Forgetting the GUID makes a node that returns later count as joined and get a new entry.
        m_nodeEntries.erase(it);
    }
    for (Node* node : m_bus.nodes()) {
        // Decided before publishNode, which adds the GUID to the map and would make every node
        // look as if it had stayed.
        const bool joined = !m_nodeEntries.count(node->guid());
        if (joined) publishNode(*node);
        const EntryId id = m_nodeEntries[node->guid()];
        m_registry.setProperty(id, kNodeIdProperty, Property::ofNumber(node->nodeId(), 16));
        // Recomputed at each reset for every node, because the path can change even for a node
        // that stayed.
        const Speed speed = m_bus.pathSpeed(m_computerNode->physicalId(), node->physicalId());
        m_registry.setProperty(id, kSpeedProperty, Property::ofNumber(static_cast<UInt64>(speed), 32));
        if (!joined) m_registry.postMessage(id, kIOMessageServiceIsResumed);
    }
    // The new topology is announced on the computer's node, the one node every client of this computer watches
    // (on the controller while the computer is off the bus). Announced on both, a client that watches both (the
    // enabler does: the controller as its bus, the computer's node as one of its open nodes) would take every
    // reset twice.
    const auto computer = m_nodeEntries.find(m_computerNode->guid());
    m_registry.postMessage(computer != m_nodeEntries.end() ? computer->second : m_entry, kIOFWMessageTopologyChanged);
}

}  // namespace fwsim
