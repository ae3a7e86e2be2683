// Master and slave rates of a node, the master search, and the word-clock check before Apply.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AlertTexts.h"
#include "Answerer.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "TarnCommandTarget.h"
#include "TarnResources.h"

namespace patchbay_test {
namespace {

class PatchbayWordClock : public testing::Test {
protected:
    PatchbayWordClock() {
        platform::answerer::reset();
        TarnForgetResources();
        RegisterPatchbayMessages();
        GiveTree(manager, {{{.guid = 1, .module = "Rack", .audioIn = {{}}, .clockIn = {{}}, .clockOut = {{}}},
                            {.guid = 2, .module = "Desk", .audioOut = {{}}}}});
        previous = TarnSetCommandSender([this](std::int32_t command, void* param) {
            sent.emplace_back(command, static_cast<TarnJobRecord*>(param)->job);
        });
    }
    ~PatchbayWordClock() override {
        TarnSetCommandSender(previous);
        manager.ReleaseEnablerCtrl();
        platform::answerer::reset();
        TarnForgetResources();
    }
    CTarnAudioNode& Node(std::uint64_t guid = 1) { return *manager.SearchAudioNode(guid); }

    CTarnAppMgr manager;
    TarnCommandSender previous;
    std::vector<std::pair<std::int32_t, std::uint32_t>> sent;
};

TEST_F(PatchbayWordClock, RatesAreSetWithinTheMasksAndAMasterFallsBackToSlave) {
    struct Case {
        const char* name;
        bool slave;
        std::uint32_t masterMask, slaveMask, rate;
        int result;
        std::uint32_t rateAfter;
        std::uint32_t masterAfter;
        bool reported;
    };
    const Case cases[] = {
        {"MasterRate", false, 5, 0, 48000, 0, 48000, 1, false},
        {"DemotedToSlave", false, 3, 4, 48000, 0, 48000, 0, false},
        {"SlaveFollows", true, 0, 2, 44100, 0, 96000, 1, false},
        {"NoSlaveRate", true, 0, 2, 48000, 1, 96000, 1, true},
        {"UnknownRate", false, 63, 63, 22050, 1, 96000, 0, true},
    };
    for (const Case& c : cases) {
        platform::answerer::reset();
        Node().SetMasterFs(c.masterMask);
        Node().SetSlaveFs(c.slaveMask);
        Node().SetCurrentFs(96000);
        Node().GetWClkNode()->SetMaster(true);
        EXPECT_EQ(manager.SetSampleRate(c.slave, &Node(), c.rate), c.result) << c.name;
        EXPECT_EQ(Node().GetCurrentFs(), c.rateAfter) << c.name;
        EXPECT_EQ(Node().GetWClkNode()->IsMasterNode(), c.masterAfter) << c.name;
        EXPECT_EQ(Alerts(), c.reported ? std::vector<std::string>{PatchbayMessageTexts()[15] + "\rRack"}
                                       : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(PatchbayWordClock, TheMasterSearchTakesTheFirstMasterRateAndTellsTheWindowWhenTheNodeSends) {
    Node().SetCurrentFs(96000);
    Node().SetMasterFs(7);
    EXPECT_EQ(manager.SetWordClockMaster(&Node(), true, 0), 0);
    EXPECT_EQ(Node().GetCurrentFs(), 32000u);
    EXPECT_EQ(Node().GetWClkNode()->IsMasterNode(), 1u);
    EXPECT_TRUE(sent.empty());

    Node().SetNumberOfAvailIsochID(false, 1);
    Node().SetMasterFs(0);
    EXPECT_EQ(manager.SetWordClockMaster(&Node(), true, 0), 1);
    EXPECT_EQ(Node().GetWClkNode()->IsMasterNode(), 0u);
    EXPECT_EQ(sent, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{kTarnJobCommand, 6}}));
    EXPECT_TRUE(platform::answerer::asked().empty());

    Node().GetWClkNode()->SetMaster(true);
    EXPECT_EQ(manager.SetWordClockMaster(&Node(), false, 44100), 0);
    EXPECT_EQ(Node().GetWClkNode()->IsMasterNode(), 0u);
    ASSERT_NE(manager.GetClkMasMgr(), nullptr);
    EXPECT_EQ(manager.GetClkMasMgr()->GetFs(), 44100u);
}

// A master given the rate it runs at (the network runs it there) keeps it, though its master mask lacks it; given no
// rate, or another one, it takes the first rate of its mask.
TEST_F(PatchbayWordClock, AMasterGivenTheRateItRunsAtKeepsIt) {
    struct Case {
        const char* name;
        unsigned long given;
        std::uint32_t rateAfter;
    };
    const Case cases[] = {{"ItsOwnRate", 88200, 88200}, {"NoRate", 0, 44100}, {"AnotherRate", 48000, 44100}};
    for (const Case& c : cases) {
        Node().SetCurrentFs(88200);
        Node().SetMasterFs(0x16);  // 44100, 48000 and 96000
        Node().GetWClkNode()->SetMaster(false);
        EXPECT_EQ(manager.SetWordClockMaster(&Node(), true, c.given), 0) << c.name;
        EXPECT_EQ(Node().GetCurrentFs(), c.rateAfter) << c.name;
        EXPECT_EQ(Node().GetWClkNode()->IsMasterNode(), 1u) << c.name;
    }
    EXPECT_TRUE(platform::answerer::asked().empty());
}

TEST_F(PatchbayWordClock, ANodeCarryingAudioNeedsAConnectedWordClockBeforeApply) {
    EXPECT_EQ(manager.CheckBeforeBeingReflected(0), 1);  // nothing connected
    AddRecord(*Node().GetAudioIn(0), 2, 0);
    EXPECT_EQ(manager.CheckBeforeBeingReflected(0), 0);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    // The alert names the device, so that it can be found among many.
    EXPECT_EQ(patchbay_test::Alerts().front(), "A device carries audio but its word clock is not connected.\rRack");
    EXPECT_EQ(platform::answerer::asked()[0].icon, platform::AlertIcon::Caution);
    // Any connected word-clock plug will do, the second of two clock outputs too (the computer has one for each
    // device it clocks).
    struct Connected {
        const char* name;
        bool input;
        std::uint32_t plug;
    };
    const Connected connected[] = {{"Input", true, 0}, {"FirstOutput", false, 0}, {"SecondOutput", false, 1}};
    for (const Connected& c : connected) {
        platform::answerer::reset();
        CTarnAppMgr other;
        GiveTree(other, {{{.guid = 1, .audioIn = {{}}, .clockIn = {{}}, .clockOut = {{}, {}}}}});
        CTarnAudioNode& node = *other.SearchAudioNode(1);
        AddRecord(*node.GetAudioIn(0), 2, 0);
        AddRecord(c.input ? *node.GetWClkNode()->GetWClkIn(c.plug) : *node.GetWClkNode()->GetWClkOut(c.plug), 2, 0);
        EXPECT_EQ(other.CheckBeforeBeingReflected(0), 1) << c.name;
        EXPECT_TRUE(platform::answerer::asked().empty()) << c.name;
        other.ReleaseEnablerCtrl();
    }
}

// Where several nodes carry audio without a word clock, the alert names a slave that no cable feeds, which has no
// clock at all, before a master that feeds none, which runs on its own clock; among nodes of one kind, the first in
// chain order. The computer comes first in the chain.
TEST_F(PatchbayWordClock, TheWordClockAlertNamesASlaveNoCableFeedsBeforeAMasterThatFeedsNone) {
    using Link = std::pair<std::uint64_t, std::uint64_t>;  // from the output of one node to the input of another
    constexpr std::uint64_t kComputer = 0, kRack = 1, kDesk = 2;
    struct Case {
        const char* name;
        std::vector<std::uint64_t> masters;
        std::vector<Link> clockCables, audioLinks;
        const char* named;  // nullptr: the check passes
    };
    const Case cases[] = {
        // A new document: the computer master, the devices its slaves, no cable.
        {"ComputerMasterSendsToAnUnclockedSlave", {kComputer}, {}, {{kComputer, kRack}}, "Rack"},
        {"ComputerMasterHearsAnUnclockedSlave", {kComputer}, {}, {{kRack, kComputer}}, "Rack"},
        {"ComputerMasterClocksOneDeviceNotTheOther", {kComputer}, {{kComputer, kRack}}, {{kComputer, kDesk}}, "Desk"},
        // A device master clocking the other device: the computer, its slave, is the one unclocked.
        {"DeviceMasterComputerUnclocked", {kRack}, {{kRack, kDesk}}, {{kRack, kComputer}}, "Streaming Driver"},
        {"DeviceMasterFeedingNoneComputerSlave", {kRack}, {}, {{kComputer, kRack}}, "Streaming Driver"},
        // Two of a kind: the first in chain order.
        {"TwoMastersApart", {kComputer, kRack}, {}, {{kComputer, kRack}}, "Streaming Driver"},
        {"TwoUnclockedSlaves", {kComputer}, {}, {{kRack, kDesk}}, "Rack"},
        {"EveryNodeCarryingAudioClocked",
         {kComputer},
         {{kComputer, kRack}, {kComputer, kDesk}},
         {{kComputer, kRack}, {kDesk, kComputer}},
         nullptr},
    };
    for (const Case& c : cases) {
        platform::answerer::reset();
        CTarnAppMgr studio;
        const NodeDesc device{.audioIn = {{}}, .audioOut = {{}}, .clockIn = {{}}, .clockOut = {{}}};
        NodeDesc computer = device;
        computer.module = "Streaming Driver";
        computer.clockOut = {{}, {}};
        computer.elementType = kComputerElement;
        NodeDesc rack = device;
        rack.guid = kRack;
        rack.module = "Rack";
        NodeDesc desk = device;
        desk.guid = kDesk;
        desk.module = "Desk";
        GiveTree(studio, {{computer, rack, desk}});
        for (std::uint64_t guid : c.masters) studio.SearchAudioNode(guid)->GetWClkNode()->SetMaster(true);
        std::map<std::uint64_t, std::uint32_t> clockOutsUsed;
        for (const auto& [from, to] : c.clockCables) {
            const std::uint32_t out = clockOutsUsed[from]++;
            AddRecord(*studio.SearchAudioNode(from)->GetWClkNode()->GetWClkOut(out), to, 0);
            AddRecord(*studio.SearchAudioNode(to)->GetWClkNode()->GetWClkIn(0), from, out);
        }
        for (const auto& [from, to] : c.audioLinks) {
            AddRecord(*studio.SearchAudioNode(from)->GetAudioOut(0), to, 0);
            AddRecord(*studio.SearchAudioNode(to)->GetAudioIn(0), from, 0);
        }
        EXPECT_EQ(studio.CheckBeforeBeingReflected(0), c.named != nullptr ? 0 : 1) << c.name;
        EXPECT_EQ(Alerts(), c.named != nullptr
                                ? std::vector<std::string>{"A device carries audio but its word clock is not connected.\r" +
                                                           std::string(c.named)}
                                : std::vector<std::string>{})
            << c.name;
        studio.ReleaseEnablerCtrl();
    }
}

// The computer's node, master by default, is no second master beside a device that clocks the studio; it stays
// master while it feeds a word clock itself or no device is master.
TEST_F(PatchbayWordClock, TheComputerIsNoSecondMasterBesideADeviceThatClocksTheStudio) {
    constexpr int kFeedsNone = -1;
    struct Case {
        const char* name;
        bool deviceMaster;
        int computerFeedsOn;  // the computer's clock output that feeds a device, or none
        std::uint32_t computerMasterAfter;
        std::uint32_t computerNumberAfter;
    };
    const Case cases[] = {
        {"DeviceMaster", true, kFeedsNone, 0, 0},
        {"NoDeviceMaster", false, kFeedsNone, 1, 1},
        {"ComputerFeedsAClock", true, 0, 1, 1},
        // The computer has a clock output for each device it clocks; the one that feeds may be any of them.
        {"ComputerFeedsAClockOnItsSecondOutput", true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CTarnAppMgr studio;
        GiveTree(studio, {{{.guid = 0, .module = "Streaming Driver", .clockIn = {{}}, .clockOut = {{}, {}},
                            .elementType = kComputerElement},
                           {.guid = 1, .module = "Rack", .clockIn = {{}}, .clockOut = {{}}}}});
        CTarnWClkNode& computer = *studio.SearchAudioNode(0)->GetWClkNode();
        computer.SetMaster(true);
        computer.SetWClockNo(1);
        if (c.computerFeedsOn != kFeedsNone) {
            AddRecord(*computer.GetWClkOut(static_cast<std::uint32_t>(c.computerFeedsOn)), 1, 0);
        }
        studio.SearchAudioNode(1)->GetWClkNode()->SetMaster(c.deviceMaster);
        CTarnAppMgr::SettleComputerClock(*studio.GetInterfaceList(0)->GetBusList(0));
        EXPECT_EQ(computer.IsMasterNode(), c.computerMasterAfter) << c.name;
        EXPECT_EQ(computer.GetWClockNo(), c.computerNumberAfter) << c.name;
        EXPECT_EQ(studio.SearchAudioNode(1)->GetWClkNode()->IsMasterNode(), c.deviceMaster ? 1u : 0u) << c.name;
        studio.ReleaseEnablerCtrl();
    }
}

// A read-back takes the roles the devices have on the network: where word-clock cables run they give them (a device
// that feeds one and is fed by none is master, one that is fed is slave), and a device no cable touches is no second
// master, whatever it says or the document gave it. The masters are numbered in chain order, each slave with its
// master's number, a slave no master feeds with none, and the computer is no second master.
TEST_F(PatchbayWordClock, AReadBackTakesTheCabledRolesWithOneMasterToAClockDomain) {
    CTarnAppMgr studio;
    const NodeDesc clocked{.clockIn = {{}}, .clockOut = {{}}};
    auto device = [&clocked](std::uint64_t guid) {
        NodeDesc desc = clocked;
        desc.guid = guid;
        return desc;
    };
    NodeDesc computer = device(0);
    computer.elementType = kComputerElement;
    GiveTree(studio, {{computer, device(1), device(2), device(3), device(4), device(5), device(6)}});
    studio.SearchAudioNode(0)->GetWClkNode()->SetMaster(true);
    struct Case {
        std::uint64_t guid;
        std::int32_t reported;
        std::uint64_t fedBy;  // 0: nothing feeds its word clock
        bool masterBefore;    // the role the document gave it
        std::uint32_t masterAfter, numberAfter;
    };
    const Case cases[] = {
        {1, 1, 0, false, 1, 1},  // says master and clocks the second
        {2, 1, 1, true, 0, 1},   // says master, but the tree has the first device clock it
        {3, -1, 6, false, 0, 2}, // says not, and the sixth clocks it
        {4, 1, 0, false, 0, 0},  // says master, runs apart from the cabled network
        {5, -1, 0, true, 0, 0},  // the document's master, apart: no second master either
        {6, -1, 0, false, 1, 2}, // says not, but clocks the third: a second domain
    };
    for (const Case& c : cases) {
        CTarnWClkNode& clock = *studio.SearchAudioNode(c.guid)->GetWClkNode();
        clock.SetReportedMaster(c.reported);
        clock.SetMaster(c.masterBefore);
        clock.SetWClockNo(c.masterBefore ? 3 : 0);
        if (c.fedBy != 0) {
            AddRecord(*clock.GetWClkIn(0), c.fedBy, 0);
            AddRecord(*studio.SearchAudioNode(c.fedBy)->GetWClkNode()->GetWClkOut(0), c.guid, 0);
        }
    }
    studio.TakeReportedClockRoles();
    for (const Case& c : cases) {
        const CTarnWClkNode& clock = *studio.SearchAudioNode(c.guid)->GetWClkNode();
        EXPECT_EQ(clock.IsMasterNode(), c.masterAfter) << c.guid;
        EXPECT_EQ(clock.GetWClockNo(), c.numberAfter) << c.guid;
    }
    EXPECT_EQ(studio.SearchAudioNode(0)->GetWClkNode()->IsMasterNode(), 0u);
    studio.ReleaseEnablerCtrl();
}

// Where no word-clock cable runs (a program started after another disconnected the network), the one master is the
// first device that says it is master and runs at the network's rate, the rate the computer's node shows; without
// one, the computer. Every other box, a device on its own clock at another rate among them, shows a slave that no
// master feeds.
TEST_F(PatchbayWordClock, AReadBackWithoutCablesHasOneMasterAtTheNetworksRate) {
    struct Device {
        std::int32_t reported;
        std::uint32_t rate;
        bool masterBefore;
    };
    struct Studio {
        const char* name;
        Device devices[3];
        std::uint64_t master;  // 0: the computer
    };
    const Studio studios[] = {
        {"TheFirstThatSaysSo", {{1, 96000, false}, {1, 96000, false}, {-1, 96000, false}}, 1},
        {"TheOneAtTheNetworksRate", {{1, 48000, false}, {-1, 96000, false}, {1, 96000, false}}, 3},
        {"NoneAtTheNetworksRate", {{1, 48000, false}, {-1, 96000, true}, {0, 96000, false}}, 0},
    };
    for (const Studio& studio : studios) {
        CTarnAppMgr model;
        GiveTree(model, {{{.guid = 0, .clockIn = {{}}, .clockOut = {{}}, .elementType = kComputerElement},
                            {.guid = 1, .clockIn = {{}}, .clockOut = {{}}},
                            {.guid = 2, .clockIn = {{}}, .clockOut = {{}}},
                            {.guid = 3, .clockIn = {{}}, .clockOut = {{}}}}});
        model.SearchAudioNode(0)->SetCurrentFs(96000);
        model.SearchAudioNode(0)->GetWClkNode()->SetMaster(false);
        for (std::uint64_t guid = 1; guid <= 3; ++guid) {
            const Device& d = studio.devices[guid - 1];
            CTarnAudioNode& node = *model.SearchAudioNode(guid);
            node.SetCurrentFs(d.rate);
            node.GetWClkNode()->SetReportedMaster(d.reported);
            node.GetWClkNode()->SetMaster(d.masterBefore);
            node.GetWClkNode()->SetWClockNo(d.masterBefore ? 2 : 0);
        }
        model.TakeReportedClockRoles();
        for (std::uint64_t guid = 0; guid <= 3; ++guid) {
            const CTarnWClkNode& clock = *model.SearchAudioNode(guid)->GetWClkNode();
            EXPECT_EQ(clock.IsMasterNode(), guid == studio.master ? 1u : 0u) << studio.name << " " << guid;
            EXPECT_EQ(clock.GetWClockNo(), guid == studio.master ? 1u : 0u) << studio.name << " " << guid;
        }
        model.ReleaseEnablerCtrl();
    }
}

// A device whose model the device tables do not list has no rates; a read-back lets it run at the rate the network
// runs it at, as master and as slave, and at no other. A device the tables list keeps its rates.
TEST_F(PatchbayWordClock, AReadBackLetsADeviceTheTablesDoNotListRunAtTheNetworksRate) {
    CTarnAudioNode& unlisted = Node(1);
    unlisted.SetCurrentFs(44100);
    CTarnAudioNode& listed = Node(2);
    listed.SetCurrentFs(48000);
    listed.SetMasterFs(4);
    listed.SetSlaveFs(6);
    manager.TakeReportedClockRoles();

    EXPECT_EQ(manager.SetWordClockMaster(&unlisted, true, 0), 0);
    EXPECT_EQ(unlisted.GetWClkNode()->IsMasterNode(), 1u);
    EXPECT_EQ(unlisted.GetCurrentFs(), 44100u);
    EXPECT_EQ(manager.SetSampleRate(true, &unlisted, 44100), 0);
    EXPECT_EQ(manager.SetSampleRate(true, &unlisted, 48000), 1);
    EXPECT_EQ(listed.GetMasterFs(), 4u);
    EXPECT_EQ(listed.GetSlaveFs(), 6u);
}

}  // namespace
}  // namespace patchbay_test
