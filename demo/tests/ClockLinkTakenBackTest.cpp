// The demo's last step, the word-clock master's clock to the computer, where the bus has no room for the stream of
// placeholders the computer, which sends nothing, then sends in step with it: the step is refused for the bandwidth,
// naming the computer, and the patch is taken back with the link. What taking it back meets is said after the
// refusal, not kept quiet: the network is then not as it was before the patch.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "PatchSection.h"
#include "ServiceNetworkFixture.h"
#include "StudioPatch.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/TarnDevice.h"
#include "fwsim/devices/ksv/KsvDevice.h"
#include "fwsim/kernel/StreamDevice.h"

namespace tarn_test {
namespace {

constexpr UInt64 kKsv = 0x4C7E1500000000C1ull;
// What the KSV's output stream needs at S400, 48 kHz (its 4 audio sequences and its MIDI one, 8 data blocks and 5
// header quadlets a packet): 135 + (5 * 8 + 5) * 4 units; and the computer's stream of 2 placeholder sequences in
// step with the KSV's clock: 135 + (2 * 8 + 5) * 4.
constexpr UInt32 kKsvStream = 315;
constexpr UInt32 kPlaceholders = 219;

// The KSV's first audio output to a new stream of the computer, the KSV the word-clock master: the computer only
// listens, so its own output takes no bandwidth until it follows the KSV's clock and sends placeholders.
demo::PatchSection desk() {
    demo::PatchSection patch;
    patch.given = true;
    patch.source = "studio.json";
    patch.clockMaster = kKsv;
    demo::PatchConnection connection;
    connection.plugType = kPlugTypeAudio;
    connection.where = "studio.json: patch.connections[0]";
    connection.from.guid = kKsv;
    connection.from.plug = 1;
    connection.to.computer = true;
    connection.to.name = "Desk";
    patch.connections.push_back(connection);
    return patch;
}

class ClockLinkTakenBack : public ServiceNetworkFixture {
protected:
    // A KSV and a test device beside another bus client that leaves the KSV's stream its room and the placeholders
    // one unit too few.
    void SetUp() override {
        start(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kKsv}, fwsim::TestNode{.guid = kGuidA}));
        net().irm().takeBandwidth(net().irm().bandwidthAvailable() - (kKsvStream + kPlaceholders - 1));
    }
    // What the patch was refused with.
    std::string refusal() {
        try {
            demo::patchStudio(busManager(), desk());
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        ADD_FAILURE() << "the patch was made";
        return {};
    }
    // The refusal names the link and blames the computer's streams.
    static void expectTheLinksRefusal(const std::string& said) {
        EXPECT_EQ(said.rfind("studio.json: patch.clockMaster: ", 0), 0u) << said;
        EXPECT_NE(said.find(" clock in 1: code 1005 (Insufficient isochronous channels or bus bandwidth. The bus has "
                            "no room left for the streams of Computer ("),
                  std::string::npos)
            << said;
    }
};

TEST_F(ClockLinkTakenBack, TheRefusalIsTheLinksWhenTakingItBackSucceeds) {
    const std::string said = refusal();
    expectTheLinksRefusal(said);
    EXPECT_EQ(said.find("failed"), std::string::npos) << said;
    // The KSV's clock to the test device and to the computer, and its audio to the computer.
    EXPECT_NE(said.find(".); the demo took back the 3 connections the patch had made, leaving the network as it was"),
              std::string::npos)
        << said;
    // The network as it was before the patch: neither the KSV's stream nor the computer holds any room.
    EXPECT_EQ(net().irm().bandwidthAvailable(), kKsvStream + kPlaceholders - 1);
}

// The KSV answers nothing once the computer, following its clock, has stopped its streams for the refusal: taking the
// link back stops the KSV first, which fails (the KSV's other links, taken back once the computer no longer stands
// stopped on its clock, go), and running the computer's streams again, still on the KSV's clock, fails too; each
// failure is said after the refusal, with its cause.
TEST_F(ClockLinkTakenBack, ATakingBackThatFailsIsSaidAfterTheRefusal) {
    const fwsim::StreamDevice& kernel = net().streamDevice();
    const auto computerStoppedOnAClock = [&kernel] {
        if (kernel.sytSynchChannel() == fwsim::StreamDevice::kNoSYTChannel) return false;
        for (const auto& [handle, device] : kernel.audioDevices())
            if (device.running) return false;
        return true;
    };
    net().faults().add(fwsim::FaultRule::timeout()
                           .onNode(kKsv)
                           .within(fwsim::kAddressMapBase, fwsim::kAddressMapBase + 0x1000'0000)
                           .always()
                           .onlyWhile(computerStoppedOnAClock));

    const std::string said = refusal();

    expectTheLinksRefusal(said);
    EXPECT_NE(said.find(".); the demo took back 2 of the 3 connections the patch had made; taking back KSV "
                        "(0x4C7E1500000000C1) clock out 1 -> Computer (0x000A270000000001) clock in 1 failed: code 1002 "
                        "(Unabled to communicate with device.)"),
              std::string::npos)
        << said;
    // Still following the KSV's clock, the computer's placeholders find no room either: said too.
    EXPECT_NE(said.find("; running the computer's streams again failed: code 1005 ("), std::string::npos) << said;
}

}  // namespace
}  // namespace tarn_test
