// The cost of applying a saved configuration with the service, on simulated studios of 2, 8 and 32 devices in
// virtual time (the simulator's delays off), so the time measured is the enabler's own CPU time plus the
// in-process simulator's bookkeeping. Each run reports, per apply, the bus transactions by kind (read from the
// nodes' logs) and the calls into the computer's stream device.
//
// The studio is a chain: every device's first audio output feeds the next device's first input, the first
// device clocks every other one, sends to the computer and the computer sends to the last. Before each apply
// the network is disconnected (not timed), as setConfiguration's callers leave it. The figures are printed on
// standard error; the enabler's trace lines are discarded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// A system root with the staged bundles, HOME, the simulated studio, the service and its bus manager, patched.
class Studio {
public:
    explicit Studio(int devices) {
        m_root.writeDefaultApplicationProperties();
        m_root.installStagedBundles("/Library/Application Support/Tarn/HAL");
        m_root.installStagedBundles("/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns");
        // Each device sends its two output streams on channels of its own (2 per device fit 32 devices).
        tarn_test::TestTransporters::script(tarn_test::kAnyNode, [](tarn_test::CTestTransporter& t) {
            const UInt32 first = 2 * static_cast<UInt32>((t.guid() - kFirstGuid) & 0x1F);
            for (UInt32 stream = 0; stream < 2; ++stream) t.script().stream(false, stream).channel = first + stream;
        });
        m_net = std::make_unique<fwsim::SimNetwork>(fwsim::SimNetwork::fromScenarioText(studioScenario(devices)));
        m_service = VelmorTarn::createtCMS();
        m_service->enumerateAndCreateBusManagers(&m_plugIns, m_busManagers);
        patch();
        m_service->getConfiguration(m_configuration);
    }
    ~Studio() {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
        m_net.reset();
        tarn_test::TestTransporters::reset();
    }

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

// The traffic of the applies so far: bus transactions by kind, stream-device calls.
class Traffic {
public:
    explicit Traffic(Studio& studio) : m_studio(studio) { forget(); }
    void forget() {
        for (fwsim::Node* node : m_studio.net().bus().nodes()) node->clearLog();
        // The test devices' transporters log every call too; emptied so that they do not grow run after run.
        for (tarn_test::CTestTransporter* transporter : tarn_test::TestTransporters::live()) {
            transporter->script().clearLog();
        }
        m_streamDeviceCallsSeen = m_studio.net().streamDevice().callLog().size();
    }
    void count() {
        for (fwsim::Node* node : m_studio.net().bus().nodes()) {
            for (const fwsim::LoggedTransaction& t : node->log()) ++m_byKind[fwsim::txKindName(t.kind)];
        }
        m_streamDeviceCalls += m_studio.net().streamDevice().callLog().size() - m_streamDeviceCallsSeen;
    }
    void report(benchmark::State& state) const {
        const double applies = static_cast<double>(state.iterations());
        double total = 0;
        for (const auto& [kind, count] : m_byKind) {
            state.counters[std::string(kind) + "/apply"] = static_cast<double>(count) / applies;
            total += static_cast<double>(count);
        }
        state.counters["tx/apply"] = total / applies;
        state.counters["streamdev/apply"] = static_cast<double>(m_streamDeviceCalls) / applies;
    }

private:
    Studio& m_studio;
    std::map<std::string, UInt64> m_byKind;
    std::size_t m_streamDeviceCallsSeen = 0;
    UInt64 m_streamDeviceCalls = 0;
};

void BM_ApplySavedConfiguration(benchmark::State& state) {
    platform::VirtualTimeScope virtualTime;
    Studio studio(static_cast<int>(state.range(0)));
    const std::size_t connections = studio.connections();
    Traffic traffic(studio);
    for (auto _ : state) {
        state.PauseTiming();
        studio.service().disconnectAll();
        traffic.forget();
        state.ResumeTiming();

        studio.service().setConfiguration(studio.configuration(), false, false, true);

        state.PauseTiming();
        traffic.count();
        if (studio.connections() != connections) state.SkipWithError("the configuration did not come back whole");
        state.ResumeTiming();
    }
    traffic.report(state);
    state.counters["connections"] = static_cast<double>(connections);
}
BENCHMARK(BM_ApplySavedConfiguration)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The enabler traces every step on standard output: that goes to /dev/null, the figures to standard error.
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    benchmark::ConsoleReporter reporter(isatty(2) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
