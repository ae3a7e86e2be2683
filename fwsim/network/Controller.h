// One FireWire controller of the computer: its bus, the computer's own node on it, the kernel services that serve
// it (the stream device and the asynchronous receiver, both children of the computer's node), and their registry
// entries. After every bus reset it brings the registry up to date and posts the
// interest messages: suspended (0xE0000020) on the computer's node first, requesting close (0xE00087D0) on a node
// that left, whose entry is then terminated, resumed (0xE0000030) on every node that stayed, and last topology
// changed (0xE00087D2) on the computer's node (on the controller while the computer is off the bus).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "fwsim/bus/Bus.h"
#include "fwsim/network/ComputerModel.h"
#include "fwsim/registry/Registry.h"

namespace fwsim {

class StreamDevice;
class AsyncReceiverService;
class MIDIDeviceService;
struct MIDIDeviceDescription;

class Controller {
public:
    Controller(std::size_t index, const Computer& description, Registry& registry,
               std::shared_ptr<std::recursive_mutex> mutex);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    std::size_t index() const { return m_index; }
    Bus& bus() { return m_bus; }
    ComputerModel& computer() { return *m_computer; }
    Node& computerNode() { return *m_computerNode; }
    StreamDevice& streamDevice() { return *m_streamDevice; }
    AsyncReceiverService& asyncReceiver() { return *m_asyncReceiver; }

    // Adds a device node (it joins at the next bus reset).
    Node& addNode(UInt64 guid, Speed speed, std::unique_ptr<DeviceModel> model);

    EntryId entry() const { return m_entry; }
    EntryId streamDeviceEntry() const { return m_streamDeviceEntry; }
    EntryId asyncReceiverEntry() const { return m_asyncReceiverEntry; }
    // A kernel MIDI service ("Velmor1394MIDIDevice") below the computer's node, with the registry properties
    // "GUID" and "Type", registered (publish notifications). Terminating it removes the entry (terminate
    // notifications); the service object lives on for connections still open.
    MIDIDeviceService& publishMIDIDevice(const MIDIDeviceDescription& description);
    void terminateMIDIDevice(const MIDIDeviceService& device);

    // The node's service entry while it is on the bus, else kNoEntry.
    EntryId entryOf(UInt64 guid) const;
    std::optional<UInt64> guidOf(EntryId entry) const;

    // Test hooks for the registry's view of the bus.
    // Replaces the "FireWire Self IDs" bytes now and after every reset until cleared with nullopt (malformed
    // self-ID data, as a faulty controller would publish).
    void overrideSelfIds(std::optional<std::vector<UInt8>> bytes);
    // An "IOFireWireAVCUnit" service (with the node's "GUID") below the node's entry in the service plane, as
    // IOKit publishes for a node with an AV/C unit; it goes when the node leaves. kNoEntry when the node is not
    // on the bus.
    EntryId addAvcUnit(UInt64 guid);

private:
    void onReset(const ResetReport& report);
    void publishNode(Node& node);
    void publishSelfIds();

    std::size_t m_index;
    Registry& m_registry;
    Bus m_bus;
    ComputerModel* m_computer = nullptr;
    Node* m_computerNode = nullptr;
    std::shared_ptr<StreamDevice> m_streamDevice;
    EntryId m_entry = kNoEntry;
    EntryId m_streamDeviceEntry = kNoEntry;
    std::shared_ptr<AsyncReceiverService> m_asyncReceiver;
    EntryId m_asyncReceiverEntry = kNoEntry;
    std::map<UInt64, EntryId> m_nodeEntries;
    std::optional<std::vector<UInt8>> m_selfIdsOverride;
    std::vector<std::pair<EntryId, std::shared_ptr<MIDIDeviceService>>> m_midiDevices;
    std::size_t m_resetObserver = 0;
};

}  // namespace fwsim
