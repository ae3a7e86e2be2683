// Documents saved and opened again in the main window: the word-clock panel shows the roles and the clock cables the
// file holds. A file keeps the roles as its word-clock cables; a box no cable touches is a slave of no master. A new
// document's boxes show the network's roles without its cables, and no slave a master's number.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MainWindowStudio.h"
#include "RoutaAppCommands.h"
#include "RoutaCommandRecords.h"

namespace document_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;

// What the person did with the document the network opened as, before saving it.
struct SavedDocument {
    const char* name;
    bool clockCabled;       // A's word clock feeds B on the network the patchbay starts on
    bool aSaysItIsMaster;   // A runs on its own clock and says so
    bool deleteA;           // the person deletes A's box (Device menu, Delete)
};

class DocumentClockRoles : public MainWindowStudio, public testing::WithParamInterface<SavedDocument> {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
        if (GetParam().clockCabled) connectStudio();
        if (GetParam().aSaysItIsMaster) script(kGuidA).halProperties["IsWordClockMaster"] = "On";
    }
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
    }
    void SaveAs(const std::string& name) {
        platform::answerer::queue(platform::Answer::file(home() + "/" + name));
        document->ObeyCommand(cmd_SaveAs, nullptr);
    }
};

TEST_P(DocumentClockRoles, AReopenedDocumentShowsTheRolesAndClockCablesItWasSavedWith) {
    const SavedDocument& saved = GetParam();
    if (saved.deleteA) {
        SDisposeNodeParam record;
        record.node = document->GetManager().SearchAudioNode(kGuidA);
        ASSERT_NE(record.node, nullptr);
        window->ProcessCommand(cmd_RoutaRemoveNode, &record);
    }
    const std::map<std::uint64_t, std::string> roles = ClockCaptions();
    const std::set<std::pair<std::uint64_t, std::uint64_t>> cables = ClockCables();
    if (saved.deleteA) {
        // As the person saw the document: no box is master, none is any master's slave.
        for (const auto& [guid, caption] : roles) EXPECT_EQ(caption, "SLAVE-0") << std::hex << guid;
    }
    SaveAs("saved.tnc");
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();

    FSSpec file = SpecOf(home() + "/saved.tnc");
    OpenInMainWindow(&file);
    std::map<std::uint64_t, std::string> reopened = ClockCaptions();
    // A device on the network that the file does not hold joins without connections: the slave of no master.
    if (saved.deleteA) {
        EXPECT_EQ(reopened[kGuidA], "SLAVE-0");
        reopened.erase(kGuidA);
    }
    EXPECT_EQ(reopened, roles);
    EXPECT_EQ(ClockCables(), cables);
}

const SavedDocument kSavedDocuments[] = {
    // A, the network's master by its own word, deleted: every box SLAVE-0, no clock cable.
    {"EveryBoxASlaveOfNoMaster", false, true, true},
    // A feeding B's word clock: A MASTER-1, B SLAVE-1, the computer SLAVE-0, one clock cable.
    {"AMasterWithItsClockCable", true, false, false},
};
INSTANTIATE_TEST_SUITE_P(Documents, DocumentClockRoles, testing::ValuesIn(kSavedDocuments),
                         [](const testing::TestParamInfo<SavedDocument>& param) { return std::string(param.param.name); });

// The network a new document is made on, and what the person then draws.
struct NewDocument {
    const char* name;
    bool clockCabled;  // A's word clock feeds B on the network
    std::map<std::uint64_t, std::string> captions;
    std::pair<std::uint64_t, std::uint64_t> audio;  // drawn from the first output of one to the first input of another
    const char* named;                              // the device the word-clock alert names at Apply
};

void PrintTo(const NewDocument& made, std::ostream* out) { *out << made.name; }

class NewDocumentClock : public MainWindowStudio, public testing::WithParamInterface<NewDocument> {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
        if (GetParam().clockCabled) connectStudio();
    }
};

// File > New holds the network's devices without their connections: its boxes show the roles the devices have on
// the network, and, as no clock cable feeds any, no slave carries a master's number. Audio drawn with no clock
// cable is refused at Apply, naming the device that has no clock: the slave, not the master.
TEST_P(NewDocumentClock, NewShowsNoSlaveOfAMasterWithoutItsCableAndApplyNamesTheUnclockedSlave) {
    const NewDocument& made = GetParam();
    OpenInMainWindow(nullptr, true);
    EXPECT_EQ(ClockCables(), (std::set<std::pair<std::uint64_t, std::uint64_t>>{}));
    EXPECT_EQ(ClockCaptions(), made.captions);

    CTarnAppMgr& manager = document->GetManager();
    ASSERT_EQ(manager.AudioConnect(manager.SearchAudioNode(made.audio.first)->GetAudioOut(0),
                                   manager.SearchAudioNode(made.audio.second)->GetAudioIn(0)),
              0);
    const std::set<tarn_test::Connection> before = connections();
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"A device carries audio but its word clock is not connected.\r" +
                                                  std::string(made.named)}));
    EXPECT_EQ(connections(), before);
}

const NewDocument kNewDocuments[] = {
    // A clocks B on the network: A stays master, B and the computer slaves of no master.
    {"ADeviceClocksTheOther",
     true,
     {{0, "SLAVE-0"}, {kGuidA, "MASTER-1"}, {kGuidB, "SLAVE-0"}},
     {kGuidA, kGuidB},
     "Tarn Test Node (GUID 4c7e150000000002)"},
    // Nothing clocks anything: the computer is master, the devices slaves of no master.
    {"TheComputerClocksTheStudio",
     false,
     {{0, "MASTER-1"}, {kGuidA, "SLAVE-0"}, {kGuidB, "SLAVE-0"}},
     {0, kGuidA},
     "Tarn Test Node (GUID 4c7e150000000001)"},
};
INSTANTIATE_TEST_SUITE_P(Networks, NewDocumentClock, testing::ValuesIn(kNewDocuments),
                         [](const testing::TestParamInfo<NewDocument>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
