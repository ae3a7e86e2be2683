// The document against what the network can take and whether it is still there: Apply refuses a document the
// bus cannot carry, or a template whose devices are not all on the network, before it disconnects anything, a failed
// load says what the enabler found and puts back the network Apply found, a network that has gone is said so and the
// document kept,
// and a document that goes switches off the LEDs it lit, though the next document was made first. A file whose
// computer's entry says no rate, opened while the network runs at another, is applied at its devices' rate.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <tuple>

#include "DocumentStudio.h"
#include "PatchbayMessageNumbers.h"
#include "PatchbayMessages.h"
#include "RoutaAppCommands.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"

namespace document_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;

const std::set<ModelLink> kStudioLinks = {{kGuidA, 0, kGuidB, 0}};
const std::string kNetworkGone = "The FireWire network is not available. The document is kept as it is.";

std::size_t Count(const std::vector<CommandT>& commands, CommandT command) {
    return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), command));
}

TEST_F(DocumentStudio, ApplyRefusesADocumentTheBusCannotCarryBeforeDisconnectingAnything) {
    CRoutaDoc* document = Open();
    CRoutaDoc::SetPortNameCheck([] {});
    // The person works in the document's window: the application answers what the bus has free.
    LCommander::SwitchTarget(document->GetWindow());
    // Another client of the bus holds all but one unit of what the studio's streams leave free.
    net().irm().setPreallocated({}, net().irm().bandwidthAvailable() - 1);
    ASSERT_EQ(net().irm().bandwidthAvailable(), 1u);

    // The network as it is fits: its own streams give back what they hold before the load.
    document->Apply(1000);
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_EQ(connections().size(), 2u);
    const std::uint32_t free = net().irm().bandwidthAvailable();

    // The computer sending to B as well, clocked by A, needs a stream the bus has no room for (the test devices'
    // plug-in takes none for theirs).
    CTarnAppMgr& manager = document->GetManager();
    CTarnAudioNode* computer = manager.SearchAudioNode(0);
    ASSERT_EQ(manager.AudioConnect(computer->GetAudioOut(0), manager.SearchAudioNode(kGuidB)->GetAudioIn(1)), 0);
    ASSERT_EQ(manager.WClkConnect(manager.SearchAudioNode(kGuidA)->GetWClkNode()->GetWClkOut(0),
                                  computer->GetWClkNode()->GetWClkIn(0)),
              0);
    const auto before = connections();
    application.commands.clear();
    application.connectionsAtBandwidthCheck.clear();
    platform::answerer::reset();
    document->Apply(1000);
    // The alert names the device whose stream no longer fits: the computer.
    EXPECT_EQ(Alerts(), (std::vector<std::string>{
                            "There is not enough isochronous bandwidth on the bus for these connections.\r"
                            "Streaming Driver"}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
    // Nothing was disconnected or loaded: the bus holds what it held.
    EXPECT_EQ(connections(), before);
    EXPECT_EQ(net().irm().bandwidthAvailable(), free);
    EXPECT_EQ(application.connectionsAtBandwidthCheck, (std::vector<std::size_t>{2}));
    EXPECT_EQ(Count(application.commands, FOUR_CHAR_CODE("CkBW")), 1u);
    EXPECT_EQ(Count(application.commands, FOUR_CHAR_CODE("GtBW")), 1u);
    // The document keeps what the user made.
    EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidA, 0, kGuidB, 0}, {0, 0, kGuidB, 1}}));
}

// A document that connects no word-clock output leaves the enabler without a word-clock master, so it could load
// nothing; a New document, alone or with a MIDI cable (which the audio check does not look at), is refused before
// the hand-off file is written or anything is disconnected, and the alert says why.
TEST_F(DocumentStudio, ApplyRefusesADocumentWithoutAWordClockMasterBeforeTouchingTheNetwork) {
    const std::vector<std::pair<std::string, std::function<void(CTarnAppMgr&)>>> cases = {
        {"nothing connected", [](CTarnAppMgr&) {}},
        {"only MIDI", [](CTarnAppMgr& manager) {
             CTarnMIDINode* a = manager.SearchMIDINode(kGuidA);
             CTarnMIDINode* b = manager.SearchMIDINode(kGuidB);
             ASSERT_TRUE(a != nullptr && b != nullptr && a->GetMIDIOut(0) != nullptr && b->GetMIDIIn(0) != nullptr);
             ASSERT_EQ(manager.MIDIConnect(a->GetMIDIOut(0), b->GetMIDIIn(0)), 0);
         }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        CRoutaDoc* document = Open(nullptr, false, true);
        ASSERT_TRUE(ClockLinks(*document).empty());
        edit(document->GetManager());
        const auto before = connections();
        application.commands.clear();
        platform::answerer::reset();
        std::filesystem::remove(home() + "/Tarn/applytemp.tnc");
        document->Apply(1000);
        EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(91)}));
        EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
        // The bus holds what it held; the enabler was not asked to load anything.
        EXPECT_EQ(connections(), before);
        EXPECT_EQ(before.size(), 2u);
        EXPECT_TRUE(application.commands.empty());
        EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/applytemp.tnc"));
    }
}

// B fails to start once everything was disconnected for the load: the network Apply found is put back, and the
// alert says what the enabler found (naming B), after the generic text, and on its last line what the network, read
// back, holds now. Where B fails again, B alone is not put back: the alert names it among the devices not put back,
// the enabler's words go below, and the network holds every connection of Apply's network that B had no part in.
TEST_F(DocumentStudio, ALoadThatFailsSaysWhatTheEnablerFoundAndWhatTheNetworkHoldsNow) {
    const std::string kFailed = "Tarn Test Node (GUID 4c7e150000000002): Unabled to communicate with device.";
    {
        SCOPED_TRACE("once");
        CRoutaDoc* document = Open();
        const auto before = connections();
        ASSERT_EQ(before.size(), 2u);
        script(kGuidB).fail("Start", ioErr, 1);
        platform::answerer::reset();
        document->Apply(1000);
        // The enabler names the device it could not communicate with, as B's box names it.
        EXPECT_EQ(Alerts(), (std::vector<std::string>{"The configuration could not be loaded into the devices.\r" +
                                                      kFailed + "\r" + Message(119)}));
        EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
        EXPECT_EQ(connections(), before);
        script(kGuidB).clearFailures();
    }
    {
        SCOPED_TRACE("every time");
        CRoutaDoc* document = Open();
        const auto before = connections();
        ASSERT_EQ(before.size(), 2u);
        script(kGuidB).fail("Start", ioErr, tarn_test::FakeTransporter::kAlways);
        platform::answerer::reset();
        document->Apply(1000);
        EXPECT_EQ(Alerts(), (std::vector<std::string>{"The configuration could not be loaded into the devices.\r" +
                                                      Message(125) +
                                                      "\rTarn Test Node (GUID 4c7e150000000002)\r"
                                                      "The network now holds 1 connections; before Apply it held 2."}));
        // Below, what the enabler found and why B was not put back, B's name isolated in its line.
        const std::string& detail = platform::answerer::asked().back().detail;
        EXPECT_NE(detail.find("(GUID 4c7e150000000002): Unabled to communicate with device."), std::string::npos)
            << detail;
        EXPECT_NE(detail.find("(GUID 4c7e150000000002): it refuses what it is told"), std::string::npos) << detail;
        // No connection of B's is left; A keeps running, its clock heard by the computer's clock input where B no
        // longer takes it.
        const auto now = connections();
        EXPECT_EQ(now.size(), 1u);
        for (const tarn_test::Connection& link : now) {
            EXPECT_NE(std::get<0>(link), kGuidB);
            EXPECT_NE(std::get<2>(link), kGuidB);
        }
        script(kGuidB).clearFailures();
    }
}

TEST_F(DocumentStudio, WhenTheNetworkHasGoneReloadAndApplySaySoAndKeepTheDocument) {
    CRoutaDoc* document = Open();
    closeNetwork();
    platform::answerer::reset();
    document->Update(500, false, false);
    document->Apply(1000);
    // Apply adds that it did not change the network.
    EXPECT_EQ(Alerts(), (std::vector<std::string>{kNetworkGone, kNetworkGone + "\r" + Message(121)}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    EXPECT_EQ(AudioLinks(*document), kStudioLinks);
    EXPECT_EQ(ClockLinks(*document), kStudioLinks);
}

// How the network goes while Apply runs, and what Apply then says.
class ApplyAsTheNetworkGoes;
struct NetworkGoing {
    const char* name;
    void (ApplyAsTheNetworkGoes::*makeItGo)();
    std::vector<std::string> alerts;
};

class ApplyAsTheNetworkGoes : public DocumentStudio, public ::testing::WithParamInterface<NetworkGoing> {
public:
    // The devices no longer answer, though the enabler still lists them (as under a daemon stopped): the enabler
    // cannot save the network for Apply's look, and every read of a device fails (its IDs read as all ones).
    void DevicesStopAnswering() {
        for (std::uint64_t guid : {kGuidA, kGuidB}) {
            for (const char* operation : {"GetSFC", "GetHALPropertyValue", "GetModelID"}) {
                script(guid).fail(operation, ioErr);
            }
        }
    }
    // The whole network goes as the bus is measured for the document, once Apply has read it and written the
    // hand-off (as a daemon ended while Apply waits on it).
    void NetworkGoesOnceLookedAt() {
        application.measureBandwidth = [this]() -> std::uint32_t {
            closeNetwork();
            return 4915;
        };
    }
    // The network goes as the bus is measured again, once Apply has disconnected it for the load.
    void NetworkGoesOnceDisconnected() {
        application.measureBandwidth = [this, measured = 0]() mutable -> std::uint32_t {
            if (++measured == 2) closeNetwork();
            return 4915;
        };
    }
    // The network goes as Apply begins to read it back, once the enabler has loaded the document.
    void NetworkGoesOnceLoaded() {
        Window()->onSaveTarget = [this] { closeNetwork(); };
    }
};

// The saved document, applied once so that every hand-off file holds a configuration, is applied again as the
// network goes: the alert says so, and what Apply had done to the network by then (nothing; disconnected it, which
// may now hold none of its connections; loaded the document onto it), and the document is what it was, not marked
// changed, Save (the network still gone) writing the same file; no hand-off file is left empty.
TEST_P(ApplyAsTheNetworkGoes, LeavesTheDocumentAndTheHandOffFilesAsTheyWere) {
    CRoutaDoc::SetPortNameCheck([] {});
    CRoutaDoc* document = Open();
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    const std::string saved = fileText(home() + "/Studio.tnc");
    ASSERT_NE(saved.find("</TarnConfiguration>"), std::string::npos);
    ASSERT_FALSE(document->IsModified());

    (this->*GetParam().makeItGo)();
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), GetParam().alerts);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    EXPECT_EQ(AudioLinks(*document), kStudioLinks);
    EXPECT_EQ(ClockLinks(*document), kStudioLinks);
    for (const char* handOff : {"updatetemp.tnc", "beforeapply.tnc", "applytemp.tnc"}) {
        EXPECT_NE(fileText(home() + "/Tarn/" + handOff).find("</TarnConfiguration>"), std::string::npos) << handOff;
    }
    platform::answerer::reset();
    document->ObeyCommand(cmd_Save, nullptr);
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_EQ(fileText(home() + "/Studio.tnc"), saved);
    EXPECT_FALSE(document->IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ApplyAsTheNetworkGoes,
    ::testing::Values(NetworkGoing{"DevicesStopAnswering", &ApplyAsTheNetworkGoes::DevicesStopAnswering,
                                   {Message(21) + "\r" + Message(121)}},
                      NetworkGoing{"NetworkGoesOnceLookedAt", &ApplyAsTheNetworkGoes::NetworkGoesOnceLookedAt,
                                   {kNetworkGone + "\r" + Message(121)}},
                      NetworkGoing{"NetworkGoesOnceDisconnected", &ApplyAsTheNetworkGoes::NetworkGoesOnceDisconnected,
                                   {kNetworkGone + "\r" + Message(128)}},
                      NetworkGoing{"NetworkGoesOnceLoaded", &ApplyAsTheNetworkGoes::NetworkGoesOnceLoaded,
                                   {kNetworkGone + "\r" + Message(129)}}),
    [](const ::testing::TestParamInfo<NetworkGoing>& param) { return std::string(param.param.name); });

// The network falls silent at the very end of the load, at the last of the transactions the load makes (as a clean
// Apply of the same document counts them). Apply says the network is not available and that it had disconnected it
// and was loading the document, which it may hold whole, in part or not at all: never that the network may hold
// none of what it held, as if it had only been disconnected.
TEST_F(DocumentStudio, ANetworkSilentAtTheEndOfTheLoadIsSaidToHaveBeenLoading) {
    CRoutaDoc::SetPortNameCheck([] {});
    CRoutaDoc* document = Open();
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    // The load's transactions: from the disconnection (the bus measured again) to the read-back.
    bool loading = false;
    std::size_t seen = 0;
    std::optional<std::size_t> goesAt;
    int measured = 0;
    application.measureBandwidth = [&]() -> std::uint32_t {
        loading = loading || ++measured == 2;
        return net().irm().bandwidthAvailable();
    };
    Window()->onSaveTarget = [&] { loading = false; };
    net().faults().add(fwsim::FaultRule::timeout().always().onlyWhile([&] {
        if (loading && goesAt == seen++) net().network().deactivate();
        return false;
    }));
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    ASSERT_GT(seen, 0u) << "the load made no transaction";

    goesAt = seen - 1;
    seen = 0;
    measured = 0;
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{kNetworkGone + "\r" + Message(139)});
    // The rule and the hooks read this test's locals: they go before the locals do, ahead of the fixture's end.
    net().faults().clear();
    application.measureBandwidth = nullptr;
    Window()->onSaveTarget = nullptr;
    net().network().activate();
}

TEST_F(DocumentStudio, ADocumentThatGoesSwitchesOffTheLEDsItLitThoughTheNextCameFirst) {
    CRoutaDoc* first = Open();
    script(kGuidA).clearLog();
    first->GetManager().Identify(first->GetManager().SearchAudioNode(kGuidA), true);
    EXPECT_EQ(script(kGuidA).log({"SetHALProperty"}), (std::vector<std::string>{"SetHALProperty(Identify=On)"}));
    // The next document replaces it at once, well within the five seconds the LED stays on.
    Open(nullptr, false, true);
    EXPECT_EQ(script(kGuidA).log({"SetHALProperty"}),
              (std::vector<std::string>{"SetHALProperty(Identify=On)", "SetHALProperty(Identify=Off)"}));
}

// The devices each of the connections joins, and its type.
std::set<std::tuple<UInt64, UInt64, UInt32>> Joins(const std::set<tarn_test::Connection>& connections) {
    std::set<std::tuple<UInt64, UInt64, UInt32>> joins;
    for (const auto& [from, output, to, input, type] : connections) {
        joins.emplace(from, to, type);
    }
    return joins;
}

// The enabler, the connection manager and the menu application may save the computer's entry without a rate
// (profileSampleRate=""). Such a file saved at 96 kHz, the computer sending to B, opened while the network runs
// at 48 kHz: the computer runs at the rate its devices say, and Apply loads the file at that rate rather than
// being refused by the enabler (the computer at one rate, a device it is joined to at another) once it has
// disconnected everything. A file none of whose entries says a rate runs at the network's.
TEST_F(DocumentStudio, AComputerWhoseEntrySaysNoRateRunsAtTheRateItsDevicesSay) {
    const auto runAt = [&](std::uint32_t rate) {
        busManager()->setSampleRate(rate);
        for (std::uint64_t guid : {kGuidA, kGuidB}) device(guid)->setSampleRate(rate);
    };
    runAt(96000);
    CRoutaDoc* studio = Open();
    CTarnAppMgr& edited = studio->GetManager();
    CTarnAudioNode* computer = edited.SearchAudioNode(0);
    ASSERT_EQ(edited.AudioConnect(computer->GetAudioOut(0), edited.SearchAudioNode(kGuidB)->GetAudioIn(1)), 0);
    ASSERT_EQ(edited.WClkConnect(edited.SearchAudioNode(kGuidA)->GetWClkNode()->GetWClkOut(0),
                                 computer->GetWClkNode()->GetWClkIn(0)),
              0);
    studio->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    const auto joined = Joins(connections());
    ASSERT_EQ(joined.size(), 4u);
    platform::answerer::queue(platform::Answer::file(home() + "/Studio 96.tnc"));
    studio->ObeyCommand(cmd_SaveAs, nullptr);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    const std::string saved = fileText(home() + "/Studio 96.tnc");
    const std::string attribute = "profileSampleRate=\"";
    ASSERT_NE(saved.find(attribute + "96000\""), std::string::npos) << saved;
    // The saved text with its first `count` rates said as none: the computer's transporter is written first.
    const auto unsaid = [&](std::size_t count) {
        std::string text = saved;
        std::size_t at = text.find(attribute);
        for (std::size_t n = 0; n < count && at != std::string::npos; ++n, at = text.find(attribute, at + 1)) {
            const std::size_t start = at + attribute.size();
            text.erase(start, text.find('"', start) - start);
        }
        return text;
    };
    struct Case {
        const char* name;
        std::size_t unsaid;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {"the computer's entry says none", 1, 96000},
        {"no entry says one", std::numeric_limits<std::size_t>::max(), 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runAt(48000);
        platform::answerer::reset();
        FSSpec file = FileIn("Unsaid.tnc", unsaid(c.unsaid));
        CRoutaDoc* document = Open(&file);
        CTarnAppMgr& manager = document->GetManager();
        for (std::uint64_t guid : {std::uint64_t{0}, kGuidA, kGuidB}) {
            ASSERT_NE(manager.SearchAudioNode(guid), nullptr) << std::hex << guid;
            EXPECT_EQ(manager.SearchAudioNode(guid)->GetCurrentFs(), c.rate) << std::hex << guid;
        }
        document->Apply(1000);
        EXPECT_TRUE(Alerts().empty()) << Alerts().front();
        EXPECT_EQ(busManager()->getSampleRate(), c.rate);
        for (std::uint64_t guid : {kGuidA, kGuidB}) {
            EXPECT_EQ(device(guid)->getSampleRate(), c.rate) << std::hex << guid;
        }
        EXPECT_EQ(Joins(connections()), joined);
    }
}

// The patchbay's template of the three test devices names them by their model alone. With C gone from the bus,
// Apply gives two of the template's devices A and B and finds none for the third: it refuses the template, naming
// that device by its model, before anything is disconnected.
TEST_F(ThreeTestDevices, ApplyRefusesATemplateWhoseModelTheNetworkHasNoDeviceForBeforeDisconnectingAnything) {
    CRoutaDoc* studio = Open();
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnx"));
    studio->ObeyCommand(cmd_TemplateSave, nullptr);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    net().bus().setPresent(kGuidC, false);
    net().resetBus();
    pump();
    FSSpec file = SpecOf(home() + "/Studio.tnx");
    CRoutaDoc* document = Open(&file, true);
    const auto before = connections();
    ASSERT_EQ(before.size(), 2u);
    const UInt32 free = net().irm().bandwidthAvailable();
    application.commands.clear();
    platform::answerer::reset();
    document->Apply(1000);
    const std::vector<std::string> alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
    const std::string heading = Message(tarn_test::kDevicesNotFoundMessage) + "\r";
    ASSERT_EQ(alerts[0].rfind(heading, 0), 0u) << alerts[0];
    const std::string named = alerts[0].substr(heading.size());
    EXPECT_EQ(named.find('\r'), std::string::npos) << "more than one device named: " << alerts[0];
    EXPECT_EQ(named.rfind("Tarn Test Node", 0), 0u) << named;
    EXPECT_EQ(named.find("GUID"), std::string::npos) << "a device named by its model has no GUID: " << named;
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
    // Nothing was disconnected or loaded: the bus holds what it held.
    EXPECT_EQ(connections(), before);
    EXPECT_EQ(net().irm().bandwidthAvailable(), free);
    EXPECT_EQ(Count(application.commands, FOUR_CHAR_CODE("CkBW")), 1u);
}

// A template Apply refuses because a device of it is not on the network stays as it was: the patchbay's, which names
// its devices by model, and one that names them by GUID, as the connection manager's presets do. Its devices are
// the template's again, not those Apply's look gave them, and it is not marked changed.
TEST_F(ThreeTestDevices, ATemplateApplyRefusesStaysAsItWasNotMarkedChanged) {
    CRoutaDoc* studio = Open();
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnx"));
    studio->ObeyCommand(cmd_TemplateSave, nullptr);
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
    studio->ObeyCommand(cmd_SaveAs, nullptr);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    net().bus().setPresent(kGuidC, false);
    net().resetBus();
    pump();
    for (const char* name : {"Studio.tnx", "Studio.tnc"}) {
        SCOPED_TRACE(name);
        FSSpec file = SpecOf(home() + "/" + name);
        CRoutaDoc* document = Open(&file, true);
        ASSERT_FALSE(document->IsModified());
        const std::set<std::uint64_t> devices = Devices(*document);
        const bool byModel = document->GetManager().ChkNodeTemplete();
        EXPECT_EQ(byModel, name == std::string("Studio.tnx"));
        const auto before = connections();
        platform::answerer::reset();
        document->Apply(1000);
        const std::vector<std::string> alerts = Alerts();
        ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
        EXPECT_EQ(alerts[0].rfind(Message(tarn_test::kDevicesNotFoundMessage) + "\r", 0), 0u) << alerts[0];
        EXPECT_FALSE(document->IsModified());
        EXPECT_EQ(Devices(*document), devices);
        EXPECT_EQ(document->GetManager().ChkNodeTemplete(), byModel);
        EXPECT_EQ(connections(), before);
    }
}

}  // namespace
}  // namespace document_test
