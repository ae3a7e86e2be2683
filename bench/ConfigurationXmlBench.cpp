// Writing and reading the configuration of a full bus: 63 devices (62 plus the computer's own), 32 plugs each,
// every output connected, a metadata item on the bus and on every plug. Reports the time per document, the
// document's size and the process's peak resident memory, so that later changes can be compared.
//   ./configuration_xml_bench --benchmark_counters_tabular=true
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "FakeNetwork.h"
#include "Reader.h"
#include "TarnConfigurationRead.h"
#include "Writer.h"

using namespace tarn_test;

namespace {

// IEEE 1394 addresses at most 63 nodes on one bus.
constexpr UInt64 kDevices = 63;
constexpr UInt64 kFirstGuid = 0x0001f2fffe000000ull;
constexpr int kPlugsPerDevice = 32;

// Discards the enabler's trace lines while a benchmark runs: standard output goes to /dev/null for the scope;
// the reporter prints after.
class SilentStdout {
public:
    SilentStdout() {
        std::fflush(stdout);
        m_saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
    }
    ~SilentStdout() {
        std::fflush(stdout);
        if (m_saved < 0) return;
        dup2(m_saved, 1);
        close(m_saved);
    }
    SilentStdout(const SilentStdout&) = delete;
    SilentStdout& operator=(const SilentStdout&) = delete;

private:
    int m_saved = -1;
};

class FullBus {
public:
    FullBus() {
        VelmorTarn::ITarnOpaqueMetadata::MetadataInfo info;
        info.m_creatorId = QUuid("{86e7bf21-8bcf-4021-a8b6-a45de36aded3}");
        bus.nickname = "Full bus";
        bus.addMetadata("<preset name=\"Full\"/>", info);
        std::vector<FakeDevice*> devices;
        for (UInt64 d = 0; d + 1 < kDevices; ++d) devices.push_back(&bus.addDevice(kFirstGuid + d));
        devices.push_back(bus.computer.get());
        for (FakeDevice* device : devices) {
            device->names = {{1, "Velmor"}, {2, "QD4"}, {5, "Device " + std::to_string(device->guid & 0xff)}};
            device->halID = {0x4c7e15, 0xf00007};
            device->properties["selInputChanMask"] = "1-16";
            device->properties["selOutputChanMask"] = "1-16";
            for (int p = 0; p < kPlugsPerDevice; ++p) {
                const UInt32 type = p % 16 == 15 ? VelmorTarn::kPlugTypeWordClock
                                    : p % 16 >= 12 ? VelmorTarn::kPlugTypeMIDI
                                                   : VelmorTarn::kPlugTypeAudio;
                FakePlug& plug = device->addPlug(p >= 16, type);
                plug.name = "Plug " + std::to_string(p);
                plug.isochID = static_cast<UInt32>(p);
                plug.sequence = static_cast<UInt32>(p % 8);
                plug.dataType = 6;
                plug.dataTypes = {0, 6};
                plug.sampleRate = 48000;
                plug.addMetadata("label " + std::to_string(p), info);
            }
        }
        // Each device's outputs feed the inputs of the next device.
        for (std::size_t d = 0; d < devices.size(); ++d) {
            FakeDevice* next = devices[(d + 1) % devices.size()];
            for (std::size_t p = 0; p < 16; ++p) connect(*devices[d]->plugs[p], *next->plugs[16 + p]);
        }
    }

    QString write() {
        Writer writer;
        writer.setBusMgrs({&bus});
        QString text;
        writer.write(text);
        return text;
    }

    FakeBusManager bus;
};

void reportMemory(benchmark::State& state, const QString& document) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
    state.counters["document_kB"] = static_cast<double>(document.toUtf8().size()) / 1024.0;
}

void BM_WriteFullBus(benchmark::State& state) {
    FullBus network;
    QString document;
    {
        SilentStdout silent;
        for (auto _ : state) {
            document = network.write();
            benchmark::DoNotOptimize(document);
        }
    }
    reportMemory(state, document);
}
BENCHMARK(BM_WriteFullBus)->Unit(benchmark::kMillisecond);

void BM_ReadFullBus(benchmark::State& state) {
    FullBus network;
    QString document;
    {
        SilentStdout silent;
        document = network.write();
        for (auto _ : state) {
            Reader reader;
            if (!reader.read(document)) state.SkipWithError("the written document did not read back");
            benchmark::DoNotOptimize(reader.getConfiguration()->m_plugMap.size());
        }
    }
    reportMemory(state, document);
}
BENCHMARK(BM_ReadFullBus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
