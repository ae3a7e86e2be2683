// GoogleTest fixture for the service's network operations on a simulated studio (see SimulatedStudioFixture),
// end to end: the service object and the bus manager it makes.
//
//   start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
//   connect(out(device(kGuidA), kPlugTypeAudio), in(device(kGuidB), kPlugTypeAudio));
//   service().saveLastConfiguration();
//
// The service and every bus manager it made are given back at the end of each case (the service is one per
// process).
#pragma once

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CTarnBusManager.h"
#include "CTarnTransporter.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"
#include "tCMS.h"

namespace tarn_test {

inline constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
inline constexpr UInt64 kGuidB = 0x4C7E150000000002ull;
inline constexpr UInt64 kGuidC = 0x4C7E150000000003ull;


// One connection as the network shows it: source and destination by device GUID, plug type and the plug's
// unique stream endpoint id (which a restore gives back to the plugs, the computer's new ones included).
struct Connection {
    UInt64 sourceGuid;
    std::string sourceEndpoint;
    UInt64 destinationGuid;
    std::string destinationEndpoint;
    UInt32 type;
    auto operator<=>(const Connection&) const = default;
};

class ServiceNetworkFixture : public SimulatedStudioFixture {
protected:
    ServiceNetworkFixture() {
        m_service = VelmorTarn::createtCMS();
    }
    ~ServiceNetworkFixture() override {
        deleteBusManagers();
        if (m_service != nullptr) VelmorTarn::releaseCMS();
    }

    // The channel a test node's first output stream sends on as it arrives; the next ones follow.
    static UInt32 channelOf(UInt64 guid) { return CTestTransporter::setUpChannel(guid, 0); }

    // The network, then the service's bus manager over it.
    void start(fwsim::SimNetwork network) {
        startWithoutBusManager(std::move(network));
        enumerate();
    }
    void startWithoutBusManager(fwsim::SimNetwork network) { startNetwork(std::move(network)); }
    // enumerateAndCreateBusManagers with the fixture's plug-in manager; the fixture owns what it returns.
    std::vector<VelmorTarn::ITarnBusManager*> enumerate() {
        std::vector<VelmorTarn::ITarnBusManager*> made;
        m_service->enumerateAndCreateBusManagers(&m_plugInManager, made);
        m_owned.insert(m_owned.end(), made.begin(), made.end());
        return made;
    }
    // Takes ownership of bus managers the service handed out by other means (getBusManagers).
    void adopt(const std::vector<VelmorTarn::ITarnBusManager*>& busManagers) {
        for (VelmorTarn::ITarnBusManager* busManager : busManagers) {
            if (std::find(m_owned.begin(), m_owned.end(), busManager) == m_owned.end()) {
                m_owned.push_back(busManager);
            }
        }
    }
    void deleteBusManagers() {
        for (VelmorTarn::ITarnBusManager* busManager : m_owned) delete busManager;
        m_owned.clear();
    }
    // A new service on no network, as a new process would start: the bus managers go (each leaves the
    // service's list as it is deleted), then the service itself.
    void restartService() {
        deleteBusManagers();
        VelmorTarn::releaseCMS();
        closeNetwork();
        TestTransporters::reset();
        m_service = VelmorTarn::createtCMS();
    }

    // The service goes as a program that ends does, leaving the network as it is (its devices' streams
    // included); then a new one, as the next program would start, enumerates the same network.
    void serviceGoes() {
        deleteBusManagers();
        VelmorTarn::releaseCMS();
        m_service = nullptr;
    }
    void anotherServiceStarts() {
        m_service = VelmorTarn::createtCMS();
        enumerate();
    }

    VelmorTarn::ItCMS& service() { return *m_service; }
    tCMS& serviceObject() { return *tCMS::gettCMS(); }
    CTarnBusManager& busManager() { return *static_cast<CTarnBusManager*>(m_owned.front()); }
    VelmorTarn::ITarnDevice* computer() { return busManager().getConnectionManagerDevice(); }
    // The live device of that GUID, or null.
    VelmorTarn::ITarnDevice* device(UInt64 guid) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* candidate : devices) {
            if (!candidate->isStreamingDriver() && candidate->getGUID() == guid) return candidate;
        }
        return nullptr;
    }

    // The computer's new input for a device's output, in the computer's stream the device set aside for the
    // output's stream, listening on the output's channel (MIDI as MIDI-conformant data), connected.
    VelmorTarn::ITarnPlug* connectToComputer(VelmorTarn::ITarnPlug* deviceOutput, const std::string& name) {
        VelmorTarn::ITarnPlug* input = computerInputFor(deviceOutput, name);
        deviceOutput->connect(input, false);
        return input;
    }
    // The same input, made but not connected (as a connection the bus then refused leaves it).
    VelmorTarn::ITarnPlug* computerInputFor(VelmorTarn::ITarnPlug* deviceOutput, const std::string& name) {
        std::vector<UInt32> isochIDs;
        deviceOutput->getParentDevice()->getStreamingDriverIsochIDs(isochIDs);
        const UInt32 stream = deviceOutput->getIsochID();
        const UInt32 id = computer()->addDynamicPlug(
            true, stream < isochIDs.size() ? isochIDs[stream] : 0xFFFFFFFF, deviceOutput->getPlugType(),
            deviceOutput->getSequenceNumber(), deviceOutput->getSubsequenceNumber(),
            deviceOutput->getPlugType() == VelmorTarn::kPlugTypeMIDI ? VelmorTarn::kDataTypeMIDI : VelmorTarn::kDataTypeRaw,
            deviceOutput->getSampleRate(), deviceOutput->getIsochChannel(), deviceOutput->getUniqueStreamEndpointId(),
            name);
        return computer()->getPlug(id);
    }
    // The computer's new output in its first stream, connected to a device's input (MIDI as MIDI-conformant data).
    VelmorTarn::ITarnPlug* connectFromComputer(VelmorTarn::ITarnPlug* deviceInput, const std::string& name) {
        const UInt32 type = deviceInput->getPlugType();
        const UInt32 id = computer()->addDynamicPlug(
            false, 0, type, 0xFFFFFFFF, 0xFFFFFFFF,
            type == VelmorTarn::kPlugTypeMIDI ? VelmorTarn::kDataTypeMIDI : VelmorTarn::kDataTypeRaw,
            busManager().getSampleRate(), 0, deviceInput->getUniqueStreamEndpointId(), name);
        VelmorTarn::ITarnPlug* output = computer()->getPlug(id);
        deviceInput->connect(output, false);
        return output;
    }

    // The studio's connections: A's first audio output to B's first input and A's second to the computer, the
    // computer to B's second input, and B following A's word clock. A is the clock master.
    void connectStudio() {
        VelmorTarn::ITarnDevice* a = device(kGuidA);
        VelmorTarn::ITarnDevice* b = device(kGuidB);
        plug(a, kOut, kPlugTypeAudio)->connect(plug(b, kIn, kPlugTypeAudio), false);
        plug(a, kOut, kPlugTypeWordClock)->connect(plug(b, kIn, kPlugTypeWordClock), false);
        connectToComputer(plug(a, kOut, kPlugTypeAudio, 1), "From A");
        connectFromComputer(plug(b, kIn, kPlugTypeAudio, 1), "To B");
    }
    // The live network as configuration text.
    std::string configuration() {
        std::string text;
        service().getConfiguration(text);
        return text;
    }

    // Every connection of the first bus manager, each once, from its source's side.
    std::set<Connection> connections() {
        std::set<Connection> found;
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, true);
        for (VelmorTarn::ITarnDevice* device : devices) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* source : plugs) {
                if (source->isDestination()) continue;
                std::vector<VelmorTarn::ITarnPlug*> peers;
                source->getConnections(peers);
                for (VelmorTarn::ITarnPlug* destination : peers) {
                    found.insert({device->getGUID(), source->getUniqueStreamEndpointId(),
                                  destination->getParentDevice()->getGUID(),
                                  destination->getUniqueStreamEndpointId(), source->getPlugType()});
                }
            }
        }
        return found;
    }
    // Whether any plug of any device still lists a connection.
    bool anyConnection() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, true);
        for (VelmorTarn::ITarnDevice* device : devices) {
            if (device->isConnected()) return true;
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* plug : plugs) {
                std::vector<VelmorTarn::ITarnPlug*> peers;
                plug->getConnections(peers);
                if (!peers.empty()) return true;
            }
        }
        return false;
    }

    // The text of a file in HOME + "/Tarn", or "(missing)".
    std::string lastConfigurationFile(const std::string& name) const {
        std::ifstream in(home() + "/Tarn/" + name, std::ios::binary);
        if (!in) return "(missing)";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeLastConfigurationFile(const std::string& name, const std::string& text) const {
        std::ofstream(home() + "/Tarn/" + name, std::ios::binary | std::ios::trunc) << text;
    }

private:
    VelmorTarn::ItCMS* m_service = nullptr;
    std::vector<VelmorTarn::ITarnBusManager*> m_owned;
};

}  // namespace tarn_test
