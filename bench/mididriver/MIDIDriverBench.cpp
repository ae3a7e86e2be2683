// MIDI bytes through the CoreMIDI driver both ways, as the MIDI server runs it, on a simulated kernel MIDI
// service with one input and one output plug: note messages injected on the input plug until they arrive as
// packets (kernel records, read completions, parser, MIDIReceived), and note packets sent to the destination
// until the kernel captured them (write queue, packing, kernel writes, write completions). Reports bytes per
// second and CPU per byte over the whole process (the driver's I/O thread included), and the throughput as a
// multiple of the MIDI wire rate of one port: 31,250 baud, 10 bits a byte, 3,125 bytes a second.
#include <benchmark/benchmark.h>

#include <vector>

#include "CoreMIDI.h"
#include "HostPath.h"
#include "TarnCoreMIDI.h"
#include "TarnMIDIServer.h"
#include "fwsim/testing/SimNetwork.h"

namespace {

constexpr double kWireBytesPerSecond = 3125.0;
// Note on and note off pairs per iteration: 3,000 bytes, about a second of a saturated MIDI cable.
constexpr int kNotes = 500;
// Packets per list a client sends at once.
constexpr int kPacketsPerList = 100;

constexpr UInt32 kInputRef = 0x101;
constexpr UInt32 kOutputRef = 0x201;

struct Studio {
    Studio() {
        platform::SetSystemRoot(TARN_BENCH_STAGE_DIR);
        TarnMIDIReset();
        fwsim::MIDIDeviceDescription d;
        d.inputs = {{kInputRef, "In"}};
        d.outputs = {{kOutputRef, "Out"}};
        kernel = &net.publishMIDIDevice(d);
        TarnMIDIServerStart();
        while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
        }
        const MIDIEntityRef out = MIDIDeviceGetEntity(MIDIGetDevice(0), 0);
        const MIDIEntityRef in = MIDIDeviceGetEntity(MIDIGetDevice(0), 1);
        destination = MIDIEntityGetDestination(out, 0);
        source = MIDIEntityGetSource(in, 0);
    }
    ~Studio() {
        TarnMIDIServerUnloadDrivers();
        TarnMIDIReset();
    }
    // The driver published the kernel's device: without its bundle (not built, or not staged) nothing did.
    bool published() const { return destination != 0 && source != 0; }
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd();
    fwsim::MIDIDeviceService* kernel = nullptr;
    MIDIEndpointRef destination = 0;
    MIDIEndpointRef source = 0;
};

std::vector<UInt8> noteBytes() {
    std::vector<UInt8> bytes;
    for (int i = 0; i < kNotes; ++i) {
        const auto key = static_cast<UInt8>(i & 0x7F);
        bytes.insert(bytes.end(), {0x90, key, 0x40, 0x80, key, 0x00});
    }
    return bytes;
}

void report(benchmark::State& state, std::size_t bytesPerIteration) {
    const auto bytes = static_cast<double>(bytesPerIteration * static_cast<std::size_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["cpu/byte"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_wire_rate"] = benchmark::Counter(bytes / kWireBytesPerSecond, benchmark::Counter::kIsRate);
}

// A benchmark that cannot run says why and ends: the timer must not be resumed after an error.
bool skippedWithoutDriver(benchmark::State& state, const Studio& studio) {
    if (studio.published()) return false;
    state.SkipWithError("the MIDI driver published no device: is its bundle staged under "
                        "\"/Library/Audio/MIDI Drivers\" in " TARN_BENCH_STAGE_DIR "?");
    return true;
}

void BM_InputBytesArriveAsPackets(benchmark::State& state) {
    Studio studio;
    if (skippedWithoutDriver(state, studio)) return;
    const std::vector<UInt8> bytes = noteBytes();
    for (auto _ : state) {
        studio.kernel->injectInput(kInputRef, bytes);
        TarnMIDIServerFlushIO();
        state.PauseTiming();
        const bool arrived = TarnMIDIServerReceived().size() == static_cast<std::size_t>(2 * kNotes);
        TarnMIDIServerClearReceived();
        if (!arrived) {
            state.SkipWithError("not every note arrived");
            break;
        }
        state.ResumeTiming();
    }
    if (!state.error_occurred()) report(state, bytes.size());
}
BENCHMARK(BM_InputBytesArriveAsPackets)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_SentPacketsReachTheOutputPlug(benchmark::State& state) {
    Studio studio;
    if (skippedWithoutDriver(state, studio)) return;
    const std::vector<UInt8> bytes = noteBytes();
    std::vector<Byte> storage(kPacketsPerList * sizeof(MIDIPacket));
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    for (auto _ : state) {
        for (std::size_t at = 0; at < bytes.size();) {
            MIDIPacket* packet = MIDIPacketListInit(list);
            for (int p = 0; p < kPacketsPerList && at < bytes.size(); ++p, at += 3)
                packet = MIDIPacketListAdd(list, static_cast<ByteCount>(storage.size()), packet, 0, 3, &bytes[at]);
            TarnMIDIServerSend(studio.destination, list);
        }
        TarnMIDIServerFlushIO();
        state.PauseTiming();
        const bool written = studio.kernel->outputBytes(kOutputRef).size() == bytes.size();
        studio.kernel->clearWrites();
        if (!written) {
            state.SkipWithError("not every byte was written");
            break;
        }
        state.ResumeTiming();
    }
    if (!state.error_occurred()) report(state, bytes.size());
}
BENCHMARK(BM_SentPacketsReachTheOutputPlug)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
