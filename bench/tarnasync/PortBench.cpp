// Messages through a port of the simulated asynchronous-port device, in virtual time: Output in mode 0 to the
// device (Send) and the device's messages reassembled for an observer (Receive), 16 bytes to 126,480 bytes (the
// largest message of a 512-byte port). Besides messages and bytes per second Send reports "packets/msg" next to
// "minimum/msg", the packets the protocol needs at the least (a header and an end mark per packet of at most 512
// bytes), so a change that adds traffic shows next to one that adds CPU time.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "CTarnAsync.h"
#include "PlatformClock.h"
#include "TarnRunLoopClock.h"
#include "fwsim/devices/asyncport/AsyncPortModel.h"
#include "fwsim/testing/SimNetwork.h"

using namespace tarnasync;

namespace {

constexpr UInt64 kDeviceGUID = 0x4C7E15000000A001ull;
constexpr UInt32 kBlockBytes = 512 - 16;

class Counter : public ITarnAsyncPortObserver {
public:
    virtual ~Counter() = default;
    TAResult QueryInterface(CFUUIDBytes, void** out) override {
        *out = nullptr;
        return tarnasync::E_NOINTERFACE;
    }
    UInt32 AddRef() override { return 2; }
    UInt32 Release() override { return 1; }
    TAResult Event(ITarnAsyncPort*, UInt32, std::uintptr_t, UInt32) override {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
        return tarnasync::S_OK;
    }
    void waitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_count = 0;
};

// The device on a settled network, port 0 opened.
struct Setup {
    platform::VirtualTimeScope time;
    std::unique_ptr<fwsim::SimNetwork> net;
    CTarnAsync* root = nullptr;
    ITarnAsyncDev* device = nullptr;
    ITarnAsyncPort* port = nullptr;

    Setup() {
        net = std::make_unique<fwsim::SimNetwork>(
            fwsim::SimNetwork::withComputerAnd(fwsim::AsyncPortDevice{.guid = kDeviceGUID}));
        platform::Clock::advanceUs(2'000'000);
        root = new CTarnAsync(nullptr, V_GUID::FromBytes(kIUnknownID), false);
        tagTAPORTDATA data{};
        if (root->OpenDev(kDeviceGUID, &device) != tarnasync::S_OK || device->GetPorts(&data) != tarnasync::S_OK ||
            device->OpenPort(0, &port) != tarnasync::S_OK)
            std::abort();
        std::free(data.entries);
    }
    ~Setup() {
        port->Release();
        device->Release();
        root->Release();
    }
    fwsim::AsyncPortRegion& region() { return net->asyncPort(1).port(0); }
};

void report(benchmark::State& state, std::size_t packets) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const auto messages = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
    if (packets != 0) state.counters["packets/msg"] = static_cast<double>(packets) / messages;
    state.counters["minimum/msg"] = static_cast<double>((length + kBlockBytes - 1) / kBlockBytes);
}

void Send(benchmark::State& state) {
    Setup setup;
    std::vector<UInt8> message(static_cast<std::size_t>(state.range(0)), 0x5A);
    std::size_t packets = 0;
    for (auto _ : state) {
        if (setup.port->Output(0, static_cast<UInt32>(message.size()), message.data(), 1) != tarnasync::S_OK)
            state.SkipWithError("Output failed");
        std::lock_guard lock(setup.net->bus().mutex());
        packets += setup.region().dataPackets.size();
        setup.region().dataPackets.clear();
    }
    report(state, packets);
}

void Receive(benchmark::State& state) {
    Setup setup;
    Counter counter;
    setup.port->RegisterObserver(TAPE_DATA, &counter);
    const std::vector<UInt8> message(static_cast<std::size_t>(state.range(0)), 0xA5);
    std::size_t received = 0;
    for (auto _ : state) {
        // A message longer than the host's receive buffers needs the device's busy retries.
        if (setup.region().sendMessageRetryingBusy(message) != kIOReturnSuccess) {
            state.SkipWithError("send failed");
            break;
        }
        counter.waitFor(++received);
    }
    report(state, 0);  // the simulated device always sends the fewest packets
    setup.port->RegisterObserver(0, &counter);
}

}  // namespace

BENCHMARK(Send)->RangeMultiplier(8)->Range(16, 126'480);
BENCHMARK(Receive)->RangeMultiplier(8)->Range(16, 126'480);
BENCHMARK_MAIN();
