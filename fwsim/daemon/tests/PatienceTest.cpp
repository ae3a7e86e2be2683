// How long a program waits for the daemon's answer: what TARN_SIM_PATIENCE sets (a setting that is no number of
// seconds above 0 is ignored, said once), and that the wait counts from the request, whatever the daemon sends
// meanwhile.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DaemonTestSupport.h"
#include "fwsim/daemon/Patience.h"
#include "fwsim/daemon/SimClient.h"

using namespace fwsim;
using namespace fwsim::daemon;

namespace {

constexpr char kNotANumber[] = "it is not a number of seconds (digits, with a decimal point for a fraction: 1.5)";
constexpr char kNotAboveZero[] = "it is not above 0";
constexpr char kRoundedUp[] = "is rounded up to whole milliseconds";
constexpr char kMoreThanADay[] = "is more than a day";

TEST(Patience, WhatASettingSetsAndWhyOneIsIgnoredOrChanged) {
    const struct {
        const char* text;
        int ms;
        const char* ignored;
        const char* changed;
    } kCases[] = {
        {nullptr, 60'000, "", ""},
        {"", 60'000, "", ""},
        {"5", 5'000, "", ""},
        {"1.5", 1'500, "", ""},
        {"0.05", 50, "", ""},
        {"0.001", 1, "", ""},
        {"1.0000", 1'000, "", ""},
        {"007.250", 7'250, "", ""},
        {"86400", 86'400'000, "", ""},
        // Finer than a millisecond: rounded up, and the figure used is said.
        {"0.0001", 1, "", kRoundedUp},
        {"1.0005", 1'001, "", kRoundedUp},
        {"0.00000000000000000001", 1, "", kRoundedUp},
        // At most a day.
        {"100000", 86'400'000, "", kMoreThanADay},
        {"86400.0001", 86'400'000, "", kMoreThanADay},
        {"99999999999999999999999", 86'400'000, "", kMoreThanADay},
        {"1,5", 60'000, kNotANumber, ""},   // a decimal comma, as a person's locale writes it
        {" 5", 60'000, kNotANumber, ""},
        {"5 ", 60'000, kNotANumber, ""},
        {"5s", 60'000, kNotANumber, ""},
        {"+5", 60'000, kNotANumber, ""},
        {"five", 60'000, kNotANumber, ""},
        {"abc", 60'000, kNotANumber, ""},
        {".", 60'000, kNotANumber, ""},
        {"-", 60'000, kNotANumber, ""},
        {"1.2.3", 60'000, kNotANumber, ""},
        {".5", 500, "", ""},
        {"5.", 5'000, "", ""},
        // Digits with a decimal point only, as the message and the README say.
        {"1e2", 60'000, kNotANumber, ""},
        {"1E2", 60'000, kNotANumber, ""},
        {"1.5e-1", 60'000, kNotANumber, ""},
        {"0x10", 60'000, kNotANumber, ""},
        {"0x1p3", 60'000, kNotANumber, ""},
        {"inf", 60'000, kNotANumber, ""},
        {"INF", 60'000, kNotANumber, ""},
        {"infinity", 60'000, kNotANumber, ""},
        {"-inf", 60'000, kNotANumber, ""},
        {"nan", 60'000, kNotANumber, ""},
        {"NaN", 60'000, kNotANumber, ""},
        {"0", 60'000, kNotAboveZero, ""},
        {"0.000", 60'000, kNotAboveZero, ""},
        {"-0", 60'000, kNotAboveZero, ""},
        {"-3", 60'000, kNotAboveZero, ""},
        {"-1.5", 60'000, kNotAboveZero, ""},
    };
    for (const auto& c : kCases) {
        const PatienceSetting setting = patienceSetting(c.text);
        const std::string shown = c.text == nullptr ? "(unset)" : '"' + std::string(c.text) + '"';
        EXPECT_EQ(setting.ms, c.ms) << shown;
        EXPECT_EQ(setting.ignored, c.ignored) << shown;
        EXPECT_EQ(setting.changed, c.changed) << shown;
    }
}

// What a program says of a setting: why it is ignored, or what it was made, each with the figure it then waits,
// written as the line that says the daemon has not answered writes it; nothing for a setting taken as it is.
TEST(Patience, TheLineSaysTheFigureThatIsUsed) {
    const struct {
        const char* text;
        std::string line;
    } kCases[] = {
        {nullptr, ""},
        {"", ""},
        {"0.05", ""},
        {"5s", std::string("TARN_SIM_PATIENCE=\"5s\" is ignored: ") + kNotANumber +
                   "; the simulated FireWire network is given 60 s to answer\n"},
        {"-3", "TARN_SIM_PATIENCE=\"-3\" is ignored: it is not above 0; the simulated FireWire network is given 60 s "
               "to answer\n"},
        {"0.0001", "TARN_SIM_PATIENCE=\"0.0001\" is rounded up to whole milliseconds; the simulated FireWire "
                   "network is given 0.001 s to answer\n"},
        {"2.0625", "TARN_SIM_PATIENCE=\"2.0625\" is rounded up to whole milliseconds; the simulated FireWire "
                   "network is given 2.063 s to answer\n"},
        {"100000", "TARN_SIM_PATIENCE=\"100000\" is more than a day; the simulated FireWire network is given 86400 s "
                   "to answer\n"},
    };
    for (const auto& c : kCases) EXPECT_EQ(patienceLine(c.text), c.line) << (c.text ? c.text : "(unset)");
}

// Sets an environment variable for the scope, and puts back what it was.
class StEnvironment {
public:
    StEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* was = std::getenv(name)) m_was = was;
        ::setenv(name, value, 1);
    }
    ~StEnvironment() {
        if (m_was.has_value())
            ::setenv(m_name, m_was->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    StEnvironment(const StEnvironment&) = delete;
    StEnvironment& operator=(const StEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_was;
};

// An ignored setting is said once for the process, however often and whatever it is read as; the program waits
// the 60 s meanwhile.
TEST(Patience, AnIgnoredSettingIsSaidOnceOnStandardError) {
    std::vector<int> patience;
    testing::internal::CaptureStderr();
    {
        StEnvironment setting("TARN_SIM_PATIENCE", "5s");
        patience.push_back(patienceFromEnvironmentMs());
        patience.push_back(patienceFromEnvironmentMs());
    }
    {
        StEnvironment setting("TARN_SIM_PATIENCE", "1,5");
        patience.push_back(patienceFromEnvironmentMs());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(patience, (std::vector<int>{60'000, 60'000, 60'000}));
    EXPECT_EQ(said, std::string("TARN_SIM_PATIENCE=\"5s\" is ignored: ") + kNotANumber +
                        "; the simulated FireWire network is given 60 s to answer\n");
}

// A daemon that welcomes its client and then meets every request with events only, one every few milliseconds,
// never with an answer: until the client goes, or it has sent kMostEvents (the client outlasted them).
class EventsOnlyDaemon {
public:
    static constexpr int kEventEveryMs = 5;
    static constexpr int kMostEvents = 400;

    explicit EventsOnlyDaemon(const std::string& socketPath) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_listening = m_listener >= 0 &&
                      ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_listener, 1) == 0;
        if (m_listening) m_thread = std::thread([this] { serve(); });
    }
    ~EventsOnlyDaemon() {
        ::shutdown(m_listener, SHUT_RDWR);  // wakes an accept still waiting
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
    }
    EventsOnlyDaemon(const EventsOnlyDaemon&) = delete;
    EventsOnlyDaemon& operator=(const EventsOnlyDaemon&) = delete;

    bool listening() const { return m_listening; }
    // Whether it sent all of its events while the client still waited.
    bool outlasted() const { return m_outlasted.load(); }

private:
    void serve() {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        wire::FrameDecoder decoder;
        wire::Message hello;
        wire::Message request;
        if (nextFrame(connection, decoder, hello)) {
            const wire::Welcome welcome{1, false, 1, ""};
            send(connection, wire::Message{wire::MessageType::Welcome, hello.id, wire::encode(welcome)});
            if (nextFrame(connection, decoder, request)) sendEvents(connection);
        }
        ::close(connection);
    }
    static bool nextFrame(int connection, wire::FrameDecoder& decoder, wire::Message& frame) {
        UInt8 buffer[4096];
        while (decoder.next(frame) == wire::FrameDecoder::State::NeedMore) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            decoder.feed(buffer, static_cast<std::size_t>(n));
        }
        return !decoder.refused();
    }
    static void send(int connection, const wire::Message& message) {
        const std::vector<UInt8> frame = wire::encodeFrame(message);
        (void)::send(connection, frame.data(), frame.size(), MSG_NOSIGNAL);
    }
    // An event, then a wait on the socket for the client to go before the next one.
    void sendEvents(int connection) {
        for (int sent = 0; sent < kMostEvents; ++sent) {
            send(connection, wire::Message{wire::MessageType::ResetEvent, 0, wire::encode(wire::ResetEvent{})});
            pollfd gone{connection, POLLIN, 0};
            if (::poll(&gone, 1, kEventEveryMs) > 0) return;
        }
        m_outlasted = true;
    }

    int m_listener = -1;
    bool m_listening = false;
    std::atomic<bool> m_outlasted{false};
    std::thread m_thread;
};

// A daemon that sends events but never answers keeps a request waiting no longer than the patience from the
// request: the waiting observer hears each bound once, and the request gives the daemon up while the events still
// come.
TEST(Patience, CountsFromTheRequestThoughTheDaemonSendsEventsMeanwhile) {
    constexpr int kBoundMs = 20;
    constexpr int kPatienceMs = 60;
    daemontest::TempFolder folder;
    EventsOnlyDaemon daemon(folder.path() + "/simd.sock");
    ASSERT_TRUE(daemon.listening());
    std::vector<int> told;
    std::size_t events = 0;
    {
        SimClient client(folder.path() + "/simd.sock", "program", kBoundMs, kPatienceMs);
        client.setWaitingObserver([&](int waitedMs) { told.push_back(waitedMs); });
        EXPECT_THROW(client.busInfo(), DaemonSilent);
        EXPECT_TRUE(client.broken());
        events = client.takeResetEvents().size();
    }
    EXPECT_GT(events, 0u) << "no event came while the request waited";
    EXPECT_EQ(told, (std::vector<int>{20, 40, 60}));
    EXPECT_FALSE(daemon.outlasted()) << "the events kept the request waiting past the patience";
}

}  // namespace
