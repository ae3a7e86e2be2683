// A WV9 board in a studio, end to end: the enabler finds the simulated board of a scenario, loads the
// TarnWV9Transporter bundle for it by its unit keys, and the transporter claims it with the board's default
// counts.
#include <functional>
#include <string>
#include <vector>

#include "ServiceStudioFixture.h"
#include "WV9StudioSettle.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kWV9 = 0x4C7E1500000000F9ull;

class WV9Studio : public ServiceStudioFixture {
protected:
    // The board as a scenario names it: the HB7 device with the "wv9" profile, in a host instrument that keeps
    // the serial link off unless `host` gives its parameters.
    void start(const std::string& host = R"("hostSerial": false)") {
        startService(SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [
            {"model": "hb7", "guid": "0x4C7E1500000000F9", "params": {"profile": "wv9", )" + host + "}}]}]}"));
    }
    bool settle(const std::function<bool()>& done) { return SettleWhileThreadsWork(net(), done); }
    std::size_t plugCount(UInt64 guid, bool input, UInt32 type) {
        VelmorTarn::ITarnDevice* d = device(guid);
        if (d == nullptr) return 0;
        std::vector<unsigned int> plugs;
        d->getPlugIds(input, type, plugs);
        return plugs.size();
    }
};

TEST_F(WV9Studio, TheEnablerClaimsTheBoardThroughItsBundleWithItsDefaults) {
    start();
    VelmorTarn::ITarnDevice* wv9 = device(kWV9);
    ASSERT_NE(wv9, nullptr);
    EXPECT_NE(net().hb7(1).enablerAddress() >> 48, 0xFFFFu);  // claimed
    std::string mask;
    wv9->getHALProperty("audioOutputChanMask", mask);
    EXPECT_EQ(mask, "AAAAAAAAAAAAAAAA");
    struct Case {
        bool input;
        UInt32 type;
        std::size_t plugs;
    };
    const Case cases[] = {{false, kPlugTypeAudio, 16}, {true, kPlugTypeAudio, 8}, {true, kPlugTypeMIDI, 4}};
    for (const Case& c : cases) {
        std::vector<unsigned int> plugs;
        wv9->getPlugIds(c.input, c.type, plugs);
        EXPECT_EQ(plugs.size(), c.plugs) << c.input << " " << c.type;
    }
}

// The host reports another module and 2 audio inputs, 6 outputs, 1 MIDI input and 2 MIDI outputs: the board's
// image takes the host's identity, the board restarts and rejoins with it, and the enabler claims the node that
// came back, whose plugs follow the host; the image already holds the host's identity then, so no second restart.
TEST_F(WV9Studio, AHostWithAnotherIdentityRestartsTheBoardAndTheEnablerTakesTheNewNode) {
    start(R"("hostModuleId": "0x123456", "hostModuleName": "Studio Synth", "hostAudioIn": 2, "hostAudioOut": 6,
             "hostMIDIIn": 1, "hostMIDIOut": 2)");
    WV9Board& board = net().hb7(1).wv9Board();
    ASSERT_TRUE(settle([&] { return board.userRestarts() == 1 && board.program() == WV9Board::Program::User; }));
    ASSERT_TRUE(settle([&] { return plugCount(kWV9, false, kPlugTypeAudio) == 6; }));
    EXPECT_EQ(plugCount(kWV9, true, kPlugTypeAudio), 2u);
    EXPECT_EQ(plugCount(kWV9, true, kPlugTypeMIDI), 1u);
    EXPECT_EQ(board.setupRestarts(), 1u);
    EXPECT_NE(net().hb7(1).enablerAddress() >> 48, 0xFFFFu);
    const std::vector<UInt8> image = board.romImage();
    EXPECT_NE(std::string(image.begin(), image.end()).find("Studio Synth"), std::string::npos);
}

// A host whose module has a name of its own, in any script: once the board is back, the device's model name, which
// every program shows and saves, is the host's, byte for byte; the name the person gave the board stays its own.
TEST_F(WV9Studio, TheHostsModuleNameIsTheModelNameOfTheBoardThatCameBack) {
    start(R"("hostModuleName": "混音台 WV9")");
    WV9Board& board = net().hb7(1).wv9Board();
    ASSERT_TRUE(settle([&] { return board.userRestarts() == 1 && board.program() == WV9Board::Program::User; }));
    ASSERT_TRUE(settle([&] { return device(kWV9) != nullptr; }));
    EXPECT_EQ(device(kWV9)->getNameString(VelmorTarn::kNameStringModel), "混音台 WV9");
    EXPECT_EQ(device(kWV9)->getNameString(VelmorTarn::kNameStringNickName), "WV9");
}

}  // namespace
}  // namespace tarn_test
