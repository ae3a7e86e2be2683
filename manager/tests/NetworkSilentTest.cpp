// The simulated network falls silent while the manager loads a preset, as a person's daemon does when it is stopped
// (kill -STOP) past the programs' patience: this test process is a program on a shared studio served by a daemon on
// a thread of its own, and the daemon stops answering at a chosen transaction of the load: its thread is held until
// this process has given it up (the patience passed and the platform said so), then goes on. The manager cannot work with the network any more: it says that the network fell
// silent, what the load had done by then and which devices it had started and left sending, offers nothing to try
// again, and quits once the person acknowledges it. Judged from what the devices send on the simulated bus and from
// the alert's words.
//
// A process has one link to its daemon, lost for good once the daemon is silent: each case runs in a process of its
// own (ctest runs each so); a second case in the same process is skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "BidiIsolation.h"
#include "CTarnCMApp.h"
#include "CTarnPreference.h"
#include "ManagerOnStudioFixture.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSPanel.h"
#include "NSStatusBar.h"
#include "StartupStandardError.h"
#include "fwsim/daemon/SimServer.h"
#include "fwsim/scenario/LargeStudio.h"

namespace {

constexpr UInt64 kRJ6 = 0x4C7E1500000000E6;
constexpr UInt64 kKSV = 0x4C7E15F000070001;
constexpr UInt64 kVTR08 = 0x7A30080000000001;

// How long a request waits for the daemon before the program gives it up. The daemon stays silent until the program
// says it gave the daemon up (RemoteLink.h), at most for the bound, past which the program is taken never to give up.
constexpr const char* kPatienceSeconds = "0.5";
constexpr const char* kGivenUp = "has not answered for 0.5 s; going on without it";
constexpr auto kGivingUpBound = std::chrono::seconds(30);

constexpr const char* kCannotWork = "Tarn Connection Manager cannot work with the FireWire network and will quit.";

// This process as a program on the shared studio: the daemon's socket and the patience are set before the first
// IOKit call, which makes the process's one link to it.
class DaemonSocket {
protected:
    DaemonSocket() {
        char name[] = "/tmp/tarn-manager-silent-XXXXXX";
        if (mkdtemp(name) != nullptr) m_folder = name;
        setenv("TARN_SIM_SOCKET", socket().c_str(), 1);
        setenv("TARN_SIM_PATIENCE", kPatienceSeconds, 1);
    }
    ~DaemonSocket() {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    std::string socket() const { return m_folder + "/simd.sock"; }

private:
    std::string m_folder;
};

// What the platform says where the program's standard error went when it started (a pipe stands in for it), read as
// it comes. A line the pipe has no room for is dropped rather than holding the program up.
class PlatformLines {
public:
    PlatformLines() {
        if (pipe2(m_pipe, O_CLOEXEC) != 0) return;
        fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
        platform::SetStartupStandardErrorForTests(m_pipe[1]);
    }
    ~PlatformLines() {
        platform::SetStartupStandardErrorForTests(-1);
        for (int fd : m_pipe)
            if (fd >= 0) close(fd);
    }
    PlatformLines(const PlatformLines&) = delete;
    PlatformLines& operator=(const PlatformLines&) = delete;

    // Reads until the words were said; false when the bound passed first.
    bool waitFor(const std::string& words, std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (m_said.find(words) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            pollfd ready{m_pipe[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[512];
            const ssize_t n = read(m_pipe[0], buffer, sizeof buffer);
            if (n <= 0) return false;
            m_said.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Everything read so far.
    const std::string& said() const { return m_said; }

private:
    int m_pipe[2] = {-1, -1};
    std::string m_said;
};

// The built-in studio, the 62-device one, and one of 48 devices: six of each family, six VTR08s among them that
// read alike.
enum class Studio { BuiltIn, Large, SixOfEach };
enum class When { FirstLoad, RateChange };

struct SilentCase {
    const char* name;
    Studio studio;
    When when;
    // The simulator's state at which the daemon falls silent, at the next transaction of the load.
    std::function<bool(const std::set<UInt64>& sending)> silentOnceThere;
    std::set<UInt64> leftSending;  // what the simulated bus shows sending once the network fell silent
    const char* message;
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

// A text as the journal writes it: each line break " / ".
std::string journalled(std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, " / ");
    return text;
}

const SilentCase kCases[] = {
    // The 62-device studio's first load, silent as the presets are matched to its devices: nothing changed.
    {"WhileThePresetsAreMatched", Studio::Large, When::FirstLoad, [](const std::set<UInt64>&) { return true; }, {},
     "The simulated FireWire network stopped answering while the presets were matched to its devices: nothing was "
     "changed."},
    // The first load, silent as the RJ6 it started sends.
    {"AsTheFirstLoadHasStartedTheRJ6", Studio::BuiltIn, When::FirstLoad,
     [](const std::set<UInt64>& sending) { return sending.count(kRJ6) != 0; }, {kRJ6},
     "The simulated FireWire network stopped answering while the preset \"Studio 48000\" was loaded.\n"
     "The manager had started the RJ6 and could not stop it: it may still be sending."},
    // A change to 44.1 kHz, silent as it stops the RJ6, before the others the first load started: the RJ6's output
    // stopped, but the stop went unanswered, so the manager cannot know it did.
    {"AsARateChangeStopsTheRJ6", Studio::BuiltIn, When::RateChange,
     [](const std::set<UInt64>& sending) { return sending.count(kRJ6) == 0; }, {kKSV, kVTR08},
     "The simulated FireWire network stopped answering while the preset \"Studio 44100\" was loaded.\n"
     "The manager had started the RJ6, the KSV Device and the VTR08 and could not stop them: they may still be "
     "sending."},
    // The first load on a studio of six of each family, silent as the VTR08 the preset holds sends: each device the
    // manager started is told apart by its GUID from the five that read the same (their nicknames cannot be asked
    // of a silent network).
    {"AsTheFirstLoadHasStartedOneOfSixVTR08s", Studio::SixOfEach, When::FirstLoad,
     [](const std::set<UInt64>& sending) { return sending.count(kVTR08) != 0; }, {kRJ6, kKSV, kVTR08},
     "The simulated FireWire network stopped answering while the preset \"Studio 48000\" was loaded.\n"
     "The manager had started the RJ6 (GUID 4c7e1500000000e6), the KSV Device (GUID 4c7e15f000070001) and the VTR08 "
     "(GUID 7a30080000000001) and could not stop them: they may still be sending."},
};

// The scenario of a case's studio.
std::string scenarioOf(Studio studio) {
    switch (studio) {
        case Studio::Large:
            return fwsim::largeStudioScenario(fwsim::kLargeStudioMaxDevices, fwsim::StudioPatch::None);
        case Studio::SixOfEach: return fwsim::largeStudioScenario(48, fwsim::StudioPatch::None);
        case Studio::BuiltIn: break;
    }
    return {};
}

class NetworkSilent : private DaemonSocket,
                      public ManagerOnStudioFixture,
                      public testing::WithParamInterface<SilentCase> {
protected:
    ~NetworkSilent() override {
        if (m_server) m_server->stop();
        if (m_thread.joinable()) m_thread.join();
    }
    void SetUp() override {
        static bool linkUsed = false;
        if (std::exchange(linkUsed, true)) GTEST_SKIP() << "one case a process: the link to the daemon is lost for good";
    }
    // The network served by a daemon on a thread of this process, as the programs of a person's session share it.
    void serve(fwsim::SimNetwork network) {
        startNetwork(std::move(network));
        fwsim::daemon::ServerOptions options;
        options.socketPath = socket();
        options.allowedUid = geteuid();
        options.virtualTime = true;
        m_server = std::make_unique<fwsim::daemon::SimServer>(net().network(), options);
        ASSERT_EQ(m_server->start(), "");
        m_thread = std::thread([this] { m_server->serve(); });
    }
    // The devices whose outputs send, as the simulated bus shows them (test devices show none).
    std::set<UInt64> sendingNow() {
        std::set<UInt64> sending;
        for (fwsim::Node* node : net().bus().nodes())
            if (node->model() != nullptr && !node->model()->transmitting().empty()) sending.insert(node->guid());
        return sending;
    }
    // From the moment `armed` holds and the manager loads, the daemon falls silent at the first transaction at which
    // the simulated bus shows the case's state: its thread is held, under the network's lock, until this process has
    // given the daemon up.
    void silenceOnce(const std::function<bool()>& armed) {
        fwsim::FaultRule rule = fwsim::FaultRule::busy().always().onlyWhile([this, armed] {
            const CTarnCMApp* core = controller.core();
            if (m_silent || !armed() || core == nullptr || !core->loading()) return false;
            if (!GetParam().silentOnceThere(sendingNow())) return false;
            m_silent = true;
            m_givenUp = m_platform.waitFor(kGivenUp, kGivingUpBound);
            return false;
        });
        std::lock_guard lock(net().bus().mutex());
        net().faults().add(rule);
    }

    std::unique_ptr<fwsim::daemon::SimServer> m_server;
    std::thread m_thread;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_givenUp{false};
    PlatformLines m_platform;
};

TEST_P(NetworkSilent, TheManagerSaysWhatTheLoadHadDoneAndLeftSendingAndQuits) {
    const SilentCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(serve(c.studio == Studio::BuiltIn
                                      ? fwsim::SimNetwork::defaultStudio()
                                      : fwsim::SimNetwork::fromScenarioText(scenarioOf(c.studio))));
    std::atomic<bool> rateChosen{false};
    silenceOnce([&] { return c.when == When::FirstLoad || rateChosen; });
    if (c.when == When::FirstLoad) {
        ASSERT_NO_FATAL_FAILURE(startManager());
    } else {
        ASSERT_NO_FATAL_FAILURE(startManager());
        ASSERT_EQ(controller.alertPanel(), nullptr) << controller.alertPanel()->message();
        ASSERT_EQ(sendingNow(), (std::set<UInt64>{kKSV, kRJ6, kVTR08}));
        WindowRef window = chooseRate(0);  // 44.1 kHz
        ASSERT_NE(window, nullptr);
        rateChosen = true;
        click(window, "appy");
        ASSERT_TRUE(settle(controller));
    }
    ASSERT_TRUE(m_silent) << "the network never fell silent";
    ASSERT_TRUE(m_givenUp) << "the manager never gave the silent network up; the platform said: " << m_platform.said();
    // The devices the message names are those the simulated bus shows sending.
    EXPECT_EQ(sendingNow(), c.leftSending);

    NSPanel* panel = controller.alertPanel();
    ASSERT_NE(panel, nullptr) << "the manager said nothing";
    EXPECT_EQ(panel->headline(), kCannotWork);
    EXPECT_EQ(platform::WithoutIsolation(panel->message()), c.message);
    // Nothing to try again: the network is gone.
    EXPECT_EQ(panel->buttons().size(), 1u);
    EXPECT_FALSE(controller.autoConnectOn()) << "automatic connection shows on while the network is gone";
    EXPECT_EQ(controller.statusItem()->image(), controller.normalImage()) << "the icon shows connected";
    const std::string heard = told();
    EXPECT_NE(heard.find(journalled(std::string(kCannotWork) + "\n" + c.message)), std::string::npos) << heard;
    panel->buttons()[0]->performClick();
    run(0.1);
    EXPECT_EQ(NSApp->terminateCount(), 1) << "it said it will quit";
    EXPECT_EQ(NSApp->exitStatus(), kCannotWorkExitStatus);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkSilent, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SilentCase>& tested) { return std::string(tested.param.name); });

}  // namespace
