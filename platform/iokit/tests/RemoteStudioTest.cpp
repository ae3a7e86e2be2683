// Programs on the shared studio: a daemon serves a network on a thread of the test (virtual time), and each
// program is a process of its own (RemoteStudioProbe.cpp) whose IOKit stand-in reaches the daemon through
// TARN_SIM_SOCKET, as the suite's programs do. What one program does through the kernel services, another sees;
// what happens on the bus reaches every one of them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DaemonTestSupport.h"
#include "fwsim/kernel/StreamDevice.h"
#include "fwsim/registry/Registry.h"

using namespace daemontest;

namespace {

// A probe process with its standard input and output on pipes; killed and reaped if the test leaves early.
class Probe {
public:
    // `variables`: more of the environment, as NAME=VALUE.
    Probe(const std::string& socket, const std::vector<std::string>& args,
          const std::vector<std::string>& variables = {}) {
        int in[2];
        int out[2];
        int err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            setenv("TARN_SIM_SOCKET", socket.c_str(), 1);
            unsetenv("TARN_SIM_SCENARIO");
            for (const std::string& variable : variables) putenv(const_cast<char*>(variable.c_str()));
            if (dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0)
                _exit(127);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(TARN_REMOTE_PROBE));
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(TARN_REMOTE_PROBE, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
    }
    ~Probe() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_in >= 0) close(m_in);
        if (m_out >= 0) close(m_out);
        if (m_err >= 0) close(m_err);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The next line it prints; false when it printed none within the bound or ended.
    bool line(std::string& out) {
        for (;;) {
            const std::size_t end = m_buffered.find('\n');
            if (end != std::string::npos) {
                out = m_buffered.substr(0, end);
                m_buffered.erase(0, end + 1);
                return true;
            }
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, 10000) <= 0) return false;
            char chunk[512];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return false;
            m_buffered.append(chunk, static_cast<std::size_t>(n));
        }
    }
    // Everything else it prints until it ends, then its exit status (-1 when it did not exit normally).
    int finish(std::vector<std::string>& lines) {
        std::string next;
        while (line(next)) lines.push_back(next);
        return reap();
    }
    int finish() {
        std::vector<std::string> ignored;
        return finish(ignored);
    }
    // What it said on standard error, once it has ended.
    std::string errors() {
        std::string text;
        char chunk[512];
        ssize_t n;
        while ((n = read(m_err, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
        return text;
    }
    void killHard() {
        kill(m_pid, SIGKILL);
        reap();
    }
    // What it prints until it ends or is silent for the bound; then it is ended if it still runs. Its exit status
    // (-1 when it had to be killed).
    int finishOrKill(std::vector<std::string>& lines) {
        std::string next;
        while (line(next)) lines.push_back(next);
        if (m_pid > 0) kill(m_pid, SIGKILL);  // an ended program keeps its exit status
        return reap();
    }

private:
    int reap() {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_buffered;
};

std::string hex(unsigned long long value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

class RemoteStudioTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_studio.server->startError(), ""); }

    ServedStudio m_studio;
};

TEST_F(RemoteStudioTest, TheRegistryAProgramSeesIsTheDaemons) {
    const fwsim::Registry& registry = m_studio.network->registry();
    std::vector<std::string> expected;
    for (fwsim::EntryId device : registry.matching("IOFireWireDevice")) {
        expected.push_back("device " + hex(registry.property(device, "GUID")->number) + " " +
                           registry.className(device) + " " +
                           registry.className(registry.parent(device, fwsim::kServicePlane)) + " nub");
    }
    ASSERT_EQ(expected.size(), 2u);
    expected.push_back("root " + registry.className(registry.root()) + " " +
                       std::to_string(registry.descendants(registry.root(), fwsim::kServicePlane).size()));

    Probe program(m_studio.socket, {"registry"});
    std::vector<std::string> seen;
    EXPECT_EQ(program.finish(seen), 0) << program.errors();
    EXPECT_EQ(seen, expected);
}

TEST_F(RemoteStudioTest, WhatOneProgramMakesThroughTheStreamDeviceAnotherReads) {
    Probe maker(m_studio.socket, {"create", "Studio Mix"});
    std::vector<std::string> made;
    ASSERT_EQ(maker.finish(made), 0) << maker.errors();
    EXPECT_EQ(made, std::vector<std::string>{"created"});
    {
        std::lock_guard lock(m_studio.network->mutex());  // the daemon's thread changes it
        EXPECT_EQ(m_studio.network->controller(0).streamDevice().audioDevices().size(), 1u);
    }

    Probe reader(m_studio.socket, {"read"});
    std::vector<std::string> read;
    EXPECT_EQ(reader.finish(read), 0) << reader.errors();
    EXPECT_EQ(read, std::vector<std::string>{"audio device Studio Mix"});
}

TEST_F(RemoteStudioTest, ABusResetReachesTheInterestNotificationsOfEveryProgram) {
    Probe first(m_studio.socket, {"interest"});
    Probe second(m_studio.socket, {"interest"});
    std::string line;
    ASSERT_TRUE(first.line(line));
    ASSERT_EQ(line, "ready");
    ASSERT_TRUE(second.line(line));
    ASSERT_EQ(line, "ready");

    fwsim::daemon::SimClient manager(m_studio.socket, "manager");
    manager.resetBus();
    // Both nodes stayed on the bus: each program hears them resumed.
    ASSERT_TRUE(first.line(line));
    EXPECT_EQ(line, "message e0000030");
    ASSERT_TRUE(second.line(line));
    EXPECT_EQ(line, "message e0000030");
    EXPECT_EQ(first.finish(), 0) << first.errors();
    EXPECT_EQ(second.finish(), 0) << second.errors();
}

// The daemon goes while a program watches its devices: as on a Mac whose FireWire controller went away, the
// program's interest notifications hear the devices terminated, on the run loop that holds their port.
TEST_F(RemoteStudioTest, ADaemonThatGoesTerminatesWhatAProgramWatches) {
    Probe program(m_studio.socket, {"interest"});
    std::string line;
    ASSERT_TRUE(program.line(line));
    ASSERT_EQ(line, "ready");
    m_studio.server.reset();
    ASSERT_TRUE(program.line(line)) << program.errors();
    EXPECT_EQ(line, "message e0000010");
    EXPECT_EQ(program.finish(), 0);
    EXPECT_NE(program.errors().find("IOKit: the simulated FireWire network is gone: "), std::string::npos);
}

TEST_F(RemoteStudioTest, AKilledProgramsConnectionIsClosed) {
    Probe holder(m_studio.socket, {"hold"});
    std::string line;
    ASSERT_TRUE(holder.line(line));
    ASSERT_EQ(line, "ready");
    fwsim::daemon::SimClient manager(m_studio.socket, "manager");
    UInt32 connection = 0;
    EXPECT_EQ(openStreamDevice(manager, connection), kIOReturnExclusiveAccess);

    holder.killHard();
    EXPECT_EQ(callOpen(manager, connection), kIOReturnSuccess);
    std::lock_guard lock(m_studio.network->mutex());  // the daemon's thread changes it
    EXPECT_TRUE(m_studio.network->controller(0).streamDevice().isOpen());
}

TEST(RemoteStudioAlone, AProgramWithoutItsDaemonHasNoFireWireAndSaysWhy) {
    TempFolder folder;
    Probe program(folder.path() + "/nobody.sock", {"registry"});
    std::vector<std::string> seen;
    // No device, no root: the registry walk fails as on a machine without FireWire.
    EXPECT_EQ(program.finish(seen), 1);
    EXPECT_TRUE(seen.empty());
    const std::string said = program.errors();
    EXPECT_NE(said.find("IOKit: no simulated FireWire network: no simulator daemon at " + folder.path() +
                        "/nobody.sock"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("IOKit:", 1), std::string::npos) << "said once: " << said;
}

// A program whose daemon keeps its socket open but does not answer (its serving thread waits for the network, held
// here) gives the daemon up once TARN_SIM_PATIENCE has passed: it says so once and goes on without FireWire.
TEST_F(RemoteStudioTest, AProgramOnASilentDaemonGoesOnWithoutFireWireOnceItsPatienceHasPassed) {
    std::vector<std::string> seen;
    int status = -1;
    std::string said;
    {
        std::lock_guard lock(m_studio.network->mutex());
        Probe program(m_studio.socket, {"read"}, {"TARN_SIM_PATIENCE=0.05"});
        // Never a wait for the program alone: the daemon's thread answers nothing while the network is held.
        status = program.finishOrKill(seen);
        said = program.errors();
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(seen, std::vector<std::string>{"refused open e00002c0"}) << "the stream device was not no device";
    EXPECT_EQ(said, "IOKit: the simulated FireWire network has not answered for 0.05 s; going on without it\n");
}

}  // namespace
