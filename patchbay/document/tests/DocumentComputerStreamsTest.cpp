// A document that connects outputs of a KSV and of a test device to the computer, applied on the simulated studio:
// the computer listens to each output where the device sends it, on the channel of the device stream that
// carries it and at the place the device reports there. A KSV sends everything on one stream, each output at its
// own place; a test device sends outputs 1-8 on one stream and 9-16 on another, each numbered from 0 again.
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ComputerListening.h"
#include "DocumentStudio.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnWClkNode.h"

namespace document_test {
namespace {

using tarn_test::kGuidA;

constexpr std::uint64_t kKsv = 0x4C7E1500000000C1ull;

class DocumentComputerStreams : public DocumentStudio {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kKsv}, fwsim::TestNode{.guid = kGuidA}));
    }
};

TEST_F(DocumentComputerStreams, ApplyConnectsEachOutputToTheComputerWhereTheDeviceSendsIt) {
    CRoutaDoc* document = Open();
    CRoutaDoc::SetPortNameCheck([] {});
    CTarnAppMgr& manager = document->GetManager();
    CTarnAudioNode* computer = manager.SearchAudioNode(0);
    CTarnAudioNode* ksv = manager.SearchAudioNode(kKsv);
    CTarnAudioNode* testDevice = manager.SearchAudioNode(kGuidA);
    ASSERT_NE(computer, nullptr);
    ASSERT_NE(ksv, nullptr);
    ASSERT_NE(testDevice, nullptr);
    // The KSV's outputs 1 and 3, the test device's 2 and 10, each to an input of the computer; the KSV clocks the
    // test device and the computer.
    const std::tuple<CTarnAudioNode*, std::uint32_t, std::uint32_t> links[] = {
        {ksv, 0, 0}, {ksv, 2, 1}, {testDevice, 1, 2}, {testDevice, 9, 3}};
    for (const auto& [device, output, input] : links) {
        ASSERT_EQ(manager.AudioConnect(device->GetAudioOut(output), computer->GetAudioIn(input)), 0) << output;
    }
    for (CTarnAudioNode* follower : {testDevice, computer}) {
        ASSERT_EQ(manager.WClkConnect(ksv->GetWClkNode()->GetWClkOut(0), follower->GetWClkNode()->GetWClkIn(0)), 0);
    }

    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});

    // Four outputs, each heard at a place of its own.
    std::set<std::pair<UInt32, UInt32>> places;
    for (std::uint64_t guid : {kKsv, kGuidA}) {
        for (const tarn_test::Heard& heard : tarn_test::heardFrom(net().streamDevice(), device(guid))) {
            EXPECT_EQ(heard.listeners, 1u) << heard.output;
            EXPECT_EQ(heard.listened, heard.sent) << heard.output;
            places.emplace(heard.listened.channel, heard.listened.place);
        }
    }
    EXPECT_EQ(places.size(), std::size(links));
}

}  // namespace
}  // namespace document_test
