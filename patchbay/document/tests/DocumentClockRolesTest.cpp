// Documents saved and opened again in the main window: the word-clock panel shows the roles and the clock cables the
// file holds. A file keeps the roles as its word-clock cables; a box no cable touches is a slave of no master.
#include <map>
#include <set>
#include <string>
#include <utility>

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

}  // namespace
}  // namespace document_test
