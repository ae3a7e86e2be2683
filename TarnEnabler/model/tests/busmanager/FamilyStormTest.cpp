// A seeded storm of bus resets with streams of every device family and of the computer running across them,
// beside another bus client: plain resets, resets in whose second the other client wins a channel a stream of this
// computer's network used, or any, and some bandwidth, resets in the middle of taking the streams' resources again,
// devices leaving and joining, forced recaches, connections and disconnections. After every step the isochronous
// resource manager's registers show taken exactly what the devices' registers and the computer's stream device say
// runs, and what the other client holds; no input hears a device it was not connected to, and a connection no
// longer heard has an end that stopped and was told of (StreamsAcrossResets.h). At the end, with everything
// disconnected and the bus manager gone, only the other client's resources are taken. A seed reproduces its run
// exactly.
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StreamsAcrossResets.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr int kSteps = 60;

const UInt64 kFamilies[] = {kKsv, kQD4, kRJ6, kWV9, kZK16, kVTR08};

// What the other client holds from the start and after every reset; at some resets it wins more.
const OtherClient kAlways{{60, 61}, 300};
constexpr UInt32 kMoreUnits = 200;
// The resource manager's locks a storm's reset in the middle of the re-reservation comes before, at most.
constexpr std::size_t kLocksReached = 12;

class FamilyStorm : public StreamsAcrossResets, public testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        startEveryFamily(kAlways);
        other = kAlways;
        for (UInt64 guid : kFamilies) present.insert(guid);
        random.seed(GetParam());
    }

    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); }
    UInt64 anyFamily() { return kFamilies[pick(std::size(kFamilies))]; }

    // --- Steps ---

    // In the second the next reset gives, the other client may win a channel that a stream of this computer's
    // network uses, or any, and some bandwidth.
    void otherMayWinAtTheNextReset() {
        other = kAlways;
        std::vector<UInt32> used;
        for (UInt32 channel : takenOnTheBus(net()).channels)
            if (kAlways.channels.count(channel) == 0) used.push_back(channel);
        const UInt8 channel = !used.empty() && pick(2) == 0 ? static_cast<UInt8>(used[pick(used.size())])
                                                            : static_cast<UInt8>(pick(64));
        const UInt32 units = pick(2) == 0 ? kMoreUnits : 0;
        if (other.channels.insert(channel).second) net().irm().takeAtNextReset({channel}, 0);
        other.units += units;
        net().irm().takeAtNextReset({}, units);
    }
    // A bus reset, handled.
    void resetBus(bool otherWins) {
        other = kAlways;
        if (otherWins) otherMayWinAtTheNextReset();
        net().resetBus();
        pump();
    }
    // A bus reset before one of the resource manager's locks that handling a reset makes (the other client may win
    // something in that reset's second), then that reset handled too.
    void resetDuringTheReReservation() {
        const UInt64 manager = net().node(net().bus().resourceManagerId().value()).guid();
        const auto lock = static_cast<UInt32>(pick(kLocksReached));
        const bool otherWins = pick(2) == 0;
        UInt32 asked = 0;
        net().faults().add(FaultRule::resetBefore()
                               .onNode(manager)
                               .within(kBandwidthAvailableOffset, kChannelsAvailableLoOffset + 4)
                               .onKind(TxKind::Lock32)
                               .after(lock)
                               .onlyWhile([this, otherWins, lock, &asked] {
                                   // At the lock the reset comes before.
                                   if (asked++ == lock && otherWins) otherMayWinAtTheNextReset();
                                   return true;
                               }));
        other = kAlways;
        net().resetBus();
        pump();
        pump();
        // A handling that made fewer locks than the one picked met no reset of the fault's.
        net().faults().clear();
    }
    void toggleDevice() {
        const UInt64 guid = anyFamily();
        if (!present.erase(guid)) present.insert(guid);
        net().bus().setPresent(guid, present.count(guid) != 0);
        forgetConnectionsOf(guid);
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
        bool connected = false;
        try {
            if (kind == 0) connected = connectDevices(plug(from, kOut, kPlugTypeAudio), plug(to, kIn, kPlugTypeAudio));
            if (kind == 1) connected = toComputer(from) != nullptr;
            if (kind == 2) connected = fromComputer(to) != nullptr;
        } catch (ETarnCode) {
            // The computer's plug for the connection could not be made (its streams as they are now).
        }
        ++(connected ? made : refused);
        if (kind == 0 || !computer().isConnected()) return;
        try {
            computer().start(kOut);
            computer().start(kIn);
        } catch (ETarnCode) {
            ++refused;  // no room for the computer's streams as they are now
        }
    }
    void disconnectSomething() {
        const auto all = links();
        if (all.empty()) return;
        disconnect(all[pick(all.size())]);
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

TEST_P(FamilyStorm, TheRegistersHoldWhatRunsAndEveryInputHearsWhatItWasConnectedToAfterEveryStep) {
    static constexpr const char* kActions[] = {"a bus reset",
                                              "a bus reset, the other client winning more",
                                              "a bus reset during the re-reservation",
                                              "a device leaves or joins",
                                              "a forced recache",
                                              "a connection",
                                              "a connection",
                                              "a connection",
                                              "a disconnection"};
    for (int step = 0; step < kSteps; ++step) {
        const std::size_t action = pick(std::size(kActions));
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << kActions[action]);
        testing::internal::CaptureStdout();
        try {
            switch (action) {
                case 0: resetBus(false); break;
                case 1: resetBus(true); break;
                case 2: resetDuringTheReReservation(); break;
                case 3: toggleDevice(); break;
                case 4: busManager().forceRecache(); break;
                case 8: disconnectSomething(); break;
                default: connectSomething(); break;
            }
        } catch (ETarnCode code) {
            testing::internal::GetCapturedStdout();
            ADD_FAILURE() << "the step failed with " << code;
            return;
        }
        const std::string trace = testing::internal::GetCapturedStdout();
        noteWhoSends();
        ASSERT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
        ASSERT_EQ(linksAmiss(trace), std::vector<std::string>{});
    }
    EXPECT_GT(made, 10);
    EXPECT_GT(refused, 0) << "some connection was refused (no room, or its plug was taken)";
    EXPECT_EQ(sentBy.size(), std::size(kFamilies)) << "every family sent at some step";
    EXPECT_TRUE(computerSent);

    disconnectEverything();
    EXPECT_TRUE(sentOnTheBus(net()).empty());
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(takenOnTheBus(net()), whatRuns(net(), other));
    destroyBusManager();
    EXPECT_EQ(takenOnTheBus(net()), (BusTaken{other.units, other.channels}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FamilyStorm, testing::Values(19u, 33u, 37u, 60u), testing::PrintToStringParamName());

}  // namespace
}  // namespace tarn_test
