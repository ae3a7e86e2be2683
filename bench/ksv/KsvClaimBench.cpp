// The bus traffic and CPU cost of the generic transporter's heavy operations on a simulated KSV device, in
// virtual time: the claim (`SetEnablerAddress`), a re-read of the register map (`UpdateSpaces`) on each of the
// device's two plug layouts, and one rate change from 48000 to 96000 (which needs the other layout). Each run
// reports the device's transactions by kind (quadlet and block reads and writes, locks), their total per
// operation, the protocol's minimum for the same work and the ratio.
//
// The minimum: every register space the transporter must read (private, configuration, core, node
// controller), each once in blocks of the largest payload the device takes; the init entry table of the
// current bank written once, as one run of blocks of that payload; the claim's one swap. A rate change that
// switches the layout writes the rate, the layout register and the whole init entry table again. The device's
// own tables, which the claim has just read, need no second read for the protocol's sake.
//
// Where the measured count (68 for a claim, 45 and 41 for the updates, 36 for the rate change) exceeds that
// minimum, it is the register map's own rules: the configuration space is read in 48-byte pieces (11 reads for
// its 512 bytes), each init entry, type-entry header and connection-point or port record is its own block
// write (29 on layout 0, 25 on layout 1), the two rate lists of the claim are walked live through the plug
// layout table and the sync sources in quadlet-sized reads (22), and a rate change first reads every port's
// RUNNING register (6) and then rewrites the sync entries it changes.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "BenchFigures.h"
#include "C1394.h"
#include "C1394Bus.h"
#include "C1394Interface.h"
#include "CGenericTransporter.h"
#include "IOKitLib.h"
#include "PlatformClock.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

using namespace fwsim::ksv;

// The computer and one KSV device (node 1) opened through the enabler's FireWire layer, and a transporter for
// the device as the enabler's MakeHAL makes it.
class KsvBench {
public:
    explicit KsvBench(const fwsim::KsvDevice& device) : net(fwsim::SimNetwork::withComputerAnd(device)) {
        C1394 controllers;
        UInt32 count = 0;
        controllers.GetInterfaceOIDList(1, &m_handle, &count);
        m_interface = std::make_unique<C1394Interface>(m_handle);
        m_interface->open();
        IEEE1394BusObject* busHandle = nullptr;
        m_interface->GetLocalBusOID(&busHandle);
        m_bus = std::make_unique<C1394Bus>(m_interface.get(), busHandle);
        IEEE1394DeviceObject* node = nullptr;
        m_bus->SearchDeviceByNodeID(1, &node, nullptr);
        transporter = std::make_unique<CGenericTransporter>(m_bus.get(), node, nullptr, nullptr);
        net.ksv(1).clearLog();
    }
    ~KsvBench() {
        transporter.reset();
        m_bus.reset();
        m_interface.reset();
        IOObjectRelease(static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(m_handle)));
    }
    KsvBench(const KsvBench&) = delete;
    KsvBench& operator=(const KsvBench&) = delete;

    // The device's transactions since the last call, added by kind.
    void count() {
        for (const fwsim::LoggedTransaction& t : net.ksv(1).log()) ++byKind[fwsim::txKindName(t.kind)];
        net.ksv(1).clearLog();
    }
    void forget() { net.ksv(1).clearLog(); }

    platform::VirtualTimeScope virtualTime;
    fwsim::SimNetwork net;
    std::unique_ptr<CGenericTransporter> transporter;
    std::map<std::string, UInt64> byKind;

private:
    IEEE1394InterfaceObject* m_handle = nullptr;
    std::unique_ptr<C1394Interface> m_interface;
    std::unique_ptr<C1394Bus> m_bus;
};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

UInt64 blocks(UInt64 bytes, UInt64 payload) { return (bytes + payload - 1) / payload; }

// The largest block payload of the device: 2^(max_rec + 1) bytes.
UInt64 payloadOf(const fwsim::KsvDevice& device) { return UInt64{2} << device.maxRec; }

// The bytes of the init entry table of the device's bank on its current layout, from the bank's start to the
// end of the end entry, as the device holds it after a build.
UInt64 initTableBytes(fwsim::KsvModel& dev) {
    const UInt32 bank = kSpaces[kConfigurationSpace].offset + kShippedBankOffset;
    constexpr UInt32 kBankHeader = 20;
    UInt32 at = bank + kBankHeader;
    for (;;) {
        const UInt32 head = dev.quadlet(at);
        at += 8 + (head & 0x00FFFFFF);
        if (head == 0x80000000 && dev.quadlet(at - 4) == 0) return at - bank;
    }
}

UInt64 spacesMinimum(const fwsim::KsvDevice& device, fwsim::KsvModel& dev) {
    const UInt64 payload = payloadOf(device);
    UInt64 minimum = blocks(kPrivateSpaceBytes, payload);
    for (std::size_t space : {kConfigurationSpace, kCoreSpace, kNodeControllerSpace})
        minimum += blocks(kSpaces[space].size, payload);
    return minimum + blocks(initTableBytes(dev), payload);
}

void report(benchmark::State& state, const std::map<std::string, UInt64>& byKind, UInt64 minimum,
            double cpuSeconds) {
    const double runs = static_cast<double>(state.iterations());
    UInt64 total = 0;
    for (const auto& [kind, count] : byKind) {
        state.counters[kind + "/op"] = static_cast<double>(count) / runs;
        total += count;
    }
    state.counters["tx/op"] = static_cast<double>(total) / runs;
    state.counters["min/op"] = static_cast<double>(minimum) / runs;
    state.counters["tx/min"] = minimum == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(minimum);
    state.counters["cpu_us/op"] = cpuSeconds / runs * 1e6;
}

// Runs `operation` once per iteration, timing it alone; then counts its traffic, adds its minimum and runs `undo`
// (untimed, its traffic not counted) so that every iteration starts from the same device state.
template <class Operation, class Minimum, class Undo>
void measure(benchmark::State& state, KsvBench& bench, Operation&& operation, Minimum&& minimumOf, Undo&& undo) {
    UInt64 minimum = 0;
    double cpuSeconds = 0;
    // After an error the timer must be neither paused nor resumed again: the run ends there.
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        if (operation() != noErr) {
            state.SkipWithError("the operation failed");
            break;
        }
        cpuSeconds += threadCpuSeconds() - before;
        state.PauseTiming();
        bench.count();
        minimum += minimumOf();
        if (undo() != noErr) {
            state.SkipWithError("the way back failed");
            break;
        }
        bench.forget();
        state.ResumeTiming();
    }
    if (!state.error_occurred()) report(state, bench.byKind, minimum, cpuSeconds);
}

void BM_KsvClaim(benchmark::State& state) {
    const fwsim::KsvDevice device{};
    KsvBench bench(device);
    CGenericTransporter& t = *bench.transporter;
    measure(
        state, bench, [&] { return t.SetEnablerAddress(); },
        [&] { return 1 + spacesMinimum(device, bench.net.ksv(1)); }, [&] { return t.ClearEnablerAddress(); });
}

void BM_KsvUpdateSpaces(benchmark::State& state) {
    const fwsim::KsvDevice device{.currentPlugLayout = static_cast<UInt32>(state.range(0))};
    KsvBench bench(device);
    CGenericTransporter& t = *bench.transporter;
    if (t.SetEnablerAddress() != noErr) return state.SkipWithError("the claim failed");
    bench.forget();
    measure(
        state, bench, [&] { return t.UpdateSpaces(); }, [&] { return spacesMinimum(device, bench.net.ksv(1)); },
        [] { return OSStatus{noErr}; });
}

void BM_KsvRateChange48To96(benchmark::State& state) {
    const fwsim::KsvDevice device{};
    KsvBench bench(device);
    CGenericTransporter& t = *bench.transporter;
    if (t.SetEnablerAddress() != noErr) return state.SkipWithError("the claim failed");
    bench.forget();
    // The rate, the layout register and the new layout's whole init entry table.
    measure(
        state, bench, [&] { return t.SetSFC(false, 0, 96000); },
        [&] { return 2 + blocks(initTableBytes(bench.net.ksv(1)), payloadOf(device)); },
        [&] { return t.SetSFC(false, 0, 48000); });
}

BENCHMARK(BM_KsvClaim);
BENCHMARK(BM_KsvUpdateSpaces)->Arg(0)->Arg(1);
BENCHMARK(BM_KsvRateChange48To96);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The transporter's diagnostics go to standard output; the figures to standard error.
    return RunBenchmarksReportingTo(std::cerr);
}
