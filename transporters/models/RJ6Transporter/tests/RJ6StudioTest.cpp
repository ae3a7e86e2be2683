// An RJ6 in a studio, end to end: the enabler finds the simulated RJ6, loads the RJ6Transporter bundle for it by
// its unit keys, the user connects it to a test device, the service saves the configuration and applies it again.
#include <mutex>
#include <utility>

#include "ServiceStudioFixture.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kRJ6 = 0x4C7E1500000000E6ull;
constexpr UInt64 kTestNode = 0x4C7E150000000001ull;

class RJ6Studio : public ServiceStudioFixture {
protected:
    RJ6Studio() {
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) { t.script().stream(false, 0).channel = 0x20; });
    }
    // The test device at `testNodeSpeed`: at 200 Mbit/s a connection between the two slows the bus to it, and
    // the RJ6's output stops and starts again for the new speed.
    void start(Speed testNodeSpeed = Speed::S400) {
        HB7Device rj6 = HB7Device::rj6();
        rj6.guid = kRJ6;
        startService(SimNetwork::withComputerAnd(rj6, TestNode{.guid = kTestNode, .speed = testNodeSpeed}));
    }
    std::set<Link> links() { return ServiceStudioFixture::links({kRJ6, kTestNode}); }
    // The RJ6's first audio output and the slower test device's first audio input, once `rule` (at one of the
    // RJ6's Tarn-space registers, on its block writes) is in place.
    std::pair<VelmorTarn::ITarnPlug*, VelmorTarn::ITarnPlug*> plugsWithWritesFaulted(FaultRule rule, UInt32 offset) {
        start(Speed::S200);
        VelmorTarn::ITarnDevice* rj6 = device(kRJ6);
        VelmorTarn::ITarnDevice* node = device(kTestNode);
        if (rj6 == nullptr || node == nullptr) return {nullptr, nullptr};
        std::lock_guard lock(net().bus().mutex());
        net().faults().add(rule.onNode(kRJ6).at(hb7dev::tarnRegister(offset)).onKind(TxKind::WriteBlock));
        return {plug(rj6, kOut, kPlugTypeAudio, 0), plug(node, kIn, kPlugTypeAudio, 0)};
    }
};

TEST_F(RJ6Studio, TheEnablerDrivesTheRJ6ThroughItsBundle) {
    start();
    VelmorTarn::ITarnDevice* rj6 = device(kRJ6);
    ASSERT_NE(rj6, nullptr);
    EXPECT_NE(net().hb7(1).enablerAddress() >> 48, 0xFFFFu);  // claimed
    std::string order;
    rj6->getHALProperty("outputConnectionOrder", order);
    EXPECT_EQ(order, "ASD");
    std::vector<unsigned int> outputs, inputs;
    rj6->getPlugIds(false, kPlugTypeAudio, outputs);
    rj6->getPlugIds(true, kPlugTypeAudio, inputs);
    EXPECT_EQ(outputs.size(), 8u);  // the selected 'A' channels
    EXPECT_EQ(inputs.size(), 18u);
}

// An RJ6 that stops answering late in its claim, while the claim sets its outputs' sequences, is not listed with
// the plugs of a half-set device: once it answers again and the bus resets it is listed with all of them.
TEST_F(RJ6Studio, AnRJ6SilentLateInItsClaimIsListedWithAllItsPlugsOnceItAnswers) {
    HB7Device rj6 = HB7Device::rj6();
    rj6.guid = kRJ6;
    SimNetwork network = SimNetwork::withComputerAnd(rj6, TestNode{.guid = kTestNode});
    network.faults().add(
        FaultRule::timeout().onNode(kRJ6).at(hb7dev::lq6Register(0, 54)).onKind(TxKind::WriteBlock).always());
    startService(std::move(network));
    if (VelmorTarn::ITarnDevice* listed = device(kRJ6)) {
        std::vector<unsigned int> outputs;
        listed->getPlugIds(false, kPlugTypeAudio, outputs);
        EXPECT_EQ(outputs.size(), 8u) << "listed without its outputs";
    }

    {
        std::lock_guard lock(net().bus().mutex());
        net().faults().clear();
    }
    net().resetBus();
    pump();
    VelmorTarn::ITarnDevice* listed = device(kRJ6);
    ASSERT_NE(listed, nullptr);
    std::vector<unsigned int> outputs, inputs;
    listed->getPlugIds(false, kPlugTypeAudio, outputs);
    listed->getPlugIds(true, kPlugTypeAudio, inputs);
    EXPECT_EQ(outputs.size(), 8u);
    EXPECT_EQ(inputs.size(), 18u);
}

// The RJ6's output starts, stops for the bus speed the new connection sets and cannot start again (its TX control
// answers busy from then on): the connection is refused, listed on neither plug, and the RJ6 holds nothing on the
// bus.
TEST_F(RJ6Studio, AConnectionWhoseOutputCannotStartAgainIsRefusedAndHoldsNothing) {
    auto [out, in] = plugsWithWritesFaulted(FaultRule::busy().after(2).always(), hb7dev::kTxControl);
    ASSERT_NE(out, nullptr);
    EXPECT_THROW(out->connect(in, false), ETarnCode);
    std::vector<VelmorTarn::ITarnPlug*> peers;
    out->getConnections(peers);
    in->getConnections(peers);
    EXPECT_TRUE(peers.empty());
    EXPECT_TRUE(links().empty());
    EXPECT_EQ(net().irm().channelsAvailableHi(), 0xFFFFFFFFu);
    EXPECT_EQ(net().irm().channelsAvailableLo(), 0xFFFFFFFFu);
    EXPECT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth);
}

// The bus speed the new connection sets stops the RJ6's output around its write; each such stop withdraws one
// stream's request and then gets no answer, so the output is left half stopped while the transporter still reports
// it running. The connection's start stops it as a whole and starts it again: both streams transmit.
TEST_F(RJ6Studio, AnOutputASpeedChangeLeftHalfStoppedIsStartedAfreshByTheConnection) {
    // The start writes stream 0's request once; the withdrawals of the speed changes of both devices' new
    // connection counts follow.
    auto [out, in] = plugsWithWritesFaulted(FaultRule::timeout().after(1).repeat(2), hb7dev::kFirstRequest);
    ASSERT_NE(out, nullptr);
    out->connect(in, false);
    EXPECT_EQ(links().size(), 1u);
    EXPECT_EQ(net().hb7(1).txControl() & 0x01, 1);
    EXPECT_NE(net().hb7(1).bandwidthRequest(0), 0u);
    EXPECT_NE(net().hb7(1).bandwidthRequest(1), 0u);
}

TEST_F(RJ6Studio, ASavedPatchWithTheRJ6IsAppliedAgain) {
    start();
    VelmorTarn::ITarnDevice* rj6 = device(kRJ6);
    VelmorTarn::ITarnDevice* node = device(kTestNode);
    ASSERT_NE(rj6, nullptr);
    ASSERT_NE(node, nullptr);
    plug(rj6, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(rj6, kIn, kPlugTypeAudio, 2), false);
    // The RJ6 follows the test device's word clock.
    plug(node, kOut, kPlugTypeWordClock)->connect(plug(rj6, kIn, kPlugTypeWordClock), false);
    const std::set<Link> patched = links();
    ASSERT_EQ(patched.size(), 3u);
    EXPECT_EQ(net().hb7(1).txControl(), 1);  // the RJ6 transmits

    m_service->saveLastConfiguration();
    m_service->disconnectAll();
    EXPECT_TRUE(links().empty());
    m_service->loadLastConfiguration();

    EXPECT_EQ(links(), patched);
    EXPECT_EQ(net().hb7(1).txControl(), 1);
}

}  // namespace
}  // namespace tarn_test
