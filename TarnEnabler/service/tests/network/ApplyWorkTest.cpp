// What an apply asks of each device's transporter, queries included, on chains of test devices: a device is
// asked as much in a long chain as in a short one, so a change that makes an apply do work per pair of devices,
// per connection of the bus or per plug of the bus for each device fails here. Timings live in the benchmark.
#include <map>
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

using Calls = std::map<std::string, int, std::less<>>;

class ApplyWork : public ServiceNetworkFixture {
protected:
    // On the network just started: each device's first audio output feeds the next device's first input, the
    // first device clocks every other one and sends its second audio output to the computer, and the computer
    // sends to the last device's second input. Then the configuration is applied again to the disconnected
    // network, and the calls each device's transporter got meanwhile are returned in GUID order.
    std::vector<Calls> applyToChain() {
        std::vector<VelmorTarn::ITarnDevice*> chain;
        busManager().getDeviceList(chain, false);
        chain.pop_back();  // the computer's device comes last
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            plug(chain[i], kOut, kPlugTypeAudio)->connect(plug(chain[i + 1], kIn, kPlugTypeAudio), false);
        }
        for (std::size_t i = 1; i < chain.size(); ++i) {
            plug(chain[0], kOut, kPlugTypeWordClock)->connect(plug(chain[i], kIn, kPlugTypeWordClock), false);
        }
        connectToComputer(plug(chain.front(), kOut, kPlugTypeAudio, 1), "Recording");
        connectFromComputer(plug(chain.back(), kIn, kPlugTypeAudio, 1), "Playback");
        const std::string text = configuration();
        service().disconnectAll();
        for (VelmorTarn::ITarnDevice* device : chain) script(device->getGUID()).clearLog();

        EXPECT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 0);

        std::vector<Calls> calls;
        for (VelmorTarn::ITarnDevice* device : chain) calls.push_back(script(device->getGUID()).callsByOperation());
        return calls;
    }
};

TEST_F(ApplyWork, EachDeviceIsAskedAsMuchInALongChainAsInAShortOne) {
    start(SimNetwork::withComputerAnd(TestNode{}, TestNode{}, TestNode{}));
    const std::vector<Calls> shortChain = applyToChain();
    restartService();
    start(SimNetwork::withComputerAnd(TestNode{}, TestNode{}, TestNode{}, TestNode{}, TestNode{}, TestNode{}));
    const std::vector<Calls> longChain = applyToChain();

    ASSERT_EQ(shortChain.size(), 3u);
    ASSERT_EQ(longChain.size(), 6u);
    // The first device has a clock connection to every other one, so its work grows with its connections.
    for (std::size_t middle = 1; middle + 1 < longChain.size(); ++middle) {
        EXPECT_EQ(longChain[middle], shortChain[1]) << "device " << middle;
    }
    EXPECT_EQ(longChain.back(), shortChain.back());
}

}  // namespace
}  // namespace tarn_test
