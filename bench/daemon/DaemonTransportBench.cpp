// One quadlet read of a node's configuration ROM, on the network of this process and through the simulator
// daemon (a server on a thread of this process, the client on the benchmark's thread, as a program and the
// daemon are). Each run reports the frames the read put on the socket (requests and answers, counted by the
// server) and, at the end, the read through the daemon against the read in process as a ratio.
//
//   build/bench/daemon/daemon_transport_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "DaemonTestSupport.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/bus/FwAddress.h"

namespace {

constexpr UInt64 kRomOffset = 0xFFFF'F000'0400ull;
constexpr UInt64 kNodeGuid = 0x4C7E1500000000B1ull;

double g_inProcessSeconds = 0;
double g_daemonSeconds = 0;

void BM_QuadletReadInProcess(benchmark::State& state) {
    platform::VirtualTimeScope virtualTime;
    auto network = daemontest::twoNodeNetwork();
    fwsim::Bus& bus = network->controller(0).bus();
    const fwsim::NodeId node = bus.nodeByGuid(kNodeGuid)->nodeId();
    for (auto _ : state) {
        const fwsim::Response response =
            bus.execute(fwsim::Request::readQuadlet(node, kRomOffset).inGeneration(bus.generation()));
        benchmark::DoNotOptimize(response.quadlet);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_QuadletReadThroughDaemon(benchmark::State& state) {
    daemontest::ServedStudio studio;
    fwsim::daemon::SimClient client(studio.socket, "bench");
    fwsim::wire::TransactionRequest read;
    read.kind = static_cast<UInt8>(fwsim::TxKind::ReadQuadlet);
    read.toNode = true;
    read.guid = kNodeGuid;
    read.offset = kRomOffset;
    read.generation = client.busView().generation;
    read.failOnReset = true;
    const auto before = studio.server->traffic();
    for (auto _ : state) benchmark::DoNotOptimize(client.transaction(read).quadlet);
    const auto after = studio.server->traffic();
    const auto reads = static_cast<double>(state.iterations());
    state.counters["requests/read"] = static_cast<double>(after.received - before.received) / reads;
    state.counters["answers/read"] = static_cast<double>(after.sent - before.sent) / reads;
    state.SetItemsProcessed(state.iterations());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const double perRead = run.GetAdjustedRealTime() * 1e-9;  // nanoseconds by default
            if (run.benchmark_name().find("InProcess") != std::string::npos) g_inProcessSeconds = perRead;
            if (run.benchmark_name().find("ThroughDaemon") != std::string::npos) g_daemonSeconds = perRead;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_QuadletReadInProcess);
BENCHMARK(BM_QuadletReadThroughDaemon);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_inProcessSeconds > 0 && g_daemonSeconds > 0) {
        std::printf("quadlet read: in process %.2f us, through the daemon %.2f us, ratio %.1f\n",
                    g_inProcessSeconds * 1e6, g_daemonSeconds * 1e6, g_daemonSeconds / g_inProcessSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
