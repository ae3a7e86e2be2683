// A QD4 joined to the computer through its Devices menu entry while one bus reset comes, before each transaction of
// the join in turn (a clean join's count), or in place of its answer. A join the reset makes fail says so, and once
// the application has heard the bus change the QD4's entry carries no check mark, the QD4 sends nothing and the bus
// holds no channel and no unit more than before the join; a join that succeeds carries the mark. Judged from the
// menu and from what the simulated bus and the QD4's registers show.
#include <set>
#include <string>
#include <vector>

#include "FaultSweep.h"
#include "JoiningFixture.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/HB7DeviceModel.h"

namespace tarn_test {
namespace {

constexpr UInt32 kCIStride = 5;

// The first QD4 of a concert hall (tests/support/scenarios/concert-hall-beside-another-client.json), at S800
// beside another client that holds channels 0, 1, 2 and 48 and 120 units.
constexpr UInt64 kQD4 = 0x4C7E1500000AD401ull;

struct ResetKind {
    const char* name;
    fwsim::FaultRule (*rule)();
};

void PrintTo(const ResetKind& kind, std::ostream* out) { *out << kind.name; }

const ResetKind kResets[] = {{"BeforeTheTransaction", &fwsim::FaultRule::resetBefore},
                             {"InPlaceOfItsAnswer", &fwsim::FaultRule::busReset}};

class FailedJoinOnStudio : public JoiningFixture, public ::testing::WithParamInterface<ResetKind> {
protected:
    // The hall on a fresh network, the menu application started on it.
    void startHall() {
        endApplication();
        closeShownWarnings();
        startStudio(fwsim::SimNetwork::fromScenarioFile(TARN_CONCERT_HALL_SCENARIO));
        attachDevicesMenu();
        clearLogs();
    }
    bool qd4Sends() {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == kQD4) return !net().hb7(node->physicalId()).transmitting().empty();
        return false;
    }
};

TEST_P(FailedJoinOnStudio, AJoinTheResetMadeFailLeavesTheDeviceUncheckedAndTheBusAsItWas) {
    startHall();
    choose(kQD4, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    const auto count = static_cast<UInt32>(transactionsOnTheBus());

    for (UInt32 index : sweep::sweptIndices(count, kCIStride)) {
        const std::string where = std::string(GetParam().name) + " " + std::to_string(index) + " of " +
                                  std::to_string(count) + ": ";
        startHall();
        const UInt32 bandwidth = net().irm().bandwidthAvailable();
        const std::set<UInt32> taken = channelsTakenOnTheBus();
        net().faults().add(GetParam().rule().after(index));
        choose(kQD4, true);
        net().faults().clear();
        // What the application's run loop does next: it hears the bus change.
        pump();
        if (warnings().empty()) {
            EXPECT_EQ(checked(), std::set<UInt64>{kQD4}) << where;
            continue;
        }
        EXPECT_EQ(checked(), std::set<UInt64>{}) << where;
        EXPECT_FALSE(qd4Sends()) << where;
        EXPECT_EQ(channelsTakenOnTheBus(), taken) << where;
        EXPECT_GE(net().irm().bandwidthAvailable(), bandwidth) << where;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Resets, FailedJoinOnStudio, ::testing::ValuesIn(kResets),
                         [](const ::testing::TestParamInfo<ResetKind>& kind) { return kind.param.name; });

}  // namespace
}  // namespace tarn_test
