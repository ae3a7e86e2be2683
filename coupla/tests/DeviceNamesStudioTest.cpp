// The Devices menu on the nine-device studio, whose two ZK16 cards and two of its three KSVs nobody named: each
// device reads apart from the others (a device that reads like another adds its GUID), and "Properties" is offered
// to the devices whose model has a property dialog (the ZK16s, the VTR08, the WV9), not to the KSVs, the test node
// or the board no plug-in drives.
#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "MenusOnStudioFixture.h"

namespace tarn_test {
namespace {

class DeviceNamesOnStudio : public MenusOnStudioFixture {
protected:
    DeviceNamesOnStudio() { installStagedBundles("/Library/Application Support/Tarn/GUI"); }

    // Each device's entry, with " +Properties" where its submenu offers the item.
    std::vector<std::string> entries() {
        std::vector<std::string> lines;
        for (const auto& [guid, item] : connectionMenu().items())
            lines.push_back(item->deviceEntry()->text().toStdString() +
                            (item->propertiesEntry() != nullptr ? " +Properties" : ""));
        return lines;
    }
};

TEST_F(DeviceNamesOnStudio, EveryDeviceReadsApartAndOnlyDevicesWithADialogOfferProperties) {
    startStudio(fwsim::SimNetwork::fromScenarioFile(TARN_ALL_S400_STUDIO_SCENARIO));
    attachDevicesMenu();
    EXPECT_EQ(entries(), (std::vector<std::string>{"Click", "WV9 +Properties", "ZK16 (4c7e15000b120001) +Properties",
                                                   "ZK16 (4c7e15000b120002) +Properties", "KSV Device (Front Desk)",
                                                   "KSV Device (KSV) (4c7e15f0000b0102)",
                                                   "KSV Device (KSV) (4c7e15f0000b0103)", "VTR08 +Properties"}));

    // A ZK16's dialog is captioned as its entry reads.
    ConnectionMenuDeviceListItem& zk16 = item(0x4C7E15000B120002ull);
    emit zk16.deviceMenu()->aboutToShow();
    zk16.propertiesEntry()->trigger();
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->windowTitle() == "ZK16 (4c7e15000b120002) Properties";
    }));
}

}  // namespace
}  // namespace tarn_test
