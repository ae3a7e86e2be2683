// The document on the simulated studio through the real wrapper library and enabler: the first document and New,
// Apply and Update with their hand-off files, the read-back merges, and the alerts of their failures.
#include <filesystem>
#include <fstream>
#include <cstring>
#include <sstream>

#include "DocumentStudio.h"
#include "PatchbayMessageNumbers.h"
#include "LException.h"
#include "PatchbayMessages.h"
#include "PlatformClock.h"
#include "CFRunLoop.h"

namespace document_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;

const std::set<ModelLink> kStudioLinks = {{kGuidA, 0, kGuidB, 0}};

TEST_F(DocumentStudio, TheFirstDocumentHoldsTheLiveNetworkWithItsConnections) {
    CRoutaDoc* document = Open();
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    EXPECT_EQ(AudioLinks(*document), kStudioLinks);
    EXPECT_EQ(ClockLinks(*document), kStudioLinks);
    // Merged by the update job, then drawn; the window was given the model and the document.
    EXPECT_EQ(Window()->Jobs(), (std::vector<std::uint32_t>{4, 3}));
    EXPECT_EQ(Window()->model, &document->GetManager());
    EXPECT_EQ(Window()->calls.back(), "attach(restore)");
    EXPECT_FALSE(document->IsSpecified());
    EXPECT_EQ(document->GetFileType(), FOUR_CHAR_CODE("TEXT"));
    EXPECT_TRUE(Alerts().empty());
    // The network itself was only read.
    EXPECT_EQ(connections().size(), 2u);
}

TEST_F(DocumentStudio, NewGivesTheLiveDevicesUnconnected) {
    CRoutaDoc* document = Open(nullptr, false, true);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    EXPECT_TRUE(AudioLinks(*document).empty());
    EXPECT_TRUE(ClockLinks(*document).empty());
    EXPECT_EQ(Window()->Jobs(), (std::vector<std::uint32_t>{10, 3}));
    EXPECT_EQ(connections().size(), 2u);
}

// The new document holds the network's devices without connections: the network holds it (and Apply has nothing
// to offer) only when it has no connections either.
TEST_F(DocumentStudio, ANewDocumentIsHeldByTheNetworkOnlyWhenTheNetworkHasNoConnections) {
    for (bool connected : {true, false}) {
        if (!connected) WrapDisconnectAll();
        ASSERT_EQ(connections().empty(), !connected);
        Open(nullptr, false, true);
        EXPECT_EQ(Window()->networkHolds, !connected) << connected;
    }
}

TEST_F(DocumentStudio, ANewDocumentReplacesTheOpenOne) {
    Open();
    CRoutaDoc* second = Open(nullptr, false, true);
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 1u);
    EXPECT_EQ(CRoutaDoc::FindDocument(), second);
}

TEST_F(DocumentStudio, WithoutAWindowMakerNoDocumentIsMadeAndTheNetworkIsUntouched) {
    CRoutaDoc::SetWindowMaker(nullptr);
    EXPECT_THROW(Open(nullptr, false, true), LException);
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0u);
    EXPECT_EQ(connections().size(), 2u);
}

TEST_F(DocumentStudio, ApplyLoadsTheDocumentAfterDisconnectingAndMergesTheReadBack) {
    CRoutaDoc* document = Open(nullptr, false, true);
    Connect(*document, kGuidB, kGuidA);
    std::vector<std::uint64_t> checks;
    CRoutaDoc::SetPortNameCheck([] {});
    Window()->calls.clear();
    document->Apply(1000);
    // The enabler loaded "applytemp.tnc" (no template nodes) after everything was disconnected.
    EXPECT_NE(fileText(home() + "/Tarn/applytemp.tnc").find("<"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/applytemp.tnx"));
    // The bus was measured before anything was disconnected (the bandwidth check), and again after.
    EXPECT_EQ(application.commands, (std::vector<CommandT>{FOUR_CHAR_CODE("CkBW"), FOUR_CHAR_CODE("CkBW")}));
    EXPECT_EQ(application.connectionsAtBandwidthCheck, (std::vector<std::size_t>{2, 0}));
    // The network now shows exactly the model's links.
    std::set<std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>> live;
    for (const auto& c : connections()) live.emplace(std::get<0>(c), std::get<2>(c), std::get<4>(c));
    EXPECT_EQ(live.size(), 2u);
    for (const auto& [from, to, type] : live) {
        EXPECT_EQ(from, kGuidB);
        EXPECT_EQ(to, kGuidA);
    }
    // The read-back went through the apply job, and the model kept its links.
    const std::vector<std::uint32_t> jobs = Window()->Jobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_NE(std::find(jobs.begin(), jobs.end(), 8u), jobs.end());
    EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidB, 0, kGuidA, 0}}));
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    // The progress ran to its end and was joined.
    EXPECT_EQ(Window()->lastProgress.load(), 1000u);
}

// An offline test device no device of its model on the network is left for: the hand-off file is a template, and
// Apply, which finds no device for it, refuses it before the load.
TEST_F(DocumentStudio, ApplyWithATemplateNodeWritesTheHandOffAsATemplate) {
    CRoutaDoc* document = Open();
    AddTemplateNode(*document);
    ASSERT_TRUE(document->GetManager().ChkNodeTemplete());
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_NE(fileText(home() + "/Tarn/applytemp.tnx").find("<TarnConfiguration"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/applytemp.tnc"));
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].rfind(Message(tarn_test::kDevicesNotFoundMessage) + "\r", 0), 0u) << Alerts()[0];
}

// The document made while C was off the bus, with an offline test device added: C back on the bus, Apply's look at
// the network gives the offline device C, and loads the document naming C.
TEST_F(ThreeTestDevices, ApplyGivesAnOfflineDeviceTheDeviceOfItsModelOnTheNetwork) {
    net().bus().setPresent(kGuidC, false);
    net().resetBus();
    pump();
    CRoutaDoc* document = Open();
    ASSERT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    AddTemplateNode(*document);
    ASSERT_TRUE(document->GetManager().ChkNodeTemplete());
    net().bus().setPresent(kGuidC, true);
    net().resetBus();
    pump();
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_NE(fileText(home() + "/Tarn/applytemp.tnc").find("4c7e150000000003"), std::string::npos);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB, kGuidC}));
    EXPECT_EQ(connections().size(), 2u);
}

std::vector<std::uint64_t> gPortNameChecks;

TEST_F(DocumentStudio, ThePortNamesAreCheckedOneThreeAndSevenSecondsAfterApply) {
    CRoutaDoc* document = Open();
    gPortNameChecks.clear();
    CRoutaDoc::SetPortNameCheck([] { gPortNameChecks.push_back(platform::Clock::nowMs()); });
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    const std::uint64_t applied = platform::Clock::nowMs();
    EXPECT_TRUE(gPortNameChecks.empty());
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false);
    ASSERT_EQ(gPortNameChecks.size(), 3u);
    const std::vector<std::uint64_t> after = {gPortNameChecks[0] - applied, gPortNameChecks[1] - applied,
                                              gPortNameChecks[2] - applied};
    EXPECT_EQ(after, (std::vector<std::uint64_t>{1000, 3000, 7000}));
}

TEST_F(DocumentStudio, ApplyMakesAMissingHandOffFolder) {
    CRoutaDoc* document = Open();
    std::filesystem::remove_all(home() + "/Tarn");
    document->Apply(1000);
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/Tarn"));
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(DocumentStudio, APlainFileNamedTarnStopsApplyWithAnAlertBeforeTheNetworkIsTouched) {
    CRoutaDoc* document = Open(nullptr, false, true);
    // A document the enabler could load: A's word clock and audio feed B.
    Connect(*document, kGuidA, kGuidB);
    std::filesystem::remove_all(home() + "/Tarn");
    std::ofstream(home() + "/Tarn") << "a file";
    document->Apply(1000);
    ASSERT_EQ(Alerts(), (std::vector<std::string>{Message(78)}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
    EXPECT_EQ(connections().size(), 2u);
    EXPECT_TRUE(application.commands.empty());
    EXPECT_EQ(fileText(home() + "/Tarn"), "a file");
}

TEST_F(DocumentStudio, APlainFileNamedTarnStopsUpdateSilently) {
    CRoutaDoc* document = Open();
    std::filesystem::remove_all(home() + "/Tarn");
    std::ofstream(home() + "/Tarn") << "a file";
    Window()->calls.clear();
    document->Update(500, false, false);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(Window()->Jobs().empty());
    EXPECT_EQ(AudioLinks(*document), kStudioLinks);
}

TEST_F(DocumentStudio, UpdateThatCannotHaveTheNetworkSavedKeepsTheModel) {
    CRoutaDoc* document = Open();
    // "updatetemp.tnc" cannot be made while a folder of that name holds something.
    std::filesystem::remove(home() + "/Tarn/updatetemp.tnc");
    std::filesystem::create_directories(home() + "/Tarn/updatetemp.tnc/inside");
    Window()->calls.clear();
    document->Update(500, false, false);
    ASSERT_EQ(Alerts(), (std::vector<std::string>{Message(21)}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Note);
    EXPECT_TRUE(Window()->Jobs().empty());
    EXPECT_EQ(AudioLinks(*document), kStudioLinks);
}

TEST_F(DocumentStudio, EveryUpdateLeavesTheExtensionSaveAndAFreshReadBack) {
    CRoutaDoc* document = Open();
    std::filesystem::remove(home() + "/Tarn/cmsave.tnc");
    std::ofstream(home() + "/Tarn/updatetemp.tnc") << "stale";
    document->Update(500, false, false);
    EXPECT_TRUE(fileText(home() + "/Tarn/cmsave.tnc").find("<TarnConfiguration") != std::string::npos);
    const std::string readBack = fileText(home() + "/Tarn/updatetemp.tnc");
    EXPECT_TRUE(readBack.find("<TarnConfiguration") != std::string::npos);
    EXPECT_TRUE(readBack.find("stale") == std::string::npos);
    EXPECT_EQ(Window()->Jobs(), (std::vector<std::uint32_t>{4, 3, 4, 3}));
}

TEST_F(DocumentStudio, UpdateTakesTheNetworksConnections) {
    CRoutaDoc* document = Open();
    Connect(*document, kGuidB, kGuidA);
    document->Update(500, false, false);
    EXPECT_EQ(AudioLinks(*document), kStudioLinks);
    EXPECT_EQ(ClockLinks(*document), kStudioLinks);
}

// The devices an enabler's save names. (Channel selections are left out: the simulated test device describes its
// MIDI plugs as audio plugs, so the patchbay's file gives it two audio inputs more than the device reports.)
std::multiset<std::string> DevicesOf(const std::string& text) {
    std::multiset<std::string> found;
    for (const char* marker : {"GUID=\""}) {
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            const std::size_t start = at + std::strlen(marker);
            found.insert(marker + text.substr(start, text.find_first_of("\"<", start) - start));
        }
    }
    return found;
}

// The network's links by device and plug type, as many as there are.
std::multiset<std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>> LinksByDevice(
    const std::set<tarn_test::Connection>& live) {
    std::multiset<std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>> links;
    for (const auto& c : live) links.emplace(std::get<0>(c), std::get<2>(c), std::get<4>(c));
    return links;
}

TEST_F(DocumentStudio, TheModelsLinksAppliedAreExactlyTheNetworksAndUpdateKeepsThem) {
    CRoutaDoc* document = Open(nullptr, false, true);
    Connect(*document, kGuidB, kGuidA);
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    const std::string path = home() + "/enabler.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(path.c_str()));
    // The enabler's own save holds exactly the model's two links, audio and word clock, from B to A.
    const std::string saved = fileText(path);
    std::size_t patches = 0;
    for (std::size_t at = saved.find("<Patch "); at != std::string::npos; at = saved.find("<Patch ", at + 1)) ++patches;
    EXPECT_EQ(patches, 2u);
    const auto links = LinksByDevice(connections());
    ASSERT_EQ(links.size(), 2u);
    for (const auto& [from, to, type] : links) {
        EXPECT_EQ(from, kGuidB);
        EXPECT_EQ(to, kGuidA);
    }
    document->Update(500, false, false);
    EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidB, 0, kGuidA, 0}}));
    EXPECT_EQ(ClockLinks(*document), (std::set<ModelLink>{{kGuidB, 0, kGuidA, 0}}));
}

// The computer's one clock output drawn to both devices: the network clocks each on a clock output of the computer's
// of its own, made for the one the file names, and the read-backs of Apply and Update show the one output again,
// feeding both, each link once.
TEST_F(DocumentStudio, TheComputerClockingBothDevicesKeepsItsOneOutputFeedingBothThroughApplyAndUpdate) {
    CRoutaDoc* document = Open(nullptr, false, true);
    CTarnAppMgr& manager = document->GetManager();
    CTarnWClkNode* computer = manager.SearchAudioNode(0)->GetWClkNode();
    for (std::uint64_t guid : {kGuidA, kGuidB}) {
        CTarnWClkPlug* input = manager.SearchAudioNode(guid)->GetWClkNode()->GetWClkIn(0);
        EXPECT_EQ(manager.WClkConnect(computer->GetWClkOut(0), input), 0);
    }
    const std::set<ModelLink> drawn{{0, 0, kGuidA, 0}, {0, 0, kGuidB, 0}};
    ASSERT_EQ(ClockLinks(*document), drawn);
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    for (std::uint64_t guid : {kGuidA, kGuidB}) {
        std::vector<VelmorTarn::ITarnPlug*> feeding;
        plug(device(guid), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock)->getConnections(feeding);
        ASSERT_EQ(feeding.size(), 1u) << std::hex << guid;
        EXPECT_TRUE(feeding.front()->getParentDevice()->isStreamingDriver()) << std::hex << guid;
    }
    // One output, each link on it once.
    const auto clockOutputs = [&] { return manager.SearchAudioNode(0)->GetWClkNode()->GetOutPlugNum(); };
    const auto records = [&] {
        return manager.SearchAudioNode(0)->GetWClkNode()->GetWClkOut(0)->GetNumberOfConnection();
    };
    EXPECT_EQ(ClockLinks(*document), drawn) << "applied";
    EXPECT_EQ(clockOutputs(), 1u) << "applied";
    EXPECT_EQ(records(), 2u) << "applied";
    document->Update(500, false, false);
    EXPECT_EQ(ClockLinks(*document), drawn) << "updated";
    EXPECT_EQ(clockOutputs(), 1u) << "updated";
    EXPECT_EQ(records(), 2u) << "updated";
}

TEST_F(DocumentStudio, ApplyingTheUneditedNetworkLeavesTheEnablersDevicesAndLinks) {
    const std::string before = home() + "/before.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(before.c_str()));
    const auto linksBefore = LinksByDevice(connections());
    CRoutaDoc* document = Open();
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_EQ(LinksByDevice(connections()), linksBefore);
    const std::string after = home() + "/after.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(after.c_str()));
    EXPECT_EQ(DevicesOf(fileText(after)), DevicesOf(fileText(before)));
}

// The note comes once in a run of the program: the same studio opened again (New, a file of it, Reload) keeps
// every device and says nothing more.
TEST_F(DocumentStudio, ANetworkWithMoreDevicesThanAllowedIsKeptWithANoteOnceARun) {
    CTarnAppMgr::ForgetTooManyDevicesNote();
    // One bus may hold two devices: the studio has three, the computer among them.
    writeFile("/Applications/Tarn Tools/TarnRouta.app/Contents/Resources/TarnRouta.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>NUMMAXNODES</key>"
              "<string>2</string></dict></plist>\n");
    CRoutaDoc* document = Open();
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(70)}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Note);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));

    const std::string saved = home() + "/studio.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(saved.c_str()));
    FSSpec file = SpecOf(saved);
    document = Open(&file);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    document = Open(nullptr, false, true);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    document->Update(500, false, false);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(70)}));
}

struct ClockCase {
    const char* name;
    const char* wrapperText;
    const char* firstLine;
};

class ClockStateAlert : public DocumentStudio, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockStateAlert, NamesTheDeviceBetweenTheFirstTwoQuotesInASentence) {
    CRoutaDoc* document = Open();
    platform::answerer::reset();
    unsigned char text[256] = {0};
    std::strncpy(reinterpret_cast<char*>(text), GetParam().wrapperText, 255);
    document->TarnRestoreDeviceClockStateWrong(text);
    ASSERT_EQ(Alerts(), (std::vector<std::string>{std::string(GetParam().firstLine) +
                                                   "\rCheck the device's clock settings and try again."}));
    EXPECT_EQ(platform::answerer::asked().back().icon, platform::AlertIcon::Caution);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClockStateAlert,
    ::testing::Values(ClockCase{"Quoted", "The clock state of 'QD4 Studio' is wrong ('x')",
                                "The word clock state of a device is wrong (QD4 Studio)"},
                      ClockCase{"EmptyName", "Clock state of '' is wrong",
                                "The word clock state of a device is wrong (unknown device)"},
                      ClockCase{"EnablersUnknown", "Device '(Unknown)'\n Failed to set this node as a wordclock slave.",
                                "The word clock state of a device is wrong (unknown device)"},
                      ClockCase{"OneQuote", "Clock state of 'QD4 is wrong",
                                "The word clock state of a device is wrong (unknown device)"},
                      ClockCase{"NoQuote", "Clock state is wrong",
                                "The word clock state of a device is wrong (unknown device)"}),
    [](const ::testing::TestParamInfo<ClockCase>& param) { return std::string(param.param.name); });

TEST_F(DocumentStudio, ApplyStopsWhenAPreApplyCheckFails) {
    CRoutaDoc* document = Open(nullptr, false, true);
    // Audio without a word-clock link fails the model's check.
    CTarnAppMgr& manager = document->GetManager();
    ASSERT_EQ(manager.AudioConnect(manager.SearchAudioNode(kGuidB)->GetAudioOut(0),
                                   manager.SearchAudioNode(kGuidA)->GetAudioIn(0)),
              0);
    platform::answerer::reset();
    document->Apply(1000);
    // Both test devices show "Tarn Test Node": the GUID tells which. Both lack a clock cable; the alert names B, the
    // slave no cable feeds, not A, the master (A clocks B on the network), which runs on its own clock.
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"A device carries audio but its word clock is not connected.\r"
                                                  "Tarn Test Node (GUID 4c7e150000000002)"}));
    EXPECT_TRUE(application.commands.empty());
    EXPECT_EQ(connections().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(home() + "/Tarn/applytemp.tnc"));
}

// Names that read alike to a person are told apart by their GUIDs, also where their bytes differ: the same word
// in precomposed Hangul and in conjoining jamo.
TEST_F(DocumentStudio, ANameThatReadsLikeAnothersInOtherBytesIsNamedWithItsGuid) {
    CRoutaDoc* document = Open(nullptr, false, true);
    CTarnAppMgr& manager = document->GetManager();
    const std::string hangul = "\xEB\xA6\xAC\xEB\x93\xAC";  // "리듬"
    const std::string jamo = "\xE1\x84\x85\xE1\x85\xB5\xE1\x84\x83\xE1\x85\xB3\xE1\x86\xB7";
    manager.SearchAudioNode(kGuidA)->SetNickname(DupXMLstr(hangul.c_str()));
    manager.SearchAudioNode(kGuidB)->SetNickname(DupXMLstr(jamo.c_str()));
    ASSERT_EQ(manager.AudioConnect(manager.SearchAudioNode(kGuidB)->GetAudioOut(0),
                                   manager.SearchAudioNode(kGuidA)->GetAudioIn(0)),
              0);
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"A device carries audio but its word clock is not connected.\r" +
                                                  jamo + " (Tarn Test Node, GUID 4c7e150000000002)"}));
}

}  // namespace
}  // namespace document_test
