// The fault sweep (FaultSweep.h) over every device family the enabler drives, one test per family and fault.
#include <algorithm>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>

#include <gtest/gtest.h>

#include "CTarnTransporter.h"
#include "ETarnException.h"
#include "FaultSweep.h"
#include "ItCMS.h"
#include "ServiceStudioFixture.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/devices/hb7/HB7DeviceModel.h"
#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/vtr08/VTR08DeviceModel.h"

using namespace fwsim;

namespace tarn_test::sweep {
namespace {

// The replayed indices in CI: every third transaction of the clean run, from the seed's offset.
constexpr UInt32 kCIStride = 3;
// Busy and timeout answers go on for longer than any retry loop of a transporter, so the operation fails.
constexpr UInt32 kBusyAnswers = 8;
// Long enough to fail a start and the stop that takes the start back as well.
constexpr UInt32 kLongBusyAnswers = 20;
constexpr UInt32 kTimeouts = 3;
constexpr UInt32 kLowestChannelWithoutOne = 64;

bool onBus(SimNetwork& net, UInt64 guid) {
    for (Node* node : net.bus().nodes())
        if (node->guid() == guid) return true;
    return false;
}

std::set<UInt32> hb7Transmits(SimNetwork& net, UInt64 guid) {
    std::set<UInt32> channels;
    if (!onBus(net, guid) || (net.hb7(1).txControl() & 0x01) == 0) return channels;
    for (UInt32 stream = 0; stream < 2; ++stream) {
        if (net.hb7(1).bandwidthRequest(stream) == 0) continue;
        const UInt32 channel = net.hb7(1).channelRequest(stream);
        if (channel < kLowestChannelWithoutOne) channels.insert(channel);
    }
    return channels;
}

std::set<UInt32> vtr08Transmits(SimNetwork& net, UInt64 guid) {
    std::set<UInt32> channels;
    if (!onBus(net, guid) || (net.vtr08(1).txControl() & 0x01) == 0) return channels;
    // The LQ5's output channel: bits 0-5, bit 6 set when there is one.
    const UInt8 channel = net.vtr08(1).lq5Register(0x15);
    if ((channel & 0x40) != 0) channels.insert(channel & 0x3Fu);
    return channels;
}

std::set<UInt32> ksvTransmits(SimNetwork& net, UInt64 guid) {
    std::set<UInt32> channels;
    if (!onBus(net, guid)) return channels;
    // The transmitting ports are ISPs 0 and 1.
    for (UInt32 isp = 0; isp < 2; ++isp) {
        const UInt32 block = ksv::kSpaces[ksv::kCoreSpace].offset + ksv::kIspArea + isp * ksv::kIspBlockBytes;
        if ((net.ksv(1).quadlet(block + ksv::kIspRunning) & 0x1) == 0) continue;
        const UInt32 channel = net.ksv(1).quadlet(block + ksv::kIspIsochChannel);
        if ((channel & 0x8000) != 0) channels.insert(channel & 0x3F);
    }
    return channels;
}

const Family kFamilies[] = {
    {"QD4", 0x4C7E1500000000D4ull, R"({"model": "hb7", "guid": "0x4C7E1500000000D4", "params": {"profile": "qd4"}})",
     hb7Transmits},
    {"RJ6", 0x4C7E1500000000E6ull, R"({"model": "hb7", "guid": "0x4C7E1500000000E6", "params": {"profile": "rj6"}})",
     hb7Transmits},
    {"ZK16", 0x4C7E150000120001ull,
     R"({"model": "hb7", "guid": "0x4C7E150000120001", "params": {"profile": "zk16"}})", hb7Transmits},
    // The host keeps its link off, so the polling thread reads the board all along.
    {"WV9", 0x4C7E1500000000F9ull,
     R"({"model": "hb7", "guid": "0x4C7E1500000000F9", "params": {"profile": "wv9", "hostSerial": false}})",
     hb7Transmits},
    {"KSV", 0x4C7E15F000070001ull, R"({"model": "ksv", "guid": "0x4C7E15F000070001"})", ksvTransmits},
    {"VTR08", 0x7A30080000000001ull,
     R"({"model": "vtr08", "guid": "0x7A30080000000001", "params": {"model": 8, "version": "V1.0"}})",
     vtr08Transmits},
};

const FaultCase kFaults[] = {
    {"Busy", [] { return FaultRule::busy().repeat(kBusyAnswers); }},
    {"LongBusy", [] { return FaultRule::busy().repeat(kLongBusyAnswers); }},
    {"Timeout", [] { return FaultRule::timeout().repeat(kTimeouts); }},
    {"BusReset", [] { return FaultRule::busReset(); }},
    {"Leave", [] { return FaultRule::leave(); }},
    {"ReadsZero", [] { return FaultRule::lie(0); }},
    {"ReadsAllOnes", [] { return FaultRule::lie(0xFFFFFFFF); }},
    {"Reads7F7F7F7F", [] { return FaultRule::lie(0x7F7F7F7F); }},
    {"ShortRead", [] { return FaultRule::shortTransfer(0).onKind(TxKind::ReadBlock); }},
    {"ShortWrite", [] { return FaultRule::shortTransfer(0).onKind(TxKind::WriteBlock); }},
};

// The invariants checked after each case. Every case must end with the resource manager's registers at their
// values after a reset and the device taken back; the others are held by every family under every fault except
// where kKnownGaps says otherwise.
enum Invariant : UInt32 {
    kOneHolder = 1,          // every taken channel is held by the device in this generation, and only those
    kHeldTransmit = 2,       // the device transmits only on channels it holds
    kListedTransmits = 4,    // a listed connection transmits
    kPlugsComeBack = 8,      // after the recovery the device lists the plugs of the clean run
    kUsableAgain = 16,       // after the recovery its output connects to its input again and transmits
};

// What the families do not hold yet, by fault: each entry is a known fault of that family under that kind of
// fault, listed so the sweep keeps every other invariant.
struct KnownGap {
    const char* family;
    const char* fault;
    UInt32 invariants;
};
// Empty while every family holds every invariant; a gap found later is listed here, with what it shows.
const std::vector<KnownGap> kKnownGaps = {};

UInt32 knownGaps(const char* family, const char* fault) {
    UInt32 gaps = 0;
    for (const KnownGap& gap : kKnownGaps)
        if (std::string(gap.family) == family && std::string(gap.fault) == fault) gaps |= gap.invariants;
    return gaps;
}

struct SweepCase {
    const Family* family;
    const FaultCase* fault;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.family->name << " " << c.fault->name; }

std::vector<SweepCase> allCases() {
    std::vector<SweepCase> cases;
    for (const Family& family : kFamilies)
        for (const FaultCase& fault : kFaults) cases.push_back({&family, &fault});
    return cases;
}

class FaultSweep : public ServiceStudioFixture, public ::testing::WithParamInterface<SweepCase> {
protected:
    const Family& family() const { return *GetParam().family; }

    // A new service on a new network of the computer and the family's device, with `fault` at the device.
    void restart(const std::optional<FaultRule>& fault) {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        m_busManagers.clear();
        VelmorTarn::releaseCMS();
        closeNetwork();
        m_service = VelmorTarn::createtCMS();
        // The family's node is no contender: the computer is the resource manager, so the faults hit the device
        // alone.
        std::string node = family().node;
        node.insert(1, R"("contender": false, )");
        SimNetwork network = SimNetwork::fromScenarioText(
            R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [)" + node + "]}]}");
        if (fault) {
            FaultRule rule = *fault;
            network.faults().add(rule.onNode(family().guid));
        }
        startNetwork(std::move(network));
        enumerate();
        pump();
    }
    // The service finds the network as an application's start does. A device that fails the enumeration may
    // make it fail as a whole (with a failure code, as the application then shows): there is no bus manager then.
    void enumerate() {
        try {
            m_service->enumerateAndCreateBusManagers(&m_plugInManager, m_busManagers);
        } catch (ETarnCode) {
            for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
            m_busManagers.clear();
        }
    }
    VelmorTarn::ITarnDevice* device(UInt64 guid) {
        return m_busManagers.empty() ? nullptr : ServiceStudioFixture::device(guid);
    }

    // The enabler answers a device it no longer controls with a failure code: for the checks that is a device
    // without plugs.
    VelmorTarn::ITarnPlug* firstAudio(bool isDst) {
        VelmorTarn::ITarnDevice* d = device(family().guid);
        try {
            return d == nullptr ? nullptr : plug(d, isDst, kPlugTypeAudio);
        } catch (ETarnCode) {
            return nullptr;
        }
    }
    std::vector<VelmorTarn::ITarnPlug*> plugs() {
        std::vector<VelmorTarn::ITarnPlug*> found;
        VelmorTarn::ITarnDevice* d = device(family().guid);
        try {
            if (d != nullptr) d->getPlugs(found);
        } catch (ETarnCode) {
            found.clear();
        }
        return found;
    }
    // The device's first audio output to its own first audio input; false when it is refused or impossible.
    bool connectToItself() {
        VelmorTarn::ITarnPlug* out = firstAudio(kOut);
        VelmorTarn::ITarnPlug* in = firstAudio(kIn);
        if (out == nullptr || in == nullptr) return false;
        try {
            out->connect(in, false);
            return true;
        } catch (ETarnCode) {
            return false;
        }
    }
    void disconnectEverything() {
        for (VelmorTarn::ITarnPlug* input : plugs()) {
            if (!input->isDestination()) continue;
            std::vector<VelmorTarn::ITarnPlug*> peers;
            input->getConnections(peers);
            for (VelmorTarn::ITarnPlug* peer : peers) {
                try {
                    input->disconnect(peer, false);
                } catch (ETarnCode) {
                }
            }
        }
    }
    // The service disconnects everything, as an application does before it loads or when it ends.
    void disconnectAllThroughTheService() {
        if (m_busManagers.empty()) return;
        try {
            m_service->disconnectAll();
        } catch (ETarnCode) {
        }
    }
    // With nothing connected the resource manager holds nothing for the device, whether or not a bus reset has
    // given everything back since.
    void expectResourcesGivenBack(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(channelsAvailable(), ~UInt64{0});
        EXPECT_EQ(net().irm().bandwidthAvailable(), IsochResourceManager::kInitialBandwidth);
    }
    bool listsAConnection() {
        VelmorTarn::ITarnPlug* out = firstAudio(kOut);
        if (out == nullptr) return false;
        std::vector<VelmorTarn::ITarnPlug*> peers;
        out->getConnections(peers);
        return !peers.empty();
    }
    // The device's plugs by direction and type.
    std::map<std::pair<bool, UInt32>, std::size_t> plugCounts() {
        std::map<std::pair<bool, UInt32>, std::size_t> counts;
        for (VelmorTarn::ITarnPlug* p : plugs()) ++counts[{p->isDestination(), p->getPlugType()}];
        return counts;
    }
    UInt64 channelsAvailable() {
        return (UInt64{net().irm().channelsAvailableHi()} << 32) | net().irm().channelsAvailableLo();
    }
    static constexpr UInt64 channelBit(UInt32 channel) { return UInt64{1} << (63 - channel); }
    // The channels the enabler holds for the device in this bus generation.
    std::set<UInt32> heldChannels() {
        std::set<UInt32> held;
        auto* live = dynamic_cast<CTarnTransporter*>(device(family().guid));
        if (live == nullptr || !live->isochChannelsAllocated() ||
            live->heldGeneration() != net().bus().generation())
            return held;
        held.insert(live->heldChannels().begin(), live->heldChannels().end());
        return held;
    }

    // An invariant that does not hold fails the case unless it is a known gap of the family under this fault.
    void expect(Invariant invariant, bool holds, const std::string& what) {
        if (holds) return;
        if ((knownGaps(family().name, GetParam().fault->name) & invariant) != 0) {
            ++m_knownGapsSeen;
            return;
        }
        ADD_FAILURE() << what;
    }

    // Taken channels have one holder; the device transmits only on channels it holds; a listed connection
    // transmits.
    void expectResourcesMatchTheDevice(const char* when) {
        SCOPED_TRACE(when);
        const std::set<UInt32> held = heldChannels();
        for (UInt32 channel = 0; channel < 64; ++channel) {
            const bool taken = (channelsAvailable() & channelBit(channel)) == 0;
            expect(kOneHolder, taken == (held.count(channel) == 1),
                   "channel " + std::to_string(channel) + (taken ? " is taken but not held" : " is held but free"));
        }
        const std::set<UInt32> transmitting = family().transmits(net(), family().guid);
        for (UInt32 channel : transmitting)
            expect(kHeldTransmit, held.count(channel) == 1, "transmits on channel " + std::to_string(channel));
        if (listsAConnection()) expect(kListedTransmits, !transmitting.empty(), "a listed connection transmits nothing");
    }

    // Under the bus's lock: the WV9's polling thread may be in a transaction meanwhile.
    void clearFaults() {
        std::lock_guard lock(net().bus().mutex());
        net().faults().clear();
    }

    // The device answers again, the bus resets, and the enabler takes it back.
    // An enumeration that failed is tried again, as the user would start the application again.
    void recover() {
        clearFaults();
        net().bus().setPresent(family().guid, true);
        net().resetBus();
        pump();
        if (m_busManagers.empty()) enumerate();
    }

    // Runs one case: the fault, the checks, the recovery and the checks after it.
    void runCase(const FaultRule& rule, const std::map<std::pair<bool, UInt32>, std::size_t>& cleanPlugs) {
        restart(rule);
        const bool connected = connectToItself();
        clearFaults();
        pump();  // the enabler hears of a reset the fault made
        expectResourcesMatchTheDevice("under the fault");
        if (connected) expect(kListedTransmits, listsAConnection(), "a connection reported made is not listed");

        recover();
        ASSERT_NE(device(family().guid), nullptr) << "the device is not taken back";
        expect(kPlugsComeBack, plugCounts() == cleanPlugs, "the device's plugs differ from the clean run's");
        expectResourcesMatchTheDevice("after the recovery");
        disconnectEverything();
        const bool again = connectToItself();
        expect(kUsableAgain, again && !family().transmits(net(), family().guid).empty(),
               "the device is not usable again");
        expectResourcesMatchTheDevice("connected again");

        disconnectEverything();
        expectResourcesGivenBack("disconnected, before a reset");
        net().resetBus();
        pump();
        expectResourcesGivenBack("disconnected, after a reset");
    }

    // The fault, then the device answers again and the service disconnects everything: what the start took is
    // given back at once, not only at the next bus reset.
    void runDisconnectCase(const FaultRule& rule) {
        restart(rule);
        connectToItself();
        clearFaults();
        pump();
        disconnectAllThroughTheService();
        expectResourcesGivenBack("everything disconnected after the fault");
    }

    int m_knownGapsSeen = 0;

    // How many transactions of the clean run the sweep's rule matches, and the device's plugs after it.
    UInt32 cleanRun(std::map<std::pair<bool, UInt32>, std::size_t>* plugs) {
        restart(std::nullopt);
        EXPECT_TRUE(connectToItself()) << "the clean run connects";
        expectResourcesMatchTheDevice("clean");
        *plugs = plugCounts();
        return matchedInLog(GetParam().fault->rule());
    }
    UInt32 matchedInLog(const FaultRule& rule) {
        UInt32 count = 0;
        for (const LoggedTransaction& t : net().node(1).log()) {
            if (rule.txKind && *rule.txKind != t.kind) continue;
            if (rule.kind == FaultKind::Lie && t.kind != TxKind::ReadQuadlet && t.kind != TxKind::ReadBlock) continue;
            ++count;
        }
        return count;
    }
};

TEST_P(FaultSweep, EveryTransactionOfAClaimAndStart) {
    std::map<std::pair<bool, UInt32>, std::size_t> cleanPlugs;
    const UInt32 count = cleanRun(&cleanPlugs);
    ASSERT_GT(count, 0u);
    for (UInt32 index : sweptIndices(count, kCIStride)) {
        SCOPED_TRACE(testing::Message() << family().name << ": " << GetParam().fault->name << " at transaction "
                                        << index << " of " << count);
        FaultRule rule = GetParam().fault->rule();
        runCase(rule.after(index), cleanPlugs);
        if (HasFailure()) return;
    }
}

TEST_P(FaultSweep, EveryTransactionOfAClaimAndStartThenEverythingDisconnected) {
    std::map<std::pair<bool, UInt32>, std::size_t> cleanPlugs;
    const UInt32 count = cleanRun(&cleanPlugs);
    ASSERT_GT(count, 0u);
    for (UInt32 index : sweptIndices(count, kCIStride)) {
        SCOPED_TRACE(testing::Message() << family().name << ": " << GetParam().fault->name << " at transaction "
                                        << index << " of " << count << ", then disconnected");
        FaultRule rule = GetParam().fault->rule();
        runDisconnectCase(rule.after(index));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FaultSweep, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& c) {
                             return std::string(c.param.family->name) + "_" + c.param.fault->name;
                         });

}  // namespace
}  // namespace tarn_test::sweep
