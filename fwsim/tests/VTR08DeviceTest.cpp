// The simulated VTR08 device as a transporter finds it: its scenario parameters, and the registers that do more
// than keep their bytes.
#include <gtest/gtest.h>

#include "fwsim/devices/vtr08/VTR08RegisterMap.h"
#include "fwsim/scenario/ScenarioLoader.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

namespace {

// Splices params in as raw JSON, so it must be one complete object, braces included. The closing
// text then ends the node, the nodes array, the controller, the controllers array and the
// document. The device is the only node listed, and the tests reach it as node 1.
std::string scenarioWith(const std::string& params) {
    return R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "vtr08", "guid": "0x7A30080000000001", "params": )" +
           params + "}]}]}";
}

TEST(VTR08Device, ScenarioParametersChooseTheModelFirmwareAndBootSpace) {
    SimNetwork net = SimNetwork::fromScenarioText(scenarioWith(R"({"model": 11, "version": "V2.3", "bootSize": 768})"));
    const VTR08Device& d = net.vtr08(1).description();
    EXPECT_EQ(d.model, 11u);
    EXPECT_EQ(d.version, "V2.3");
    EXPECT_EQ(d.bootSize, 768u);
    // The quadlet 4 bytes into the address map holds a size, so the bootSize parameter must show
    // up there as well as in the description.
    const Response map = net.fromComputer(Request::readQuadlet(nodeIdOf(1), fwsim::kAddressMapBase + 4).inGeneration(net.bus().generation()));
    EXPECT_EQ(map.quadlet, 768u);
}

TEST(VTR08Device, BadParametersAreRefusedNamingThem) {
    // Each limit is overstepped by the smallest useful amount: 17 characters for 16, 770 (4 * 192
    // + 2) for a multiple of 4, 15 for a maximum of 14. The last case is a key the loader does not
    // know, where only its name is looked for.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"version": "0123456789abcdefX"})", "version: at most 16 characters"},
        {R"({"bootSize": 770})", "bootSize: expected a multiple of 4 up to 65536"},
        {R"({"maxRec": 15})", "maxRec: expected an integer from 0 to 14"},
        {R"({"colour": "red"})", "colour"},
    };
    for (const auto& [params, message] : cases) {
        const ScenarioLoad load = loadScenarioText(scenarioWith(params), "bad.json");
        // A refused scenario leaves no network at all, not one with default values. The message is
        // matched as a substring, so the loader may put other text around it.
        EXPECT_EQ(load.network, nullptr) << params;
        EXPECT_NE(load.error.find(message), std::string::npos) << load.error;
    }
}

TEST(VTR08Device, TheErrorRegisterHandsItsBitsOverOnce) {
    SimNetwork net = SimNetwork::withComputerAnd(VTR08Device{});
    net.vtr08(1).raiseErrorBits(0x04000000);
    // Reading is what clears the register, so each call uses up the bits: an extra read before the
    // first check would make it see 0.
    const auto read = [&] {
        return net.fromComputer(Request::readQuadlet(nodeIdOf(1), vtr08::kErrorRegister).inGeneration(net.bus().generation()))
            .quadlet;
    };
    EXPECT_EQ(read(), 0x04000000u);
    EXPECT_EQ(read(), 0u);
}

TEST(VTR08Device, TheLQ5MeasuresTheWordClockOfItsOutputRate) {
    SimNetwork net = SimNetwork::withComputerAnd(VTR08Device{});
    const auto period = [&] {
        const Response r = net.fromComputer(
            Request::readBlock(nodeIdOf(1), vtr08::lq5Address(0), 256).inGeneration(net.bus().generation()));
        // The period is a 12-bit number in two places: byte 0x22 has the upper eight bits, the low
        // nibble of byte 0x9F the lower four. 557 is 0x22D, so it arrives as 0x22 and 0xD.
        return (UInt32{r.data[0x22]} << 4) | (r.data[0x9F] & 0x0F);
    };
    EXPECT_EQ(period(), 512u);  // 48 kHz
    net.vtr08(1).setLQ5Register(0x19, 0x01);
    // The period grows as the rate falls: 512 * 48000 / 44100 is about 557.3, read as 557.
    EXPECT_EQ(period(), 557u);  // 44.1 kHz
    // A period set by hand takes the place of the one that follows from the rate.
    net.vtr08(1).setWordClockPeriod(0);
    EXPECT_EQ(period(), 0u);
}

TEST(VTR08Device, AWriteToResetStartRestartsTheCPUAndFreesTheClaim) {
    SimNetwork net = SimNetwork::withComputerAnd(VTR08Device{});
    // Claim and TX control both get values other than those expected after the restart, so the
    // checks show that the restart changed them.
    net.vtr08(1).setEnablerAddress(0xFFC0000000001000ull);
    net.vtr08(1).setTxControl(1);
    net.fromComputer(Request::writeQuadlet(nodeIdOf(1), vtr08::kResetStart, 0xFFFFFFFF).inGeneration(net.bus().generation()));
    EXPECT_EQ(net.vtr08(1).rebootCount(), 1u);
    EXPECT_EQ(net.vtr08(1).enablerAddress(), vtr08::kFreeAddress);
    EXPECT_EQ(net.vtr08(1).txControl(), 0);
}

TEST(VTR08Device, ABusResetFreesTheClaimAndLeavesTheTransmitterRunning) {
    SimNetwork net = SimNetwork::withComputerAnd(VTR08Device{});
    net.vtr08(1).setEnablerAddress(0xFFC0000000001000ull);
    net.vtr08(1).setTxControl(1);
    net.resetBus();
    EXPECT_EQ(net.vtr08(1).enablerAddress(), vtr08::kFreeAddress);
    EXPECT_EQ(net.vtr08(1).txControl(), 1);
    // Tells this case from the restart above: the claim is freed without the CPU starting again.
    EXPECT_EQ(net.vtr08(1).rebootCount(), 0u);
}

}  // namespace
