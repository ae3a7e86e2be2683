// The studio generator: a seed makes the same studio on every machine, every studio it makes is one the simulator
// takes and holds what the generator promises (devices each at a speed its plug-in reports, patched at a rate its
// devices run at), few of them slow a device the enabler sees, some leave their first bus tight beside another client,
// and the fixed seeds meet together every kind of device and place on the chain.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllocationUnits.h"
#include "ScenarioStudio.h"
#include "SimulatedDeviceNames.h"
#include "SeedCoverage.h"
#include "SlowDevices.h"
#include "SplitMix64.h"
#include "StudioGenerator.h"
#include "StudioSeeds.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::studios {
namespace {

// The studios checked beyond the fixed seeds.
constexpr std::uint64_t kCheckedSeeds = 400;

// The reference numbers of SplitMix64 from seed 0, as its authors' code gives them: the generator is the same on
// every compiler and library.
TEST(StudioGenerator, ItsRandomNumbersAreSplitMix64s) {
    SplitMix64 rng(0);
    EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(rng.next(), 0x06C45D188009454Full);
}

TEST(StudioGenerator, ASeedMakesTheSameStudioEveryTime) {
    for (std::uint64_t seed : {1ull, 77ull, 123456789ull}) {
        EXPECT_EQ(generateStudio(seed).scenario(), generateStudio(seed).scenario()) << seed;
    }
    EXPECT_NE(generateStudio(1).scenario(), generateStudio(2).scenario());
}

// What the simulator builds of each studio is what the generator says: its buses and their chains, each node at its
// speed, another client's channels held; and the studio keeps the generator's promises.
TEST(StudioGenerator, EveryStudioLoadsAsDrawnAndKeepsItsPromises) {
    std::vector<std::uint64_t> seeds = fixedSeeds();
    for (std::uint64_t seed = 1; seed <= kCheckedSeeds; ++seed) seeds.push_back(seed);
    for (std::uint64_t seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const GeneratedStudio studio = generateStudio(seed);
        const std::size_t devices = studio.devices().size();
        EXPECT_GE(devices, static_cast<std::size_t>(kFewestDevices));
        EXPECT_LE(devices, static_cast<std::size_t>(kMostDevices));
        EXPECT_GE(studio.devicesOnBus(0, true).size(), 2u) << "the demo needs two devices a plug-in drives";
        for (const StudioDevice* device : studio.devices()) {
            bool speedOfItsKind = false;
            for (std::size_t bit = 0; bit < std::size(kSpeedsMbps); ++bit) {
                speedOfItsKind |= (device->kind->speeds >> bit & 1u) != 0 && kSpeedsMbps[bit] == device->speed;
            }
            EXPECT_TRUE(speedOfItsKind) << device->kind->key << " at " << device->speed;
        }
        bool rateOfItsDevices = false;
        for (std::size_t bit = 0; bit < std::size(kRates); ++bit) {
            rateOfItsDevices |= (studio.commonRates() >> bit & 1u) != 0 && kRates[bit] == studio.patch.rate;
        }
        EXPECT_TRUE(rateOfItsDevices) << studio.patch.rate;
        const std::vector<const StudioDevice*> patchable = studio.devicesOnBus(0, true);
        for (const PatchConnection& connection : studio.patch.connections) {
            for (const PatchEnd* end : {&connection.from, &connection.to}) {
                if (end->guid == 0) continue;
                EXPECT_NE(std::find(patchable.begin(), patchable.end(), studio.device(end->guid)), patchable.end())
                    << "the patch joins devices of the first bus that a plug-in drives";
            }
        }

        std::optional<fwsim::SimNetwork> net;
        try {
            net.emplace(fwsim::SimNetwork::fromScenarioText(studio.scenario()));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << studio.scenario();
            continue;
        }
        ASSERT_EQ(net->network().controllerCount(), studio.buses.size());
        for (std::size_t b = 0; b < studio.buses.size(); ++b) {
            const StudioBus& bus = studio.buses[b];
            const std::vector<fwsim::Node*> nodes = net->bus(b).nodes();
            ASSERT_EQ(nodes.size(), bus.devices.size() + 1);
            EXPECT_EQ(nodes[0]->guid(), bus.computerGuid);
            for (std::size_t i = 0; i < bus.devices.size(); ++i) {
                EXPECT_EQ(nodes[i + 1]->guid(), bus.devices[i].guid);
                EXPECT_EQ(static_cast<int>(fwsim::speedMbps(nodes[i + 1]->speed())), bus.devices[i].speed);
            }
            for (int channel : bus.heldChannels) EXPECT_FALSE(net->irm(b).channelFree(static_cast<UInt8>(channel)));
        }
        // Each KSV keeps the nickname the studio gives it, byte for byte, in its own memory.
        const std::map<std::uint64_t, std::string> kept = nicknamesOnTheDevices(*net);
        for (const StudioDevice* device : studio.devices()) {
            if (device->kind->variation != Variation::KsvNickname) continue;
            EXPECT_EQ(kept.count(device->guid) != 0 ? kept.at(device->guid) : "(none)", device->nickname);
        }
    }
}

// A studio printed by a failed case and kept as a file reads back as the studio it was.
TEST(StudioGenerator, AKeptStudioReadsBackAsTheStudioItWas) {
    for (std::uint64_t seed = 1; seed <= kCheckedSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const GeneratedStudio drawn = generateStudio(seed);
        const GeneratedStudio kept = studioOfScenario(drawn.scenario());
        const std::vector<const StudioDevice*> a = drawn.devices();
        const std::vector<const StudioDevice*> b = kept.devices();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i]->kind, b[i]->kind);
            EXPECT_EQ(a[i]->guid, b[i]->guid);
            EXPECT_EQ(a[i]->speed, b[i]->speed);
            EXPECT_EQ(a[i]->shownName(), b[i]->shownName());
            EXPECT_EQ(a[i]->modelName, b[i]->modelName);
        }
        ASSERT_EQ(drawn.buses.size(), kept.buses.size());
        for (std::size_t bus = 0; bus < drawn.buses.size(); ++bus) {
            EXPECT_EQ(drawn.buses[bus].heldChannels, kept.buses[bus].heldChannels);
            EXPECT_EQ(drawn.buses[bus].heldBandwidth, kept.buses[bus].heldBandwidth);
        }
        EXPECT_EQ(drawn.patch.rate, kept.patch.rate);
        EXPECT_EQ(drawn.patch.clockMaster, kept.patch.clockMaster);
        EXPECT_EQ(drawn.patch.connections.size(), kept.patch.connections.size());
    }
}

// A kept studio holds the nodes on its bus only, each of the kind a plug-in's answer makes it: a test node at unit
// keys no test plug-in answers is one no plug-in drives.
TEST(StudioGenerator, AKeptStudioHoldsItsPresentNodesEachOfTheKindItsUnitKeysMake) {
    struct Case {
        const char* node;  // a node's keys besides its model and GUID
        const char* kind;  // nullptr: not in the studio
    };
    const Case cases[] = {
        {R"("speed": 400)", "testnode"},
        {R"("present": true)", "testnode"},
        {R"("present": false)", nullptr},
        {R"("speed": 400, "present": false)", nullptr},
        {R"("params": { "tarnModel": "0x00F0FF" })", "testnode"},
        {R"("params": { "tarnModel": "0x00f0fe" })", "testnode"},
        {R"("params": { "tarnModel": 61694 })", "testnode"},
        {R"("params": { "tarnModel": "0x00F0AA" })", "testnode-unlisted"},
        {R"("params": { "tarnModel": "0x00F0FE", "tarnVendor": "0x4C7E15" })", "testnode"},
        {R"("params": { "tarnVendor": "0x123456" })", "testnode-unlisted"},
        {R"("params": { "tarnModel": "0x00F0AA" }, "present": false)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const std::string text = std::string(R"({ "controllers": [ { "computer": { "guid": "0xA1" }, "nodes": [
            { "model": "testnode", "guid": "0x4C7E150000000001" },
            { "model": "testnode", "guid": "0x4C7E150000000003", "speed": 200 },
            { "model": "testnode", "guid": "0x4C7E150000000002", )") + c.node + R"( } ] } ] })";
        const GeneratedStudio studio = studioOfScenario(text);
        const StudioDevice* device = studio.device(0x4C7E150000000002);
        if (c.kind == nullptr) {
            EXPECT_EQ(device, nullptr);
            EXPECT_EQ(studio.buses[0].devices.size(), 2u);
            EXPECT_EQ(studio.slowingDevices(), std::vector<const StudioDevice*>{})
                << "the S200 node ends the chain of nodes present";
        } else {
            ASSERT_NE(device, nullptr);
            EXPECT_STREQ(device->kind->key, c.kind);
            EXPECT_EQ(device->plugIn(), std::string(c.kind) == "testnode");
            EXPECT_EQ(studio.buses[0].devices.size(), 3u);
        }
    }
}

// Most studios place their slow devices where they slow nobody the enabler sees, so that the patchbay opens them and
// the programs in turn run on them; a small share, between one in forty and one in fifteen of the seeds checked, keep
// a slow device ahead of faster ones that a plug-in drives, for the speed checks and the patchbay's refusal.
TEST(StudioGenerator, AFewStudiosSlowADeviceTheEnablerSees) {
    std::vector<std::uint64_t> slowing;
    for (std::uint64_t seed = 1; seed <= kCheckedSeeds; ++seed) {
        if (!slowDevicesTheEnablerSees(generateStudio(seed)).slowed.empty()) slowing.push_back(seed);
    }
    EXPECT_GE(slowing.size(), kCheckedSeeds / 40) << testing::PrintToString(slowing);
    EXPECT_LE(slowing.size(), kCheckedSeeds / 15) << testing::PrintToString(slowing);
}

// Now and then another client holds nearly all of the first bus: the simulator's resource manager has from 300 to
// kMostLeftOnATightBus units free, in steps of 50, as the studio says, about what one device's join takes.
TEST(StudioGenerator, SomeStudiosFirstBusIsLeftTightByAnotherClient) {
    constexpr int kFewestLeft = 300;
    constexpr int kStep = 50;
    std::vector<std::uint64_t> tight;
    for (std::uint64_t seed = 1; seed <= kCheckedSeeds; ++seed) {
        const GeneratedStudio studio = generateStudio(seed);
        if (!leftTight(studio.buses[0])) continue;
        tight.push_back(seed);
        const int left = kIsochronousUnits - studio.buses[0].heldBandwidth;
        EXPECT_GE(left, kFewestLeft) << seed;
        EXPECT_LE(left, kMostLeftOnATightBus) << seed;
        EXPECT_EQ(left % kStep, 0) << seed;
        fwsim::SimNetwork net = fwsim::SimNetwork::fromScenarioText(studio.scenario());
        EXPECT_EQ(net.irm().bandwidthAvailable(), static_cast<UInt32>(left)) << seed;
    }
    EXPECT_GE(tight.size(), kCheckedSeeds / 16) << testing::PrintToString(tight);
    EXPECT_LE(tight.size(), kCheckedSeeds / 5) << testing::PrintToString(tight);
}

TEST(StudioGenerator, TheFixedSeedsMeetEveryKindOfDeviceAndPlaceOnTheChain) {
    std::string met;
    for (std::uint64_t seed : fixedSeeds()) {
        met += "\n  " + std::to_string(seed) + ":";
        for (const std::string& aspect : metBySeed(seed)) met += " " + aspect + ";";
    }
    EXPECT_EQ(unmetBySeeds(fixedSeeds()), std::vector<std::string>{}) << met;
}

TEST(StudioSeeds, ATextNamesSeedsAndRangesOrIsRefusedWithWhy) {
    EXPECT_EQ(parseSeeds("7"), (std::vector<std::uint64_t>{7}));
    EXPECT_EQ(parseSeeds("1-3"), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(parseSeeds("7,12,40"), (std::vector<std::uint64_t>{7, 12, 40}));
    EXPECT_EQ(parseSeeds("3,10-12"), (std::vector<std::uint64_t>{3, 10, 11, 12}));
    for (const char* bad : {"", "a", "1,", "5-2", "1-", "-3", "1-1000000", "2.5"}) {
        EXPECT_THROW(parseSeeds(bad), std::invalid_argument) << bad;
    }
}


// The speed checks' judge, from the physics of the chain: a path runs at its slowest link, the computer's included,
// and a node slows a device only when it lies between the computer and that device and is slower than both. A
// device faster than the computer, a VTR08 whose own link is slower than its node, and slow nodes at the end of the
// chain are slowed by nobody and slow nobody.
TEST(SlowDevicesJudge, FollowsThePhysicsOfTheChain) {
    const auto node = [](const char* model, int low, int speed, const char* params = "") {
        char guid[24];
        std::snprintf(guid, sizeof guid, "0x4C7E1500000000%02X", low);
        return std::string(R"({ "model": ")") + model + R"(", "guid": ")" + guid + R"(", "speed": )" +
               std::to_string(speed) + R"(, "params": { )" + params + " } }";
    };
    const char* vtr08 = R"("modelName": "VTR08", "model": 8, "version": "V1.0")";
    const char* unlisted = R"("tarnVendor": "0x123456")";
    struct Case {
        const char* what;
        std::vector<std::string> nodes;
        std::vector<int> slowed;    // low bytes of the GUIDs
        std::vector<int> culprits;
    };
    const std::vector<Case> cases = {
        {"an S800 test node between S400 nodes, S200 VTR08s and an S100 node at the end",
         {node("testnode", 1, 400), node("testnode", 2, 800), node("testnode", 3, 400), node("vtr08", 4, 200, vtr08),
          node("vtr08", 5, 200, vtr08), node("testnode", 6, 100)},
         {},
         {}},
        {"an S200 VTR08 between two S400 test nodes",
         {node("testnode", 1, 400), node("vtr08", 2, 200, vtr08), node("testnode", 3, 400)},
         {3},
         {2}},
        {"a VTR08 on an S400 node in the middle: its own link is slower, not its node",
         {node("testnode", 1, 400), node("vtr08", 2, 400, vtr08), node("testnode", 3, 400)},
         {},
         {}},
        {"an S100 node no plug-in drives in the middle, an S200 test node behind it",
         {node("testnode", 1, 400), node("testnode", 2, 100, unlisted), node("testnode", 3, 200),
          node("testnode", 4, 800)},
         {3, 4},
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string nodes;
        for (const std::string& n : c.nodes) nodes += (nodes.empty() ? "" : ", ") + n;
        const GeneratedStudio studio = studioOfScenario(
            R"({ "controllers": [ { "computer": { "guid": "0xA1" }, "nodes": [ )" + nodes + " ] } ] }");
        const SlowDevices found = slowDevicesTheEnablerSees(studio);
        const auto lows = [](const std::vector<const StudioDevice*>& devices) {
            std::vector<int> low;
            for (const StudioDevice* d : devices) low.push_back(static_cast<int>(d->guid & 0xFF));
            return low;
        };
        EXPECT_EQ(lows(found.slowed), c.slowed);
        EXPECT_EQ(lows(found.culprits), c.culprits);
    }
}

}  // namespace
}  // namespace tarn_test::studios
