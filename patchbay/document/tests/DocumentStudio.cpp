/*
 * Builds the simulated studio that the document tests run on, and reads a document's model back as
 * plain sets that compare in one line. SetUp stages the bundle, registers the texts and installs
 * the document's static hooks before it calls the virtual StartStudio, so a derived fixture can
 * change the network alone. TearDown deletes the open documents first and then clears those hooks.
 * The recording application answers bandwidth commands through callbacks that SetUp points at the
 * live network.
 */
#include "DocumentStudio.h"

#include <fstream>
#include <thread>

#include "BidiIsolation.h"
#include "PatchbayMessages.h"
#include "TarnAppMgr.h"
#include "TarnPlugKinds.h"

namespace document_test {

// Message numbers start at 1 and the table at 0, so Message(70) reads element 69; 0 would wrap to
// the largest index.
std::string Message(int n) { return PatchbayMessageTexts()[static_cast<std::size_t>(n - 1)]; }

bool RecordingApplication::ObeyCommand(CommandT command, void* param) {
    commands.push_back(command);
    if (command == FOUR_CHAR_CODE("CkBW")) {
        // Noted at each check, so the list shows the order of events: Apply leaves 2 and then 0,
        // one check before the disconnecting and one after.
        connectionsAtBandwidthCheck.push_back(countConnections ? countConnections() : 0);
        if (measureBandwidth) bandwidth = measureBandwidth();
    }
    // A non-null param must point at 32 unsigned bits; with a null one the command is only
    // recorded.
    if (command == FOUR_CHAR_CODE("GtBW") && param != nullptr) *static_cast<std::uint32_t*>(param) = bandwidth;
    if (command == cmd_Quit) quitting = AttemptQuit(kAEAsk);
    return true;
}

namespace {
constexpr const char* kPatchbayApp = "/Applications/Tarn Tools/TarnRouta.app";
}  // namespace

void DocumentStudio::SetUp() {
    // The patchbay's bundle with its staged tables (the device table names the streaming driver).
    writeFile(std::string(kPatchbayApp) + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleName</key>"
              "<string>TarnRouta</string></dict></plist>\n");
    installStagedBundles(std::string(kPatchbayApp) + "/Contents/Resources");
    bundle = std::make_unique<TestMainBundle>(kPatchbayApp);
    // A failed assertion leaves SetUp here; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(RegisterPatchbayMessages());
    ASSERT_TRUE(RegisterPatchbayStrings());
    platform::answerer::reset();
    CRoutaDoc::SetProgressWait([] { std::this_thread::yield(); });
    CRoutaDoc::SetWindowMaker(&MakeRecordingMainWindow);
    StartStudio();
    // Set once the network runs: an earlier bandwidth check would record 0 connections and keep
    // 4915.
    application.countConnections = [] { return connections().size(); };
    application.measureBandwidth = [this] { return net().irm().bandwidthAvailable(); };
}

void DocumentStudio::StartStudio() {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = tarn_test::kGuidA},
                                             fwsim::TestNode{.guid = tarn_test::kGuidB}));
    connectStudio();
}

void ThreeTestDevices::StartStudio() {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = tarn_test::kGuidA},
                                             fwsim::TestNode{.guid = tarn_test::kGuidB}, fwsim::TestNode{.guid = kGuidC}));
    connectStudio();
}

// The loop ends only because a deleted document leaves sDocumentList. The documents were given a
// pointer to the application member, so they must go before the fixture does.
void DocumentStudio::TearDown() {
    while (LDocument::sDocumentList.GetCount() > 0) delete *LDocument::sDocumentList.begin();
    CRoutaDoc::SetProgressWait(nullptr);
    CRoutaDoc::SetPortNameCheck(nullptr);
    CRoutaDoc::SetWindowMaker(nullptr);
    platform::answerer::reset();
    bundle.reset();
}

// The caller does not delete the result; TearDown does, through the document list. A new document
// replaces the open one, so an earlier pointer must not be used afterwards.
CRoutaDoc* DocumentStudio::Open(FSSpec* file, bool asTemplate, bool resetNetwork) {
    return new CRoutaDoc(&application, file, asTemplate, resetNetwork);
}

namespace {

template <typename Visit>
void ForEachList(CRoutaDoc& document, Visit visit) {
    CTarnAppMgr& manager = document.GetManager();
    for (std::uint32_t i = 0; i < manager.GetNumberOfInterface(); ++i) {
        CTarnInterfaceList* interface = manager.GetInterfaceList(i);
        // A null interface ends this loop before its first step.
        for (std::uint32_t b = 0; interface != nullptr && b < interface->GetNumberOfBuses(); ++b) {
            for (CTarnNodeList* list = interface->GetBusList(b)->GetRootNode(); list != nullptr;
                 list = list->GetNextNode()) {
                visit(*list);
            }
        }
    }
}

// Walks output plugs only, so a link is found from one end; A's first output feeding B's first
// input gives {A, 0, B, 0}. The set hides a link recorded twice, so a test for duplicates must
// count the plug's connections itself.
template <typename Kind>
std::set<ModelLink> Links(CRoutaDoc& document) {
    std::set<ModelLink> links;
    ForEachList(document, [&](CTarnNodeList& list) {
        const typename Kind::Node* node = Kind::NodeOf(list);
        // Leaves only this visit; the walk goes on with the next list.
        if (node == nullptr) return;
        for (std::uint32_t i = 0; i < Kind::Count(*node, false); ++i) {
            const auto* plug = Kind::PlugOf(*node, false, i);
            for (std::uint32_t r = 0; plug != nullptr && r < plug->GetNumberOfConnection(); ++r) {
                const tag_TarnConnectInfo* peer = plug->GetConnectionPoint(r);
                links.emplace(Kind::GuidOf(list), i, peer->Guid(), peer->plugID);
            }
        }
    });
    return links;
}

}  // namespace

std::set<std::uint64_t> DocumentStudio::Devices(CRoutaDoc& document) {
    std::set<std::uint64_t> devices;
    ForEachList(document, [&](CTarnNodeList& list) { devices.insert(list.GetAudioNode()->GetGuid()); });
    return devices;
}

std::set<ModelLink> DocumentStudio::AudioLinks(CRoutaDoc& document) { return Links<TarnAudioKind>(document); }
std::set<ModelLink> DocumentStudio::ClockLinks(CRoutaDoc& document) { return Links<TarnWClkKind>(document); }

void DocumentStudio::Connect(CRoutaDoc& document, std::uint64_t from, std::uint64_t to) {
    CTarnAppMgr& manager = document.GetManager();
    CTarnAudioNode* out = manager.SearchAudioNode(from);
    CTarnAudioNode* in = manager.SearchAudioNode(to);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(manager.AudioConnect(out->GetAudioOut(0), in->GetAudioIn(0)), 0);
    // Apply refuses a device that carries audio without a word-clock link, so a document meant to
    // load needs both.
    EXPECT_EQ(manager.WClkConnect(out->GetWClkNode()->GetWClkOut(0), in->GetWClkNode()->GetWClkIn(0)), 0);
}

void DocumentStudio::AddTemplateNode(CRoutaDoc& document) {
    SNodeAdditionParam record;
    record.vendorName = "Velmor";
    // Decimal for 0x4C7E15, the top three bytes of the test devices' GUIDs, such as
    // 0x4C7E150000000003.
    record.vendorID = "5013013";
    record.moduleName = "Tarn Test Node";
    record.modelID = "61695";
    record.nickname = "Offline";
    record.currentRate = 48000;
    record.masterRates = 22;
    record.slaveRates = 22;
    record.audioIns = record.audioOuts = record.audioInChannels = record.audioOutChannels = 16;
    record.midiIns = record.midiOuts = 2;
    document.GetManager().NodeAddition(&record);
    document.GetManager().SetPropatylistData(true, true);
}

// Covers the questions since the last answerer reset, so a test interested in one step resets just
// before it.
std::vector<std::string> DocumentStudio::Alerts() {
    std::vector<std::string> texts;
    for (const platform::Question& q : platform::answerer::asked()) {
        if (q.kind == platform::QuestionKind::Alert) texts.push_back(platform::WithoutIsolation(q.text));
    }
    return texts;
}

FSSpec DocumentStudio::FileIn(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // SpecOf looks the file up.
    std::ofstream(home() + "/" + name, std::ios::binary) << text;
    return SpecOf(home() + "/" + name);
}

FSSpec DocumentStudio::SpecOf(const std::string& path) {
    FSRef ref;
    FSSpec fileSpec{};
    // The path must exist: for a missing one the zeroed record is returned and no expectation
    // fails.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr) {
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &fileSpec, nullptr), noErr);
    }
    return fileSpec;
}

}  // namespace document_test
