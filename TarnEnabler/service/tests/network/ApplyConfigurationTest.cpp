// Applying configurations end to end on the simulated network.
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

class ApplyConfiguration : public ServiceNetworkFixture {};

TEST_F(ApplyConfiguration, Explore) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    VelmorTarn::ITarnDevice* a = device(kGuidA);
    VelmorTarn::ITarnDevice* b = device(kGuidB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    plug(a, kOut, kPlugTypeAudio)->connect(plug(b, kIn, kPlugTypeAudio), false);
    plug(a, kOut, kPlugTypeWordClock)->connect(plug(b, kIn, kPlugTypeWordClock), false);
    connectToComputer(plug(a, kOut, kPlugTypeAudio, 1), "From A");
    connectFromComputer(plug(b, kIn, kPlugTypeAudio, 1), "To B");
    const auto before = connections();
    std::cout << "connections " << before.size() << std::endl;
    std::string text;
    service().getConfiguration(text);
    service().saveLastConfiguration();
    service().disconnectAll();
    EXPECT_FALSE(anyConnection());
    service().loadLastConfiguration();
    EXPECT_EQ(connections(), before);
}

}  // namespace
}  // namespace tarn_test
