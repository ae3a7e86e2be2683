// A VTR08 in a studio, end to end: the enabler loads the VTR08Transporter bundle for the simulated device, the
// user connects it to a test device, the service saves the configuration and applies it again.
#include "ServiceStudioFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kVTR08 = 0x7A30080000000001ull;
constexpr UInt64 kTestNode = 0x4C7E150000000001ull;

class VTR08Studio : public ServiceStudioFixture {
protected:
    VTR08Studio() {
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) { t.script().stream(false, 0).channel = 0x20; });
    }
    void start() {
        startService(SimNetwork::withComputerAnd(VTR08Device{.guid = kVTR08}, TestNode{.guid = kTestNode}));
    }
    std::set<Link> links() { return ServiceStudioFixture::links({kVTR08, kTestNode}); }
};

TEST_F(VTR08Studio, TheEnablerDrivesTheVTR08ThroughItsBundle) {
    start();
    VelmorTarn::ITarnDevice* vtr08 = device(kVTR08);
    ASSERT_NE(vtr08, nullptr);
    std::vector<unsigned int> outputs, inputs;
    vtr08->getPlugIds(false, kPlugTypeAudio, outputs);
    vtr08->getPlugIds(true, kPlugTypeAudio, inputs);
    EXPECT_EQ(outputs.size(), 8u);
    EXPECT_EQ(inputs.size(), 8u);
    EXPECT_NE(net().vtr08(1).enablerAddress() >> 48, 0xFFFFu);  // claimed
    std::string order;
    vtr08->getHALProperty("inputConnectionOrder", order);
    EXPECT_EQ(order, "A");
}

TEST_F(VTR08Studio, ASavedPatchWithTheVTR08IsAppliedAgain) {
    start();
    VelmorTarn::ITarnDevice* vtr08 = device(kVTR08);
    VelmorTarn::ITarnDevice* node = device(kTestNode);
    ASSERT_NE(vtr08, nullptr);
    ASSERT_NE(node, nullptr);
    plug(vtr08, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(vtr08, kIn, kPlugTypeAudio, 2), false);
    // The VTR08 follows the test device's word clock.
    plug(node, kOut, kPlugTypeWordClock)->connect(plug(vtr08, kIn, kPlugTypeWordClock), false);
    const std::set<Link> patched = links();
    ASSERT_EQ(patched.size(), 3u);
    EXPECT_EQ(net().vtr08(1).txControl(), 1);  // the VTR08 transmits

    m_service->saveLastConfiguration();
    m_service->disconnectAll();
    EXPECT_TRUE(links().empty());
    m_service->loadLastConfiguration();

    EXPECT_EQ(links(), patched);
    EXPECT_EQ(net().vtr08(1).txControl(), 1);
    EXPECT_NE(net().vtr08(1).lq5Register(0x71), 0);  // input 3 listens again
}

}  // namespace
}  // namespace tarn_test
