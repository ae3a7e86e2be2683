// A ZK16 card in a studio, end to end: the enabler loads the ZK16Transporter bundle for the simulated card and
// claims it; the user connects it to the computer and to a test device, runs the studio at 96000 Hz and makes the
// card a word-clock slave; the service saves the configuration, disconnects everything and applies it again.
#include <string>
#include <vector>

#include "ETarnException.h"
#include "ServiceNetworkFixture.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kZK16 = 0x4C7E150000120001ull;
constexpr UInt32 kCardNode = 1;
constexpr UInt8 kModeSwitch = 0x80;
constexpr UInt8 kMasterBit = 0x20;
constexpr UInt8 kSlaveBit = 0x04;
constexpr UInt32 kTxAudioCount = 54;  // LQ6 register: audio sequences of the card's transmitter

HB7Device ZK16Card() {
    HB7Device card = HB7Device::zk16();
    card.guid = kZK16;
    return card;
}

class ZK16Studio : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        start(SimNetwork::withComputerAnd(ZK16Card(), TestNode{.guid = kGuidA}));
        zk16 = device(kZK16);
        node = device(kGuidA);
        ASSERT_NE(zk16, nullptr);
        ASSERT_NE(node, nullptr);
    }
    HB7DeviceModel& card() { return net().hb7(kCardNode); }
    std::string property(const std::string& name) {
        std::string value;
        zk16->getHALProperty(name, value);
        return value;
    }

    VelmorTarn::ITarnDevice* zk16 = nullptr;
    VelmorTarn::ITarnDevice* node = nullptr;
};

TEST_F(ZK16Studio, TheEnablerDrivesTheCardThroughItsBundle) {
    EXPECT_NE(card().enablerAddress() >> 48, 0xFFFFu);  // claimed
    EXPECT_EQ(property("CurrentMode"), "Others");
    EXPECT_EQ(property("audioInputChanMask"), std::string(16, 'A'));
    EXPECT_EQ(card().zkModeRegister(), 2);
    EXPECT_EQ(zk16->getSampleRate(), 48000u);
    for (bool isDst : {kIn, kOut}) {
        EXPECT_EQ(zk16->getNumPlugs(isDst, kPlugTypeAudio), 16u);
        EXPECT_EQ(zk16->getNumPlugs(isDst, kPlugTypeMIDI), 1u);
    }
}

TEST_F(ZK16Studio, ASavedConfigurationAt96000WithTheCardAsSlaveIsAppliedAgain) {
    plug(zk16, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(zk16, kIn, kPlugTypeAudio, 2), false);
    connectToComputer(plug(zk16, kOut, kPlugTypeAudio, 1), "From ZK16");
    // The card follows the test device's word clock: the test device becomes the studio's clock master.
    plug(node, kOut, kPlugTypeWordClock)->connect(plug(zk16, kIn, kPlugTypeWordClock), false);

    busManager().setSampleRate(96000);
    EXPECT_EQ(zk16->getSampleRate(), 96000u);
    EXPECT_EQ(property("audioOutputChanMask"), std::string(8, 'A'));
    EXPECT_EQ(card().lq6Register(0, kTxAudioCount), 8);
    const std::set<Connection> patched = connections();
    ASSERT_EQ(patched.size(), 4u);

    service().saveLastConfiguration();
    service().disconnectAll();
    EXPECT_FALSE(anyConnection());
    // Behind the saved configuration the card is its own master again, as a fresh studio has it.
    ASSERT_TRUE(zk16->setHALProperty("WordClockMaster", "On"));
    EXPECT_EQ(card().outputPort(), kModeSwitch | kMasterBit);
    service().loadLastConfiguration();

    EXPECT_EQ(connections(), patched);
    EXPECT_EQ(zk16->getSampleRate(), 96000u);
    EXPECT_EQ(card().lq6Register(0, kTxAudioCount), 8);
    // A word-clock slave on the card, and in the image it boots from.
    EXPECT_EQ(card().outputPort(), kModeSwitch | kSlaveBit);
    EXPECT_EQ(property("IsWordClockMaster"), "Off");
    EXPECT_EQ(property("CurrentMode"), "Others");
}

// A row the card cannot write reaches the caller of the device as the enabler's exception object, and leaves
// the card as it was.
TEST_F(ZK16Studio, TheCardsUnknownPropertyObjectReachesTheDevicesCaller) {
    EXPECT_THROW(zk16->setHALProperty("CurrentMode", "ZC2"), VelmorTarn::ETarnUnknownHALProperty);
    EXPECT_THROW(zk16->setHALProperty("audioInputChanMask", "AAAA"), VelmorTarn::ETarnUnknownHALProperty);
    EXPECT_EQ(property("CurrentMode"), "Others");
    EXPECT_EQ(property("audioInputChanMask"), std::string(16, 'A'));
    EXPECT_EQ(card().zkModeRegister(), 2);
}

// The card as the studio's clock master: its measured word clock agrees with the rate it runs.
TEST_F(ZK16Studio, TheCardAsClockMasterIsRestoredAtItsRate) {
    plug(zk16, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(zk16, kOut, kPlugTypeWordClock)->connect(plug(node, kIn, kPlugTypeWordClock), false);
    busManager().setSampleRate(96000);
    EXPECT_EQ(property("ActualSFC"), "96000");
    const std::set<Connection> patched = connections();

    service().saveLastConfiguration();
    service().disconnectAll();
    ASSERT_TRUE(zk16->setHALProperty("WordClockMaster", "Off"));
    service().loadLastConfiguration();

    EXPECT_EQ(connections(), patched);
    EXPECT_EQ(card().outputPort(), kModeSwitch | kMasterBit);
    EXPECT_EQ(zk16->getSampleRate(), 96000u);
}

}  // namespace
}  // namespace tarn_test
