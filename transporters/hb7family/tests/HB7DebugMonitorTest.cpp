// The TX control monitor: made only when asked for, the lines it prints for changes of the device's TX control
// state and LQ6 0's receive state, the reads of a pass, and the status-register print.
#include <map>
#include <thread>

#include "CHB7TransporterDebugMonitor.h"
#include "FixedApplicationProperties.h"
#include "HB7Fixture.h"
#include "PlatformClock.h"
#include "TarnTrace.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::readBlock;

namespace {

using Properties = tarn_test::FixedApplicationProperties;

class HB7DebugMonitorTest : public ::testing::Test {
protected:
    void build(const std::string& value, HB7Device device = HB7Device{}) {
        transporter.reset();
        sim = std::make_unique<SimulatedBus>(SimNetwork::withComputerAnd(device));
        properties = std::make_unique<Properties>(std::map<std::string, std::string>{{"TarnTXControlMonitorEnable", value}});
        transporter = std::make_unique<CHB7Transporter>(sim->bus(), sim->node(1), &subject, properties.get());
    }
    HB7DeviceModel& device() { return sim->net.hb7(1); }
    // Moves the virtual clock until the thread has completed `count` more passes, so at least one whole pass
    // began after the caller's change.
    void runPasses(UInt64 count) {
        CHB7Transporter::DebugMonitor* monitor = transporter->GetDebugMonitor();
        const UInt64 target = monitor->passes() + count;
        while (monitor->passes() < target) {
            platform::Clock::advanceUs(1000);
            std::this_thread::yield();
        }
    }
    void clearLog() {
        std::lock_guard lock(sim->net.bus().mutex());
        sim->net.node(1).clearLog();
    }
    ~HB7DebugMonitorTest() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }

    platform::VirtualTimeScope virtualTime;
    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<Properties> properties;
    std::unique_ptr<CHB7Transporter> transporter;
};

TEST_F(HB7DebugMonitorTest, NamesTheTxControlStates) {
    const std::pair<unsigned char, const char*> cases[] = {
        {0, "TX_STATUS_STOP"}, {1, "TX_STATUS_TX"}, {3, "TX_STATUS_SUSPEND_TXWC"},
        {5, "TX_STATUS_SUSPEND_SYTPLL"}, {9, "TX_STATUS_TX_WAIT"}, {17, "TX_STATUS_SUSPEND_DEVICE"},
        {33, "TX_STATUS_SUSPEND_WC_RANGE"}, {2, "UNKNOWN"}, {7, "UNKNOWN"}, {255, "UNKNOWN"},
    };
    for (const auto& [state, name] : cases) EXPECT_STREQ(decodeTarnTXControlState(state), name) << int{state};
}

TEST_F(HB7DebugMonitorTest, ExistsOnlyWhenThePropertyIsExactlyOne) {
    for (const char* value : {"", "0", "true", "1 ", "01"}) {
        SCOPED_TRACE(value);
        build(value);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        EXPECT_EQ(transporter->GetDebugMonitor(), nullptr);
    }
    build("1");
    ASSERT_NE(transporter->GetDebugMonitor(), nullptr);
    EXPECT_FALSE(transporter->GetDebugMonitor()->isRunning());  // the claim starts it
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_TRUE(transporter->GetDebugMonitor()->isRunning());
}

TEST_F(HB7DebugMonitorTest, PrintsOneLinePerTxControlChange) {
    HB7Device withoutLQ6;
    withoutLQ6.lq6Count = 0;
    const std::pair<UInt8, const char*> cases[] = {
        {1, "TarnTXControl State Change: Was TX_STATUS_STOP Now TX_STATUS_TX\n"},
        {7, "TarnTXControl State Change: Was TX_STATUS_STOP Now UNKNOWN\n"},
    };
    for (const auto& [state, line] : cases) {
        SCOPED_TRACE(line);
        build("1", withoutLQ6);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        runPasses(1);
        clearLog();
        testing::internal::CaptureStdout();
        device().setTxControl(state);
        runPasses(2);
        transporter.reset();  // stops and joins the thread
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
        // Without an LQ6 chip a pass is the one TX control read.
        const TransactionLog& traffic = sim->net.node(1).log();
        ASSERT_FALSE(traffic.empty());
        EXPECT_EQ(traffic, TransactionLog(traffic.size(), readBlock(tarnRegister(kTxControl), 1)));
    }
}

// The monitor prints through the one trace path, so the service's discard silences it like every other line.
TEST_F(HB7DebugMonitorTest, PrintsNothingWhileTracesAreDiscarded) {
    HB7Device withoutLQ6;
    withoutLQ6.lq6Count = 0;
    build("1", withoutLQ6);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    runPasses(1);
    testing::internal::CaptureStdout();
    TarnTraceDiscard(true);
    device().setTxControl(1);
    runPasses(2);
    transporter.reset();
    TarnTraceDiscard(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(HB7DebugMonitorTest, PrintsLQ6ReceiveStateChangesAndReadsBothRegistersPerPass) {
    build("1");
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    runPasses(1);
    clearLog();
    const unsigned before = device().lq6Register(0, 80);
    testing::internal::CaptureStdout();
    device().setLQ6Register(0, 80, static_cast<UInt8>(before ^ 0x80));
    runPasses(2);
    transporter.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "LQ6 RX State chang: was " + std::to_string(before) + " Now " + std::to_string(before ^ 0x80) + "\n");
    TransactionLog traffic = sim->net.node(1).log();
    // The log may have been cleared in the middle of a pass the last clock move had let begin.
    if (!traffic.empty() && traffic.front() == readBlock(lq6Register(0, 80), 1)) traffic.erase(traffic.begin());
    ASSERT_GE(traffic.size(), 2u);
    ASSERT_EQ(traffic.size() % 2, 0u);
    for (std::size_t i = 0; i < traffic.size(); i += 2) {
        EXPECT_EQ(traffic[i], readBlock(tarnRegister(kTxControl), 1)) << i;
        EXPECT_EQ(traffic[i + 1], readBlock(lq6Register(0, 80), 1)) << i;
    }
}

TEST_F(HB7DebugMonitorTest, APassAndAReleaseDoNotMeet) {
    // Releases and claims drop and rebuild the LQ6 models the thread reads; the sanitizer runs watch this.
    build("1");
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    for (int i = 0; i < 5; ++i) {
        runPasses(1);
        ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
        runPasses(1);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    }
    EXPECT_TRUE(transporter->GetDebugMonitor()->isRunning());
}

TEST_F(HB7DebugMonitorTest, PrintsTheStatusRegisters) {
    build("");
    testing::internal::CaptureStdout();
    transporter->DebugTarnSpaceregisters();  // not under control: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    const std::pair<UInt32, UInt8> bytes[] = {{0x110, 0x01}, {0x113, 0x02}, {0x120, 0x80}, {0x123, 0x05},
                                              {0x130, 1},    {0x131, 2},    {0x132, 3},    {0x133, 250}};
    for (const auto& [offset, value] : bytes) device().setStatusRegister(offset, value);
    testing::internal::CaptureStdout();
    transporter->DebugTarnSpaceregisters();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Async Status: 16777218\nData Error: 2147483653\nMIDIFrmErr: 1\nUnlckStatus: 2\nSRC_P: 3\n"
              "ZKMode: 250\n");
}

}  // namespace
