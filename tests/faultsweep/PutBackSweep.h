// The put-back under one fault, swept (FaultSweep.h's way: record once, replay each index): a studio of the computer,
// a KSV A, one device X of a family and a KSV B (the root, which keeps the resource registers), its network kept,
// a load that fails (it names a device that is not on the bus), the kept network put back and read back (the
// put-back's reading of what each device sends). A clean run of that is recorded; then each transaction of it that
// a fault's rule matches (at X, or at B's resource registers for another client's take) is replayed with the fault
// at that index. After each case, judged from the simulator alone, against what the kept network held before the
// load (read before the fault):
//   - every device still on the bus that the put-back does not name holds the connections the kept network gave it:
//     each input hears the device it heard (what the devices send and listen to), and nothing else;
//   - every device not put back is named with a true why, from its own standing: one that left as "it is no longer
//     on the bus", one the fault still silences as "it does not answer", one the fault still makes refuse with a
//     cause of its own, one whose streams the bus has no room for (the resource manager's registers) as such; a
//     device that answers, on a bus with room for it, is put back whatever it answered for a moment;
//   - the resource manager's registers hold exactly what runs, plus what the other client took (more only where a
//     device named does not answer or refuses: what it was given stays taken, as it may be transmitting);
//   - a new program's service enumerates the network and writes its configuration.
// Every case of every family and fault is one entry of one list; CI replays every stride-th entry of it
// (sweptIndices, TARN_FAULT_SWEEP_STRIDE and TARN_FAULT_SWEEP_SEED), a person every one.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FaultSweep.h"
#include "HeardLinks.h"
#include "ITarnDevice.h"
#include "LoadThatFails.h"
#include "MacTypes.h"
#include "PlugDirections.h"
#include "ResourcesHeld.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test::sweep {

inline constexpr UInt64 kPutBackGuidA = 0x4C7E15F0000700A1ull;
inline constexpr UInt64 kPutBackGuidB = 0x4C7E15F0000700B2ull;
// The GUID the failing load names instead of B's: no device has it.
inline constexpr UInt64 kAbsentGuid = 0x4C7E15F0000700FFull;

// The family's device X as a scenario's node; it is no contender, so B keeps the resource registers. A fault of a
// device hits X's transactions; a test node's transporter drives its streams without a word to the node (its script
// stands for the device), so a fault of a device hits A's transactions in its studio instead.
struct PutBackFamily {
    const char* name;
    UInt64 guid;
    const char* node;
    UInt64 faultedDevice = 0;  // 0: X itself
};

inline const PutBackFamily kPutBackFamilies[] = {
    {"KSV", 0x4C7E15F0000700C3ull, R"({"model": "ksv", "guid": "0x4C7E15F0000700C3")"},
    {"QD4", 0x4C7E1500000000D4ull, R"({"model": "hb7", "guid": "0x4C7E1500000000D4", "params": {"profile": "qd4"})"},
    {"RJ6", 0x4C7E1500000000E6ull, R"({"model": "hb7", "guid": "0x4C7E1500000000E6", "params": {"profile": "rj6"})"},
    {"ZK16", 0x4C7E150000120001ull,
     R"({"model": "hb7", "guid": "0x4C7E150000120001", "params": {"profile": "zk16"})"},
    // The host keeps its link off, so the polling thread reads the board all along.
    {"WV9", 0x4C7E1500000000F9ull,
     R"({"model": "hb7", "guid": "0x4C7E1500000000F9", "params": {"profile": "wv9", "hostSerial": false})"},
    {"VTR08", 0x7A30080000000001ull,
     R"({"model": "vtr08", "guid": "0x7A30080000000001", "params": {"model": 8, "version": "V1.0"})"},
    {"TestNode", 0x4C7E1500000000A7ull, R"({"model": "testnode", "guid": "0x4C7E1500000000A7")", kPutBackGuidA},
};

// The studio of the family as scenario text.
inline std::string putBackStudio(const PutBackFamily& family) {
    return R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [)"
           R"({"model": "ksv", "guid": "0x4C7E15F0000700A1", "contender": false}, )" +
           std::string(family.node) + R"(, "contender": false}, )" +
           R"({"model": "ksv", "guid": "0x4C7E15F0000700B2"}]}]})";
}

// The links between the studio's devices, as every layer makes them: A's clock to X and B (each that takes one),
// then A's first output to X's first input and X's first output to B's first input. The clocks come first: a clock
// connected after the audio leaves B not hearing X in the network kept before the load.
inline void linkPutBackDevices(VelmorTarn::ITarnDevice* a, VelmorTarn::ITarnDevice* x, VelmorTarn::ITarnDevice* b) {
    for (VelmorTarn::ITarnDevice* clocked : {x, b}) {
        if (VelmorTarn::ITarnPlug* clock = plugOf(clocked, kIn, kPlugTypeWordClock))
            plugOf(a, kOut, kPlugTypeWordClock)->connect(clock, false);
    }
    plugOf(a, kOut, kPlugTypeAudio)->connect(plugOf(x, kIn, kPlugTypeAudio), false);
    plugOf(x, kOut, kPlugTypeAudio)->connect(plugOf(b, kIn, kPlugTypeAudio), false);
}

// The configuration the failing load applies: the kept one, naming a device that no bus holds instead of B.
inline std::string loadThatFails(std::string kept) {
    return namingAnAbsentDevice(std::move(kept), kPutBackGuidB, kAbsentGuid);
}

// CI replays every 500th case of the list (some fifteen of its some seven thousand), from the seed's offset.
inline constexpr UInt32 kPutBackCIStride = 500;

enum class FaultAt { TheDevice, TheResourceManager };

struct PutBackFault {
    const char* name;
    FaultAt at;
    // The rule, not yet placed on a node nor at an index; a take records what it took.
    std::function<fwsim::FaultRule(fwsim::SimNetwork& net, std::shared_ptr<OthersTook> took)> rule;
    // Whether the device may be named as not answering.
    bool fallsSilent = false;
};

// A device that falls silent for longer than a transaction's retries: the operation fails.
inline constexpr UInt32 kSilentAnswers = 3;
// The units another client takes while a stream's bandwidth is being taken.
inline constexpr UInt32 kUnitsTaken = 64;

inline const PutBackFault kPutBackFaults[] = {
    {"Leave", FaultAt::TheDevice, [](fwsim::SimNetwork&, auto) { return fwsim::FaultRule::leave(); }},
    {"ResetBefore", FaultAt::TheDevice, [](fwsim::SimNetwork&, auto) { return fwsim::FaultRule::resetBefore(); }},
    {"BusReset", FaultAt::TheDevice, [](fwsim::SimNetwork&, auto) { return fwsim::FaultRule::busReset(); }},
    {"Timeout", FaultAt::TheDevice,
     [](fwsim::SimNetwork&, auto) { return fwsim::FaultRule::timeout().repeat(kSilentAnswers); }, true},
    {"TakeBandwidth", FaultAt::TheResourceManager,
     [](fwsim::SimNetwork& net, std::shared_ptr<OthersTook> took) {
         return fwsim::FaultRule::loseCompareSwap([&net, took](UInt64 current) -> UInt64 {
                    if (current < kUnitsTaken) return current;
                    took->held.units += kUnitsTaken;
                    took->generation = net.bus().generation();
                    return current - kUnitsTaken;
                })
             .at(fwsim::kBandwidthAvailableOffset);
     }},
    {"TakeChannel", FaultAt::TheResourceManager,
     [](fwsim::SimNetwork& net, std::shared_ptr<OthersTook> took) {
         // The lowest free channel: the one a program taking the first free channel is about to take.
         return fwsim::FaultRule::loseCompareSwap([&net, took](UInt64 current) -> UInt64 {
                    for (UInt8 channel = 0; channel < 32; ++channel) {
                        if ((current & fwsim::channelMask(channel)) == 0) continue;
                        took->held.channels.insert(channel);
                        took->generation = net.bus().generation();
                        return current & ~UInt64{fwsim::channelMask(channel)};
                    }
                    return current;
                })
             .at(fwsim::kChannelsAvailableHiOffset);
     }},
};

// The node a fault's rule is placed on.
inline UInt64 faultedNode(const PutBackFamily& family, const PutBackFault& fault) {
    if (fault.at == FaultAt::TheResourceManager) return kPutBackGuidB;
    return family.faultedDevice != 0 ? family.faultedDevice : family.guid;
}

// How many transactions of a node's log, from `from` on, the rule matches (its kind and range).
inline UInt32 matchedSince(const fwsim::TransactionLog& log, std::size_t from, const fwsim::FaultRule& rule) {
    UInt32 count = 0;
    for (std::size_t i = from; i < log.size(); ++i) {
        const fwsim::LoggedTransaction& t = log[i];
        if (t.offset < rule.offsetBegin || t.offset >= rule.offsetEnd) continue;
        if (rule.txKind && *rule.txKind != t.kind) continue;
        const bool lock = t.kind == fwsim::TxKind::Lock32 || t.kind == fwsim::TxKind::Lock64;
        if (rule.kind == fwsim::FaultKind::LoseCompareSwap && !lock) continue;
        ++count;
    }
    return count;
}

// One case of the sweep: a family, a fault, the index of the transaction it hits and how many the clean run had.
struct PutBackCase {
    const PutBackFamily* family;
    const PutBackFault* fault;
    UInt32 index;
    UInt32 count;
};
inline void PrintTo(const PutBackCase& c, std::ostream* out) {
    *out << c.family->name << " " << c.fault->name << " at transaction " << c.index << " of " << c.count;
}

// Every case, family by family and fault by fault, for the counts the clean runs recorded (count(family, fault)),
// then the entries to replay.
inline std::vector<PutBackCase> putBackCases(
    const std::function<UInt32(const PutBackFamily&, const PutBackFault&)>& count, UInt32 ciStride) {
    std::vector<PutBackCase> all;
    for (const PutBackFamily& family : kPutBackFamilies) {
        for (const PutBackFault& fault : kPutBackFaults) {
            const UInt32 transactions = count(family, fault);
            for (UInt32 index = 0; index < transactions; ++index) all.push_back({&family, &fault, index, transactions});
        }
    }
    std::vector<PutBackCase> swept;
    for (UInt32 entry : sweptIndices(static_cast<UInt32>(all.size()), ciStride)) swept.push_back(all[entry]);
    return swept;
}

// A device the put-back did not put back, and why, as the put-back names it.
struct NamedNotPutBack {
    UInt64 guid;
    std::string why;
};

inline const std::string kNoLongerOnTheBus = "it is no longer on the bus";
// The same, as a program that reads the device list once the put-back has ended says it: the device had left when
// the network was put back, and may be back since, holding no connection.
inline const std::string kHadLeft = "it had left the bus when the network was put back";
inline const std::string kBackUnconnected = kHadLeft + ", and is back without its connections";
inline const std::string kDoesNotAnswer = "it does not answer";
// The reasons the bus has no room for a device's streams.
inline const std::string kWhysOfNoRoom[] = {"the bus has no room for its streams",
                                            "the bus has no channel left for its streams"};

inline bool onTheBusNow(fwsim::SimNetwork& net, UInt64 guid) { return heard::nodeOf(net, guid) != nullptr; }

// The units of bandwidth each device's streams hold at the resource manager, by GUID, as the devices' registers
// record them.
inline std::map<UInt64, UInt32> unitsHeld(fwsim::SimNetwork& net) {
    std::map<UInt64, UInt32> units;
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->model() == nullptr) continue;
        for (const fwsim::Transmission& stream : node->model()->holding()) units[node->guid()] += stream.units;
    }
    return units;
}

// Whether a rule of the plan still spoils its node's transactions once a put-back has ended: it hit some and has more
// to hit, or it hits every one for good.
inline bool stillFaulting(const fwsim::FaultPlan& plan, std::size_t id, const fwsim::FaultRule& rule) {
    const UInt32 left = plan.remaining(id);
    return rule.times == 0 || (left != 0 && left < rule.times);
}

// What the simulator shows of a device a put-back names as not put back, once the put-back has ended.
struct DeviceStanding {
    bool onTheBus = true;
    // The fault that hit the device still had transactions to spoil when the put-back ended: the device is silent
    // now (a fault that falls silent), or refuses now.
    bool faultedNow = false;
    bool fallsSilent = false;
    // The resource manager has less bandwidth left than the device's streams held in the kept network, or no
    // channel free.
    bool noRoom = false;
};

inline DeviceStanding standingOf(fwsim::SimNetwork& net, UInt64 guid, bool faultedNow, bool fallsSilent,
                                 const std::map<UInt64, UInt32>& unitsBefore) {
    DeviceStanding standing{onTheBusNow(net, guid), faultedNow, fallsSilent, false};
    bool channelFree = false;
    for (UInt8 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel)
        channelFree = channelFree || net.irm().channelFree(channel);
    const auto units = unitsBefore.find(guid);
    standing.noRoom =
        !channelFree || (units != unitsBefore.end() && net.irm().bandwidthAvailable() < units->second);
    return standing;
}

// Whether a device named as not put back, for that why, truly cannot take its connections now, judged from the
// simulator alone: it left the bus; it is silent now; it refuses now (named with a cause of its own); or the bus has
// no room for its streams. A device that answers, on a bus with room for it, is put back, whatever a step of it
// answered for a moment (a clock role or a rate it reported while it missed a few transactions).
inline bool setAsideTruly(const std::string& why, const DeviceStanding& device) {
    if (why == kNoLongerOnTheBus || why == kHadLeft) return !device.onTheBus;
    if (why == kBackUnconnected) return device.onTheBus;
    if (!device.onTheBus) return false;
    if (why == kDoesNotAnswer) return device.faultedNow && device.fallsSilent;
    if (std::find(std::begin(kWhysOfNoRoom), std::end(kWhysOfNoRoom), why) != std::end(kWhysOfNoRoom))
        return device.noRoom;
    return device.faultedNow && !device.fallsSilent;
}

// What is wrong with the network after a case, judged from the simulator: empty when nothing is. `keptHeard` is what
// the kept network's devices heard before the load and `unitsBefore` what their streams held then, both read before
// the fault; `faultedNow` whether the fault still had transactions to spoil when the put-back ended.
inline std::vector<std::string> putBackAmiss(fwsim::SimNetwork& net, const PutBackCase& c,
                                             const std::set<HeardLink>& keptHeard,
                                             const std::map<UInt64, UInt32>& unitsBefore, bool faultedNow,
                                             const std::set<HeardLink>& heardNow,
                                             const std::vector<NamedNotPutBack>& named, const OthersTook& took) {
    std::vector<std::string> amiss;
    std::set<UInt64> notPutBack;
    bool mayHoldMore = false;
    const UInt64 faulted = c.fault->at == FaultAt::TheDevice ? faultedNode(*c.family, *c.fault) : 0;
    for (const NamedNotPutBack& device : named) {
        notPutBack.insert(device.guid);
        const DeviceStanding standing =
            standingOf(net, device.guid, faultedNow && device.guid == faulted, c.fault->fallsSilent, unitsBefore);
        // What a device that does not answer, or refuses, was given stays taken: it may be transmitting.
        mayHoldMore = mayHoldMore || (standing.onTheBus && standing.faultedNow);
        if (!setAsideTruly(device.why, standing)) {
            std::ostringstream said;
            said << std::hex << device.guid << std::dec << " is named \"" << device.why << "\"";
            amiss.push_back(said.str());
        }
    }
    for (UInt64 guid : {kPutBackGuidA, c.family->guid, kPutBackGuidB}) {
        if (onTheBusNow(net, guid) || notPutBack.count(guid) != 0) continue;
        std::ostringstream said;
        said << std::hex << guid << std::dec << " left and is not named";
        amiss.push_back(said.str());
    }
    std::set<HeardLink> expected;
    for (const HeardLink& link : keptHeard)
        if (notPutBack.count(link.sender) == 0 && notPutBack.count(link.receiver) == 0) expected.insert(link);
    for (const HeardLink& link : expected)
        if (heardNow.count(link) == 0) amiss.push_back("not held: " + testing::PrintToString(link));
    for (const HeardLink& link : heardNow)
        if (expected.count(link) == 0) amiss.push_back("held but not kept: " + testing::PrintToString(link));
    const std::string resources =
        resourcesAmiss(net, took.now(net), mayHoldMore ? SilentDevice::MayHoldMore : SilentDevice::None);
    if (!resources.empty()) amiss.push_back("resource manager: " + resources);
    return amiss;
}

// What a layer does for the sweep: the studio made and kept, the failing load and the put-back, what the network
// holds, and a new program.
class PutBackLayer {
public:
    // What a put-back answered: whether it failed, and the devices it names as not put back.
    struct Answer {
        bool failed = false;
        std::string failure;  // for the record of a put-back that failed
        std::vector<NamedNotPutBack> named;
    };

    virtual ~PutBackLayer() = default;
    virtual fwsim::SimNetwork& network() = 0;
    // A new service on the family's studio, connected and kept (failing with GoogleTest's fatal failures), and what
    // the devices show of the network kept.
    virtual void studioOf(const PutBackFamily& family, std::set<HeardLink>& keptHeard) = 0;
    virtual Answer loadAndPutBack() = 0;
    // What the devices show the network holds.
    virtual std::set<HeardLink> heard() = 0;
    // The service goes, and a new program's enumerates the network and writes it: false when it cannot.
    virtual bool newProgramWritesTheNetwork() = 0;
};

// The sweep on a layer: the clean run of every family (counting what each fault's rule matches of its load and
// put-back; the clean put-back holds what the kept network held), then every case replayed and judged against what
// the kept network held before the load, read from the simulator before the fault.
inline void sweepPutBack(PutBackLayer& layer, UInt32 ciStride) {
    std::map<std::pair<const PutBackFamily*, const PutBackFault*>, UInt32> counts;
    const auto logSize = [&layer](UInt64 guid) { return heard::nodeOf(layer.network(), guid)->log().size(); };
    for (const PutBackFamily& family : kPutBackFamilies) {
        SCOPED_TRACE(testing::Message() << family.name << ", clean");
        std::set<HeardLink> kept;
        layer.studioOf(family, kept);
        if (testing::Test::HasFatalFailure()) return;
        std::map<UInt64, std::size_t> from;
        for (UInt64 guid : {kPutBackGuidA, family.guid, kPutBackGuidB}) from[guid] = logSize(guid);
        const PutBackLayer::Answer answer = layer.loadAndPutBack();
        EXPECT_FALSE(answer.failed) << answer.failure;
        EXPECT_TRUE(answer.named.empty());
        EXPECT_EQ(layer.heard(), kept);
        EXPECT_EQ(resourcesAmiss(layer.network(), {}), "");
        for (const PutBackFault& fault : kPutBackFaults) {
            const UInt64 node = faultedNode(family, fault);
            const fwsim::FaultRule rule = fault.rule(layer.network(), std::make_shared<OthersTook>());
            counts[{&family, &fault}] =
                matchedSince(heard::nodeOf(layer.network(), node)->log(), from.at(node), rule);
        }
    }
    if (testing::Test::HasFailure()) return;
    const std::vector<PutBackCase> cases = putBackCases(
        [&counts](const PutBackFamily& family, const PutBackFault& fault) { return counts.at({&family, &fault}); },
        ciStride);
    ASSERT_FALSE(cases.empty());
    for (const PutBackCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        std::set<HeardLink> kept;
        ASSERT_NO_FATAL_FAILURE(layer.studioOf(*c.family, kept));
        fwsim::SimNetwork& net = layer.network();
        const std::map<UInt64, UInt32> unitsBefore = unitsHeld(net);
        auto took = std::make_shared<OthersTook>();
        fwsim::FaultRule rule = c.fault->rule(net, took);
        rule.onNode(faultedNode(*c.family, *c.fault)).after(c.index);
        const std::size_t ruleId = net.faults().add(rule);

        const PutBackLayer::Answer answer = layer.loadAndPutBack();

        bool faultedNow = false;
        {
            // Under the bus's lock: the WV9's polling thread may be in a transaction meanwhile.
            std::lock_guard lock(net.bus().mutex());
            faultedNow = stillFaulting(net.faults(), ruleId, rule);
            net.faults().clear();
        }
        EXPECT_FALSE(answer.failed) << answer.failure;
        const std::set<HeardLink> heldNow = layer.heard();
        for (const std::string& wrong :
             putBackAmiss(net, c, kept, unitsBefore, faultedNow, heldNow, answer.named, *took))
            ADD_FAILURE() << wrong;
        EXPECT_TRUE(layer.newProgramWritesTheNetwork());
        if (testing::Test::HasFailure()) return;
    }
}

}  // namespace tarn_test::sweep
