// The document against what the network can take and whether it is still there: Apply refuses a document the
// bus cannot carry before it disconnects anything, a failed load says what the enabler found, a network that has
// gone is said so and the document kept,
// and a document that goes switches off the LEDs it lit, though the next document was made first.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "DocumentStudio.h"
#include "PatchbayMessages.h"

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

TEST_F(DocumentStudio, ALoadThatFailsSaysWhatTheEnablerFoundAfterTheGenericText) {
    CRoutaDoc* document = Open();
    script(kGuidB).fail("Start", ioErr);
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"The configuration could not be loaded into the devices.\r"
                                                  "Unabled to communicate with device."}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
}

TEST_F(DocumentStudio, WhenTheNetworkHasGoneReloadAndApplySaySoAndKeepTheDocument) {
    CRoutaDoc* document = Open();
    closeNetwork();
    platform::answerer::reset();
    document->Update(500, false, false);
    document->Apply(1000);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{kNetworkGone, kNetworkGone}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    EXPECT_EQ(AudioLinks(*document), kStudioLinks);
    EXPECT_EQ(ClockLinks(*document), kStudioLinks);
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

}  // namespace
}  // namespace document_test
