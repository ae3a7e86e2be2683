// Programs in turn on one shared studio, each a process of its own on a daemon that serves on a thread of the test:
// the patchbay (PatchbayProgram.cpp: the wrapper library as the patchbay uses it) and the menu application
// (MenuProgram.cpp: its bus container). The studio: the computer, a QD4 fresh from power-up (its transmitters have
// no channels, and channel 0 is free), a KSV "Stage Box", and another bus client's channel 5 and 250 units.
//
// The patchbay applies a document in which the computer and the QD4 send each other audio (the menu application
// joined them and saved it), and a cable from the QD4 to the Stage Box; then it goes, leaving the devices streaming
// as Apply set them: the QD4 transmits, the Stage Box listens. The menu application comes next, which starts with
// the network disconnected. In every order the resource manager holds, after each step, exactly what live programs
// hold and the devices' running output records: the computer's own streams give theirs back when the patchbay goes,
// the QD4's stay with their channels (one of its transmitters runs on channel 0 without sending: its units were
// allocated all the same), and whoever stops them gives them back, once. BANDWIDTH_AVAILABLE, CHANNELS_AVAILABLE and
// the devices' registers are read through the daemon after each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DaemonTestSupport.h"
#include "RunningProgram.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/scenario/ScenarioLoader.h"

using namespace daemontest;
using namespace fwsim;
using namespace fwsim::daemon;
using inturn::RunningProgram;

namespace {

const char kStudio[] = R"({
  "name": "A QD4 and a KSV beside another bus client",
  "controllers": [
    { "computer": { "guid": "0x000A2700000AB000" },
      "irm": { "channels": [ 5 ], "bandwidth": 250 },
      "nodes": [
        { "model": "hb7", "guid": "0x4C7E1500000AB0D4", "params": { "profile": "qd4" } },
        { "model": "ksv", "guid": "0x4C7E15F0000AB002", "params": { "nickname": "Stage Box" } }
      ] }
  ]
})";
constexpr UInt64 kQd4 = 0x4C7E1500000AB0D4ull;
constexpr UInt64 kStageBox = 0x4C7E15F0000AB002ull;
const std::string kQd4Text = "4c7e1500000ab0d4";
const std::string kStageBoxText = "4c7e15f0000ab002";
constexpr UInt8 kOtherClientsChannel = 5;
constexpr UInt32 kOtherClientsUnits = 250;

// What the network shows: the resource manager's registers, and whether the QD4 transmits and the Stage Box
// listens to it (runs a port on the channel of the QD4's LQ6 transmitter, which carries its audio).
struct Seen {
    UInt32 bandwidth = 0;
    UInt32 channelsHi = 0;
    UInt32 channelsLo = 0;
    bool qd4Transmits = false;
    bool stageBoxListens = false;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "{" << seen.bandwidth << " units free, channels free " << std::hex << seen.channelsHi << " "
         << seen.channelsLo << std::dec << (seen.qd4Transmits ? ", the QD4 transmits" : "")
         << (seen.stageBoxListens ? ", the Stage Box listens" : "") << "}";
}

UInt32 readQuadlet(SimClient& looker, UInt64 guid, UInt64 address) {
    wire::TransactionRequest read;
    read.kind = static_cast<UInt8>(TxKind::ReadQuadlet);
    read.toNode = true;
    read.guid = guid;
    read.offset = address;
    read.generation = looker.busInfo().generation;
    const wire::TransactionReply reply = looker.transaction(read);
    if (reply.status != kIOReturnSuccess) throw std::runtime_error("a device register could not be read");
    return reply.quadlet;
}

// A byte register of the QD4, from the quadlet that holds it (big-endian).
UInt8 qd4Byte(SimClient& looker, UInt64 address) {
    const UInt32 quadlet = readQuadlet(looker, kQd4, address & ~UInt64{3});
    return static_cast<UInt8>(quadlet >> (8 * (3 - (address & 3))));
}

// The QD4's running output as a program that finds it reads it back: each transmitter's channel (its register's
// low bits) and the units its request records, while TX control runs.
struct Qd4Output {
    bool runs = false;
    UInt8 channels[2] = {};
    UInt32 units = 0;
};

Qd4Output qd4Output(SimClient& looker) {
    Qd4Output output;
    output.runs = (qd4Byte(looker, hb7dev::tarnRegister(hb7dev::kTxControl)) & hb7dev::kTxControlTransmitting) != 0;
    output.channels[0] = qd4Byte(looker, hb7dev::hb7Register(hb7dev::kHB7TxChannel)) & hb7dev::kTxChannelBits;
    output.channels[1] = qd4Byte(looker, hb7dev::lq6Register(0, hb7dev::kLQ6TxChannel)) & hb7dev::kTxChannelBits;
    for (UInt32 stream = 0; stream < 2; ++stream)
        output.units += readQuadlet(looker, kQd4, hb7dev::tarnRegister(hb7dev::kFirstRequest + 4 * stream)) >> 16;
    return output;
}

// A port of the Stage Box that runs on the channel and records no bandwidth: a receiving one.
bool stageBoxListensOn(SimClient& looker, UInt8 channel) {
    for (UInt32 port = 0; port < ksv::kIspCount; ++port) {
        const auto reg = [&](UInt32 r) {
            return readQuadlet(looker, kStageBox, ksv::coreRegister(ksv::ispRegister(port, r)));
        };
        const UInt32 isochChannel = reg(ksv::kIspIsochChannel);
        if ((reg(ksv::kIspRunning) & ksv::kIspRunningBit) != 0 && (isochChannel & ksv::kIspChannelValid) != 0 &&
            (isochChannel & ksv::kIspChannelBits) == channel && reg(ksv::kIspBandwidth) == 0)
            return true;
    }
    return false;
}

enum class Act {
    PatchbayStarts,         // the patchbay starts, and holds the network
    PatchbayApplies,        // the patchbay applies the document, then the QD4 -> Stage Box cable
    PatchbayStopsComputer,  // the patchbay stops the computer's own streams
    PatchbayGoes,           // the patchbay quits
    MenuStarts,             // the menu application starts, and holds the network
    MenuIsRefused,          // the menu application is started, and refused: another program holds the network
    MenuDisconnectsAll,     // Disconnect all
    MenuJoins,              // the menu application connects the QD4 to the computer
    MenuGoes,               // the menu application quits
};

// What the network shows after a step.
enum class State {
    Untouched,        // what the studio held before: the other client's channel and units, no device streaming
    Joined,           // the computer and the QD4 streaming to each other, as when the document was made
    Patched,          // the same, and the Stage Box listening to the QD4
    ComputerStopped,  // the same, but the computer's streams stopped: their units given back, their channels kept
    LeftToDevices,    // the QD4 streaming to the Stage Box, with what its running output records held; nothing else
};

struct Step {
    Act act;
    State after;
};

struct Order {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

// The document, made once: the menu application joins the QD4 and saves the configuration; what the network showed
// while they were joined.
struct Document {
    std::unique_ptr<TempFolder> folder;
    std::string path;
    Seen joined;
    std::string failure;
};

std::unique_ptr<Network> studioNetwork() {
    ScenarioLoad load = loadScenarioText(kStudio, "in-turn.json");
    if (!load.network) throw std::runtime_error(load.error);
    return std::move(load.network);
}

// The studio served on a socket under a folder of its own, on virtual time, while it lives.
struct Served {
    platform::VirtualTimeScope virtualTime;
    TempFolder folder;
    std::unique_ptr<Network> network = studioNetwork();
    std::string socket = folder.path() + "/simd.sock";
    ServerThread server{*network, optionsFor(socket)};

    // A HOME of the program's own, with its Tarn folder.
    std::string home(const std::string& name) const {
        const std::string path = folder.path() + "/" + name;
        std::filesystem::create_directories(path + "/Tarn");
        return path;
    }
};

Seen seenBy(SimClient& looker) {
    Seen seen;
    seen.bandwidth = bandwidthAvailable(looker);
    seen.channelsHi = channelsHi(looker);
    seen.channelsLo = channelsLo(looker);
    const Qd4Output qd4 = qd4Output(looker);
    seen.qd4Transmits = qd4.runs;
    seen.stageBoxListens = stageBoxListensOn(looker, qd4.channels[1]);
    return seen;
}

class ProgramsInTurn : public testing::TestWithParam<Order> {
protected:
    static void SetUpTestSuite() {
        s_document = std::make_unique<Document>();
        Document& document = *s_document;
        document.folder = std::make_unique<TempFolder>();
        document.path = document.folder->path() + "/joined.tnc";
        Served studio;
        if (const std::string error = studio.server.startError(); !error.empty()) {
            document.failure = "the daemon did not start: " + error;
            return;
        }
        SimClient looker(studio.socket, "looker");
        RunningProgram menu(TARN_IN_TURN_MENU, studio.socket, studio.home("menu"));
        const std::string steps[] = {menu.nextLine(), menu.ask("join " + kQd4Text), menu.ask("save " + document.path)};
        if (steps[0] != "started" || steps[1] != "joined" || steps[2] != "saved") {
            document.failure = "the menu application did not make the document: " + steps[0] + ", " + steps[1] +
                               ", " + steps[2];
            return;
        }
        document.joined = seenBy(looker);
        // The case the studio is for: the HB7's transmitter runs, its units requested, with no channel written.
        if ((qd4Byte(looker, hb7dev::hb7Register(hb7dev::kHB7TxChannel)) & hb7dev::kTxChannelValid) != 0 ||
            readQuadlet(looker, kQd4, hb7dev::tarnRegister(hb7dev::kFirstRequest)) >> 16 == 0)
            document.failure = "the QD4's HB7 transmitter was given a channel, or no units";
        if (!menu.end()) document.failure = "the menu application that made the document did not end";
    }
    static void TearDownTestSuite() { s_document.reset(); }

    void SetUp() override {
        ASSERT_EQ(s_document->failure, "");
        ASSERT_EQ(m_studio.server.startError(), "");
    }

    // What the network should show in a state.
    Seen expected(State state) {
        Seen untouched;
        untouched.bandwidth = IsochResourceManager::kInitialBandwidth - kOtherClientsUnits;
        untouched.channelsHi = ~channelMask(kOtherClientsChannel);
        untouched.channelsLo = IsochResourceManager::kAllChannelsFree;
        switch (state) {
            case State::Untouched:
                return untouched;
            case State::Joined:
                return s_document->joined;
            case State::Patched: {
                Seen patched = s_document->joined;
                patched.stageBoxListens = true;
                return patched;
            }
            case State::ComputerStopped: {
                Seen stopped = expected(State::Patched);
                stopped.bandwidth = untouched.bandwidth - qd4Output(m_looker).units;
                return stopped;
            }
            case State::LeftToDevices: {
                const Qd4Output qd4 = qd4Output(m_looker);
                Seen left = untouched;
                left.bandwidth -= qd4.units;
                for (const UInt8 channel : qd4.channels) left.channelsHi &= ~channelMask(channel);
                left.qd4Transmits = true;
                left.stageBoxListens = true;
                return left;
            }
        }
        return {};
    }

    // Runs a step; empty when the program did it, else what went wrong.
    std::string act(Act step) {
        const auto expect = [](const std::string& said, const std::string& wanted) {
            return said == wanted ? std::string() : "it said \"" + said + "\"";
        };
        switch (step) {
            case Act::PatchbayStarts:
                m_patchbay.emplace(TARN_IN_TURN_PATCHBAY, m_studio.socket, m_studio.home("patchbay"));
                return expect(m_patchbay->nextLine(), "started");
            case Act::PatchbayApplies:
                if (std::string failed = expect(m_patchbay->ask("apply " + s_document->path), "applied 0");
                    !failed.empty())
                    return failed;
                return expect(m_patchbay->ask("link " + kQd4Text + " " + kStageBoxText), "linked");
            case Act::PatchbayStopsComputer:
                return expect(m_patchbay->ask("stop-computer"), "stopped");
            case Act::PatchbayGoes: {
                const bool ended = m_patchbay->end();
                m_patchbay.reset();
                return ended ? std::string() : "it did not end cleanly";
            }
            case Act::MenuStarts:
            case Act::MenuIsRefused: {
                m_menu.emplace(TARN_IN_TURN_MENU, m_studio.socket, m_studio.home("menu"));
                const std::string said = m_menu->nextLine();
                if (step == Act::MenuStarts) return expect(said, "started");
                return said.rfind("refused ", 0) == 0 ? std::string() : "it said \"" + said + "\"";
            }
            case Act::MenuDisconnectsAll:
                return expect(m_menu->ask("disconnect"), "disconnected");
            case Act::MenuJoins:
                return expect(m_menu->ask("join " + kQd4Text), "joined");
            case Act::MenuGoes: {
                const bool ended = m_menu->end();
                m_menu.reset();
                return ended ? std::string() : "it did not end cleanly";
            }
        }
        return "no such step";
    }

    static std::unique_ptr<Document> s_document;
    Served m_studio;
    SimClient m_looker{m_studio.socket, "looker"};
    std::optional<RunningProgram> m_patchbay;
    std::optional<RunningProgram> m_menu;
};

std::unique_ptr<Document> ProgramsInTurn::s_document;

// After every step, the resource manager and the devices show what the step's state says: asked after a program
// went, the daemon has dropped it (it serves hang-ups first).
TEST_P(ProgramsInTurn, TheBusHoldsWhatLiveProgramsHoldAndDevicesRunOnAfterEachStep) {
    const std::vector<Step>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        ASSERT_EQ(act(steps[i].act), "");
        EXPECT_EQ(seenBy(m_looker), expected(steps[i].after));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ProgramsInTurn,
    testing::Values(
        // As a person met it: the patchbay applied and quit, the menu application started (with the network
        // disconnected) and disconnected all.
        Order{"TheMenuDisconnectsAllAfterThePatchbayWent",
              {{Act::PatchbayStarts, State::Untouched},
               {Act::PatchbayApplies, State::Patched},
               {Act::PatchbayGoes, State::LeftToDevices},
               {Act::MenuStarts, State::Untouched},
               {Act::MenuDisconnectsAll, State::Untouched},
               {Act::MenuGoes, State::Untouched}}},
        // The menu application started while the patchbay still held the network: refused, it takes nothing.
        Order{"TheMenuStartedBeforeThePatchbayWent",
              {{Act::PatchbayStarts, State::Untouched},
               {Act::PatchbayApplies, State::Patched},
               {Act::MenuIsRefused, State::Patched},
               {Act::MenuGoes, State::Patched},
               {Act::PatchbayGoes, State::LeftToDevices},
               {Act::MenuStarts, State::Untouched},
               {Act::MenuGoes, State::Untouched}}},
        // The patchbay stopped the computer's own streams before it went: their units came back then, their
        // channels when it went.
        Order{"ThePatchbayStoppedTheComputersStreamsBeforeItWent",
              {{Act::PatchbayStarts, State::Untouched},
               {Act::PatchbayApplies, State::Patched},
               {Act::PatchbayStopsComputer, State::ComputerStopped},
               {Act::PatchbayGoes, State::LeftToDevices},
               {Act::MenuStarts, State::Untouched},
               {Act::MenuGoes, State::Untouched}}},
        // The menu application joins the QD4 where the patchbay left it streaming.
        Order{"TheMenuJoinsAfterThePatchbayWent",
              {{Act::PatchbayStarts, State::Untouched},
               {Act::PatchbayApplies, State::Patched},
               {Act::PatchbayGoes, State::LeftToDevices},
               {Act::MenuStarts, State::Untouched},
               {Act::MenuJoins, State::Joined},
               {Act::MenuGoes, State::Untouched}}}),
    [](const testing::TestParamInfo<Order>& param) { return std::string(param.param.name); });

}  // namespace
