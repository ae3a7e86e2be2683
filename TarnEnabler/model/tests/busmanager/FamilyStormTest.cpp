// A seeded storm of bus resets with streams of every device family and of the computer running across them,
// beside another bus client: plain resets, resets after which the other client takes a channel or some bandwidth
// before this computer hears of them, devices leaving and joining, forced recaches, connections and
// disconnections. After every step the isochronous resource manager's registers show taken exactly what the
// devices' registers and the computer's stream device say runs, and what the other client holds; at the end, with
// everything disconnected and the bus manager gone, only the other client's. A seed reproduces its run exactly.
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusManagerFixture.h"
#include "WhatRunsOnTheBus.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr int kSteps = 60;

// A device of each family; the VTR08 on an S400 node, so that the bus runs at S400 and more streams fit.
constexpr UInt64 kKsv = 0x4C7E15F000070001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kRJ6 = 0x4C7E1500000000E6ull;
constexpr UInt64 kWV9 = 0x4C7E1500000000F9ull;
constexpr UInt64 kZK16 = 0x4C7E150000120001ull;
constexpr UInt64 kVTR08 = 0x7A30080000000001ull;
const UInt64 kFamilies[] = {kKsv, kQD4, kRJ6, kWV9, kZK16, kVTR08};

// What the other client holds from the start and after every reset; after some resets it takes more.
const OtherClient kAlways{{60, 61}, 300};
constexpr UInt32 kMoreUnits = 200;

template <class Device>
Device withGuid(Device device, UInt64 guid) {
    device.guid = guid;
    return device;
}

class FamilyStorm : public BusManagerFixture, public testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kKsv}, withGuid(HB7Device::qd4(), kQD4),
                                          withGuid(HB7Device::rj6(), kRJ6), withGuid(HB7Device::wv9(), kWV9),
                                          withGuid(HB7Device::zk16(), kZK16), VTR08Device{.guid = kVTR08}));
        net().irm().setPreallocated({kAlways.channels.begin(), kAlways.channels.end()}, kAlways.units);
        other = kAlways;
        for (UInt64 guid : kFamilies) present.insert(guid);
        random.seed(GetParam());
    }

    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); }
    UInt64 anyFamily() { return kFamilies[pick(std::size(kFamilies))]; }

    // --- Steps ---

    // A bus reset; right after it, before the bus manager hears of it, the other client may take a channel that
    // a stream of this computer's network used, or any, and some bandwidth.
    void resetBus(bool otherTakesMore) {
        const BusTaken before = takenOnTheBus(net());
        net().resetBus();
        other = kAlways;
        if (otherTakesMore) {
            std::vector<UInt32> used;
            for (UInt32 channel : before.channels)
                if (kAlways.channels.count(channel) == 0) used.push_back(channel);
            const UInt8 channel = !used.empty() && pick(2) == 0 ? static_cast<UInt8>(used[pick(used.size())])
                                                                : static_cast<UInt8>(pick(64));
            if (other.channels.insert(channel).second) net().irm().takeChannel(channel);
            if (pick(2) == 0) {
                other.units += kMoreUnits;
                net().irm().takeBandwidth(kMoreUnits);
            }
        }
        pump();
    }
    void toggleDevice() {
        const UInt64 guid = anyFamily();
        if (!present.erase(guid)) present.insert(guid);
        net().bus().setPresent(guid, present.count(guid) != 0);
        resetBus(false);
    }
    // A device's first audio output to another's first audio input, to the computer, or the computer to it. As the
    // programs join a device to the computer, the computer's streams stop while its plugs are made and run again
    // afterwards, whether the connection was made or refused.
    void connectSomething() {
        std::vector<CTarnTransporter*> listed;
        for (UInt64 guid : kFamilies)
            if (CTarnTransporter* d = device(guid)) listed.push_back(d);
        if (listed.empty()) return;
        CTarnTransporter* from = listed[pick(listed.size())];
        CTarnTransporter* to = listed[pick(listed.size())];
        const std::size_t kind = pick(3);
        if (kind == 0 && from == to) return;
        if (kind != 0) {
            computer().stop(kIn);
            computer().stop(kOut);
        }
        try {
            if (kind == 0) plug(from, kOut, kPlugTypeAudio)->connect(plug(to, kIn, kPlugTypeAudio), false);
            if (kind == 1) toComputer(from);
            if (kind == 2) fromComputer(to);
            ++made;
        } catch (ETarnCode) {
            ++refused;  // no room on the bus, or the plug was taken already
        }
        if (kind == 0 || !computer().isConnected()) return;
        try {
            computer().start(kOut);
            computer().start(kIn);
        } catch (ETarnCode) {
            ++refused;  // no room for the computer's streams as they are now
        }
    }
    void toComputer(CTarnTransporter* from) {
        VelmorTarn::ITarnPlug* output = plug(from, kOut, kPlugTypeAudio);
        std::vector<UInt32> ids;
        from->getStreamingDriverIsochIDs(ids);
        const UInt32 id = computer().addDynamicPlug(
            kIn, ids.at(output->getIsochID()), kPlugTypeAudio, output->getSequenceNumber(),
            output->getSubsequenceNumber(), VelmorTarn::kDataTypeRaw, 48000, output->getIsochChannel(),
            output->getUniqueStreamEndpointId(), "From " + std::to_string(from->getGUID()));
        output->connect(computer().getPlug(id), false);
    }
    void fromComputer(CTarnTransporter* to) {
        VelmorTarn::ITarnPlug* input = plug(to, kIn, kPlugTypeAudio);
        if (!connectionsOf(input).empty()) return;
        const UInt32 id = computer().addDynamicPlug(kOut, 0, kPlugTypeAudio, kNoChannel, kNoChannel,
                                                    VelmorTarn::kDataTypeRaw, 48000, 0,
                                                    input->getUniqueStreamEndpointId(), "To the studio");
        VelmorTarn::ITarnPlug* output = computer().getPlug(id);
        try {
            input->connect(output, false);
        } catch (ETarnCode) {
            if (connectionsOf(output).empty()) computer().deleteDynamicPlug(kOut, 0, kPlugTypeAudio, 0, id);
            throw;
        }
    }
    // Every connection into an input of a listed device or of the computer.
    std::vector<std::pair<VelmorTarn::ITarnPlug*, VelmorTarn::ITarnPlug*>> links() {
        std::vector<VelmorTarn::ITarnDevice*> all;
        busManager().getDeviceList(all, false);
        std::vector<std::pair<VelmorTarn::ITarnPlug*, VelmorTarn::ITarnPlug*>> found;
        for (VelmorTarn::ITarnDevice* d : all) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            d->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* input : plugs) {
                if (!input->isDestination()) continue;
                for (VelmorTarn::ITarnPlug* output : connectionsOf(input)) found.emplace_back(input, output);
            }
        }
        return found;
    }
    void disconnectSomething() {
        const auto all = links();
        if (all.empty()) return;
        const auto& [input, output] = all[pick(all.size())];
        input->disconnect(output, false);
    }

    std::mt19937 random;
    OtherClient other;
    std::set<UInt64> present;
    int made = 0;
    int refused = 0;
    // The families whose devices sent at some step.
    std::set<UInt64> sentBy;
    bool computerSent = false;

    void noteWhoSends() {
        for (Node* node : net().bus().nodes())
            if (node->model() != nullptr && !node->model()->transmitting().empty()) sentBy.insert(node->guid());
        computerSent = computerSent || computerSends(net().streamDevice());
    }
};

TEST_P(FamilyStorm, TheRegistersHoldWhatRunsAndTheOtherClientsAfterEveryStep) {
    static constexpr const char* kActions[] = {"a bus reset", "a bus reset, the other client taking more",
                                              "a device leaves or joins", "a forced recache", "a connection",
                                              "a connection", "a connection", "a disconnection"};
    for (int step = 0; step < kSteps; ++step) {
        const std::size_t action = pick(std::size(kActions));
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << kActions[action]);
        try {
            switch (action) {
                case 0: resetBus(false); break;
                case 1: resetBus(true); break;
                case 2: toggleDevice(); break;
                case 3: busManager().forceRecache(); break;
                case 7: disconnectSomething(); break;
                default: connectSomething(); break;
            }
        } catch (ETarnCode code) {
            ADD_FAILURE() << "the step failed with " << code;
            return;
        }
        noteWhoSends();
        ASSERT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    }
    EXPECT_GT(made, 10);
    EXPECT_GT(refused, 0) << "some connection was refused (no room, or its plug was taken)";
    EXPECT_EQ(sentBy.size(), std::size(kFamilies)) << "every family sent at some step";
    EXPECT_TRUE(computerSent);

    for (const auto& [input, output] : links()) input->disconnect(output, false);
    EXPECT_TRUE(sentOnTheBus(net()).empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    destroyBusManager();
    EXPECT_EQ(takenOnTheBus(net()), (BusTaken{other.units, other.channels}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FamilyStorm, testing::Values(28u, 40u, 74u, 79u), testing::PrintToStringParamName());

}  // namespace
}  // namespace tarn_test
