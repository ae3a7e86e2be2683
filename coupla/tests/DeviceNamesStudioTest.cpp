// The Devices menu on the nine-device studio, whose two ZK16 cards and two of its three KSVs nobody named: each
// device reads apart from the others (a device that reads like another adds its GUID), and "Properties" is offered
// to the devices whose model has a property dialog (the ZK16s, the VTR08, the WV9), not to the KSVs, the test node
// or the board no plug-in drives.
#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QWidget>

#include "BidiIsolation.h"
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
            lines.push_back(platform::WithoutIsolation(item->deviceEntry()->text().toStdString()) +
                            (item->propertiesEntry() != nullptr ? " +Properties" : ""));
        return lines;
    }
};

TEST_F(DeviceNamesOnStudio, EveryDeviceReadsApartAndOnlyDevicesWithADialogOfferProperties) {
    startStudio(fwsim::SimNetwork::fromScenarioFile(TARN_ALL_S400_STUDIO_SCENARIO));
    attachDevicesMenu();
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"Click", "WV9 +Properties", "ZK16 (GUID 4c7e15000b120001) +Properties",
                                        "ZK16 (GUID 4c7e15000b120002) +Properties", "KSV Device (Front Desk)",
                                        "KSV Device (KSV) (GUID 4c7e15f0000b0102)",
                                        "KSV Device (KSV) (GUID 4c7e15f0000b0103)", "VTR08 +Properties"}));

    // A ZK16's dialog is captioned as its entry reads.
    ConnectionMenuDeviceListItem& zk16 = item(0x4C7E15000B120002ull);
    emit zk16.deviceMenu()->aboutToShow();
    zk16.propertiesEntry()->trigger();
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && platform::WithoutIsolation(window->windowTitle().toStdString()) ==
                                          "ZK16 (GUID 4c7e15000b120002) Properties";
    }));
}

// A KSV named "Ре́жисер", Cyrillic with a combining acute: its entry reads the name whole and is drawn in the font
// that stands the acute on its letter (platform/base/MarkPlacement.h); an entry without such a mark keeps the
// font's own shaping.
TEST_F(DeviceNamesOnStudio, AnEntryWithACombiningMarkIsDrawnWithTheMarkOnItsLetter) {
    const std::string director = "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80";
    startStudio(fwsim::SimNetwork::fromScenarioText(R"({"controllers": [{
        "computer": { "guid": "0x000A270000000001" },
        "nodes": [
          { "model": "ksv", "guid": "0x4C7E15F0000B0101", "params": { "nickname": ")" + director + R"(" } },
          { "model": "hb7", "guid": "0x4C7E1500000000D4", "params": { "profile": "qd4" } } ] }]})"));
    attachDevicesMenu();
    const QAction* named = item(0x4C7E15F0000B0101ull).deviceEntry();
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(platform::WithoutIsolation(named->text().toStdString()), "KSV Device (" + director + ")");
    EXPECT_TRUE(named->font().styleStrategy() & QFont::PreferNoShaping) << "the acute would stand a line higher";
    const QAction* plain = item(0x4C7E1500000000D4ull).deviceEntry();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->font().styleStrategy() & QFont::PreferNoShaping);
}

}  // namespace
}  // namespace tarn_test
