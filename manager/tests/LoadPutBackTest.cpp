// The connection manager's load that fails once it has disconnected the network puts back what the network held
// before: every device still on the bus, a device that left named with why, or, where that fails too, nothing; a
// load refused before anything changes has nothing to put back. The bus container on a simulated studio of two
// KSVs, a VTR08 and a test device; the test device refuses the load's rate once (or every time), and the VTR08 may
// leave between the load and the put-back; or another program that went left the studio connected. What the devices
// send and receive and what the bus holds are read off the simulated bus; the lines the manager adds to the failure's
// alert are its string table's.
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BidiIsolation.h"
#include "CTarnCMBusContainer.h"
#include "DeviceReception.h"
#include "ETarnException.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "PutBackNote.h"
#include "SimulatedStudioFixture.h"
#include "TestMainBundle.h"

namespace tarn_test {
namespace {

using Outcome = VelmorTarn::PutBack::Outcome;

// A clocks and feeds B; it clocks the VTR08 C and the test device D as well. B, last, is the root and keeps the
// resource registers through C's leaving.
constexpr UInt64 kA = 0x4C7E15F0000C0001ull;
constexpr UInt64 kC = 0x7A300800000C0001ull;
constexpr UInt64 kD = 0x4C7E1500000C00D1ull;
constexpr UInt64 kB = 0x4C7E15F0000C0002ull;

// More refusals than the load and the put-back's attempts together ask for.
constexpr int kRefusesEveryTime = 10;

struct PutBackCase {
    const char* name;
    bool connected;          // the network holds A's links before the load
    int refusals;            // how many times D refuses the rate (the load's, then the put-back's attempts)
    bool cLeaves;            // C leaves the bus between the load and the put-back
    bool fileUnreadable;     // the load is of a file that is no configuration
    std::optional<Outcome> outcome;
    const char* note;
    bool aFeedsB;            // afterwards A sends, B hears it, and the bus holds that channel alone
};

void PrintTo(const PutBackCase& c, std::ostream* out) { *out << c.name; }

const PutBackCase kCases[] = {
    {"AllStillThere", true, 1, false, false, Outcome::Whole, "The network was put back as it was before the load.",
     true},
    {"TheVTR08Left", true, 1, true, false, Outcome::WithoutSome,
     "The VTR08 could not be put back: it had left the bus when the network was put back.\n"
     "The rest of the network was put back as it was before the load.",
     true},
    // D refuses the load's rate and, after it, every time the put-back tries the kept network again: D's failure is
    // D's alone, and the rest of the network is put back.
    {"DRefusesThePutBackToo", true, kRefusesEveryTime, false, false, Outcome::WithoutSome,
     "The Tarn Test Node could not be put back: it refuses what it is told.\n"
     "The rest of the network was put back as it was before the load.",
     true},
    {"NothingWasHeld", false, 1, false, false, Outcome::NothingHeld, "", false},
    {"TheFileIsRefusedBeforeAnythingChanges", true, 0, false, true, std::nullopt, "", true},
};

class LoadPutBack : public SimulatedStudioFixture, public testing::WithParamInterface<PutBackCase> {
protected:
    LoadPutBack() { installStagedBundles("/Applications/Tarn Tools"); }
    ~LoadPutBack() override { m_container.reset(); }

    void SetUp() override {
        startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kA}, fwsim::VTR08Device{.guid = kC},
                                                        fwsim::TestNode{.guid = kD}, fwsim::KsvDevice{.guid = kB}));
        m_container = std::make_unique<CTarnCMBusContainer>();
    }

    VelmorTarn::ITarnDevice* device(UInt64 guid) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        m_container->getAllDevices(devices);
        for (VelmorTarn::ITarnDevice* candidate : devices)
            if (!candidate->isStreamingDriver() && candidate->getGUID() == guid) return candidate;
        return nullptr;
    }
    UInt8 idOf(UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid) return node->physicalId();
        ADD_FAILURE() << "no node " << std::hex << guid;
        return 0;
    }
    std::set<UInt32> sentBy(UInt64 guid) {
        std::set<UInt32> channels;
        for (const fwsim::Transmission& t : net().node(idOf(guid)).model()->transmitting()) channels.insert(t.channel);
        return channels;
    }
    std::set<UInt32> channelsTaken() {
        std::set<UInt32> taken;
        for (UInt8 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel)
            if (!net().irm().channelFree(channel)) taken.insert(channel);
        return taken;
    }
    void connectStudio() {
        VelmorTarn::ITarnPlug* clock = plug(device(kA), kOut, VelmorTarn::kPlugTypeWordClock);
        plug(device(kA), kOut, VelmorTarn::kPlugTypeAudio)->connect(plug(device(kB), kIn, VelmorTarn::kPlugTypeAudio),
                                                                    false);
        for (UInt64 slave : {kB, kC, kD}) clock->connect(plug(device(slave), kIn, VelmorTarn::kPlugTypeWordClock), false);
    }

    std::unique_ptr<CTarnCMBusContainer> m_container;
    TestMainBundle m_application{"/Applications/Tarn Tools/TarnManager.app"};
};

TEST_P(LoadPutBack, PutsBackWhatTheNetworkHeldAndSaysWhatItHoldsNow) {
    const PutBackCase& c = GetParam();
    // The file a load applies: the studio as it is connected (a configuration; the manager loads it as a template).
    connectStudio();
    const std::string file = home() + "/studio.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(file));
    if (c.fileUnreadable) std::ofstream(file, std::ios::trunc) << "not a configuration";
    if (!c.connected) m_container->disconnectAll();
    ASSERT_EQ(sentBy(kA).empty(), !c.connected);
    if (c.refusals > 0) script(kD).fail("SetSFC", ioErr, c.refusals);

    EXPECT_NE(failureOf([&] { m_container->loadConfiguration(file, true); }), 0);
    if (c.cLeaves) {
        net().bus().setPresent(kC, false);
        net().resetBus();
        pump();
        ASSERT_EQ(device(kC), nullptr);
    }
    const std::optional<VelmorTarn::PutBack> back = m_container->putNetworkBack();

    ASSERT_EQ(back.has_value(), c.outcome.has_value());
    if (back) {
        EXPECT_EQ(back->outcome, *c.outcome);
    }
    EXPECT_EQ(platform::WithoutIsolation(putBackNote(back, *m_container)), c.note);
    EXPECT_EQ(networkPutBack(back), c.outcome == Outcome::Whole || c.outcome == Outcome::WithoutSome);
    // Asked again, there is nothing more to put back.
    EXPECT_EQ(m_container->putNetworkBack(), std::nullopt);
    const std::set<UInt32> fromA = sentBy(kA);
    if (c.aFeedsB) {
        ASSERT_EQ(fromA.size(), 1u);
        EXPECT_EQ(ksvReceptionOf(net(), idOf(kB), plug(device(kB), kIn, VelmorTarn::kPlugTypeAudio)).channel,
                  *fromA.begin());
        EXPECT_EQ(channelsTaken(), fromA);
    } else {
        EXPECT_TRUE(fromA.empty());
        EXPECT_TRUE(channelsTaken().empty());
    }
}

// Another program connected the studio and went, leaving A sending to B (a connection outlives the program that
// made it): the manager's enabler holds no connection, so its put-back has nothing of its own to give back, and the
// failed load stopped what that program had left. The alert says so, naming A as the manager names devices (its
// GUID beside the name, which B shares), and what the person can do; the simulated bus shows A stopped.
using LoadPutBackBesideAnotherProgram = LoadPutBack;

TEST_F(LoadPutBackBesideAnotherProgram, SaysWhichDevicesTheFailedLoadStoppedOfWhatAnotherProgramLeftRunning) {
    connectStudio();
    const std::string file = home() + "/studio.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(file));
    // The program that connected it goes; the manager starts on the network as it left it.
    m_container.reset();
    m_container = std::make_unique<CTarnCMBusContainer>();
    ASSERT_EQ(sentBy(kA).size(), 1u) << "the program that went did not leave A sending";
    script(kD).fail("SetSFC", ioErr, 1);

    EXPECT_NE(failureOf([&] { m_container->loadConfiguration(file, true); }), 0);
    const std::optional<VelmorTarn::PutBack> back = m_container->putNetworkBack();

    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->outcome, Outcome::NothingHeld);
    EXPECT_EQ(
        platform::WithoutIsolation(putBackNote(back, *m_container)),
        "The streams other programs had left running on the KSV Device \"KSV\" (GUID 4c7e15f0000c0001) were stopped "
        "for the load and could not be put back: connect them again with the program that made them.");
    EXPECT_FALSE(networkPutBack(back));
    EXPECT_TRUE(sentBy(kA).empty());
    EXPECT_TRUE(channelsTaken().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadPutBack, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PutBackCase>& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace tarn_test
