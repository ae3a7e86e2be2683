// How often the suite's programs wake up when nobody uses them. Each program runs as a process on the built-in
// studio with the offscreen Qt platform (the connection manager, the patchbay and the menu application on a
// studio of their own, the simulator daemon alone, and the daemon with the connection manager joined over
// TARN_SIM_SOCKET); once its start-up has settled, its threads' context switches (/proc) and then its poll-family
// system calls (strace, when installed) are counted, each over ten seconds of real time.
//
// A wake-up is a poll-family call that could sleep ("waits/s"; "polls/s" adds the calls with a zero time-out, which
// only look at what is ready within a wake-up); without strace, a voluntary context switch ("switches/s", counted
// in any case). The goal is at most one wake-up a second beyond the timers the programs run by design: the
// patchbay's main window has a timer task every 0.05 s, the connection manager a status timer every 0.5 s (the
// menu application's clock check runs only for a device connected to the computer, and on the built-in studio
// none is). Each line gives the figures and "x_goal", the wake-ups beyond those timers as a multiple of the goal
// (at most 1 meets it).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "IdleProcess.h"

namespace {

constexpr double kIdleSeconds = 10;
constexpr double kGoalWakeupsPerSecond = 1;
// Start-up of a program on a loaded machine may take a while; it has this long to settle.
constexpr double kSettleBoundSeconds = 60;
// The daemon serves once its socket exists; it has this long to build the studio.
constexpr auto kDaemonStartBound = std::chrono::seconds(30);

struct Program {
    const char* name;
    const char* path;
    // Wake-ups a second the program's own timers make (its main-window task, its status timer).
    double ownTimersPerSecond;
};

const Program kManager{"TarnManager", TARN_MANAGER_PATH, 1 / 0.5};
const Program kRouta{"TarnRouta", TARN_ROUTA_PATH, 1 / 0.05};
const Program kCoupla{"TarnCoupla", TARN_COUPLA_PATH, 0};
const Program kDaemon{"tarn-simd", TARN_SIMD_PATH, 0};

std::string logFolder() {
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "tarn-idle-logs-XXXXXX").string();
        return mkdtemp(path.data()) != nullptr ? path : std::string("/tmp");
    }();
    return folder;
}

struct Figures {
    std::optional<idle::PollCount::Calls> polls;  // without strace, none
    double switches = 0;                          // context switches of every thread
};

// Counts what the settled process does over the idle time: first its context switches alone, then (strace
// stops the process at every call it traces, which switches it too) its poll-family calls.
std::optional<Figures> measureIdle(const idle::IdleProcess& process, const std::string& name) {
    if (!idle::WaitUntilSettled(process, kSettleBoundSeconds)) return std::nullopt;
    Figures figures;
    const auto before = process.contextSwitches();
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    figures.switches = static_cast<double>(idle::SwitchesBetween(before, process.contextSwitches()));
    if (!idle::PollCount::StracePath().empty()) {
        idle::PollCount polls(process.pid(), logFolder() + "/" + name + ".strace");
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
        figures.polls = polls.finish();
    }
    return figures;
}

// The wake-ups are the poll-family calls that could sleep, or without strace the context switches.
void report(benchmark::State& state, const Program& program, const Figures& figures) {
    const double wakeups =
        (figures.polls ? static_cast<double>(figures.polls->waiting) : figures.switches) / kIdleSeconds;
    const double beyond = std::max(0.0, wakeups - program.ownTimersPerSecond);
    if (figures.polls) {
        state.counters["polls/s"] = static_cast<double>(figures.polls->all) / kIdleSeconds;
        state.counters["waits/s"] = static_cast<double>(figures.polls->waiting) / kIdleSeconds;
    }
    state.counters["switches/s"] = figures.switches / kIdleSeconds;
    state.counters["timers/s"] = program.ownTimersPerSecond;
    state.counters["beyond/s"] = beyond;
    state.counters["x_goal"] = beyond / kGoalWakeupsPerSecond;
    state.SetLabel(figures.polls ? "wake-ups: poll calls that wait" : "wake-ups: context switches (no strace)");
}

void runAlone(benchmark::State& state, const Program& program) {
    for (auto _ : state) {
        idle::IdleProcess process(program.path, {"TARN_SYSTEM_ROOT=" TARN_BENCH_STAGE_DIR},
                                  logFolder() + "/" + program.name + ".log");
        const std::optional<Figures> figures = measureIdle(process, program.name);
        if (!figures) {
            state.SkipWithError((std::string(program.name) + " ended during start-up; see " + logFolder()).c_str());
            break;
        }
        report(state, program, *figures);
    }
}

// The daemon serving the built-in studio on a socket in a private folder, started and waited for.
struct Daemon {
    Daemon()
        : folder(logFolder() + "/simd"),
          // The daemon serves only in a folder of the user's own that nobody else may enter.
          socket((mkdir(folder.c_str(), 0700), folder + "/simd.sock")),
          process(kDaemon.path, {"TARN_SYSTEM_ROOT=" TARN_BENCH_STAGE_DIR, "TARN_SIM_SOCKET=" + socket},
                  logFolder() + "/tarn-simd.log") {
        const auto bound = std::chrono::steady_clock::now() + kDaemonStartBound;
        while (!std::filesystem::exists(socket) && process.running() && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool serving() const { return process.running() && std::filesystem::exists(socket); }

    std::string folder;
    std::string socket;
    idle::IdleProcess process;
};

void BM_IdleDaemonAlone(benchmark::State& state) {
    for (auto _ : state) {
        Daemon daemon;
        if (!daemon.serving()) {
            state.SkipWithError(("tarn-simd did not serve; see " + logFolder()).c_str());
            break;
        }
        const std::optional<Figures> figures = measureIdle(daemon.process, kDaemon.name);
        if (!figures) {
            state.SkipWithError("tarn-simd ended");
            break;
        }
        report(state, kDaemon, *figures);
    }
}

// The connection manager joined to the daemon: both idle together; `measured` says whose figures the line gives.
void idleJoined(benchmark::State& state, bool daemonFigures) {
    for (auto _ : state) {
        Daemon daemon;
        if (!daemon.serving()) {
            state.SkipWithError(("tarn-simd did not serve; see " + logFolder()).c_str());
            break;
        }
        idle::IdleProcess manager(kManager.path,
                                  {"TARN_SYSTEM_ROOT=" TARN_BENCH_STAGE_DIR, "TARN_SIM_SOCKET=" + daemon.socket},
                                  logFolder() + "/TarnManager-joined.log");
        if (!idle::WaitUntilSettled(manager, kSettleBoundSeconds)) {
            state.SkipWithError(("TarnManager ended during start-up; see " + logFolder()).c_str());
            break;
        }
        const idle::IdleProcess& measured = daemonFigures ? daemon.process : manager;
        const Program& program = daemonFigures ? kDaemon : kManager;
        const std::optional<Figures> figures = measureIdle(measured, std::string(program.name) + "-joined");
        if (!figures) {
            state.SkipWithError("a program ended");
            break;
        }
        report(state, program, *figures);
    }
}

void BM_IdleManager(benchmark::State& state) { runAlone(state, kManager); }
void BM_IdleRouta(benchmark::State& state) { runAlone(state, kRouta); }
void BM_IdleCoupla(benchmark::State& state) { runAlone(state, kCoupla); }
void BM_IdleDaemonWithManagerJoined(benchmark::State& state) { idleJoined(state, true); }
void BM_IdleManagerJoinedToDaemon(benchmark::State& state) { idleJoined(state, false); }

// One run each: a run lasts the idle time plus the start-up, and the figures are counts, not timings.
BENCHMARK(BM_IdleManager)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IdleRouta)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IdleCoupla)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IdleDaemonAlone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IdleDaemonWithManagerJoined)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_IdleManagerJoinedToDaemon)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (idle::PollCount::StracePath().empty())
        std::fprintf(stderr, "strace is not installed: wake-ups are counted as context switches instead of poll "
                             "calls (apt-get install strace)\n");
    std::fprintf(stderr, "programs' output: %s\n", logFolder().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
