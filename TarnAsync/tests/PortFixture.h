// Ports of the simulated asynchronous-port device through the root object in virtual time: a device opened on a
// settled network, its port table, an observer that records (and then scribbles on) what it is handed, and a
// mover of the clock for waits that only another thread's time can end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdlib>
#include <list>
#include <string>
#include <utility>
#include <thread>

#include "BusFixture.h"
#include "CTarnAsync.h"
#include "ClockMover.h"
#include "RootResetWork.h"
#include "fwsim/devices/asyncport/AsyncPortModel.h"

namespace tarnasync::test {

using fwsim::AsyncPortDevice;

constexpr UInt64 kDeviceGUID = 0x4C7E15000000A001ull;

class PortObserver : public ITarnAsyncPortObserver {
public:
    virtual ~PortObserver() = default;
    TAResult QueryInterface(CFUUIDBytes, void** out) override {
        *out = nullptr;
        return tarnasync::E_NOINTERFACE;
    }
    UInt32 AddRef() override { return ++m_refs; }
    UInt32 Release() override { return --m_refs; }
    TAResult Event(ITarnAsyncPort*, UInt32 event, std::uintptr_t param1, UInt32 param2) override {
        std::lock_guard lock(m_mutex);
        events.push_back(event);
        if (event == TAPE_TRANSMITRESULT) results.emplace_back(param1, param2);
        if (event == TAPE_DATA) {
            auto* data = reinterpret_cast<TAPortData*>(param1);
            messages.emplace_back(data->bytes, data->bytes + data->length);
            // A careless observer scribbles on what it got.
            std::fill(const_cast<UInt8*>(data->bytes), const_cast<UInt8*>(data->bytes) + data->length, 0xEE);
        }
        m_changed.notify_all();
        return tarnasync::S_OK;
    }
    bool waitEvents(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return events.size() >= count; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<UInt32> events;
    std::vector<std::vector<UInt8>> messages;
    std::vector<std::pair<std::uintptr_t, UInt32>> results;  // transmission results: success, id
    std::atomic<UInt32> m_refs{1};
};

class Ports : public ::testing::Test {
protected:
    void SetUp() override { start(description()); }
    virtual AsyncPortDevice description() const { return AsyncPortDevice{.guid = kDeviceGUID}; }
    void start(const AsyncPortDevice& description) {
        net = std::make_unique<fwsim::SimNetwork>(fwsim::SimNetwork::withComputerAnd(description));
        platform::Clock::advanceUs(2'000'000);
        root = new CTarnAsync(nullptr, V_GUID::FromBytes(kIUnknownID), false);
        ASSERT_EQ(root->OpenDev(kDeviceGUID, &device), tarnasync::S_OK);
    }
    void TearDown() override {
        if (port != nullptr) port->Release();
        if (device != nullptr) device->Release();
        if (root != nullptr) root->Release();
    }
    fwsim::AsyncPortRegion& region(UInt32 n) { return net->asyncPort(1).port(n); }
    // A reset of the simulated bus, handled by the bus's worker until its notifications have run and by the root's
    // worker until its device list is updated. The root's update must be over before the test goes on: one still
    // running when the next reset comes waits that reset out in short waits of its own, and in virtual time each
    // of them moves the clock, ahead of the test and faster than the bus's worker can settle and announce the
    // reset; a port's reconnect delay then runs out before the reset that should have restarted it is heard of.
    void resetBus() {
        net->resetBus();
        catchUp();
        advanceMs(kFirstTryMs + kRetryMs);
        ASSERT_TRUE(CTarnAsyncTestAccess::WaitForResetWork(*root)) << "the root's reset work did not end";
    }
    // The commands ("CReq", "DCRq") of the control packets the computer wrote to port n, in order.
    std::vector<std::string> commands(UInt32 n = 0) {
        std::lock_guard lock(net->bus().mutex());
        std::vector<std::string> found;
        for (const fwsim::LoggedTransaction& t : net->node(1).log())
            if (t.kind == fwsim::TxKind::WriteBlock && t.data.size() >= 12 && t.data[4] == 0 &&
                t.offset == fwsim::AsyncPortModel::portOffset(n))
                found.emplace_back(t.data.begin() + 8, t.data.begin() + 12);
        return found;
    }
    // Spins (yielding, bounded in real time) until ready() holds; for work another thread does on its own.
    template <class Ready>
    static bool eventually(Ready ready) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ready()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }
    // An observer that outlives the port: a test that stops half way leaves it registered, and the port's
    // teardown still releases it.
    PortObserver& newObserver() { return observers.emplace_back(); }
    std::vector<TAPortEntry> ports() {
        tagTAPORTDATA data{};
        EXPECT_EQ(device->GetPorts(&data), tarnasync::S_OK);
        std::vector<TAPortEntry> entries(data.entries, data.entries + data.count);
        std::free(data.entries);
        return entries;
    }

    platform::VirtualTimeScope time;
    std::unique_ptr<fwsim::SimNetwork> net;
    CTarnAsync* root = nullptr;
    ITarnAsyncDev* device = nullptr;
    ITarnAsyncPort* port = nullptr;
    std::list<PortObserver> observers;
};

}  // namespace tarnasync::test
