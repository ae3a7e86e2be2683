// A configuration file that names a device the network does not have, opened on the trial's studio: the file's
// placeholder for the absent device stays with its connections, the person is told which of the file's devices
// are not on the network, and the device on the bus that the file does not name gets a box of its own.
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CGUIConnectionView.h"
#include "CNodeView.h"
#include "MainWindowStudio.h"
#include "RoutaAppCommands.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnNodeList.h"

namespace document_test {
namespace {

constexpr std::uint64_t kRJ6 = 0x4C7E1500000A0E61;
constexpr std::uint64_t kQD4 = 0x4C7E1500000A0D41;
constexpr std::uint64_t kMovedRJ6 = 0x001B21000000BEEF;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class TrialStudioFiles : public MainWindowStudio {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_TRIAL_STUDIO_SCENARIO)));
    }
    // The live network's document, its RJ6 feeding a QD4, saved as a configuration; then the same file with the
    // RJ6's GUID changed, as a file made on another studio names it.
    FSSpec SavedWithTheRJ6Moved() {
        CRoutaDoc* live = Open();
        Connect(*live, kRJ6, kQD4);
        platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
        live->ObeyCommand(cmd_SaveAs, nullptr);
        const std::string saved = fileText(home() + "/Studio.tnc");
        EXPECT_NE(saved.find("4c7e1500000a0e61"), std::string::npos) << "the file names the RJ6 by its GUID";
        return FileIn("Moved.tnc", Replaced(saved, "4c7e1500000a0e61", "001b21000000beef"));
    }
    // The GUIDs of the devices the audio panel has a box for.
    std::set<std::uint64_t> AudioBoxes() const {
        std::set<std::uint64_t> boxes;
        auto* panel = dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(kAudioPanel));
        if (panel == nullptr) return boxes;
        for (LPane* pane : panel->GetSubPanes()) {
            if (auto* box = dynamic_cast<CNodeView*>(pane); box != nullptr && box->GetNode() != nullptr) {
                boxes.insert(box->GetNode()->GetGuid());
            }
        }
        return boxes;
    }
    // The live network's devices, the computer aside.
    static std::set<std::uint64_t> NetworkDevices() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager()->getDeviceList(devices, false);
        std::set<std::uint64_t> guids;
        for (VelmorTarn::ITarnDevice* d : devices) {
            if (!d->isStreamingDriver()) guids.insert(d->getGUID());
        }
        return guids;
    }
    static const CTarnNodeList* ListOf(CRoutaDoc& doc, std::uint64_t guid) {
        CTarnAudioNode* audio = doc.GetManager().SearchAudioNode(guid);
        return audio != nullptr ? audio->GetOwner() : nullptr;
    }
};

TEST_F(TrialStudioFiles, AFileNamingADeviceNotOnTheNetworkSaysSoAndEveryDeviceOnTheBusHasABox) {
    FSSpec moved = SavedWithTheRJ6Moved();
    platform::answerer::reset();
    OpenInMainWindow(&moved);

    // Told once, by model and GUID, and of the device on the bus the file does not name.
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(101) + "\rRJ6 (GUID 001b21000000beef)\r" + Message(102) +
                                                 "\rRJ6 (GUID 4c7e1500000a0e61)"});

    // The file's placeholder stays, offline, feeding the QD4 as the file says.
    const CTarnNodeList* placeholder = ListOf(*document, kMovedRJ6);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetStatus(), 0u);
    EXPECT_TRUE(AudioLinks(*document).count(ModelLink{kMovedRJ6, 0, kQD4, 0}));

    // The RJ6 on the bus has a box of its own, online and without connections; so has every device on the bus.
    const CTarnNodeList* live = ListOf(*document, kRJ6);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->GetStatus(), 1u);
    for (const ModelLink& link : AudioLinks(*document)) {
        EXPECT_NE(std::get<0>(link), kRJ6);
        EXPECT_NE(std::get<2>(link), kRJ6);
    }
    const std::set<std::uint64_t> boxes = AudioBoxes();
    for (std::uint64_t guid : NetworkDevices()) EXPECT_TRUE(boxes.count(guid)) << std::hex << guid;
    EXPECT_TRUE(boxes.count(kMovedRJ6));
    EXPECT_FALSE(document->IsModified());
}

// A file of this network's own devices opens as it was saved, without a word and without added boxes.
TEST_F(TrialStudioFiles, AFileOfTheDevicesOnTheNetworkOpensWithoutAWord) {
    CRoutaDoc* live = Open();
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
    live->ObeyCommand(cmd_SaveAs, nullptr);
    const std::set<std::uint64_t> saved = Devices(*live);
    FSSpec file = SpecOf(home() + "/Studio.tnc");
    platform::answerer::reset();
    OpenInMainWindow(&file);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(Devices(*document), saved);
}

}  // namespace
}  // namespace document_test
