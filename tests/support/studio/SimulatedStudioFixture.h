// GoogleTest base for tests of the enabler on a simulated studio: a temporary system root and HOME with the
// default application properties, the staged test transporter bundles and the stream device's user client
// installed where the enabler finds them, virtual time, a plug-in manager for the transporter bundles, and the
// simulated network. The test transporters' registry is cleared at the end.
//
//   class MyFixture : public tarn_test::SimulatedStudioFixture { ... };
//   startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuid}));
//   script(kGuid).stream(false, 0).channel = 5;
//
// Link tarn_simulated_studio (it brings the bundles the fixture installs).
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CFRunLoop.h"
#include "CPlugInManager.h"
#include "FailureOf.h"
#include "HALPlugInInterfaces.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "PlatformClock.h"
#include "PlugDirections.h"
#include "TarnTestEnvironment.h"
#include "TestTransporter.h"
#include "TestTransporters.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

class SimulatedStudioFixture : public TarnServiceTestEnvironment {
protected:
    SimulatedStudioFixture() {
        installStagedBundles("/Library/Application Support/Tarn/HAL");
        installStagedBundles("/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns");
    }
    ~SimulatedStudioFixture() override {
        m_net.reset();
        TestTransporters::reset();
    }

    // The network the IOKit stand-in sees until closeNetwork or the end of the test.
    void startNetwork(fwsim::SimNetwork network) { m_net = std::make_unique<fwsim::SimNetwork>(std::move(network)); }
    void closeNetwork() { m_net.reset(); }
    fwsim::SimNetwork& net() { return *m_net; }

    // The script of the newest transporter of that node.
    FakeTransporter& script(UInt64 guid) { return TestTransporters::forGUID(guid)->script(); }

    // The index-th plug, in id order, of one direction and type of a device.
    static VelmorTarn::ITarnPlug* plug(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type,
                                       std::size_t index = 0) {
        return plugOf(device, isDst, type, index);
    }

    // Runs what is pending on this thread's run loop: notifications of a bus reset and what they set off.
    static void pump() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }

    // The transactions the nodes of the bus have received since their logs were last cleared, and the clearing.
    std::size_t transactionsOnTheBus() {
        std::size_t count = 0;
        for (fwsim::Node* node : net().bus().nodes()) count += node->log().size();
        return count;
    }
    void clearLogs() {
        for (fwsim::Node* node : net().bus().nodes()) node->clearLog();
    }

    platform::VirtualTimeScope virtualTime;
    CPlugInManager m_plugInManager{"Tarn/HAL", IID_IHALFactory};

private:
    std::unique_ptr<fwsim::SimNetwork> m_net;
};

}  // namespace tarn_test
