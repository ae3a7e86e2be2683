// WrapPutConfigurationBack meets a second fault: a device that leaves, a bus reset, a device that left coming back.
// What it answers, what WrapGetNotPutBack names and what the network holds afterwards, as the simulated devices send
// and listen and as the resource manager's registers show it.
//
// Each fault is swept through every step of Apply as the patchbay drives it: WrapDisconnectAll, WrapLoadConfiguration
// of a file that names a device no bus holds (it fails), and WrapPutConfigurationBack with its read-back, counted as
// the transactions one node receives in a clean run. CI replays every kCIStride-th step and each phase's first and
// last few (sweptPhaseIndices); TARN_FAULT_SWEEP_STRIDE=1 replays every step, TARN_FAULT_SWEEP_INDEX one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FaultSweep.h"
#include "HeardLinks.h"
#include "LoadThatFails.h"
#include "ResourcesHeld.h"
#include "WrapNetworkFixture.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/HB7Device.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Two KSVs, A and B; a QD4, D; a VTR08, V. B, last, is the root and keeps the resource registers.
constexpr UInt64 kQd4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kVtr08 = 0x7A30080000000002ull;
// The GUID the failing load names in place of B's: no device has it.
constexpr UInt64 kAbsent = 0x4C7E1500000000FFull;

// CI replays every 40th step of a sweep besides each phase's ends.
constexpr UInt32 kCIStride = 40;

// A device not put back, and why.
struct Left {
    UInt64 guid;
    std::string why;
    bool operator==(const Left&) const = default;
};
void PrintTo(const Left& left, std::ostream* out) { *out << std::hex << left.guid << std::dec << ": " << left.why; }

// One kind of fault during Apply: who left before it, the node whose transactions the steps count, the rule at its
// index-th transaction, and what the put-back then answers and names.
struct FaultDuringPutBack {
    const char* name;
    std::vector<UInt64> leftBefore;
    UInt64 node;
    // The rule; `rejoin` makes the devices that left come back at that transaction.
    std::function<FaultRule(UInt32 index, std::function<void()> rejoin)> rule;
    int outcome;
    std::vector<Left> notPutBack;  // in the kept file's order
};
void PrintTo(const FaultDuringPutBack& fault, std::ostream* out) { *out << fault.name; }

const FaultDuringPutBack kFaults[] = {
    {"TheQD4Leaves",
     {kVtr08},
     kQd4,
     [](UInt32 index, std::function<void()>) { return FaultRule::leave().onNode(kQd4).after(index); },
     kWrapPutBackWithoutSome,
     {{kQd4, "it had left the bus when the network was put back"},
      {kVtr08, "it had left the bus when the network was put back"}}},
    {"ABusReset",
     {},
     kGuidA,
     [](UInt32 index, std::function<void()>) { return FaultRule::resetBefore().onNode(kGuidA).after(index); },
     kWrapPutBackWhole,
     {}},
    {"TheVTR08ComesBack",
     {kVtr08},
     kGuidA,
     [](UInt32 index, std::function<void()> rejoin) {
         return FaultRule::resetBefore().onNode(kGuidA).after(index).onlyWhile(
             [index, rejoin, asked = UInt32{0}]() mutable {
                 if (asked++ == index) rejoin();
                 return true;
             });
     },
     kWrapPutBackWhole,
     {}},
};

class WrapPutBackUnderFaults : public WrapNetworkFixture, public testing::WithParamInterface<FaultDuringPutBack> {
protected:
    // The library's service on a new studio, its network connected and kept, and the file of the load that fails;
    // the devices the fault names gone.
    void freshStudio() {
        stop();
        TestTransporters::reset();
        HB7Device qd4 = HB7Device::qd4();
        qd4.guid = kQd4;
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kGuidA}, qd4, VTR08Device{.guid = kVtr08},
                                          KsvDevice{.guid = kGuidB}));
        // A's first output to B and its clock to B and V; D's and V's first outputs to B's second and third inputs.
        VelmorTarn::ITarnDevice* a = device(kGuidA);
        VelmorTarn::ITarnDevice* b = device(kGuidB);
        plug(a, kOut, VelmorTarn::kPlugTypeAudio)->connect(plug(b, kIn, VelmorTarn::kPlugTypeAudio), false);
        for (UInt64 clocked : {kGuidB, kVtr08}) {
            plug(a, kOut, VelmorTarn::kPlugTypeWordClock)
                ->connect(plug(device(clocked), kIn, VelmorTarn::kPlugTypeWordClock), false);
        }
        plug(device(kQd4), kOut, VelmorTarn::kPlugTypeAudio)
            ->connect(plug(b, kIn, VelmorTarn::kPlugTypeAudio, 1), false);
        plug(device(kVtr08), kOut, VelmorTarn::kPlugTypeAudio)
            ->connect(plug(b, kIn, VelmorTarn::kPlugTypeAudio, 2), false);
        m_heldBefore = heard();
        ASSERT_EQ(m_heldBefore.size(), 3u);
        ASSERT_TRUE(WrapSaveConfiguration(keptFile().c_str()));
        std::ofstream(loadFile(), std::ios::binary | std::ios::trunc)
            << namingAnAbsentDevice(fileText(keptFile()), kGuidB, kAbsent);
        if (!GetParam().leftBefore.empty()) present(GetParam().leftBefore, false);
    }

    std::string keptFile() const { return home() + "/beforeapply.tnc"; }
    std::string loadFile() const { return home() + "/applytemp.tnc"; }
    // Apply's disconnection, its load, which fails, and the put-back; the transactions the node received in each.
    int applyThatFails(std::vector<UInt32>& phases, char (&message)[TARN_WRAP_MESSAGE_SIZE]) {
        Node& at = *heard::nodeOf(net(), GetParam().node);
        std::size_t from = at.log().size();
        const auto phaseEnds = [&] {
            phases.push_back(static_cast<UInt32>(at.log().size() - from));
            from = at.log().size();
        };
        WrapDisconnectAll();
        phaseEnds();
        EXPECT_NE(WrapLoadConfiguration(loadFile().c_str(), false, message), 0);
        phaseEnds();
        const int outcome = WrapPutConfigurationBack(keptFile().c_str(), message);
        phaseEnds();
        return outcome;
    }
    std::set<HeardLink> heard() {
        pump();
        return heardLinks(net(), *busManager());
    }
    std::set<HeardLink> heldWithout(const std::vector<Left>& gone) const {
        std::set<HeardLink> held;
        for (const HeardLink& link : m_heldBefore) {
            const bool touchesOneGone = std::any_of(gone.begin(), gone.end(), [&link](const Left& left) {
                return left.guid == link.sender || left.guid == link.receiver;
            });
            if (!touchesOneGone) held.insert(link);
        }
        return held;
    }
    void present(const std::vector<UInt64>& guids, bool onTheBus) {
        for (UInt64 guid : guids) net().bus().setPresent(guid, onTheBus);
        net().resetBus();
        pump();
    }
    static std::vector<Left> notPutBack() {
        std::vector<WrapNotPutBack> records(WrapGetNotPutBack(nullptr, 0));
        records.resize(WrapGetNotPutBack(records.data(), static_cast<std::uint32_t>(records.size())));
        std::vector<Left> named;
        for (const WrapNotPutBack& record : records) named.push_back({record.guid, record.why});
        return named;
    }

    std::set<HeardLink> m_heldBefore;
};

TEST_P(WrapPutBackUnderFaults, CostsNoDeviceOnTheBusAndAnsweringItsConnections) {
    const FaultDuringPutBack& fault = GetParam();
    // The clean run: the whole network back, but for the devices that left; the steps it took.
    ASSERT_NO_FATAL_FAILURE(freshStudio());
    std::vector<UInt32> phases;
    char message[TARN_WRAP_MESSAGE_SIZE] = {0};
    applyThatFails(phases, message);
    std::vector<Left> left;
    for (UInt64 guid : fault.leftBefore) left.push_back({guid, "it had left the bus when the network was put back"});
    ASSERT_EQ(notPutBack(), left) << message;
    ASSERT_EQ(heard(), heldWithout(left));
    const std::string phaseCounts = testing::PrintToString(phases);

    for (const UInt32 index : sweep::sweptPhaseIndices(phases, kCIStride)) {
        SCOPED_TRACE(testing::Message() << fault.name << " at step " << index << " of the disconnection, the load and "
                                        << "the put-back " << phaseCounts);
        ASSERT_NO_FATAL_FAILURE(freshStudio());
        const auto rejoin = [this, &fault] {
            for (UInt64 guid : fault.leftBefore) net().bus().setPresent(guid, true);
        };
        const std::size_t rule = net().faults().add(fault.rule(index, rejoin));

        std::vector<UInt32> ignored;
        const int outcome = applyThatFails(ignored, message);

        ASSERT_EQ(net().faults().remaining(rule), 0u) << "the device was asked fewer things";
        net().faults().clear();
        EXPECT_EQ(outcome, fault.outcome) << message;
        EXPECT_EQ(notPutBack(), fault.notPutBack);
        EXPECT_EQ(heard(), heldWithout(fault.notPutBack));
        EXPECT_EQ(resourcesAmiss(net(), {}), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WrapPutBackUnderFaults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultDuringPutBack>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tarn_test
