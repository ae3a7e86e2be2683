// The cost of enumerating a studio and of applying a saved configuration with the service, on simulated studios
// of 2, 8 and 32 devices (the apply also on a full bus of 62) in virtual time (the simulator's delays off), so
// the time measured is the enabler's own CPU time plus the in-process simulator's bookkeeping. Each run reports
// the bus transactions by kind (read from the nodes' logs) next to the protocol's minimum of that kind for the same
// work ("<kind>_min"), the totals and their ratio, the CPU time per device, and the CPU time against the bus time the transactions take at 100 us each;
// the apply also the calls into the computer's stream device and, per device, the calls into the devices'
// transporters, a figure that unlike the CPU time is the same on every run. The instructions per device come
// from apply-instructions.sh beside this file, which runs this benchmark under callgrind.
//
// The minimum of an enumeration: the bus manager's read of BUS_MANAGER_ID for its topology snapshot, and per
// device its ROM read whole (the header with the bus information block in one block, the rest in blocks of
// max_rec), its register address map in one block, one read of the rate the test node keeps (its transporter's
// streams start at it), one swap that claims it.
// The minimum of an apply: one swap per change to a resource register, one read of each register the computer
// swaps that it has not swapped itself in this bus generation, and one write of each test node's rate register
// whose value the apply changed (compared before and after).
//
// The studio is a chain: every device's first audio output feeds the next device's first input, the first
// device clocks every other one, sends to the computer and the computer sends to the last. Before each apply
// the network is disconnected (not timed), as setConfiguration's callers leave it. The figures are printed on
// standard error; the service runs with its console output off, as it starts by default, so its trace lines
// cost what they cost a user.
#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <set>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "CPlugInManager.h"
#include "HALPlugInInterfaces.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "PlatformClock.h"
#include "TarnSentinels.h"
#include "TarnTestRoot.h"
#include "TestTransporter.h"
#include "TestTransporters.h"
#include "fwsim/devices/testnode/TestNodeModel.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

constexpr bool kOut = false;
constexpr bool kIn = true;
using VelmorTarn::kNoStreamNumber;  // the computer picks the stream, sequence or sub-sequence
constexpr UInt64 kFirstGuid = 0x4C7E150000000001ull;

std::string studioScenario(int devices) {
    std::string nodes;
    for (int i = 0; i < devices; ++i) {
        char node[128];
        std::snprintf(node, sizeof node, R"(%s{ "model": "testnode", "guid": "0x%016llX", "speed": 400 })",
                      i == 0 ? "" : ", ", static_cast<unsigned long long>(kFirstGuid + static_cast<UInt64>(i)));
        nodes += node;
    }
    return R"({ "name": "Bench studio", "controllers": [ { "computer": { "guid": "0x000A270000000001",)"
           R"( "speed": 400, "maxRec": 10 }, "nodes": [ )" +
           nodes + " ] } ] }";
}

VelmorTarn::ITarnPlug* plugOf(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type, std::size_t index = 0) {
    std::vector<unsigned int> ids;
    device->getPlugIds(isDst, type, ids);
    return device->getPlug(isDst, type, ids.at(index));
}

// Bus time of one transaction for the CPU-against-bus comparison: a 400 Mb/s asynchronous transaction with its
// acknowledge and response takes in the order of 100 us on a real bus.
constexpr double kBusSecondsPerTransaction = 100e-6;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Bus transactions by kind (fwsim::txKindName).
using ByKind = std::map<std::string, UInt64>;

std::string kindName(fwsim::TxKind kind) { return fwsim::txKindName(kind); }

// The bus transactions every node logged, by kind.
ByKind transactionsByKind(fwsim::SimNetwork& net) {
    ByKind byKind;
    for (fwsim::Node* node : net.bus().nodes()) {
        for (const fwsim::LoggedTransaction& t : node->log()) ++byKind[kindName(t.kind)];
    }
    return byKind;
}

UInt64 total(const ByKind& byKind) {
    UInt64 sum = 0;
    for (const auto& [kind, count] : byKind) sum += count;
    return sum;
}

void add(ByKind& to, const ByKind& more) {
    for (const auto& [kind, count] : more) to[kind] += count;
}

// The fewest transactions of each kind an enumeration of the network's devices can take (see the top of the file).
ByKind enumerationMinimum(fwsim::SimNetwork& net) {
    constexpr UInt32 kHeadQuadlets = 5;  // ROM header and bus information block
    ByKind minimum{{kindName(fwsim::TxKind::ReadQuadlet), 1}};  // BUS_MANAGER_ID
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node == net.bus().nodes().front()) continue;  // the computer
        const UInt32 perRead = node->maxRec() == 0 ? 1 : (2u << node->maxRec()) / 4;
        const auto quadlets = static_cast<UInt32>(node->configRom().size());
        const UInt32 rest = quadlets > kHeadQuadlets ? quadlets - kHeadQuadlets : 0;
        minimum[kindName(fwsim::TxKind::ReadBlock)] += 1 + (rest + perRead - 1) / perRead + 1;  // ROM, address map
        minimum[kindName(fwsim::TxKind::ReadQuadlet)] += 1;                                      // the kept rate
        minimum[kindName(fwsim::TxKind::Lock64)] += 1;                                           // the claim
    }
    return minimum;
}

// The rate each test node keeps in its rate register, by GUID.
std::map<UInt64, UInt32> keptRates(fwsim::SimNetwork& net) {
    std::map<UInt64, UInt32> rates;
    for (fwsim::Node* node : net.bus().nodes()) {
        if (const auto* testNode = dynamic_cast<const fwsim::TestNodeModel*>(node->model())) {
            rates[node->guid()] = testNode->sampleRate();
        }
    }
    return rates;
}

// The fewest transactions of each kind the apply can take (see the top of the file), from the logs since the
// registers the computer held and the rates the test nodes kept were noted.
ByKind applyMinimum(fwsim::SimNetwork& net, const std::set<UInt64>& heldBefore,
                    const std::map<UInt64, UInt32>& ratesBefore) {
    UInt64 swaps = 0;
    std::set<UInt64> unknown;
    for (fwsim::Node* node : net.bus().nodes()) {
        for (const fwsim::LoggedTransaction& t : node->log()) {
            if (t.kind != fwsim::TxKind::Lock32) continue;
            ++swaps;
            if (!heldBefore.contains(t.offset)) unknown.insert(t.offset);
        }
    }
    UInt64 rateChanges = 0;
    for (const auto& [guid, rate] : keptRates(net)) {
        const auto before = ratesBefore.find(guid);
        if (before == ratesBefore.end() || before->second != rate) ++rateChanges;
    }
    return {{kindName(fwsim::TxKind::Lock32), swaps},
            {kindName(fwsim::TxKind::ReadQuadlet), unknown.size()},
            {kindName(fwsim::TxKind::WriteQuadlet), rateChanges}};
}

// The resource registers the computer swapped in the logs so far (so holds the value of).
std::set<UInt64> swappedRegisters(fwsim::SimNetwork& net) {
    std::set<UInt64> swapped;
    for (fwsim::Node* node : net.bus().nodes()) {
        for (const fwsim::LoggedTransaction& t : node->log()) {
            if (t.kind == fwsim::TxKind::Lock32) swapped.insert(t.offset);
        }
    }
    return swapped;
}

// Each kind of transaction seen or needed, next to its minimum; the totals and their ratio.
void reportTraffic(benchmark::State& state, const ByKind& byKind, const ByKind& minimumByKind, double cpuSeconds,
                   double devices, const char* per) {
    const double runs = static_cast<double>(state.iterations());
    std::set<std::string> kinds;
    for (const ByKind* counts : {&byKind, &minimumByKind}) {
        for (const auto& [kind, count] : *counts) kinds.insert(kind);
    }
    for (const std::string& kind : kinds) {
        const auto seen = byKind.find(kind);
        const auto needed = minimumByKind.find(kind);
        state.counters[kind + per] = seen == byKind.end() ? 0.0 : static_cast<double>(seen->second) / runs;
        state.counters[kind + "_min" + per] =
            needed == minimumByKind.end() ? 0.0 : static_cast<double>(needed->second) / runs;
    }
    const double measured = static_cast<double>(total(byKind));
    const double minimum = static_cast<double>(total(minimumByKind));
    state.counters[std::string("tx") + per] = measured / runs;
    state.counters[std::string("min") + per] = minimum / runs;
    state.counters["tx/min"] = minimum == 0 ? 0.0 : measured / minimum;
    state.counters["cpu_us/device"] = cpuSeconds / runs / devices * 1e6;
    state.counters["cpu/bus"] = measured == 0 ? 0.0 : cpuSeconds / (measured * kBusSecondsPerTransaction);
}

// A system root with the staged bundles, HOME, the simulated studio, the service and its bus manager, patched.
class Studio {
public:
    explicit Studio(int devices) {
        // Console output off, as the service starts by default: trace lines are dropped before they are made.
        m_root.writeApplicationProperties({{"EnableConsoleDebugOutput", "0"}});
        m_root.installStagedBundles("/Library/Application Support/Tarn/HAL");
        m_root.installStagedBundles("/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns");
        // Each device sends its first output stream on a channel of its own and leaves its second without one,
        // so that a full bus of 62 devices and the computer's own stream fit the 64 channels.
        tarn_test::TestTransporters::script(tarn_test::kAnyNode, [](tarn_test::CTestTransporter& t) {
            t.script().stream(false, 0).channel = static_cast<UInt32>(t.guid() - kFirstGuid);
            t.script().stream(false, 1).channel = VelmorTarn::kNoIsochChannel;
        });
        m_net = std::make_unique<fwsim::SimNetwork>(fwsim::SimNetwork::fromScenarioText(studioScenario(devices)));
        m_service = VelmorTarn::createtCMS();
        for (fwsim::Node* node : m_net->bus().nodes()) node->clearLog();
        const double before = threadCpuSeconds();
        m_service->enumerateAndCreateBusManagers(&m_plugIns, m_busManagers);
        enumerationCpuSeconds = threadCpuSeconds() - before;
        enumerationTraffic = transactionsByKind(*m_net);
        enumerationMinimumTx = enumerationMinimum(*m_net);
        patch();
        m_service->getConfiguration(m_configuration);
    }
    ~Studio() {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
        m_net.reset();
        tarn_test::TestTransporters::reset();
    }

    // The enumeration's figures.
    double enumerationCpuSeconds = 0;
    ByKind enumerationTraffic;
    ByKind enumerationMinimumTx;

    VelmorTarn::ItCMS& service() { return *m_service; }
    const std::string& configuration() const { return m_configuration; }
    fwsim::SimNetwork& net() { return *m_net; }
    std::size_t connections() {
        std::size_t count = 0;
        for (VelmorTarn::ITarnDevice* device : devices()) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* plug : plugs) {
                std::vector<VelmorTarn::ITarnPlug*> peers;
                if (!plug->isDestination()) plug->getConnections(peers);
                count += peers.size();
            }
        }
        return count;
    }

private:
    std::vector<VelmorTarn::ITarnDevice*> devices() {
        std::vector<VelmorTarn::ITarnDevice*> list;
        m_busManagers.front()->getDeviceList(list, false);
        return list;
    }
    void patch() {
        std::vector<VelmorTarn::ITarnDevice*> chain = devices();
        VelmorTarn::ITarnDevice* computer = chain.back();  // the computer's device comes last
        chain.pop_back();
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            plugOf(chain[i], kOut, VelmorTarn::kPlugTypeAudio)
                ->connect(plugOf(chain[i + 1], kIn, VelmorTarn::kPlugTypeAudio), false);
        }
        for (std::size_t i = 1; i < chain.size(); ++i) {
            plugOf(chain[0], kOut, VelmorTarn::kPlugTypeWordClock)
                ->connect(plugOf(chain[i], kIn, VelmorTarn::kPlugTypeWordClock), false);
        }
        VelmorTarn::ITarnPlug* recorded = plugOf(chain.front(), kOut, VelmorTarn::kPlugTypeAudio, 1);
        std::vector<UInt32> streams;
        chain.front()->getStreamingDriverIsochIDs(streams);
        const UInt32 in = computer->addDynamicPlug(kIn, streams.front(), VelmorTarn::kPlugTypeAudio,
                                                   recorded->getSequenceNumber(), recorded->getSubsequenceNumber(),
                                                   VelmorTarn::kDataTypeRaw, 48000, recorded->getIsochChannel(),
                                                   recorded->getUniqueStreamEndpointId(), "Recording");
        recorded->connect(computer->getPlug(in), false);
        VelmorTarn::ITarnPlug* played = plugOf(chain.back(), kIn, VelmorTarn::kPlugTypeAudio, 1);
        const UInt32 out = computer->addDynamicPlug(kOut, 0, VelmorTarn::kPlugTypeAudio, kNoStreamNumber,
                                                    kNoStreamNumber, VelmorTarn::kDataTypeRaw, 48000, 0,
                                                    played->getUniqueStreamEndpointId(), "Playback");
        played->connect(computer->getPlug(out), false);
    }

    TarnTestRoot m_root;
    std::unique_ptr<fwsim::SimNetwork> m_net;
    VelmorTarn::ItCMS* m_service = nullptr;
    CPlugInManager m_plugIns{"Tarn/HAL", IID_IHALFactory};
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
    std::string m_configuration;
};

// The traffic of the applies so far: bus transactions by kind, their minimum, stream-device calls.
class Traffic {
public:
    explicit Traffic(Studio& studio) : m_studio(studio) { forget(); }
    void forget() {
        // The registers the disconnection swapped: the computer holds their values when the apply starts.
        m_heldBefore = swappedRegisters(m_studio.net());
        m_ratesBefore = keptRates(m_studio.net());
        for (fwsim::Node* node : m_studio.net().bus().nodes()) node->clearLog();
        // The test devices' transporters log every call too; emptied so that they do not grow run after run.
        for (tarn_test::CTestTransporter* transporter : tarn_test::TestTransporters::live()) {
            transporter->script().clearLog();
        }
        m_streamDeviceCallsSeen = m_studio.net().streamDevice().callLog().size();
    }
    void count() {
        add(m_byKind, transactionsByKind(m_studio.net()));
        add(m_minimum, applyMinimum(m_studio.net(), m_heldBefore, m_ratesBefore));
        m_streamDeviceCalls += m_studio.net().streamDevice().callLog().size() - m_streamDeviceCallsSeen;
        for (tarn_test::CTestTransporter* transporter : tarn_test::TestTransporters::live()) {
            m_transporterCalls += transporter->script().callCount();
        }
    }
    void report(benchmark::State& state, double cpuSeconds, double devices) const {
        reportTraffic(state, m_byKind, m_minimum, cpuSeconds, devices, "/apply");
        const double runs = static_cast<double>(state.iterations());
        state.counters["streamdev/apply"] = static_cast<double>(m_streamDeviceCalls) / runs;
        // Deterministic, unlike the CPU time: the calls into the devices' transporters, queries included.
        state.counters["tpcalls/device"] = static_cast<double>(m_transporterCalls) / runs / devices;
    }

private:
    Studio& m_studio;
    ByKind m_byKind;
    ByKind m_minimum;
    std::set<UInt64> m_heldBefore;
    std::map<UInt64, UInt32> m_ratesBefore;
    std::size_t m_streamDeviceCallsSeen = 0;
    UInt64 m_streamDeviceCalls = 0;
    UInt64 m_transporterCalls = 0;
};

void BM_EnumerateStudio(benchmark::State& state) {
    platform::VirtualTimeScope virtualTime;
    ByKind byKind;
    ByKind minimum;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Studio studio(static_cast<int>(state.range(0)));
            add(byKind, studio.enumerationTraffic);
            add(minimum, studio.enumerationMinimumTx);
            cpuSeconds += studio.enumerationCpuSeconds;
        }
        state.ResumeTiming();
    }
    reportTraffic(state, byKind, minimum, cpuSeconds, static_cast<double>(state.range(0)), "/enum");
}
BENCHMARK(BM_EnumerateStudio)->Arg(2)->Arg(8)->Arg(32)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ApplySavedConfiguration(benchmark::State& state) {
    platform::VirtualTimeScope virtualTime;
    Studio studio(static_cast<int>(state.range(0)));
    const std::size_t connections = studio.connections();
    Traffic traffic(studio);
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        studio.service().disconnectAll();
        traffic.forget();
        state.ResumeTiming();

        const double before = threadCpuSeconds();
        studio.service().setConfiguration(studio.configuration(), false, false, true);
        cpuSeconds += threadCpuSeconds() - before;

        state.PauseTiming();
        traffic.count();
        if (studio.connections() != connections) state.SkipWithError("the configuration did not come back whole");
        state.ResumeTiming();
    }
    traffic.report(state, cpuSeconds, static_cast<double>(state.range(0)));
    state.counters["connections"] = static_cast<double>(connections);
}
BENCHMARK(BM_ApplySavedConfiguration)->Arg(2)->Arg(8)->Arg(32)->Arg(62)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // With its console output off the service sends standard output and standard error to /dev/null: the figures
    // go to a copy of standard error taken first.
    const int figuresFd = dup(2);
    if (figuresFd < 0) return 1;
    __gnu_cxx::stdio_filebuf<char> figuresBuffer(figuresFd, std::ios::out);
    std::ostream figures(&figuresBuffer);
    return RunBenchmarksReportingTo(figures);
}
