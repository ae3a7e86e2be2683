// TarnRouta's start-up without its splash, on simulated studios of 8, 16, 32 and 62 devices in virtual time: what
// the first idle time does once the application object shows the splash (the wrapper library's service started
// over the studio, the bus's bandwidth read, the speed check, and the first document made from the live network
// with its main window, and for more devices than the patchbay shows, its alert answered). Nothing of it waits
// for the splash any more. Each line prints the CPU milliseconds and the ratio per device to the smallest studio
// measured in the same run; patchbay-instructions.sh counts the instructions of the same work.
//   ./patchbay_startup_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>

#include <QApplication>
#include <QString>
#include <QtGlobal>

#include "Answerer.h"
#include "BenchFigures.h"
#include "CRoutaApp.h"
#include "CRoutaGUI.h"
#include "ItCMS.h"
#include "LDocument.h"
#include "PlatformClock.h"
#include "RoutaResources.h"
#include "StudioSaves.h"
#include "TarnQuickDraw.h"
#include "TarnTestRoot.h"
#include "TarnWrap.h"
#include "TestTransporters.h"
#include "UQDGlobals.h"
#include "fwsim/scenario/LargeStudio.h"
#include "fwsim/testing/SimNetwork.h"

// The work measured, named for the instruction counts of patchbay-instructions.sh.
namespace patchbay_bench {

[[gnu::noinline]] void FirstIdle(CRoutaApp* application) { application->SpendTime(EventRecord{}); }

}  // namespace patchbay_bench

namespace {

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::map<int, double>& SmallestPerDevice() {
    static std::map<int, double> figure;
    return figure;
}

void BM_StartUpWithoutTheSplash(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    platform::VirtualTimeScope virtualTime;
    TarnTestRoot root;
    root.writeDefaultApplicationProperties();
    root.installStagedBundles("/Library/Application Support/Tarn/HAL");
    root.installStagedBundles("/System/Library/Extensions/Velmor1394StreamDevice.kext/Contents/PlugIns");
    const std::string scenario = fwsim::largeStudioScenario(devices, fwsim::StudioPatch::None);
    double seconds = 0;
    bool documentMade = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto network = std::make_unique<fwsim::SimNetwork>(fwsim::SimNetwork::fromScenarioText(scenario));
        auto* application = new CRoutaApp;
        state.ResumeTiming();
        const double before = ThreadCpuSeconds();
        patchbay_bench::FirstIdle(application);
        seconds += ThreadCpuSeconds() - before;
        state.PauseTiming();
        documentMade = documentMade && LDocument::sDocumentList.GetCount() == 1;
        while (LDocument::sDocumentList.GetCount() > 0) delete *LDocument::sDocumentList.begin();
        delete application;
        VelmorTarn::releaseCMS();
        network.reset();
        tarn_test::TestTransporters::reset();
        platform::answerer::reset();
        state.ResumeTiming();
    }
    if (!documentMade) state.SkipWithError("the first idle made no document");
    const double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["startup_ms"] = perRun * 1e3;
    const double perDevice = perRun / devices;
    if (devices == patchbay_bench::kStudioSizes[0]) SmallestPerDevice()[0] = perDevice;
    if (SmallestPerDevice().contains(0)) state.counters["per_device_vs_smallest"] = perDevice / SmallestPerDevice()[0];
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int devices : patchbay_bench::kStudioSizes) bench->Arg(devices);
    bench->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_StartUpWithoutTheSplash)->Apply(Sizes);

// The offscreen platform says at every window brought to the front that it cannot raise it; the figures share
// standard error, so that note is left out and every other message kept.
void KeepMessagesButRaise(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(QStringLiteral("does not support raise()"))) return;
    std::cerr << message.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    // The windows draw offscreen; the device-limit alert is answered as a person would, with its one button.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(KeepMessagesButRaise);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QApplication qt(argc, argv);
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    UQDGlobals::InitializeToolbox();
    const Rect screen{0, 0, 1024, 1280};
    TarnQDSetScreen(&screen, 22);
    if (!RegisterRoutaResources()) return 1;
    CRoutaGUI::Initialize();
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return RunBenchmarksReportingTo(std::cerr);
}
