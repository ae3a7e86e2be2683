// A seeded storm of bus changes, claims by another computer, another bus client taking channels and bandwidth
// right after resets, connections and disconnections on a simulated bus. After every step: the bus manager's
// map holds exactly the nodes on the bus that this computer can claim, every connection is listed on both of its
// plugs, every channel and bandwidth unit the resource manager shows as taken belongs to exactly one client (the
// other client, a device, or the computer, each in the current bus generation), and every running output holds
// its channels at the resource manager. At the end, with everything disconnected, every channel and bandwidth
// unit is free again. A second storm has the other client take every channel but two after each plain reset, so
// that outputs that cannot take their channels back must stop.
//
// The test instantiates the parameterised case with a few seeds (BusManagerStressTest.cpp); the storm program in
// bench/ runs many more. A seed reproduces its run exactly.
#pragma once

#include <algorithm>
#include <functional>
#include <sstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "CPCBusResources.h"
#include "CPCTransporter.h"
#include "MacErrors.h"

using namespace fwsim;

namespace tarn_test {
namespace storm {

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

    // A bus reset; right after it, before this computer's bus manager hears of it, the other bus client may
    // take a channel or two (often one that an output of this computer's network used) and some bandwidth.
    void resetBus(const std::function<void()>& beforeTheBusManager = {}) {
        std::vector<UInt8> inUse;
        const UInt64 taken = ~channelsAvailable();
        for (UInt8 channel = 0; channel < 64; ++channel) {
            if ((taken & channelBit(channel)) != 0 && otherChannels.count(channel) == 0) inUse.push_back(channel);
        }
        net().resetBus();
        otherChannels.clear();
        otherBandwidth = 0;
        if (pick(2) == 0) {
            for (std::size_t k = 1 + pick(2); k > 0; --k) {
                const UInt8 channel = !inUse.empty() && pick(3) != 0 ? inUse[pick(inUse.size())]
                                                                     : static_cast<UInt8>(pick(64));
                if (otherChannels.insert(channel).second) net().irm().takeChannel(channel);
            }
            if (pick(2) == 0) {
                otherBandwidth = kOtherClientsBandwidth;
                net().irm().takeBandwidth(otherBandwidth);
            }
        }
        if (beforeTheBusManager) beforeTheBusManager();
        pump();
    }
    // A bus reset after which the other client takes every channel but two before this computer's bus manager
    // hears of it: most outputs cannot take their channels back and must stop.
    void resetBusAndTakeAllChannelsButTwo() {
        resetBus([&] {
            const UInt8 spared[] = {static_cast<UInt8>(pick(64)), static_cast<UInt8>(pick(64))};
            for (UInt8 channel = 0; channel < 64; ++channel) {
                if (channel == spared[0] || channel == spared[1]) continue;
                if (otherChannels.insert(channel).second) net().irm().takeChannel(channel);
            }
        });
    }
    void toggleNode() {
        const UInt64 guid = anyGuid();
        present[guid] = !present[guid];
        net().bus().setPresent(guid, present[guid]);
        expectedAfterReset = {};
        resetBus();
    }
    void anotherComputerClaims() {
        const UInt64 guid = anyGuid();
        std::set<UInt64> others;
        resetBus([&] {
            if (present[guid]) {
                testNode(guid).setEnablerAddress(kOtherComputersAddress);
                others.insert(guid);
            }
        });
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
            try {
                const UInt32 id = computer().addDynamicPlug(kOut, kNone, kPlugTypeAudio, kNone, kNone, kAudioData,
                                                            48000, kNone, "{stress}", "Stress");
                output = computer().getPlug(id);
            } catch (ETarnCode) {
                ++refusedConnections;  // no channel left for the computer's stream
                return;
            }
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
        try {
            plug(all[pick(all.size() - 1)], kOut, kPlugTypeWordClock)->connect(clockIn, false);
        } catch (ETarnCode) {
            ++refusedConnections;  // no channel left for the clock's stream
        }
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
    // Who holds which channel in the current bus generation, as each client's own bookkeeping says: the other
    // client, each device of the map, and the computer's output trackers.
    std::map<UInt32, std::vector<std::string>> channelHolders() {
        const UInt32 generation = net().bus().generation();
        std::map<UInt32, std::vector<std::string>> holders;
        for (UInt8 channel : otherChannels) holders[channel].push_back("the other client");
        for (const auto& [guid, data] : busManager().getDeviceMap()) {
            auto* live = static_cast<CTarnTransporter*>(data->getDevice());
            if (!live->isochChannelsAllocated() || live->heldGeneration() != generation) continue;
            for (UInt32 channel : live->heldChannels()) holders[channel].push_back(deviceName(guid));
        }
        for (const auto& [id, tracker] : computersTransporter().resourceTrackers().trackers()) {
            if (tracker->isAllocated() && tracker->generation() == generation) {
                holders[tracker->channel()].push_back("the computer");
            }
        }
        return holders;
    }
    static std::string deviceName(UInt64 guid) {
        std::ostringstream name;
        name << "device " << std::hex << guid;
        return name.str();
    }
    CPCTransporter& computersTransporter() { return *computer().pcTransporter(); }

    // Every channel and bandwidth unit the resource manager shows as taken belongs to exactly one client.
    void expectEveryResourceHasOneHolder() {
        std::map<UInt32, std::vector<std::string>> holders = channelHolders();
        const UInt64 free = channelsAvailable();
        for (UInt32 channel = 0; channel < 64; ++channel) {
            const bool taken = (free & channelBit(channel)) == 0;
            EXPECT_EQ(holders[channel].size(), taken ? 1u : 0u)
                << "channel " << channel << (taken ? " taken" : " free") << ", held by " << joined(holders[channel]);
        }
        const UInt32 generation = net().bus().generation();
        EXPECT_EQ(IsochResourceManager::kInitialBandwidth - net().irm().bandwidthAvailable(),
                  otherBandwidth + computersTransporter().bandwidthUnitsHeldIn(generation));
    }
    // Every output that transmits holds its channels at the resource manager in this generation.
    void expectEveryRunningOutputHoldsItsChannels() {
        std::map<UInt32, std::vector<std::string>> holders = channelHolders();
        for (const auto& [guid, data] : busManager().getDeviceMap()) {
            if (!script(guid).isRunning(kOut)) continue;
            for (UInt32 s = 0; s < 2; ++s) {
                const UInt32 channel = script(guid).stream(false, s).channel;
                if (channel > 63) continue;
                EXPECT_EQ(holders[channel], std::vector<std::string>{deviceName(guid)})
                    << deviceName(guid) << " transmits on channel " << channel << " connected "
                    << data->getDevice()->isConnected() << " allocated "
                    << static_cast<CTarnTransporter*>(data->getDevice())->isochChannelsAllocated() << " held in "
                    << static_cast<CTarnTransporter*>(data->getDevice())->heldGeneration() << " now "
                    << net().bus().generation();
            }
        }
        if (!computerTransmits()) return;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams()) {
            if (stream.input || stream.channel > 63) continue;
            EXPECT_EQ(holders[stream.channel], std::vector<std::string>{"the computer"})
                << "the computer transmits on channel " << stream.channel;
        }
    }
    bool computerTransmits() {
        for (const auto& [handle, device] : net().streamDevice().audioDevices()) {
            if (device.running) return true;
        }
        return false;
    }
    static std::string joined(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text.empty() ? "nobody" : text;
    }
    UInt64 otherChannelsMask() const {
        UInt64 mask = 0;
        for (UInt8 channel : otherChannels) mask |= channelBit(channel);
        return mask;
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

    // Bandwidth the other client takes after some resets.
    static constexpr UInt32 kOtherClientsBandwidth = 600;

    std::mt19937 random;
    // What the other bus client holds in the current bus generation.
    std::set<UInt8> otherChannels;
    UInt32 otherBandwidth = 0;
    std::map<UInt64, bool> present;
    // Nodes another computer claimed at the last bus change.
    std::set<UInt64> expectedAfterReset;
    int refusedConnections = 0;
    int madeConnections = 0;

    void runStorm(bool greedyClient);
};

// The storm; with `greedyClient` every plain bus reset is one after which the other client takes all channels but
// two.
inline void BusManagerStress::runStorm(bool greedyClient) {
    for (int step = 0; step < kSteps; ++step) {
        const std::size_t action = pick(10);
        static constexpr const char* kActions[] = {"a node comes or goes", "a node comes or goes",
                                                   "another computer claims a node", "a bus reset",
                                                   "a forced recache", "a connection", "a connection",
                                                   "a clock connection", "a disconnection",
                                                   "unconnected devices dropped, then a bus reset"};
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << kActions[action]);
        bool busChanged = true;
        try {
        switch (action) {
            case 0: case 1: toggleNode(); break;
            case 2: anotherComputerClaims(); break;
            case 3:
                expectedAfterReset = {};
                if (greedyClient) resetBusAndTakeAllChannelsButTwo();
                else resetBus();
                break;
            case 4: busManager().forceRecache(); break;
            case 5: case 6: connectSomething(); busChanged = false; break;
            case 7: connectClock(); busChanged = false; break;
            case 8: disconnectSomething(); busChanged = false; break;
            default: busManager().clearUnconnectedDevices(); expectedAfterReset = {}; resetBus(); break;
        }
        } catch (ETarnCode code) {
            ADD_FAILURE() << "the step failed with " << code;
            return;
        }
        if (busChanged) expectMapMatchesTheBus();
        expectConnectionsAreConsistent();
        expectEveryResourceHasOneHolder();
        expectEveryRunningOutputHoldsItsChannels();
        if (HasFailure()) return;
    }
    disconnectEverything();
    // No device holds a channel any more; at most the computer's clock placeholder stream still transmits.
    EXPECT_EQ(~channelsAvailable() & ~computersOutputChannels() & ~otherChannelsMask(), 0u);
    EXPECT_GT(madeConnections, 10);
    // The devices still on the bus are claimed; none is left connected.
    for (const auto& [guid, data] : busManager().getDeviceMap()) EXPECT_FALSE(data->getDevice()->isConnected());
    EXPECT_FALSE(computer().isConnected());
    destroyBusManager();
    EXPECT_EQ(channelsAvailable(), ~otherChannelsMask());
    EXPECT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth - otherBandwidth);
}

TEST_P(BusManagerStress, TheMapFollowsTheBusAndNoResourceIsLeaked) { runStorm(false); }

TEST_P(BusManagerStress, OutputsThatCannotRetakeTheirChannelsStop) { runStorm(true); }

}  // namespace storm
}  // namespace tarn_test
