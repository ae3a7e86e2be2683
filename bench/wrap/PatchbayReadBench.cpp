// The patchbay's typical read of the network through the wrapper library, on a simulated studio of 32 test
// devices in virtual time: per device its nickname and model name, GUID, bus speed, plug types and plug ids of
// both directions, and two HAL properties (one the devices answer, one they do not know). Reports the wrapper
// calls per second and the bus transactions per read of the whole network (read from the nodes' logs): the
// values read are held by the enabler and its transporters, so a read should cause none. The figures go to
// standard error; the enabler's trace lines are discarded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchFigures.h"
#include "ItCMS.h"
#include "PlatformClock.h"
#include "TarnTestRoot.h"
#include "TarnWrap.h"
#include "TestTransporter.h"
#include "TestTransporters.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

constexpr int kDevices = 32;
constexpr UInt64 kGuidBase = 0x4C7E150000000000;
// HAL properties the patchbay reads of every device: one the test devices hold, one they do not know.
const char* const kProperties[] = {"IsWordClockMaster", "CurrentMode"};
// The patchbay's buffers.
constexpr UInt32 kBufferSize = 256;
constexpr UInt32 kListCapacity = 64;

// A controller with the computer and `count` test nodes.
std::string scenarioOf(int count) {
    std::ostringstream text;
    text << R"({ "name": "Wrapper read", "controllers": [ { "computer": { "guid": "0x000A270000000001", )"
         << R"("speed": 400, "maxRec": 10 }, "nodes": [)";
    for (int i = 1; i <= count; ++i) {
        text << (i == 1 ? " " : ", ") << R"({ "model": "testnode", "guid": "0x)" << std::hex
             << kGuidBase + static_cast<UInt32>(i) << std::dec << R"(", "speed": 400 })";
    }
    text << " ] } ] }";
    return text.str();
}

std::size_t busTransactions(fwsim::SimNetwork& net) {
    std::size_t count = 0;
    for (fwsim::Node* node : net.bus().nodes()) count += node->log().size();
    return count;
}

void clearLogs(fwsim::SimNetwork& net) {
    for (fwsim::Node* node : net.bus().nodes()) node->clearLog();
    for (tarn_test::CTestTransporter* transporter : tarn_test::TestTransporters::live()) {
        transporter->script().clearLog();
    }
}

// One read of every device as the patchbay does it; the number of wrapper calls made.
UInt64 readNetwork() {
    UInt64 calls = 0;
    UInt32 devices = 0;
    WrapGetNumDevices(0, &devices);
    ++calls;
    char value[kBufferSize];
    UInt32 list[kListCapacity];
    for (UInt32 index = 0; index < devices; ++index) {
        WrapHandle device = nullptr;
        WrapGetDeviceFromBusNo(0, index, &device);
        benchmark::DoNotOptimize(wrap_device_getNameString(device, 5));
        benchmark::DoNotOptimize(wrap_device_getNameString(device, 2));
        UInt64 guid = 0;
        wrap_device_getGUID(device, &guid);
        UInt32 speed = 0;
        wrap_device_getBusSpeed(device, &speed);
        calls += 5;
        if (wrap_device_isStreamingDriver(device) != 0) {
            ++calls;
            continue;
        }
        ++calls;
        for (bool isDst : {false, true}) {
            UInt32 types[kListCapacity];
            UInt32 typeCount = 0;
            wrap_device_getPlugTypeList(device, isDst, types, kListCapacity, &typeCount);
            ++calls;
            for (UInt32 t = 0; t < typeCount; ++t) {
                wrap_device_getPlugIds(device, isDst, types[t], list, kListCapacity);
                ++calls;
            }
        }
        for (const char* property : kProperties) {
            benchmark::DoNotOptimize(wrap_device_getHALProperty(device, property, value, kBufferSize));
            ++calls;
        }
    }
    return calls;
}

void BM_PatchbayReadsTheNetwork(benchmark::State& state) {
    platform::VirtualTimeScope virtualTime;
    TarnTestRoot root;
    root.writeDefaultApplicationProperties();
    root.installStagedBundles("/Library/Application Support/Tarn/HAL");
    root.installStagedBundles("/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns");
    auto net = std::make_unique<fwsim::SimNetwork>(fwsim::SimNetwork::fromScenarioText(scenarioOf(kDevices)));
    WrapMyExternal();
    UInt32 devices = 0;
    WrapGetNumDevices(0, &devices);
    if (devices != kDevices + 1) state.SkipWithError("the studio's devices are not all on the bus");

    clearLogs(*net);
    UInt64 calls = 0;
    for (auto _ : state) calls += readNetwork();
    const double reads = static_cast<double>(state.iterations());
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    state.counters["calls/read"] = static_cast<double>(calls) / reads;
    state.counters["tx/read"] = static_cast<double>(busTransactions(*net)) / reads;

    WrapDelete();
    VelmorTarn::releaseCMS();
    net.reset();
    tarn_test::TestTransporters::reset();
}
BENCHMARK(BM_PatchbayReadsTheNetwork)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The enabler traces every step on standard output: that goes to /dev/null, the figures to standard error.
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return RunBenchmarksReportingTo(std::cerr);
}
