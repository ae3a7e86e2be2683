// The live-network checks of the model, through the wrapper library on a simulated studio: devices that send at
// S200, a device the computer reaches slower than it could, and the bandwidth estimate before Apply at the speeds
// the devices' streams run at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Answerer.h"
#include "BandwidthAnswer.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "TarnResources.h"
#include "WrapNetworkFixture.h"

namespace patchbay_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;
constexpr std::uint64_t kGuidC = 0x4C7E150000000003ull;

class PatchbaySlowDevices : public tarn_test::WrapNetworkFixture {
protected:
    void SetUp() override {
        // B's link runs at S200: the computer cannot reach it faster, whatever B itself could do.
        start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA},
                                                 fwsim::TestNode{.guid = kGuidB, .speed = fwsim::Speed::S200}));
    }
};

TEST_F(PatchbaySlowDevices, ADeviceSendingAtS200IsFound) {
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker());
    script(kGuidB).stream(false, 0).speed = 200;
    EXPECT_TRUE(CTarnAppMgr::S200WarningChecker());
    script(kGuidB).stream(false, 0).speed = 100;
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker());
    // A device that cannot say is passed over.
    script(kGuidA).stream(false, 0).speed = 200;
    script(kGuidA).fail("GetOutputSpeed", -1);
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker());
}

TEST_F(PatchbaySlowDevices, ADeviceReachedSlowerThanItsOwnMaximumIsFoundByItsGuid) {
    // B runs as fast as its link, S200, as its node does.
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(kGuidB));
    script(kGuidB).maxSpeed = 400;
    EXPECT_TRUE(CTarnAppMgr::S200WarningChecker(kGuidB));
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(kGuidA));
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(0x1234));
    script(kGuidB).fail("GetMaxSpeed", -1);
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(kGuidB));
}

// The computer and A at S800, then C at S400 and B at S100 last in the chain: the enabler runs every stream at the fastest speed
// the slowest device a connection joins can take, no faster than the computer, and charges each quadlet
// 1600 / speed allocation units.
class PatchbayStreamSpeeds : public tarn_test::WrapNetworkFixture {
protected:
    void SetUp() override {
        start(fwsim::SimNetwork::withComputer(fwsim::Computer{.speed = fwsim::Speed::S800},
                                              fwsim::TestNode{.guid = kGuidA, .speed = fwsim::Speed::S800},
                                              fwsim::TestNode{.guid = kGuidC, .speed = fwsim::Speed::S400},
                                              fwsim::TestNode{.guid = kGuidB, .speed = fwsim::Speed::S100}));
        TarnForgetResources();
        RegisterPatchbayMessages();
        platform::answerer::reset();
    }
    void TearDown() override {
        manager.ReleaseEnablerCtrl();
        platform::answerer::reset();
        TarnForgetResources();
    }

    CTarnAppMgr manager;
};

// What one device sending its 8 audio channels at 48 kHz takes, worked from the estimate's constants (135 units of
// overhead, a 5-quadlet header, 8 samples a channel) and IEEE 1394's allocation unit, the time of a quadlet at S1600.
std::uint32_t EightChannelsAt(std::uint32_t speed) { return 135 + (1600 / speed) * (8 * 8 + 5); }

TEST_F(PatchbayStreamSpeeds, TheEstimateChargesEachDevicesStreamsAtTheSpeedTheyRunAt) {
    const std::vector<PlugDesc> eight(8), one(1);
    struct Case {
        const char* name;
        std::vector<std::uint64_t> sending;  // each sends its first audio output to the computer
        std::uint64_t receiving;             // 0: none; else the computer sends it its first audio input
        std::uint32_t units;
    };
    const Case cases[] = {
        // 273 units: the old fixed 4 a quadlet made it 411 and refused it on a bus with 300 left.
        {"OneDeviceAtS800", {kGuidA}, 0, EightChannelsAt(800)},
        {"OneDeviceAtS400", {kGuidC}, 0, EightChannelsAt(400)},
        // 16 a quadlet at S100: 1239 units, not 411.
        {"OneDeviceAtS100", {kGuidB}, 0, EightChannelsAt(100)},
        // B only receives, yet the bus runs at its speed: A's streams go at S100 too.
        {"AReceiverAtS100SlowsTheBus", {kGuidA}, kGuidB, EightChannelsAt(100) + 135 + 16 * (8 + 5)},
        {"TwoDevicesAtTheSlowerSpeed", {kGuidA, kGuidC}, 0, 2 * EightChannelsAt(400)},
    };
    BandwidthAnswer application;
    StBandwidthTarget target(application);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTree(manager, {{{.guid = 0, .audioOut = one, .elementType = 0},
                            {.guid = kGuidA, .module = "A", .audioIn = one, .audioOut = eight},
                            {.guid = kGuidB, .module = "B", .audioIn = one, .audioOut = eight},
                            {.guid = kGuidC, .module = "C", .audioIn = one, .audioOut = eight}}});
        CTarnNodeList& computer = *NodeListAt(manager, 0);
        for (std::size_t i = 1; i <= 3; ++i) {
            CTarnAudioNode& audio = *NodeListAt(manager, i)->GetAudioNode();
            audio.SetCurrentFs(48000);
            audio.SetModuleName(Text(std::string(1, static_cast<char>('A' + i - 1))));
        }
        computer.GetAudioNode()->SetCurrentFs(48000);
        for (std::uint64_t guid : c.sending) {
            CTarnAudioNode* audio = manager.SearchAudioNode(guid);
            ASSERT_NE(audio, nullptr);
            AddRecord(*audio->GetAudioOut(0), 0, 0);
        }
        if (c.receiving != 0) {
            AddRecord(*computer.GetAudioNode()->GetAudioOut(0), c.receiving, 0);
            AddRecord(*manager.SearchAudioNode(c.receiving)->GetAudioIn(0), 0, 0);
        }

        EXPECT_EQ(manager.BandwidthNeeded(), c.units);
        application.units = c.units;
        EXPECT_TRUE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
        EXPECT_TRUE(platform::answerer::asked().empty());
        application.units = c.units - 1;
        EXPECT_FALSE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        EXPECT_EQ(platform::answerer::asked()[0].text.rfind(PatchbayMessageTexts()[39], 0), 0u);
        platform::answerer::reset();
        manager.ReleaseEnablerCtrl();
    }
}

// A computer with two FireWire interfaces whose sides run at different speeds: S800 on the first, whose network the
// enabler manages, with A at S800; S200 on the second, with C at S200, which the patchbay does not manage and whose
// computer the wrapper does not tell. A document holding a bus of each network charges each bus at its own computer's
// speed: the first at S800, the second, its computer untold, at the speed the model takes for a bus (S400), never at
// the first's S800.
class PatchbayTwoInterfaces : public PatchbayStreamSpeeds {
protected:
    void SetUp() override {
        start(fwsim::SimNetwork::fromScenarioText(R"({"controllers": [
          {"computer": {"guid": "0x000A27000051B001", "speed": 800},
           "nodes": [{"model": "testnode", "guid": "0x4C7E150000000001", "speed": 800}]},
          {"computer": {"guid": "0x000A27000051B002", "speed": 200},
           "nodes": [{"model": "testnode", "guid": "0x4C7E150000000003", "speed": 200}]}]})"));
        TarnForgetResources();
        RegisterPatchbayMessages();
        platform::answerer::reset();
    }
};

TEST_F(PatchbayTwoInterfaces, EachBusIsEstimatedAtItsOwnComputersSpeed) {
    const std::vector<PlugDesc> eight(8), one(1);
    struct Case {
        const char* name;
        std::vector<std::uint64_t> sending;  // each sends its first audio output to its bus's computer
        std::uint32_t units;
    };
    const Case cases[] = {
        {"TheManagedNetworksBusAtS800", {kGuidA}, EightChannelsAt(800)},
        // At S800 it was 273 units, charged at the other interface's computer.
        {"TheOtherInterfacesBusAtTheModelsSpeed", {kGuidC}, EightChannelsAt(400)},
        {"BothBusesEachAtItsOwn", {kGuidA, kGuidC}, EightChannelsAt(800) + EightChannelsAt(400)},
    };
    BandwidthAnswer application;
    StBandwidthTarget target(application);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTree(manager, {{{.guid = 0, .audioIn = one, .elementType = 0},
                            {.guid = kGuidA, .module = "A", .audioOut = eight}},
                           {{.guid = 0, .audioIn = one, .elementType = 0},
                            {.guid = kGuidC, .module = "C", .audioOut = eight}}});
        for (std::uint64_t guid : {kGuidA, kGuidC}) manager.SearchAudioNode(guid)->SetCurrentFs(48000);
        for (std::uint64_t guid : c.sending) AddRecord(*manager.SearchAudioNode(guid)->GetAudioOut(0), 0, 0);
        EXPECT_EQ(manager.BandwidthNeeded(), c.units);
        application.units = c.units;
        EXPECT_TRUE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
        application.units = c.units - 1;
        EXPECT_FALSE(manager.CheckBandWidthBeforeBeingReflected(0, 0));
        platform::answerer::reset();
        manager.ReleaseEnablerCtrl();
    }
}

}  // namespace
}  // namespace patchbay_test
