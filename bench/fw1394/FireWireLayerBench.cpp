// CPU cost of the FireWire access layer per bus transaction, on the simulated bus in virtual time. Each benchmark
// reports "tx/op", the bus transactions one operation issues (read from the nodes' logs), so a change that
// adds traffic shows as clearly as one that adds CPU time.
#include <benchmark/benchmark.h>

#include <memory>

#include "C1394Command.h"
#include "C1394Device.h"
#include "FireWireTestStack.h"
#include "PlatformClock.h"

namespace {

constexpr UInt64 kRomBase = 0xFFFF'F000'0400ull;
constexpr UInt64 kAppSpace = 0xFFFF'E000'2000ull;

// A computer and two test nodes; the FireWire layer built on them; node 1 opened.
struct Bench {
    platform::VirtualTimeScope virtualTime;
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{}, fwsim::TestNode{});
    fw1394test::FireWireStack stack;
    C1394Device device{&stack.bus(), stack.node(net.node(1).guid())};

    Bench() {
        device.open();
        clearLogs();
    }
    void clearLogs() {
        for (UInt8 id = 0; id <= 2; ++id) net.node(id).clearLog();
    }
};

// Counts the traffic every so often (the logs would otherwise grow without end) and reports it per operation.
class TrafficCounter {
public:
    explicit TrafficCounter(Bench& bench) : m_bench(bench) {}
    void tick() {
        if (++m_sinceCount == 4096) count();
    }
    void report(benchmark::State& state) {
        count();
        state.counters["tx/op"] = benchmark::Counter(static_cast<double>(m_transactions) /
                                                     static_cast<double>(state.iterations()));
    }

private:
    void count() {
        for (UInt8 id = 0; id <= 2; ++id) m_transactions += m_bench.net.node(id).log().size();
        m_bench.clearLogs();
        m_sinceCount = 0;
    }
    Bench& m_bench;
    UInt64 m_transactions = 0;
    UInt32 m_sinceCount = 0;
};

void BM_DeviceReadQuadlet(benchmark::State& state) {
    Bench bench;
    TrafficCounter traffic(bench);
    UInt32 value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.device.ReadQuadlet(kRomBase, &value, nullptr));
        traffic.tick();
    }
    traffic.report(state);
}
BENCHMARK(BM_DeviceReadQuadlet);

void BM_DeviceWriteBlock(benchmark::State& state) {
    Bench bench;
    TrafficCounter traffic(bench);
    UInt8 bytes[64] = {};
    for (auto _ : state) {
        UInt32 size = sizeof bytes;
        benchmark::DoNotOptimize(bench.device.WriteBlock(kAppSpace, &size, bytes, nullptr));
        traffic.tick();
    }
    traffic.report(state);
}
BENCHMARK(BM_DeviceWriteBlock);

void BM_InterfaceReadQuadletAbsolute(benchmark::State& state) {
    Bench bench;
    TrafficCounter traffic(bench);
    const UInt64 address = (UInt64{fwsim::nodeIdOf(2)} << 48) | kRomBase;
    const UInt32 generation = bench.net.bus().generation();
    UInt32 value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.stack.interface().ReadQuadletAbsolute(address, generation, &value));
        traffic.tick();
    }
    traffic.report(state);
}
BENCHMARK(BM_InterfaceReadQuadletAbsolute);

void BM_CommandReadQuadlet(benchmark::State& state) {
    Bench bench;
    TrafficCounter traffic(bench);
    C1394ReadQuadletCommand command(&bench.device, nullptr, nullptr);
    UInt32 value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.device.ReadQuadlet(kRomBase, &value, &command));
        fw1394test::PumpRunLoop();
        traffic.tick();
    }
    traffic.report(state);
}
BENCHMARK(BM_CommandReadQuadlet);

// Allocate then release one channel at the resource manager: read and lock each.
void BM_BusAllocateReleaseChannel(benchmark::State& state) {
    Bench bench;
    TrafficCounter traffic(bench);
    const UInt32 generation = bench.net.bus().generation();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.stack.bus().AllocateChannel(5, generation));
        benchmark::DoNotOptimize(bench.stack.bus().ReleaseChannel(5, generation));
        traffic.tick();
    }
    traffic.report(state);
}
BENCHMARK(BM_BusAllocateReleaseChannel);

// A second object on an open node: shares the open, costs no transaction.
void BM_SharedDeviceOpenClose(benchmark::State& state) {
    Bench bench;
    TrafficCounter traffic(bench);
    IEEE1394DeviceObject* node = bench.stack.node(bench.net.node(1).guid());
    for (auto _ : state) {
        C1394Device other(&bench.stack.bus(), node);
        benchmark::DoNotOptimize(other.open());
        traffic.tick();
    }
    traffic.report(state);
}
BENCHMARK(BM_SharedDeviceOpenClose);

}  // namespace
