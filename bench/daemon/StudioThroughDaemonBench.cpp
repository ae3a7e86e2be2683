// The service on the generated 62-device studio (fwsim/scenario/LargeStudio.h), in a program on a network of its
// own against a program on the simulator daemon's: the enumeration of the bus (a fresh service finding and
// claiming every device) and a whole apply of the studio's patch (setConfiguration after everything was
// disconnected). A process chooses the shared studio once, so each side is a child process of this benchmark
// (StudioWorker.h); the daemon is a server on a thread of this one, on the same studio. Both run on real time.
//
// Each iteration runs the step on both sides one after the other, so a loaded machine weighs on both alike; the
// line per step gives each side's wall time and CPU time (the worker process's, and the daemon thread's for the
// shared side), the frames the step put on the socket, what the nodes saw of it through the daemon (by address
// area, access and device family: TransactionMix.h) and the ratio of the wall times. The goals are printed with
// the ratios at the end, with the time each request adds against what the goal leaves for one.
//
//   build/bench/daemon/daemon_studio_bench [--benchmark_filter=Apply]
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "DaemonTestSupport.h"
#include "StudioWorker.h"
#include "TransactionMix.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/Node.h"
#include "fwsim/scenario/LargeStudio.h"
#include "fwsim/scenario/ScenarioLoader.h"

namespace {

using studiobench::StudioWorker;
using studiobench::TransactionMix;
using studiobench::WorkerFigures;

// What the shared studio should cost at most, against the same step in a program's own network.
constexpr double kApplyGoal = 1.2;
constexpr double kEnumerationGoal = 2.0;

// The daemon on the large studio and a worker on each side, made for the first benchmark and kept to the end.
struct Sides {
    daemontest::TempFolder folder;
    std::string scenarioFile = folder.path() + "/large-studio.json";
    std::unique_ptr<fwsim::Network> network;
    std::unique_ptr<daemontest::ServerThread> server;
    std::unique_ptr<StudioWorker> inProcess;
    std::unique_ptr<StudioWorker> throughDaemon;
    std::string why;

    Sides() {
        const std::string text = fwsim::largeStudioScenario(fwsim::kLargeStudioMaxDevices);
        std::ofstream(scenarioFile) << text;
        fwsim::ScenarioLoad load = fwsim::loadScenarioText(text, scenarioFile);
        if (!load.network) {
            why = "the large studio was refused: " + load.error;
            return;
        }
        network = std::move(load.network);
        fwsim::daemon::ServerOptions options = daemontest::optionsFor(folder.path() + "/simd.sock");
        options.virtualTime = false;
        options.keepLogs = true;  // the transactions are counted from the nodes' logs
        server = std::make_unique<daemontest::ServerThread>(*network, options);
        if (!server->startError().empty()) {
            why = "the daemon did not start: " + server->startError();
            return;
        }
        inProcess = std::make_unique<StudioWorker>(scenarioFile, "");
        throughDaemon = std::make_unique<StudioWorker>(scenarioFile, folder.path() + "/simd.sock");
        if (inProcess->devices() == 0) why = "the worker on its own network did not start: " + inProcess->why();
        else if (throughDaemon->devices() == 0) why = "the worker on the daemon did not start: " + throughDaemon->why();
        else if (inProcess->devices() != throughDaemon->devices()) why = "the two sides found different studios";
    }
};

Sides& sides() {
    static Sides made;
    return made;
}

// The transactions the nodes of the daemon's network logged since the last look, added to `mix` when given.
long takeTransactions(fwsim::Network& network, TransactionMix* mix = nullptr) {
    std::lock_guard lock(network.mutex());
    long count = 0;
    for (std::size_t c = 0; c < network.controllerCount(); ++c) {
        for (fwsim::Node* node : network.controller(c).bus().nodes()) {
            count += static_cast<long>(node->log().size());
            if (mix != nullptr) {
                const std::string family = node->model() != nullptr ? node->model()->kind() : "computer";
                for (const fwsim::LoggedTransaction& transaction : node->log()) mix->add(family, transaction);
            }
            node->clearLog();
        }
    }
    return count;
}

// What each step measured, per run, for the lines at the end.
struct StepFigures {
    double ratio = 0;
    double ownMs = 0;
    double sharedMs = 0;
    double requests = 0;
    double transactions = 0;
    double romReads = 0;
};
std::map<std::string, StepFigures> g_steps;

// A timed command with the untimed ones that prepare it and follow it (StudioWorker.h).
struct Step {
    const char* before;
    const char* timed;
    const char* after;  // or null
};
constexpr Step kEnumerate{"release", "enumerate", "patch"};
constexpr Step kApply{"disconnect", "apply", nullptr};

// Runs the step on one side; false when the worker failed it.
bool runOn(StudioWorker& worker, const Step& step, WorkerFigures& figures, const std::function<void()>& before,
           const std::function<void()>& after) {
    WorkerFigures untimed;
    if (!worker.run(step.before, untimed)) return false;
    before();
    if (!worker.run(step.timed, figures)) return false;
    after();
    return step.after == nullptr || worker.run(step.after, untimed);
}

void runStep(benchmark::State& state, const Step& step) {
    const char* command = step.timed;
    Sides& s = sides();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    WorkerFigures own, shared, ownSum, sharedSum;
    double daemonCpu = 0;
    long ownTransactions = 0;
    long sharedTransactions = 0;
    UInt64 requests = 0;
    UInt64 answers = 0;
    std::array<UInt64, fwsim::wire::kLastType + 1> byType{};
    TransactionMix mix;
    for (auto _ : state) {
        if (!runOn(*s.inProcess, step, own, [] {}, [] {})) {
            state.SkipWithError(("on its own network: " + s.inProcess->why()).c_str());
            return;
        }
        ownTransactions += own.transactions;
        fwsim::daemon::SimServer::Traffic before;
        double cpuBefore = 0;
        const bool ran = runOn(
            *s.throughDaemon, step, shared,
            [&] {
                takeTransactions(*s.network);
                before = s.server->traffic();
                cpuBefore = s.server->cpuSeconds();
            },
            [&] {
                daemonCpu += s.server->cpuSeconds() - cpuBefore;
                sharedTransactions += takeTransactions(*s.network, &mix);
                const auto after = s.server->traffic();
                requests += after.received - before.received;
                answers += after.sent - before.sent;
                for (std::size_t type = 0; type < byType.size(); ++type)
                    byType[type] += after.receivedByType[type] - before.receivedByType[type];
            });
        if (!ran) {
            state.SkipWithError(("on the daemon: " + s.throughDaemon->why()).c_str());
            return;
        }
        state.SetIterationTime(shared.wallSeconds);
        ownSum.wallSeconds += own.wallSeconds;
        ownSum.cpuSeconds += own.cpuSeconds;
        sharedSum.wallSeconds += shared.wallSeconds;
        sharedSum.cpuSeconds += shared.cpuSeconds;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["devices"] = shared.devices;
    state.counters["own_ms"] = ownSum.wallSeconds / runs * 1e3;
    state.counters["own_cpu_ms"] = ownSum.cpuSeconds / runs * 1e3;
    state.counters["shared_ms"] = sharedSum.wallSeconds / runs * 1e3;
    state.counters["shared_cpu_ms"] = sharedSum.cpuSeconds / runs * 1e3;
    state.counters["simd_cpu_ms"] = daemonCpu / runs * 1e3;
    state.counters["own_tx"] = static_cast<double>(ownTransactions) / runs;
    state.counters["shared_tx"] = static_cast<double>(sharedTransactions) / runs;
    state.counters["requests"] = static_cast<double>(requests) / runs;
    state.counters["answers"] = static_cast<double>(answers) / runs;
    // Which requests the step makes, by kind.
    for (std::size_t type = 0; type < byType.size(); ++type) {
        if (byType[type] == 0) continue;
        const char* name = fwsim::wire::messageTypeName(static_cast<fwsim::wire::MessageType>(type));
        state.counters[std::string("n_") + name] = static_cast<double>(byType[type]) / runs;
    }
    // What the nodes saw of the step through the daemon: by area and access, by device family.
    for (const auto& [name, value] : mix.counters(runs)) state.counters[name] = value;
    const double ratio = sharedSum.wallSeconds / ownSum.wallSeconds;
    state.counters["ratio"] = ratio;
    g_steps[command] = StepFigures{ratio,
                                   ownSum.wallSeconds / runs * 1e3,
                                   sharedSum.wallSeconds / runs * 1e3,
                                   static_cast<double>(requests) / runs,
                                   static_cast<double>(sharedTransactions) / runs,
                                   static_cast<double>(mix.count("rom read")) / runs};
}

void BM_EnumerateLargeStudio(benchmark::State& state) { runStep(state, kEnumerate); }
void BM_ApplyLargeStudio(benchmark::State& state) { runStep(state, kApply); }

}  // namespace

BENCHMARK(BM_EnumerateLargeStudio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyLargeStudio)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], studiobench::kWorkerFlag) == 0)
        return studiobench::runStudioWorker(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [step, goal] : {std::pair{"enumerate", kEnumerationGoal}, std::pair{"apply", kApplyGoal}}) {
        const auto found = g_steps.find(step);
        if (found == g_steps.end()) continue;
        const StepFigures& f = found->second;
        std::printf("%s of the 62-device studio: through the daemon %.2f x in process (goal <= %.1f x)\n", step,
                    f.ratio, goal);
        // Each request is a round trip the program waits for: what one adds to the step, against what the goal
        // leaves for one.
        if (f.requests > 0)
            std::printf("  %.0f requests, %.0f of them transactions (%.0f ROM reads): %.1f us added per request, "
                        "the goal allows %.1f us\n",
                        f.requests, f.transactions, f.romReads, (f.sharedMs - f.ownMs) * 1e3 / f.requests,
                        f.ownMs * (goal - 1) * 1e3 / f.requests);
    }
    benchmark::Shutdown();
    return 0;
}
