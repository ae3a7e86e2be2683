// GoogleTest base for the wrapper on a simulated studio (see SimulatedStudioFixture): the library's service
// started over the network with WrapMyExternal, and ended with WrapDelete at the end of the case. The service
// object, whose reference the library never gives back, is given back here so that the next case starts anew.
//
//   start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}));
//   EXPECT_EQ(numDevices(), 2u);
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FileText.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"
#include "TarnWrap.h"

namespace tarn_test {

inline constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
inline constexpr UInt64 kGuidB = 0x4C7E150000000002ull;

// One connection as the network shows it: source and destination by device GUID and the plugs' unique stream
// endpoint ids, and the plug type.
using Connection = std::tuple<UInt64, std::string, UInt64, std::string, UInt32>;

class WrapNetworkFixture : public SimulatedStudioFixture {
protected:
    ~WrapNetworkFixture() override { stop(); }

    // The network, then the library's service over it.
    void start(fwsim::SimNetwork network) {
        startNetwork(std::move(network));
        WrapMyExternal();
        m_started = true;
    }
    // The library's service started as a program starts it, whatever it finds over the network of the moment
    // (another program holding it, none at all): the code the start threw, or 0. It ends at stop, as a program
    // ends it whether it started or not.
    ETarnCode startAsAProgramDoes() {
        m_started = true;
        return failureOf([] { WrapMyExternal(); });
    }
    // Another program started on the same network, as one started after this one went: the library's service
    // ended and started anew over the devices as the first left them.
    void startAnotherProgram() {
        stop();
        WrapMyExternal();
        m_started = true;
    }
    // WrapDelete, and the service given back.
    void stop() {
        if (!m_started) return;
        m_started = false;
        WrapDelete();
        VelmorTarn::releaseCMS();
    }

    static VelmorTarn::ITarnBusManager* busManager() {
        WrapHandle found = nullptr;
        WrapGetBusManager(0, &found);
        return static_cast<VelmorTarn::ITarnBusManager*>(found);
    }
    static VelmorTarn::ITarnDevice* computer() { return busManager()->getConnectionManagerDevice(); }
    static VelmorTarn::ITarnDevice* device(UInt64 guid) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager()->getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* candidate : devices) {
            if (!candidate->isStreamingDriver() && candidate->getGUID() == guid) return candidate;
        }
        return nullptr;
    }
    static UInt32 numDevices(UInt32 bus = 0) {
        UInt32 count = 0xDEAD;
        WrapGetNumDevices(bus, &count);
        return count;
    }

    // A's first audio and word-clock outputs to B's first inputs: A is the clock master.
    void connectStudio() {
        plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeAudio)
            ->connect(plug(device(kGuidB), kIn, VelmorTarn::kPlugTypeAudio), false);
        plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeWordClock)
            ->connect(plug(device(kGuidB), kIn, VelmorTarn::kPlugTypeWordClock), false);
    }
    // Calls visit(source device, output plug, input plug) for every connection of the bus, from its source's side.
    template <typename Visit>
    static void eachConnection(Visit&& visit) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager()->getDeviceList(devices, true);
        for (VelmorTarn::ITarnDevice* source : devices) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            source->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* output : plugs) {
                if (output->isDestination()) continue;
                std::vector<VelmorTarn::ITarnPlug*> peers;
                output->getConnections(peers);
                for (VelmorTarn::ITarnPlug* input : peers) visit(source, output, input);
            }
        }
    }
    // Every connection of the bus, by device GUIDs and stream endpoint ids.
    static std::set<Connection> connections() {
        std::set<Connection> found;
        eachConnection([&found](VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnPlug* output,
                                VelmorTarn::ITarnPlug* input) {
            found.emplace(source->getGUID(), output->getUniqueStreamEndpointId(), input->getParentDevice()->getGUID(),
                          input->getUniqueStreamEndpointId(), output->getPlugType());
        });
        return found;
    }

    // An application property of the service, read through a reference taken for the purpose.
    static std::string applicationProperty(const std::string& key) {
        const std::string value = VelmorTarn::createtCMS()->getApplicationProperties()->getValue(key);
        VelmorTarn::releaseCMS();
        return value;
    }

private:
    bool m_started = false;
};

}  // namespace tarn_test
