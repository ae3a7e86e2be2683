// File > Load configuration in the menu application where a device leaves the bus once the load has disconnected
// the network: the network the person had joined is put back but for that device, and the failure's window says so
// on its last lines, naming the device and why. A studio of two KSVs and a VTR08 between them, the first KSV and the
// VTR08 joined to the computer. What the devices send, what the computer's streams are on and what the resource
// manager holds are read off the simulated bus; the Devices menu and the hand-off file follow. (A load that fails
// with every device still there is put back whole: BroadcastTruckStudioTest.cpp.)
#include <regex>
#include <string>
#include <vector>

#include "BusView.h"
#include "FileText.h"
#include "MenusOnStudioFixture.h"
#include "fwsim/bus/Faults.h"

namespace tarn_test {
namespace {

constexpr UInt64 kStage = 0x4C7E15F0000E0001ull;  // a KSV, joined
constexpr UInt64 kVtr08 = 0x7A300800000E0001ull;  // joined, and leaves
constexpr UInt64 kBooth = 0x4C7E15F0000E0002ull;  // a KSV, last: the root, which keeps the resource registers

class LoadPutBackOnStudio : public MenusOnStudioFixture {
protected:
    void SetUp() override {
        startStudio(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kStage, .nickname = "Stage"},
                                                       fwsim::VTR08Device{.guid = kVtr08},
                                                       fwsim::KsvDevice{.guid = kBooth, .nickname = "Booth"}));
        buildMainMenu();
    }

    BusView busView() { return busViewOf(net()); }
    bool sends(UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid && node->model() != nullptr) return !node->model()->transmitting().empty();
        return false;
    }
    // The Patch elements of the hand-off file.
    std::vector<std::string> handedOffLinks() const {
        const std::string text = fileText(home() + "/Tarn/cmsave.tnc");
        static const std::regex kPatch("<Patch [^>]*>");
        std::vector<std::string> links;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kPatch); it != std::sregex_iterator(); ++it)
            links.push_back(it->str());
        return links;
    }
};

TEST_F(LoadPutBackOnStudio, ADeviceThatLeavesDuringTheLoadIsNamedAndTheRestIsPutBack) {
    // The bus as the Stage joined alone leaves it: what the put-back is to give back.
    choose(kStage, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const BusView stageAlone = busView();
    const std::vector<std::string> stageLinks = handedOffLinks();
    ASSERT_FALSE(stageLinks.empty());
    choose(kVtr08, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    ASSERT_TRUE(sends(kVtr08));
    const std::string path = home() + "/Tarn/studio.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));

    // Once the load has stopped the Stage's streams, the VTR08 leaves instead of answering.
    net().faults().add(fwsim::FaultRule::leave().onNode(kVtr08).onlyWhile([this] { return !sends(kStage); }));
    EXPECT_FALSE(m_mainMenu->doLoad(QString::fromStdString(path), false));

    const std::string lastLines =
        "\nVTR08 (GUID 7a300800000e0001) could not be put back: it is no longer on the bus.\n"
        "The rest of the network was put back as it was before the load.";
    const std::vector<std::string> windows = shownWarnings();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(windows.front().ends_with(lastLines)) << windows.front();
    EXPECT_EQ(busView(), stageAlone);
    EXPECT_TRUE(item(kStage).device()->isConnected());
    EXPECT_FALSE(connectionMenu().items().contains(kVtr08));
    EXPECT_EQ(handedOffLinks().size(), stageLinks.size());
}

}  // namespace
}  // namespace tarn_test
