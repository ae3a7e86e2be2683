// The FireWire device interface of programs on the shared studio: a daemon serves a network on a socket under a
// temporary folder (on a thread of the test, on virtual time), and each program is a process of its own started
// with TARN_SIM_SOCKET (RemoteDeviceProbe.cpp), since the link is one per process. What the programs print is
// read with a bound on the pipe; what the devices saw is read off the daemon's network.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DaemonTestSupport.h"
#include "fwsim/bus/Irm.h"
#include "DeviceReadout.h"
#include "IOKitTestSupport.h"
#include "PlatformClock.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/network/ComputerModel.h"
#include "fwsim/network/Controller.h"
#include "fwsim/testing/SimNetwork.h"

using namespace daemontest;
using namespace fwsim;
using namespace iokittest;

namespace {

constexpr UInt64 kLeft = 0x4C7E1500000000B1ull;
constexpr UInt64 kRight = 0x4C7E1500000000B2ull;
constexpr int kWaitMs = 10000;
const UInt64 kEnabler = testnode::tarnRegister(testnode::kEnablerAddress);

// One program on the daemon's network, its standard output on a pipe.
class Program {
public:
    Program(const std::string& socket, const std::vector<std::string>& args) {
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        if (pipe2(in, O_CLOEXEC) != 0) {
            close(out[0]);
            close(out[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            setenv("TARN_SIM_SOCKET", socket.c_str(), 1);
            dup2(out[1], STDOUT_FILENO);
            dup2(in[0], STDIN_FILENO);
            std::vector<char*> argv{const_cast<char*>(TARN_REMOTE_DEVICE_PROBE)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(TARN_REMOTE_DEVICE_PROBE, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        m_out = out[0];
        m_in = in[1];
    }

    ~Program() {
        if (m_pid > 0 && !m_finished) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
        if (m_in >= 0) close(m_in);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The next line the program printed, without its end; empty when it ended or printed nothing in time.
    std::string line() {
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string text = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return text;
            }
            if (!readMore()) return {};
        }
    }

    // A line on the program's standard input.
    void tell(const std::string& text) {
        const std::string line = text + "\n";
        EXPECT_EQ(write(m_in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // Everything left, once the program ended (within the bound); and whether it ended well.
    std::string rest() {
        while (readMore()) {
        }
        std::string text;
        text.swap(m_buffer);
        return text;
    }

    bool succeeded() {
        rest();
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return false;
        m_finished = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    bool readMore() {
        if (m_out < 0) return false;
        pollfd fd{m_out, POLLIN, 0};
        if (poll(&fd, 1, kWaitMs) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0) return false;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    bool m_finished = false;
    std::string m_buffer;
};

std::string guidText(UInt64 guid) { return hex(guid, 16); }

class RemoteDevice : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_studio.server->startError(), ""); }

    Node& node(UInt64 guid) { return *m_network->controller(0).bus().anyNodeByGuid(guid); }

    ServedStudio m_studio{true};  // keeping the nodes' logs, which the tests read
    Network* m_network = m_studio.network.get();
    const std::string& m_socket = m_studio.socket;
};

TEST_F(RemoteDevice, AProgramReadsAndLocksThroughTheDaemonWhatAProgramOnItsOwnNetworkDoes) {
    Program program(m_socket, {"readout", guidText(kLeft), hex(kEnabler, 12)});
    const std::string remote = program.rest();
    ASSERT_TRUE(program.succeeded()) << remote;
    TransactionLog remoteTraffic;
    {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        remoteTraffic = node(kLeft).log();
    }

    // The same studio in this process, read the same way.
    SimNetwork own = SimNetwork::fromScenarioText(kTwoNodeScenario);
    std::string local;
    for (io_service_t service : services("IOFireWireDevice")) {
        if (guidOf(service) != kLeft) continue;
        Device device(service);
        ASSERT_EQ(device->Open(*device), kIOReturnSuccess);
        local = readout(*device, kEnabler);
        device->Close(*device);
    }
    EXPECT_EQ(remote, local);
    UInt32 generation = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        generation = m_network->controller(0).bus().generation();
    }
    for (const std::string& fact :
         {"generation-and-node 00000000 " + std::to_string(generation) + " ffc1\n", std::string("local 00000000 ffc0\n"),
          std::string("irm 00000000 ffc2\n"), std::string("speed 00000000 2\n"), std::string("remote 00000000 ffc1\n"),
          std::string("rom-block 00000000 20 041d"), std::string("rom-absolute 00000000 041d")})
        EXPECT_NE(remote.find(fact), std::string::npos) << fact << " in\n" << remote;
    EXPECT_NE(remote.find("lock64 00000000 ffff000000000000\nlock64 e00002cc ffc0000100000000"), std::string::npos)
        << remote;
    EXPECT_NE(remote.find("stale e0008014"), std::string::npos) << remote;
    // The device saw the same traffic.
    EXPECT_EQ(remoteTraffic, own.node(1).log());
    EXPECT_FALSE(remoteTraffic.empty());
}

// A program's channel is its own while it runs (SimServerTest shows two clients sharing the registers); when the
// program ends, the daemon gives it back at the resource manager, so the next program finds it free without a
// reset.
TEST_F(RemoteDevice, AChannelTakenThroughAProgramIsGivenBackWhenItEndsAndAResetReachesAnotherProgramsHandlers) {
    UInt32 generation = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        generation = m_network->controller(0).bus().generation();
    }
    Program taker(m_socket, {"lock-channel", guidText(kLeft), "5"});
    // The answered read cannot be withdrawn into another status; the lock completes on the run loop.
    EXPECT_EQ(taker.line(), "read 00000000 ffffffff cancel 00000000 00000000");
    EXPECT_EQ(taker.line(), "lock 00000000 ffffffff won");
    ASSERT_TRUE(taker.succeeded());

    Program reader(m_socket, {"channels", guidText(kRight)});
    EXPECT_EQ(reader.line(), "channels 00000000 " + hex(IsochResourceManager::kAllChannelsFree, 8));
    ASSERT_TRUE(reader.succeeded());

    Program waiter(m_socket, {"wait-reset", guidText(kRight)});
    ASSERT_EQ(waiter.line(), "ready " + std::to_string(generation));
    Program resetter(m_socket, {"reset", guidText(kLeft)});
    EXPECT_EQ(resetter.line(), "reset 00000000");
    ASSERT_TRUE(resetter.succeeded());
    EXPECT_EQ(waiter.line(), "reset " + std::to_string(generation + 1) + " handlers 2");
    EXPECT_TRUE(waiter.succeeded());
    std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
    EXPECT_EQ(m_network->controller(0).bus().generation(), generation + 1);
}

// On the daemon's network a command's transaction goes out when its completion runs; a reset in between fails a
// fail-on-reset one all the same, and the device never sees it.
TEST_F(RemoteDevice, AFailOnResetCommandOvertakenByAResetFailsAndNeverReachesTheDevice) {
    Program program(m_socket, {"read-across-reset", guidText(kRight)});
    EXPECT_EQ(program.line(), "read-across-reset 00000000 e0008014");
    ASSERT_TRUE(program.succeeded());
    std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
    EXPECT_TRUE(node(kRight).log().empty());
}

// A daemon that goes away leaves the program without FireWire: every call says there is no device, and nothing
// the program holds breaks.
TEST_F(RemoteDevice, WhenTheDaemonIsGoneEveryCallAnswersNoDeviceAndNothingBreaks) {
    Program program(m_socket, {"after-daemon-gone", guidText(kLeft)});
    ASSERT_EQ(program.line(), "ready");
    m_studio.server.reset();
    program.tell("go");
    const std::string no = hex(static_cast<UInt32>(kIOReturnNoDevice), 8);
    EXPECT_EQ(program.line(), "gone " + no + " " + no + " " + no + " " + no + " no-space");
    EXPECT_TRUE(program.succeeded());
}

TEST_F(RemoteDevice, AWriteByADeviceLandsInTheSpaceOfTheProgramThatMappedItAndReachesItsHandler) {
    Program mapper(m_socket, {"space", guidText(kLeft)});
    const std::string mapped = mapper.line();
    ASSERT_EQ(mapped.rfind("mapped ", 0), 0u) << mapped;
    const UInt16 computer = static_cast<UInt16>(std::strtoul(mapped.substr(7, 4).c_str(), nullptr, 16));
    const UInt64 offset = (std::strtoull(mapped.substr(12, 4).c_str(), nullptr, 16) << 32) |
                          std::strtoull(mapped.substr(17, 8).c_str(), nullptr, 16);
    Response written;
    NodeId writer = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        EXPECT_EQ(computer, m_network->controller(0).computerNode().nodeId());
        writer = node(kLeft).nodeId();
        written = m_network->controller(0).bus().execute(
            Request::writeBlock(computer, offset + 2, {0xDE, 0xAD, 0xBE, 0xEF}).from(writer));
    }
    ASSERT_EQ(written.status, kIOReturnSuccess);
    const UInt64 destination = (UInt64{computer} << 48) | (offset + 2);
    EXPECT_EQ(mapper.line(), "written " + hex(writer, 4) + " " + hex(destination >> 32, 8) + ":" +
                                 hex(destination & 0xFFFFFFFF, 8) + " deadbeef store 0000deadbeef0000");
    EXPECT_TRUE(mapper.succeeded());
    // The program's space went with it.
    std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
    EXPECT_EQ(m_network->controller(0).computer().pseudoSpaceCount(), 0u);
}

}  // namespace
