// A computer with two FireWire interfaces: the patchbay shows the network of the one the enabler manages, and says
// once in a run, as its first document reads the network, which devices on the other interface it does not
// manage, each by its model and GUID.
#include <string>
#include <vector>

#include "DocumentStudio.h"
#include "RoutaAppCommands.h"
#include "TarnAppMgr.h"

namespace document_test {
namespace {

class OtherInterface : public DocumentStudio {
protected:
    void SetUp() override {
        CTarnAppMgr::ForgetDevicesNotManagedNote();
        DocumentStudio::SetUp();
    }
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(R"({"controllers": [
          {"computer": {"guid": "0x000A27000051B001"},
           "nodes": [{"model": "testnode", "guid": "0x4C7E150000000001"},
                     {"model": "testnode", "guid": "0x4C7E150000000002"}]},
          {"computer": {"guid": "0x000A27000051B002"},
           "nodes": [{"model": "hb7", "guid": "0x4C7E15000C120001", "params": {"profile": "zk16"}},
                     {"model": "testnode", "guid": "0x4C7E1500000C00C1", "params": {"modelName": "Second"}}]}]})"));
    }
    void TearDown() override {
        DocumentStudio::TearDown();
        CTarnAppMgr::ForgetDevicesNotManagedNote();
    }
};

TEST_F(OtherInterface, TheFirstDocumentNamesTheDevicesOnTheOtherInterfaceOnceAndShowsTheManagedOnes) {
    CRoutaDoc* document = Open(nullptr, false, true);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(108) + "\rZK16 (GUID 4c7e15000c120001)"
                                                               "\rSecond (GUID 4c7e1500000c00c1)"});
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, tarn_test::kGuidA, tarn_test::kGuidB}));
    platform::answerer::reset();
    document->ObeyCommand(cmd_New, nullptr);
    Open(nullptr, false, true);
    EXPECT_EQ(Alerts(), std::vector<std::string>{}) << "said again";
}

}  // namespace
}  // namespace document_test
