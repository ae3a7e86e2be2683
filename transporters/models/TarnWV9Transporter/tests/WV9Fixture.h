// A WV9 transporter on a simulated WV9 board (node 1), claimed and initialised with the board's default counts,
// in virtual time. Without the host link its threads are stopped after the claim and host reports reach it
// through ApplyHostCounts and ApplyHostSFCMask; with it, the board's host instrument answers over the serial
// link and the test follows the threads through the hooks of WV9TestTransporter, reading the node's log only
// once the threads that reach the board are done.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "CTarnWV9TrInitTable.h"
#include "CTarnWV9Transporter.h"
#include "HB7ModelFixture.h"
#include "MacErrors.h"
#include "PlatformClock.h"

class WV9TestTransporter : public CTarnWV9Transporter {
public:
    using CTarnWV9Transporter::CTarnWV9Transporter;
    // The threads call SerialRxBody below: they end before this part goes.
    ~WV9TestTransporter() override {
        tellThreadsToQuit();
        waitForThreadsToQuit();
    }
    CTarnWV9TrInitTable* initTable() { return dynamic_cast<CTarnWV9TrInitTable*>(m_initTable.get()); }
    const SConfigROM& configROM() const { return m_configROM; }

    // Records every packet handled; while held, a call waits before it handles its packet.
    void SerialRxBody(UInt32 length, const UInt8* data) override {
        {
            std::unique_lock lock(m_hookMutex);
            ++m_entered;
            m_hook.notify_all();
            m_hook.wait(lock, [this] { return !m_held; });
        }
        CTarnWV9Transporter::SerialRxBody(length, data);
        std::lock_guard lock(m_hookMutex);
        m_bodies.emplace_back(data, data + length);
        m_hook.notify_all();
    }
    // Bounded waits on the threads' progress (they never time out when the threads work).
    bool waitForBodies(std::size_t n) { return waitFor([&] { return m_bodies.size() >= n; }); }
    bool waitForEntered(std::size_t n) { return waitFor([&] { return m_entered >= n; }); }
    std::vector<std::vector<UInt8>> bodies() {
        std::lock_guard lock(m_hookMutex);
        return m_bodies;
    }
    void hold(bool held) {
        std::lock_guard lock(m_hookMutex);
        m_held = held;
        m_hook.notify_all();
    }
    void waitForPolling() { m_pollingThread->wait(); }
    void stopPolling() {
        m_pollingThread->quit();
        m_pollingThread->wait();
    }
    bool pollingRunning() const { return m_pollingThread->isRunning(); }
    bool receiveThreadRunning() const { return m_serialRxThread->isRunning(); }
    IEEE1394AddressSpace* serialSpace() {
        std::lock_guard model(m_modelMutex);
        return m_serialAddressSpace;
    }
    UInt64 serialAddress() {
        std::lock_guard model(m_modelMutex);
        return m_serialAddress;
    }

private:
    template <class Ready>
    bool waitFor(Ready ready) {
        std::unique_lock lock(m_hookMutex);
        return m_hook.wait_for(lock, std::chrono::seconds(20), ready);
    }
    std::mutex m_hookMutex;
    std::condition_variable m_hook;
    bool m_held = false;
    std::size_t m_entered = 0;
    std::vector<std::vector<UInt8>> m_bodies;
};

// A host instrument that keeps the serial link off, and the board in it.
inline fwsim::WV9Host SilentHost() {
    fwsim::WV9Host host;
    host.serialEnabled = false;
    return host;
}
inline fwsim::HB7Device SilentWV9() { return fwsim::HB7Device::wv9(SilentHost()); }

class WV9Fixture : public tarn_test::HB7ModelFixture<WV9TestTransporter, &SilentWV9> {
protected:
    // The host keeps its link off and the transporter's threads are stopped once the board is claimed.
    void start(bool claim = true) { startWithHost(claim, SilentHost(), false); }
    // The transporter's threads run with this host unless `threads` is false.
    void startWithHost(bool claim, const fwsim::WV9Host& host, bool threads = true) {
        HB7ModelFixture::start(fwsim::HB7Device::wv9(host), false, nullptr);
        if (claim) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        // The log is the test's once no thread of the transporter reaches the board any more.
        if (!threads) {
            transporter->tellThreadsToQuit();
            transporter->waitForThreadsToQuit();
            node().clearLog();
        }
    }
    UInt64 outputPort() const { return transporter->GetAddressCoreOutputPort(); }
    void setOutputPort(UInt8 value) {
        UInt32 size = 1;
        ASSERT_EQ(transporter->WriteBlockWithRetry(outputPort(), &size, &value), noErr);
        node().clearLog();
    }
    UInt32 maxSequences(bool input, UInt32 id, UInt32 seqType) {
        UInt32 max = 99;
        EXPECT_EQ(transporter->GetMaxSequences(input, id, seqType, &max), noErr) << input << " " << id;
        return max;
    }
    // The HB7 powers up with no MIDI sequence on transmit stream 0; the enabler gives it one before it asks for
    // its ports.
    void giveMIDISequence() { ASSERT_EQ(transporter->SetNumSequences(false, 0, 1, 1, false), noErr); }
    UInt32 maxSubsequences(bool input, UInt32 id, UInt32 seqType) {
        UInt32 max = 99;
        EXPECT_EQ(transporter->GetMaxSubsequences(input, id, seqType, 0, &max), noErr) << input << " " << id;
        return max;
    }
    ~WV9Fixture() noexcept override = default;
    fwsim::WV9Board& board() { return sim->net.hb7(1).wv9Board(); }

    platform::VirtualTimeScope virtualTime;
};
