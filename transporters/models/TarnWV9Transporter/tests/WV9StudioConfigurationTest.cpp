// A WV9 board in a studio, end to end, with its host instrument on the serial link: the host reports the board's
// own identity and counts, so the board is not restarted; the user connects the board to the computer and to a
// test device both ways, lets it follow the test device's word clock, changes the rate to 96000 and back, and the
// service saves the configuration and applies it again.
#include <mutex>
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"
#include "WV9StudioSettle.h"
#include "fwsim/devices/hb7/FirmwarePowerUp.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/hb7/WV9BoardRegisterMap.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kWV9 = 0x4C7E1500000000F9ull;
constexpr UInt32 kWV9Node = 1;
// The output-port bit a word-clock master holds, and the IEC 61883-6 frequency codes of the rates used here.
constexpr UInt8 kPortMaster = 0x20;
constexpr UInt8 kFDF48000 = 2, kFDF96000 = 4;

class WV9StudioConfiguration : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        HB7Device description = HB7Device::wv9();
        description.guid = kWV9;
        start(SimNetwork::withComputerAnd(description, TestNode{.guid = kGuidA}));
        wv9 = device(kWV9);
        node = device(kGuidA);
        ASSERT_NE(wv9, nullptr);
        ASSERT_NE(node, nullptr);
        // The host link runs to its end before the user patches: the host was asked for its configuration and
        // the transporter compared the board's image with the host's identity; the host's counts, posted to the
        // enabler's run loop before that, are taken.
        ASSERT_TRUE(SettleWhileThreadsWork(net(), [&] { return imageRead(); }));
        pump();
    }
    HB7DeviceModel& dev() { return net().hb7(kWV9Node); }
    // The frequency code the WV9's audio transmitter sends at.
    UInt8 transmitRate() { return dev().lq6Register(0, fwsim::firmware::kLQ6TxFDF) & 0x07; }
    // Whether the board was read at its configuration-ROM image, the host link's last step when nothing changes.
    bool imageRead() {
        std::lock_guard lock(net().bus().mutex());
        const UInt64 image = hb7dev::bootAddress(wv9dev::kROMImage);
        for (const LoggedTransaction& t : net().node(kWV9Node).log())
            if (t.offset >= image && t.offset < image + wv9dev::kROMImageBytes &&
                (t.kind == TxKind::ReadBlock || t.kind == TxKind::ReadQuadlet))
                return true;
        return false;
    }

    VelmorTarn::ITarnDevice* wv9 = nullptr;
    VelmorTarn::ITarnDevice* node = nullptr;
};

TEST_F(WV9StudioConfiguration, AHostWithTheBoardsIdentityLeavesTheBoardRunning) {
    WV9Board& board = dev().wv9Board();
    EXPECT_EQ(board.hostReceived(), (std::vector<UInt8>{0xF8}));
    EXPECT_EQ(board.setupRestarts(), 0u);
    EXPECT_EQ(board.userRestarts(), 0u);
    EXPECT_NE(dev().enablerAddress() >> 48, 0xFFFFu);  // still claimed
    std::vector<unsigned int> outputs;
    wv9->getPlugIds(false, kPlugTypeAudio, outputs);
    EXPECT_EQ(outputs.size(), 16u);
}

TEST_F(WV9StudioConfiguration, ASavedConfigurationWithRateChangesIsAppliedAgain) {
    plug(wv9, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(wv9, kIn, kPlugTypeAudio, 1), false);
    connectToComputer(plug(wv9, kOut, kPlugTypeAudio, 1), "From WV9");
    connectFromComputer(plug(wv9, kIn, kPlugTypeAudio, 0), "To WV9");
    // A WV9 that is word-clock master runs at 44100 only: it follows the test device's word clock.
    plug(node, kOut, kPlugTypeWordClock)->connect(plug(wv9, kIn, kPlugTypeWordClock), false);
    const std::set<Connection> patched = connections();
    ASSERT_EQ(patched.size(), 5u);
    EXPECT_EQ(dev().outputPort() & kPortMaster, 0);

    busManager().setSampleRate(96000);
    EXPECT_EQ(wv9->getSampleRate(), 96000u);
    EXPECT_EQ(transmitRate(), kFDF96000);
    busManager().setSampleRate(48000);
    EXPECT_EQ(wv9->getSampleRate(), 48000u);
    EXPECT_EQ(transmitRate(), kFDF48000);
    EXPECT_EQ(connections(), patched);

    service().saveLastConfiguration();
    service().disconnectAll();
    EXPECT_FALSE(anyConnection());
    service().loadLastConfiguration();

    EXPECT_EQ(connections(), patched);
    EXPECT_EQ(wv9->getSampleRate(), 48000u);
    EXPECT_EQ(dev().txControl(), 1);  // the WV9 transmits again
    EXPECT_EQ(dev().outputPort() & kPortMaster, 0);
    EXPECT_EQ(dev().wv9Board().userRestarts(), 0u);
}

}  // namespace
}  // namespace tarn_test
