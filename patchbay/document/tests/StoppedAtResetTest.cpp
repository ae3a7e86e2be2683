// A document that connects a KSV's outputs to the computer, applied on the simulated studio; then a bus reset in
// whose second another bus client takes all the room the streams held: nothing starts again, the computer's streams
// first. At the next tick of the document's timer the person is told which streams stopped and why, the network is
// taken down and read back (the document holds no link that no longer runs), the hand-off file holds no link, and no
// input of the network listens where nothing of it sends.
#include <set>
#include <string>
#include <vector>

#include "BidiIsolation.h"
#include "DocumentStudio.h"
#include "FileText.h"
#include "HeardLinks.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnWClkNode.h"

namespace document_test {
namespace {

constexpr std::uint64_t kKsv = 0x4C7E1500000000C1ull;

class StoppedAtReset : public DocumentStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kKsv})); }
    std::set<tarn_test::HeardLink> Heard() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager()->getDeviceList(devices, false);
        return tarn_test::heardLinks(net(), devices);
    }
    std::string HandOff() const { return fileText(home() + "/Tarn/cmsave.tnc"); }
};

TEST_F(StoppedAtReset, AnotherClientTakingTheRoomIsToldTakenDownAndReadBack) {
    CRoutaDoc* document = Open();
    CRoutaDoc::SetPortNameCheck([] {});
    CTarnAppMgr& manager = document->GetManager();
    CTarnAudioNode* computer = manager.SearchAudioNode(0);
    CTarnAudioNode* ksv = manager.SearchAudioNode(kKsv);
    ASSERT_NE(computer, nullptr);
    ASSERT_NE(ksv, nullptr);
    ASSERT_EQ(manager.AudioConnect(ksv->GetAudioOut(0), computer->GetAudioIn(0)), 0);
    ASSERT_EQ(manager.WClkConnect(ksv->GetWClkNode()->GetWClkOut(0), computer->GetWClkNode()->GetWClkIn(0)), 0);
    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_FALSE(Heard().empty());
    ASSERT_FALSE(AudioLinks(*document).empty());

    net().irm().takeAtNextReset({}, fwsim::IsochResourceManager::kInitialBandwidth);
    net().resetBus();
    pump();
    document->TimerJob(50);

    EXPECT_EQ(Alerts(), std::vector<std::string>{"The bus has no room left for the streams of Streaming Driver and KSV: "
                                                  "another bus client took it at a bus reset, and they stopped."});
    const std::vector<platform::Question>& asked = platform::answerer::asked();
    EXPECT_EQ(asked.empty() ? std::string() : platform::WithoutIsolation(asked.back().detail),
              "No longer connected: KSV. The panels show the network as it is now.\rTo make room, free what other "
              "programs hold on the bus, or connect fewer devices; then connect them again.");
    EXPECT_EQ(AudioLinks(*document), std::set<ModelLink>{});
    EXPECT_EQ(Heard(), std::set<tarn_test::HeardLink>{});
    EXPECT_EQ(HandOff().find("<Patch "), std::string::npos) << HandOff();

    // Told once: the next tick finds nothing more stopped.
    platform::answerer::reset();
    document->TimerJob(50);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace document_test
