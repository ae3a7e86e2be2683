// Opening the enabler's own save of a patched studio of 8, 16, 32 and 62 devices, beside the enabler's read of
// the same file in the same iteration: the patchbay's open (the reader into a fresh model, the model adopted by
// the document's manager and its connection records resolved from the plugs' endpoint ids, as CRoutaDoc opens a
// file) and its read-back after Apply or Update (the reader with the read-back's file version), against the
// enabler's Loader and Reader. Each line prints the CPU milliseconds of both, measured in the same run on the same
// file, and their ratio ("patchbay/enabler"), which the patchbay keeps at 1.2 or below and flat from the smallest
// studio to the largest. patchbay-instructions.sh counts the instructions of the same work under callgrind.
//   ./patchbay_document_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include <QString>

#include "BenchFigures.h"
#include "CLoadACXMLData.h"
#include "Loader.h"
#include "Reader.h"
#include "StudioSaves.h"
#include "TarnAppMgr.h"
#include "TarnConfigurationRead.h"
#include "TarnFileMgr.h"

// The work measured, named for the instruction counts of patchbay-instructions.sh.
namespace patchbay_bench {

// What the enabler does with a configuration file: the whole text, then its reader.
[[gnu::noinline]] bool EnablerRead(const std::string& path) {
    QString text;
    Loader loader(QString::fromStdString(path));
    if (!loader.load(text)) return false;
    Reader reader;
    const bool read = reader.read(text);
    benchmark::DoNotOptimize(reader.getConfiguration());
    return read;
}

// The patchbay's reader into a fresh model held by a document's manager, with the connection records resolved
// when the document opens the file as its own.
[[gnu::noinline]] bool PatchbayRead(const std::string& path, std::uint32_t version, bool open) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           static_cast<CFIndex>(path.size()), false);
    CTarnAppMgr manager;
    CTarnFileMgr files;
    XMLTarnDocInfo info;
    info.fileMgr = &files;
    CLoadACXMLData reader;
    const int result = reader.LoadACXMLData(url, &manager, &info, version);
    CFRelease(url);
    if (result != 0) return false;
    if (open) {
        manager.SetInterfaceList(files.GetNumberOfInterface(), files.DetachInterfaceList());
        manager.SetConnectPlugUUIDData();
    }
    return true;
}

}  // namespace patchbay_bench

namespace {

using namespace patchbay_bench;

// The version the document reads the enabler's hand-off files with; documents open with 0.
constexpr std::uint32_t kReadBackVersion = 110;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Compare(benchmark::State& state, std::uint32_t version, bool open) {
    const int devices = static_cast<int>(state.range(0));
    std::string error;
    const std::string path = EnablerSaveOfStudio(devices, error);
    if (path.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double enabler = 0;
    double patchbay = 0;
    // The two take turns going first, so neither always finds the memory the other just freed.
    bool patchbayFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const double before = ThreadCpuSeconds();
            if ((turn == 0) == patchbayFirst) {
                if (!PatchbayRead(path, version, open)) state.SkipWithError("the patchbay did not read the save");
                patchbay += ThreadCpuSeconds() - before;
            } else {
                if (!EnablerRead(path)) state.SkipWithError("the enabler did not read its save");
                enabler += ThreadCpuSeconds() - before;
            }
        }
        patchbayFirst = !patchbayFirst;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["enabler_ms"] = enabler / runs * 1e3;
    state.counters["patchbay_ms"] = patchbay / runs * 1e3;
    state.counters["patchbay/enabler"] = enabler == 0 ? 0.0 : patchbay / enabler;
}

void BM_OpenDocument(benchmark::State& state) { Compare(state, 0, true); }
void BM_ReadBack(benchmark::State& state) { Compare(state, kReadBackVersion, false); }

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int devices : kStudioSizes) bench->Arg(devices);
    bench->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_OpenDocument)->Apply(Sizes);
BENCHMARK(BM_ReadBack)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The enabler's reader traces every step on standard output: that goes to /dev/null, the figures to
    // standard error.
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return RunBenchmarksReportingTo(std::cerr);
}
