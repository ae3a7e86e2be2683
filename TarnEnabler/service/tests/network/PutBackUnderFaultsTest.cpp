// The put-back of a kept network meets a second fault while it runs: a device that leaves, a bus reset (a cable
// plugged in, a device that left coming back, another client winning a running stream's channel in the second a
// reset gives, a second reset while the streams take their resources again), a device that falls silent, for good
// or for a moment. Each costs the put-back that device at most: every other device on the bus and answering takes
// the kept network's connections again, judged from what the devices and the computer's stream device send and
// listen to and from the resource manager's registers.
//
// Each fault is swept through every step of what Apply does: the disconnection, the load that fails (it names a
// device no bus holds), and the put-back with its read-back, counted as the transactions one node receives in a clean
// run of the same. CI replays every kCIStride-th step and each phase's first and last few (sweptPhaseIndices), so
// that a silence beginning at the disconnection and a fault at the read-back's last transactions are always among
// them; TARN_FAULT_SWEEP_STRIDE=1 replays every step, TARN_FAULT_SWEEP_INDEX one (README.md, "The fault sweep").
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FaultSweep.h"
#include "HeardLinks.h"
#include "LoadThatFails.h"
#include "PutBack.h"
#include "PutBackStudio.h"
#include "ResourcesHeld.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/devices/hb7/HB7Device.h"

using namespace fwsim;

namespace VelmorTarn {
// A device not put back as a failure shows it: its GUID and why.
inline void PrintTo(const DeviceNotPutBack& left, std::ostream* out) {
    *out << std::hex << left.device.guid << std::dec << " \"" << left.why << "\"";
}
}  // namespace VelmorTarn

namespace tarn_test {
namespace {

// The studio of PutBackStudio.h with a QD4, D, between A and C.
constexpr UInt64 kQd4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kVtr08 = kPutBackVtr08;
// The GUID the failing load names in place of B's: no device has it.
constexpr UInt64 kAbsent = 0x4C7E1500000000FFull;

// CI replays every 40th step of a sweep (some six of its 230 to 280) besides the first and last four of each phase.
constexpr UInt32 kCIStride = 40;

// The step a fault comes at, and what the case keeps of it.
struct Step {
    UInt32 index;
    std::shared_ptr<OthersTook> won = std::make_shared<OthersTook>();
    std::shared_ptr<bool> reached = std::make_shared<bool>(false);
};

// The rule at the step's transaction of the node; `atIt` runs at that transaction, just before the fault.
FaultRule atStep(FaultRule rule, UInt64 node, const Step& step, std::function<void()> atIt = {}) {
    return rule.onNode(node).after(step.index).onlyWhile(
        [asked = UInt32{0}, index = step.index, reached = step.reached, atIt]() mutable {
            if (asked++ == index) {
                *reached = true;
                if (atIt) atIt();
            }
            return true;
        });
}

// In the second the next reset gives, another client wins the channel of a stream that runs (the lowest such), or
// where none runs the lowest free channel, the one the next stream would take.
void otherWinsAChannel(SimNetwork& net, OthersTook& won) {
    std::optional<UInt8> channel;
    const std::multimap<UInt32, UInt64> senders = heard::sendersByChannel(net);
    if (!senders.empty()) channel = static_cast<UInt8>(senders.begin()->first);
    for (UInt8 c = 0; !channel && c < IsochResourceManager::kChannelCount; ++c)
        if (net.irm().channelFree(c)) channel = c;
    if (!channel) return;
    net.irm().takeAtNextReset({*channel}, 0);
    won.held.channels.insert(*channel);
    won.generation = net.bus().generation() + 1;
}

using Outcome = VelmorTarn::PutBack::Outcome;

struct SecondFault {
    const char* name;
    UInt64 node;       // the node whose transactions the steps count
    bool vtr08Left;    // the VTR08 left before the disconnection
    std::function<void(SimNetwork& net, const Step& step)> place;
    Outcome outcome;
    std::vector<std::pair<UInt64, const char*>> notPutBack;  // in the kept text's order
    SilentDevice silent = SilentDevice::None;
};
void PrintTo(const SecondFault& fault, std::ostream* out) { *out << fault.name; }

constexpr const char* kLeft = "it is no longer on the bus";
constexpr const char* kSilent = "it does not answer";

// The QD4 missing a few transactions in a row (longer than a transaction's retries: the step fails, and it may miss
// the question that follows), then answering again: a moment's silence costs it nothing.
SecondFault missing(const char* name, UInt32 missed) {
    return {name, kQd4, false,
            [missed](SimNetwork& net, const Step& step) {
                net.faults().add(atStep(FaultRule::timeout().repeat(missed), kQd4, step));
            },
            Outcome::Whole, {}};
}

const SecondFault kSecondFaults[] = {
    // The VTR08 left before the load; the QD4 leaves too: the two KSVs, on the bus and answering, take theirs again.
    {"TheQD4Leaves", kQd4, true,
     [](SimNetwork& net, const Step& step) { net.faults().add(atStep(FaultRule::leave(), kQd4, step)); },
     Outcome::WithoutSome, {{kQd4, kLeft}, {kVtr08, kLeft}}},
    // The QD4 answers nothing from then on: it is set aside, named, and what it was given before it fell silent stays
    // taken (it may be transmitting, for all the enabler can tell).
    {"TheQD4FallsSilent", kQd4, false,
     [](SimNetwork& net, const Step& step) { net.faults().add(atStep(FaultRule::timeout().always(), kQd4, step)); },
     Outcome::WithoutSome, {{kQd4, kSilent}}, SilentDevice::MayHoldMore},
    missing("TheQD4MissesThree", 3),
    missing("TheQD4MissesFour", 4),
    // A bus reset before one of A's transactions (a cable plugged in anywhere makes one): the put-back goes on in the
    // new bus generation.
    {"ABusReset", kGuidA, false,
     [](SimNetwork& net, const Step& step) { net.faults().add(atStep(FaultRule::resetBefore(), kGuidA, step)); },
     Outcome::Whole, {}},
    // The VTR08 left before the load and comes back (its return resets the bus, before one of A's transactions): it
    // is on the bus, and is put back with the others.
    {"TheVTR08ComesBack", kGuidA, true,
     [](SimNetwork& net, const Step& step) {
         net.faults().add(
             atStep(FaultRule::resetBefore(), kGuidA, step, [&net] { net.bus().setPresent(kVtr08, true); }));
     },
     Outcome::Whole, {}},
    // In the second a reset before one of A's transactions gives, another client wins the channel a running stream
    // sends on: the stream moves, with every input that hears it, and the whole network is back beside the other
    // client's channel.
    {"AnotherClientWinsAStreamsChannelAtAReset", kGuidA, false,
     [](SimNetwork& net, const Step& step) {
         net.faults().add(atStep(FaultRule::resetBefore(), kGuidA, step,
                                 [&net, won = step.won] { otherWinsAChannel(net, *won); }));
     },
     Outcome::Whole, {}},
    // A second reset before the first lock at the resource manager's registers that follows a reset before one of
    // A's transactions: the streams that run take their resources again in the newer generation, and none is lost.
    {"AResetDuringTheReReservation", kGuidA, false,
     [](SimNetwork& net, const Step& step) {
         net.faults().add(atStep(FaultRule::resetBefore(), kGuidA, step));
         net.faults().add(FaultRule::resetBefore()
                              .onNode(kGuidB)
                              .within(kBandwidthAvailableOffset, kChannelsAvailableLoOffset + 4)
                              .onKind(TxKind::Lock32)
                              .onlyWhile([reached = step.reached] { return *reached; }));
     },
     Outcome::Whole, {}},
};

class PutBackUnderFaultsStudio : public PutBackStudio {
protected:
    // A new service on the studio, its network connected and kept; the VTR08 gone where asked.
    void freshStudio(bool vtr08Left) {
        restartService();
        HB7Device qd4 = HB7Device::qd4();
        qd4.guid = kQd4;
        startStudio(qd4);
        connectStudio();
        connectToComputer(plug(device(kQd4), kOut, kPlugTypeAudio), "From D");
        startComputersStreams();
        m_kept = configuration();
        m_heldBefore = heard();
        ASSERT_FALSE(m_heldBefore.empty());
        for (UInt64 guid : {kGuidA, kQd4, kVtr08, kGuidB})
            m_nicknames[guid] = device(guid)->getNameString(VelmorTarn::kNameStringNickName);
        if (vtr08Left) {
            ASSERT_NO_FATAL_FAILURE(leaves(kVtr08));
        }
    }

    // Apply's disconnection, the load that fails and the put-back; the transactions the node received in each.
    VelmorTarn::PutBack applyThatFails(UInt64 node, std::vector<UInt32>& phases) {
        Node& at = *heard::nodeOf(net(), node);
        std::size_t from = at.log().size();
        const auto phaseEnds = [&] {
            phases.push_back(static_cast<UInt32>(at.log().size() - from));
            from = at.log().size();
        };
        failureOf([this] { service().disconnectAll(); });
        phaseEnds();
        EXPECT_NE(failureOf([this] {
                      service().setConfiguration(namingAnAbsentDevice(m_kept, kGuidB, kAbsent), false, false, true);
                  }),
                  0);
        phaseEnds();
        VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), m_kept);
        phaseEnds();
        return back;
    }

    // What the kept network's devices heard, without the links of the devices named.
    std::set<HeardLink> heldWithout(const std::vector<VelmorTarn::DeviceNotPutBack>& named) const {
        std::set<UInt64> gone;
        for (const VelmorTarn::DeviceNotPutBack& left : named) gone.insert(left.device.guid);
        std::set<HeardLink> held;
        for (const HeardLink& link : m_heldBefore)
            if (gone.count(link.sender) == 0 && gone.count(link.receiver) == 0) held.insert(link);
        return held;
    }
    std::vector<VelmorTarn::DeviceNotPutBack> named(const std::vector<std::pair<UInt64, const char*>>& whys) const {
        std::vector<VelmorTarn::DeviceNotPutBack> devices;
        const std::map<UInt64, const char*> models = {{kQd4, "QD4"}, {kVtr08, "VTR08"}, {kGuidA, "KSV"},
                                                      {kGuidB, "KSV"}};
        for (const auto& [guid, why] : whys) devices.push_back({{guid, models.at(guid), m_nicknames.at(guid)}, why});
        return devices;
    }

    std::string m_kept;
    std::set<HeardLink> m_heldBefore;
    std::map<UInt64, std::string> m_nicknames;
};

class PutBackUnderFaults : public PutBackUnderFaultsStudio, public testing::WithParamInterface<SecondFault> {
protected:
    // The case judged: what the put-back answered and named, who hears whom, the resource manager's registers.
    void judge(const VelmorTarn::PutBack& back, const Step& step) {
        const SecondFault& fault = GetParam();
        EXPECT_EQ(back.outcome, fault.outcome) << back.failure;
        EXPECT_EQ(back.notPutBack, named(fault.notPutBack));
        EXPECT_EQ(heard(), heldWithout(back.notPutBack));
        EXPECT_EQ(resourcesAmiss(net(), step.won->now(net()), fault.silent), "");
    }
};

TEST_P(PutBackUnderFaults, CostsNoDeviceOnTheBusAndAnsweringItsConnectionsWhicheverStepItComesAt) {
    const SecondFault& fault = GetParam();
    // The clean run: the whole network back, but for the VTR08 where it left; the steps it took.
    ASSERT_NO_FATAL_FAILURE(freshStudio(fault.vtr08Left));
    std::vector<UInt32> phases;
    const VelmorTarn::PutBack clean = applyThatFails(fault.node, phases);
    if (fault.vtr08Left) {
        ASSERT_EQ(clean.notPutBack, named({{kVtr08, kLeft}}));
    } else {
        ASSERT_EQ(clean.outcome, Outcome::Whole) << clean.failure;
    }
    ASSERT_EQ(heard(), heldWithout(clean.notPutBack));
    ASSERT_EQ(resourcesAmiss(net(), {}), "");
    const std::string phaseCounts = testing::PrintToString(phases);

    for (const UInt32 index : sweep::sweptPhaseIndices(phases, kCIStride)) {
        SCOPED_TRACE(testing::Message() << fault.name << " at step " << index << " of the disconnection, the load and "
                                        << "the put-back " << phaseCounts);
        ASSERT_NO_FATAL_FAILURE(freshStudio(fault.vtr08Left));
        const Step step{index};
        fault.place(net(), step);

        std::vector<UInt32> ignored;
        const VelmorTarn::PutBack back = applyThatFails(fault.node, ignored);
        net().faults().clear();

        ASSERT_TRUE(*step.reached) << "the node was asked fewer things";
        judge(back, step);
    }
}

INSTANTIATE_TEST_SUITE_P(SecondFaults, PutBackUnderFaults, testing::ValuesIn(kSecondFaults),
                         [](const testing::TestParamInfo<SecondFault>& param) { return param.param.name; });

// At which of its transactions of the put-back the QD4 falls silent for a moment.
const UInt32 kMomentsAt[] = {0, 5, 20, 60, 120};

// The QD4 misses a few transactions in a row while its connections are put back (longer than a transaction's
// retries: the attempt fails, and it may miss the question that follows), then answers again: a moment's silence
// costs it nothing, and the whole network is back.
TEST_F(PutBackUnderFaultsStudio, ADeviceSilentForAMomentDuringThePutBackIsPutBack) {
    ASSERT_NO_FATAL_FAILURE(freshStudio(false));
    for (const UInt32 missed : {3u, 4u, 5u}) {
        for (const UInt32 step : kMomentsAt) {
            SCOPED_TRACE(testing::Message() << "the QD4 misses " << missed << " transactions from its transaction "
                                            << step << " of the put-back");
            service().disconnectAll();
            ASSERT_TRUE(heard().empty());
            const std::size_t rule = net().faults().add(FaultRule::timeout().onNode(kQd4).after(step).repeat(missed));

            const VelmorTarn::PutBack back = VelmorTarn::putNetworkBack(service(), m_kept);

            ASSERT_EQ(net().faults().remaining(rule), 0u) << "the QD4 was asked fewer things";
            EXPECT_EQ(back.outcome, Outcome::Whole) << back.failure;
            EXPECT_EQ(back.notPutBack, std::vector<VelmorTarn::DeviceNotPutBack>{});
            EXPECT_EQ(heard(), m_heldBefore);
            EXPECT_EQ(resourcesAmiss(net(), {}), "");
            net().faults().clear();
        }
    }
}

}  // namespace
}  // namespace tarn_test
