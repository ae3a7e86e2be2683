// A seeded run of bus changes, claims by another computer, connections and disconnections on a simulated bus.
// After every bus change the bus manager's map holds exactly the nodes on the bus that this computer can
// claim, every connection is listed on both of its plugs, and the resource manager holds no channel that no
// live object holds. At the end, with everything disconnected, every channel and bandwidth unit is free again.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "MacErrors.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr int kSteps = 200;
constexpr UInt32 kNone = 0xFFFFFFFF;
constexpr UInt32 kAudioData = 0x40;
const UInt64 kGuids[] = {0x4C7E150000000400ull, 0x4C7E150000000100ull, 0x4C7E150000000300ull,
                         0x4C7E150000000200ull};

class BusManagerStress : public BusManagerFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        // Each node's first output stream wants a channel of its own; the second wants one they all share, so
        // that replacements are needed.
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) {
            t.script().stream(false, 0).channel = static_cast<UInt32>(t.guid() >> 8 & 0xF) + 10;
            t.script().stream(false, 1).channel = 40;
        });
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuids[0]}, TestNode{.guid = kGuids[1]},
                                          TestNode{.guid = kGuids[2]}, TestNode{.guid = kGuids[3]}));
        for (UInt64 guid : kGuids) present[guid] = true;
        random.seed(GetParam());
    }

    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); }
    UInt64 anyGuid() { return kGuids[pick(std::size(kGuids))]; }

    // Every device the bus manager lists, the computer's last.
    std::vector<VelmorTarn::ITarnDevice*> devices() {
        std::vector<VelmorTarn::ITarnDevice*> list;
        busManager().getDeviceList(list, false);
        return list;
    }
    std::vector<VelmorTarn::ITarnPlug*> plugsOf(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type) {
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        std::vector<unsigned int> ids;
        device->getPlugIds(isDst, type, ids);
        for (unsigned int id : ids) plugs.push_back(device->getPlug(isDst, type, id));
        return plugs;
    }

    // --- Steps ---

    void toggleNode() {
        const UInt64 guid = anyGuid();
        present[guid] = !present[guid];
        net().bus().setPresent(guid, present[guid]);
        expectedAfterReset = {};
        reset();
    }
    void anotherComputerClaims() {
        const UInt64 guid = anyGuid();
        net().resetBus();
        std::set<UInt64> others;
        if (present[guid]) {
            testNode(guid).setEnablerAddress(kOtherComputersAddress);
            others.insert(guid);
        }
        pump();
        expectedAfterReset = others;
    }
    void connectSomething() {
        std::vector<VelmorTarn::ITarnDevice*> all = devices();
        if (all.size() < 2) return;
        VelmorTarn::ITarnDevice* to = all[pick(all.size() - 1)];  // never the computer
        std::vector<VelmorTarn::ITarnPlug*> inputs = plugsOf(to, kIn, kPlugTypeAudio);
        VelmorTarn::ITarnPlug* input = inputs[pick(inputs.size())];
        if (!connectionsOf(input).empty()) return;
        VelmorTarn::ITarnDevice* from = all[pick(all.size())];
        VelmorTarn::ITarnPlug* output = nullptr;
        if (from == &computer()) {
            const UInt32 id = computer().addDynamicPlug(kOut, kNone, kPlugTypeAudio, kNone, kNone, kAudioData, 48000,
                                                        kNone, "{stress}", "Stress");
            output = computer().getPlug(id);
        } else {
            std::vector<VelmorTarn::ITarnPlug*> outputs = plugsOf(from, kOut, kPlugTypeAudio);
            output = outputs[pick(outputs.size())];
        }
        try {
            output->connect(input, false);
            ++madeConnections;
        } catch (ETarnCode) {
            ++refusedConnections;
        }
        // A computer plug whose connection was refused has no other use.
        if (from == &computer() && connectionsOf(output).empty()) {
            computer().deleteDynamicPlug(kOut, 0, kPlugTypeAudio, 0, output->getPlugID());
        }
    }
    void connectClock() {
        std::vector<VelmorTarn::ITarnDevice*> all = devices();
        VelmorTarn::ITarnPlug* clockIn = plug(&computer(), kIn, kPlugTypeWordClock);
        if (all.size() < 2 || !connectionsOf(clockIn).empty()) return;
        plug(all[pick(all.size() - 1)], kOut, kPlugTypeWordClock)->connect(clockIn, false);
    }
    void disconnectSomething() {
        std::vector<std::pair<VelmorTarn::ITarnPlug*, VelmorTarn::ITarnPlug*>> links;
        for (VelmorTarn::ITarnDevice* device : devices()) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* plug : plugs) {
                if (!plug->isDestination()) continue;
                for (VelmorTarn::ITarnPlug* peer : connectionsOf(plug)) links.emplace_back(plug, peer);
            }
        }
        if (links.empty()) return;
        const auto& [input, output] = links[pick(links.size())];
        input->disconnect(output, false);
    }
    void disconnectEverything() {
        for (int round = 0; round < 1000; ++round) {
            bool any = false;
            for (VelmorTarn::ITarnDevice* device : devices()) {
                std::vector<VelmorTarn::ITarnPlug*> plugs;
                device->getPlugs(plugs);
                for (VelmorTarn::ITarnPlug* plug : plugs) {
                    std::vector<VelmorTarn::ITarnPlug*> peers = connectionsOf(plug);
                    if (peers.empty() || !plug->isDestination()) continue;
                    plug->disconnect(peers.front(), false);
                    any = true;
                    break;
                }
                if (any) break;
            }
            if (!any) return;
        }
        ADD_FAILURE() << "connections left after 1000 disconnections";
    }

    // --- Checks ---

    void expectMapMatchesTheBus() {
        std::vector<UInt64> expected;
        for (UInt64 guid : kGuids) {
            if (present[guid] && expectedAfterReset.count(guid) == 0) expected.push_back(guid);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(guidsInMap(), expected);
        for (UInt64 guid : expected) {
            CTarnTransporter* live = device(guid);
            if (live == nullptr) continue;
            EXPECT_TRUE(live->isOpen());
            EXPECT_NE(testNode(guid).enablerAddress(), kOtherComputersAddress);
        }
    }
    // Both ends of every connection list it, and every peer is a plug of a listed device.
    void expectConnectionsAreConsistent() {
        std::set<VelmorTarn::ITarnPlug*> known;
        for (VelmorTarn::ITarnDevice* device : devices()) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            known.insert(plugs.begin(), plugs.end());
        }
        for (VelmorTarn::ITarnPlug* plug : known) {
            for (VelmorTarn::ITarnPlug* peer : connectionsOf(plug)) {
                ASSERT_EQ(known.count(peer), 1u);
                const std::vector<VelmorTarn::ITarnPlug*> back = connectionsOf(peer);
                EXPECT_NE(std::find(back.begin(), back.end(), plug), back.end());
            }
        }
    }
    // Channels taken on the resource manager belong to a device holding its channels or to a computer plug.
    void expectNoChannelIsHeldByNobody() {
        UInt64 owned = 0;
        for (const auto& [guid, data] : busManager().getDeviceMap()) {
            auto* live = static_cast<CTarnTransporter*>(data->getDevice());
            if (!live->isochChannelsAllocated()) continue;
            for (UInt32 s = 0; s < 2; ++s) {
                const UInt32 channel = script(guid).stream(false, s).channel;
                if (channel <= 63) owned |= channelBit(channel);
            }
        }
        const UInt64 taken = ~channelsAvailable();
        owned |= computersOutputChannels();
        EXPECT_EQ(taken & ~owned, 0u) << std::hex << "taken " << taken << " owned " << owned;
    }

    // The channels the computer transmits on, as its stream device shows them: its plugs' streams and the
    // placeholder stream that carries its time stamps while it follows a device's clock.
    UInt64 computersOutputChannels() {
        UInt64 channels = 0;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams()) {
            if (!stream.input && stream.channel <= 63) channels |= channelBit(stream.channel);
        }
        return channels;
    }

    std::mt19937 random;
    std::map<UInt64, bool> present;
    // Nodes another computer claimed at the last bus change.
    std::set<UInt64> expectedAfterReset;
    int refusedConnections = 0;
    int madeConnections = 0;
};

TEST_P(BusManagerStress, TheMapFollowsTheBusAndNoResourceIsLeaked) {
    for (int step = 0; step < kSteps; ++step) {
        SCOPED_TRACE(step);
        const std::size_t action = pick(10);
        bool busChanged = true;
        switch (action) {
            case 0: case 1: toggleNode(); break;
            case 2: anotherComputerClaims(); break;
            case 3: expectedAfterReset = {}; reset(); break;
            case 4: busManager().forceRecache(); break;
            case 5: case 6: connectSomething(); busChanged = false; break;
            case 7: connectClock(); busChanged = false; break;
            case 8: disconnectSomething(); busChanged = false; break;
            default: busManager().clearUnconnectedDevices(); expectedAfterReset = {}; reset(); break;
        }
        if (busChanged) expectMapMatchesTheBus();
        expectConnectionsAreConsistent();
        expectNoChannelIsHeldByNobody();
        if (HasFatalFailure()) return;
    }
    disconnectEverything();
    // No device holds a channel any more; at most the computer's clock placeholder stream still transmits.
    EXPECT_EQ(~channelsAvailable() & ~computersOutputChannels(), 0u);
    EXPECT_GT(madeConnections, 10);
    // The devices still on the bus are claimed; none is left connected.
    for (const auto& [guid, data] : busManager().getDeviceMap()) EXPECT_FALSE(data->getDevice()->isConnected());
    EXPECT_FALSE(computer().isConnected());
    destroyBusManager();
    EXPECT_EQ(channelsAvailable(), ~UInt64{0});
    EXPECT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BusManagerStress, ::testing::Values(1u, 2024u, 77777u));

}  // namespace
}  // namespace tarn_test
