// What taking again the streams' isochronous resources costs a bus reset, per running stream, for each device
// family and for the computer, on simulated studios in virtual time. IEEE 1394 puts the resource manager's
// registers back to their initial values at every reset; every holder then takes again, in the new generation,
// the channel and the bandwidth of each stream it runs.
//
// A family's studio: two of its devices in a ring with the computer (the first sends to the second, the second to
// the computer, the computer to the first), beside another bus client that holds a channel and 300 units. Each
// run resets the bus and lets the service's bus manager handle it, as the programs do (the claims after the reset,
// measured by family_claim_bench, included), then counts the transactions at the resource manager's registers
// (BANDWIDTH_AVAILABLE, CHANNELS_AVAILABLE_HI and _LO): reads and locks per reset, the streams that run (each
// device stream its registers record, each output stream of the computer), and per stream.
//
// The minimum per stream is one lock of a channel register and one of BANDWIDTH_AVAILABLE. BM_Minimum measures
// it in the same run: after a reset, those two locks through the enabler's FireWire interface with the registers'
// values known beforehand, their transactions at the resource manager and their CPU time. Each family reports
// "tx/min", its transactions per stream against that minimum's. The figures go to standard error; the service runs
// with its console output off, as it starts by default.
//
// A device's streams take their channels one lock each (the enabler knows each stream's channel) and their
// bandwidth in one lock for the whole device (the transporter base sums what its streams held); the computer takes
// each output stream's channel and all their bandwidth likewise. The first swap at each register after a reset
// reads it first (nobody knows its value in the new generation); later swaps start from the value the last one
// left. So a device of two streams costs 3 locks, and a reset about 2 reads more than the locks.
//
// BM_MoveAfterReset has the other client win, in the second each reset gives, the channel the first device's stream
// sends on: that stream moves, with the input that hears it, and the same figures show what a move adds.
#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <ctime>
#include <cstdint>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CFRunLoop.h"
#include "CPlugInManager.h"
#include "FireWireAddress.h"
#include "HALPlugInInterfaces.h"
#include "IOKitLib.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "PlatformClock.h"
#include "TarnSentinels.h"
#include "FamilyPairs.h"
#include "TarnTestRoot.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

constexpr bool kOut = false;
constexpr bool kIn = true;
constexpr UInt64 kFirst = 0x4C7E150000000001ull;
constexpr UInt64 kSecond = 0x4C7E150000000002ull;
// What the other bus client holds from the start and after every reset.
constexpr UInt8 kOtherChannel = 63;
constexpr UInt32 kOtherUnits = 300;
// The minimum's stream: channel 0 (the most significant bit of CHANNELS_AVAILABLE_HI) and the units of one audio
// sequence at S400.
constexpr UInt32 kChannel0 = 0x80000000u;
constexpr UInt32 kStreamUnits = 187;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool isResourceRegister(UInt64 offset) {
    return offset == fwsim::kBandwidthAvailableOffset || offset == fwsim::kChannelsAvailableHiOffset ||
           offset == fwsim::kChannelsAvailableHiOffset + 4;
}

// Reads and locks at the resource manager's registers since its node's log was last cleared.
struct RegisterTraffic {
    UInt64 reads = 0;
    UInt64 locks = 0;
    UInt64 total() const { return reads + locks; }
};

fwsim::Node& resourceManager(fwsim::SimNetwork& net) { return net.node(net.bus().resourceManagerId().value()); }

RegisterTraffic registerTraffic(fwsim::SimNetwork& net) {
    RegisterTraffic traffic;
    for (const fwsim::LoggedTransaction& t : resourceManager(net).log()) {
        if (!isResourceRegister(t.offset)) continue;
        if (t.kind == fwsim::TxKind::Lock32) ++traffic.locks;
        else ++traffic.reads;
    }
    return traffic;
}

void clearLogs(fwsim::SimNetwork& net) {
    for (fwsim::Node* node : net.bus().nodes()) node->clearLog();
}

// The minimum, measured in this run: transactions and CPU seconds of one stream's two locks.
double g_minimumTx = 0;
double g_minimumCpuSeconds = 0;

void BM_Minimum(benchmark::State& state) {
    platform::VirtualTimeScope virtualTime;
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kFirst});
    C1394 controllers;
    IEEE1394InterfaceObject* handle = nullptr;
    UInt32 count = 0;
    controllers.GetInterfaceOIDList(1, &handle, &count);
    {
        C1394Interface interface(handle);
        interface.open();
        IEEE1394BusObject* busHandle = nullptr;
        interface.GetLocalBusOID(&busHandle);
        C1394Bus bus(&interface, busHandle);
        const UInt16 manager = fw1394::LocalNodeID(net.bus().resourceManagerId().value());
        const UInt64 channels = fw1394::BusAddress(manager, fwsim::kChannelsAvailableHiOffset);
        const UInt64 bandwidth = fw1394::BusAddress(manager, fwsim::kBandwidthAvailableOffset);
        RegisterTraffic traffic;
        double cpuSeconds = 0;
        for (auto _ : state) {
            state.PauseTiming();
            net.resetBus();
            clearLogs(net);
            UInt32 generation = 0;
            bus.GetBusGeneration(&generation);
            const UInt32 free = net.irm().channelsAvailableHi();
            const UInt32 units = net.irm().bandwidthAvailable();
            state.ResumeTiming();
            const double before = threadCpuSeconds();
            UInt32 old = 0;
            interface.CompareAndSwapAbsolute(channels, generation, free, free & ~kChannel0, &old);
            interface.CompareAndSwapAbsolute(bandwidth, generation, units, units - kStreamUnits, &old);
            cpuSeconds += threadCpuSeconds() - before;
            state.PauseTiming();
            const RegisterTraffic once = registerTraffic(net);
            traffic.reads += once.reads;
            traffic.locks += once.locks;
            state.ResumeTiming();
        }
        const double runs = static_cast<double>(state.iterations());
        g_minimumTx = static_cast<double>(traffic.total()) / runs;
        g_minimumCpuSeconds = cpuSeconds / runs;
        state.counters["tx/stream"] = g_minimumTx;
        state.counters["cpu_us/stream"] = g_minimumCpuSeconds * 1e6;
    }
    IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(handle)));
}

VelmorTarn::ITarnPlug* plugOf(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type) {
    std::vector<unsigned int> ids;
    device->getPlugIds(isDst, type, ids);
    return device->getPlug(isDst, type, ids.at(0));
}

// A system root with the staged bundles, HOME, the family's studio, the service and its bus manager, the ring.
class Studio {
public:
    explicit Studio(const tarn_test::FamilyPair& family) {
        // Console output off, as the service starts by default: trace lines are dropped before they are made.
        m_root.writeApplicationProperties({{"EnableConsoleDebugOutput", "0"}});
        m_root.installStagedBundles("/Library/Application Support/Tarn/HAL");
        m_root.installStagedBundles("/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns");
        m_net = std::make_unique<fwsim::SimNetwork>(family.network(kFirst, kSecond));
        m_net->irm().setPreallocated({kOtherChannel}, kOtherUnits);
        m_service = VelmorTarn::createtCMS();
        m_service->enumerateAndCreateBusManagers(&m_plugIns, m_busManagers);
        ring();
    }
    ~Studio() {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
        m_net.reset();
    }
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    fwsim::SimNetwork& net() { return *m_net; }
    // The streams that run: each device stream its registers record, each output stream of the computer.
    std::size_t streams() {
        std::size_t count = 0;
        for (fwsim::Node* node : m_net->bus().nodes())
            if (node->model() != nullptr) count += node->model()->holding().size();
        for (const auto& [handle, stream] : m_net->streamDevice().isochStreams()) count += stream.input ? 0 : 1;
        return count;
    }
    // The units the resource manager shows taken, the other client's among them.
    UInt32 unitsTaken() { return fwsim::IsochResourceManager::kInitialBandwidth - m_net->irm().bandwidthAvailable(); }
    // The channel the first device's first stream sends on.
    UInt8 firstDevicesChannel() {
        for (fwsim::Node* node : m_net->bus().nodes())
            if (node->guid() == kFirst && node->model() != nullptr) return node->model()->transmitting().at(0).channel;
        return 0;
    }

private:
    VelmorTarn::ITarnDevice* device(UInt64 guid) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        m_busManagers.front()->getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* d : devices)
            if (!d->isStreamingDriver() && d->getGUID() == guid) return d;
        return nullptr;
    }
    void ring() {
        VelmorTarn::ITarnDevice* first = device(kFirst);
        VelmorTarn::ITarnDevice* second = device(kSecond);
        VelmorTarn::ITarnDevice* computer = m_busManagers.front()->getConnectionManagerDevice();
        plugOf(first, kOut, VelmorTarn::kPlugTypeAudio)
            ->connect(plugOf(second, kIn, VelmorTarn::kPlugTypeAudio), false);
        VelmorTarn::ITarnPlug* sent = plugOf(second, kOut, VelmorTarn::kPlugTypeAudio);
        std::vector<UInt32> ids;
        second->getStreamingDriverIsochIDs(ids);
        const UInt32 in = computer->addDynamicPlug(kIn, ids.at(sent->getIsochID()), VelmorTarn::kPlugTypeAudio,
                                                   sent->getSequenceNumber(), sent->getSubsequenceNumber(),
                                                   VelmorTarn::kDataTypeRaw, 48000, sent->getIsochChannel(),
                                                   sent->getUniqueStreamEndpointId(), "From the family");
        sent->connect(computer->getPlug(in), false);
        VelmorTarn::ITarnPlug* played = plugOf(first, kIn, VelmorTarn::kPlugTypeAudio);
        const UInt32 out = computer->addDynamicPlug(kOut, 0, VelmorTarn::kPlugTypeAudio, VelmorTarn::kNoStreamNumber,
                                                    VelmorTarn::kNoStreamNumber, VelmorTarn::kDataTypeRaw, 48000, 0,
                                                    played->getUniqueStreamEndpointId(), "To the family");
        played->connect(computer->getPlug(out), false);
        computer->start(kOut);
        computer->start(kIn);
    }

    platform::VirtualTimeScope m_virtualTime;
    TarnTestRoot m_root;
    std::unique_ptr<fwsim::SimNetwork> m_net;
    VelmorTarn::ItCMS* m_service = nullptr;
    CPlugInManager m_plugIns{"Tarn/HAL", IID_IHALFactory};
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
};

void BM_RetakeAfterReset(benchmark::State& state, const tarn_test::FamilyPair& family) {
    Studio studio(family);
    const UInt32 held = studio.unitsTaken();
    const std::size_t streams = studio.streams();
    RegisterTraffic traffic;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        studio.net().resetBus();
        clearLogs(studio.net());
        state.ResumeTiming();
        const double before = threadCpuSeconds();
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        cpuSeconds += threadCpuSeconds() - before;
        state.PauseTiming();
        const RegisterTraffic once = registerTraffic(studio.net());
        traffic.reads += once.reads;
        traffic.locks += once.locks;
        if (studio.unitsTaken() != held || studio.streams() != streams) {
            state.SkipWithError("the streams did not take back what they held before the reset");
            break;
        }
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs == 0 || streams == 0) return;
    const double perStream = static_cast<double>(traffic.total()) / runs / static_cast<double>(streams);
    state.counters["streams"] = static_cast<double>(streams);
    state.counters["reads/reset"] = static_cast<double>(traffic.reads) / runs;
    state.counters["locks/reset"] = static_cast<double>(traffic.locks) / runs;
    state.counters["tx/stream"] = perStream;
    state.counters["min/stream"] = g_minimumTx;
    state.counters["tx/min"] = g_minimumTx == 0 ? 0.0 : perStream / g_minimumTx;
    state.counters["reset_cpu_us"] = cpuSeconds / runs * 1e6;
}

// A reset in whose second the other client wins the channel of the first device's stream: the stream moves to a
// channel none of the ring's connections is on, and its listener (the second device's input) with it. The moved
// stream costs its refused lock, the read of the free channels and the lock of the new one beyond the minimum; the
// inputs told of the move are written at their devices, not at the resource manager.
void BM_MoveAfterReset(benchmark::State& state, const tarn_test::FamilyPair& family) {
    Studio studio(family);
    const std::size_t streams = studio.streams();
    RegisterTraffic traffic;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const UInt8 won = studio.firstDevicesChannel();
        studio.net().irm().takeAtNextReset({won}, 0);
        studio.net().resetBus();
        clearLogs(studio.net());
        state.ResumeTiming();
        const double before = threadCpuSeconds();
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        cpuSeconds += threadCpuSeconds() - before;
        state.PauseTiming();
        const RegisterTraffic once = registerTraffic(studio.net());
        traffic.reads += once.reads;
        traffic.locks += once.locks;
        if (studio.streams() != streams || studio.firstDevicesChannel() == won) {
            state.SkipWithError("the stream did not move and run on");
            break;
        }
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs == 0 || streams == 0) return;
    const double perStream = static_cast<double>(traffic.total()) / runs / static_cast<double>(streams);
    state.counters["streams"] = static_cast<double>(streams);
    state.counters["reads/reset"] = static_cast<double>(traffic.reads) / runs;
    state.counters["locks/reset"] = static_cast<double>(traffic.locks) / runs;
    state.counters["tx/stream"] = perStream;
    state.counters["tx/min"] = g_minimumTx == 0 ? 0.0 : perStream / g_minimumTx;
    state.counters["reset_cpu_us"] = cpuSeconds / runs * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // The minimum first: the families' ratios stand against it.
    benchmark::RegisterBenchmark("BM_Minimum", BM_Minimum);
    for (const tarn_test::FamilyPair& family : tarn_test::kFamilyPairs)
        benchmark::RegisterBenchmark((std::string("BM_RetakeAfterReset/") + family.model).c_str(),
                                     [&family](benchmark::State& state) { BM_RetakeAfterReset(state, family); });
    for (const tarn_test::FamilyPair& family : tarn_test::kFamilyPairs)
        benchmark::RegisterBenchmark((std::string("BM_MoveAfterReset/") + family.model).c_str(),
                                     [&family](benchmark::State& state) { BM_MoveAfterReset(state, family); });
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
