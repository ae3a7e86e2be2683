// Each property dialog bundle on its simulated device: loaded the way the menu application loads it, bound to
// the enabler's device, a choice in a channel list reaches the device, and a name typed reaches the device's memory
// whole, or is refused with a message before anything is written where the device cannot keep it whole.
#include <cstdio>
#include <ostream>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "CPlugInManager.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "CouplaProperties.h"
#include "MainMenu.h"
#include "NicknameCases.h"
#include "Preferences.h"
#include "PropertyDialogLoader.h"
#include "ServiceStudioFixture.h"
#include "SimulatedDeviceNames.h"

namespace tarn_test {
namespace {

struct StudioCase {
    const char* name;
    const char* model;
    UInt64 guid;
    const char* params;
    const char* caption;
    unsigned firstItem;
    unsigned secondItem;
    // The bytes of a nickname the device's memory keeps: the HB7 family's 32-byte field holds a name and the NUL
    // that ends it, the VTR08's is filled whole.
    std::size_t nicknameBytes;
};

// ctest names stay readable and stable.
[[maybe_unused]] void PrintTo(const StudioCase& tested, std::ostream* out) { *out << tested.name; }

unsigned selectedAnalog(VelmorTarn::ITarnDevice* device, const char* typeKey, const char* selectionKey) {
    std::string types;
    std::string selection;
    device->getHALProperty(typeKey, types);
    device->getHALProperty(selectionKey, selection);
    unsigned count = 0;
    for (std::size_t i = 0; i < types.size() && i < selection.size(); ++i)
        if (types[i] == 'A' && selection[i] != '-') ++count;
    return count;
}

std::string guidText(UInt64 guid) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(guid));
    return text;
}

QDialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if ((widget->objectName() == "PropertiesDialog" || widget->objectName() == "ControlPanel") &&
            widget->isVisible()) return qobject_cast<QDialog*>(widget);
    return nullptr;
}

class GuiPluginStudioTest : public ServiceStudioFixture, public ::testing::WithParamInterface<StudioCase> {
protected:
    GuiPluginStudioTest() {
        installStagedBundles("/Library/Application Support/Tarn/GUI");
        platform::answerer::reset();
    }
    ~GuiPluginStudioTest() override {
        releasePropertyDialog(plugin);
        platform::answerer::reset();
    }

    void startStudio() {
        startService(fwsim::SimNetwork::fromScenarioText(
            std::string(R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": ")") +
            GetParam().model + R"(", "guid": ")" + guidText(GetParam().guid) + R"(", "params": {)" +
            GetParam().params + "}}]}]}"));
    }
    // The nickname the device's own memory holds.
    std::string nameInTheDevice() { return nicknamesOnTheDevices(net())[GetParam().guid]; }

    IHALGUIPlugin* plugin = nullptr;
};

TEST_P(GuiPluginStudioTest, TheDialogLoadsForItsDeviceAndAChoiceReachesIt) {
    startStudio();
    VelmorTarn::ITarnDevice* device = this->device(GetParam().guid);
    ASSERT_NE(device, nullptr);

    CPlugInManager manager = makePropertyDialogPlugInManager();
    ASSERT_TRUE(attemptToCreatePluginPropertiesDialog(manager, device, m_service->getApplicationProperties(), plugin));
    plugin->show();
    QDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), GetParam().caption);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("deviceName")->text(),
              QString::fromStdString(device->getNameString(VelmorTarn::kNameStringNickName)));

    auto* inputs = dialog->findChild<QComboBox*>("inputChannels");
    ASSERT_GE(inputs->count(), 2);
    emit inputs->activated(0);
    EXPECT_EQ(selectedAnalog(device, "audioInputChanMask", "selInputChanMask"), GetParam().firstItem);
    EXPECT_EQ(inputs->currentIndex(), 0);
    emit inputs->activated(1);
    EXPECT_EQ(selectedAnalog(device, "audioInputChanMask", "selInputChanMask"), GetParam().secondItem);
    EXPECT_EQ(inputs->currentIndex(), 1);
}

// Each case of the model's limit typed into "Name", then Close: a name the device keeps whole reaches its memory
// and the dialog closes; a longer one is refused with a message saying how many bytes it takes and how many the
// device keeps, the dialog stays with the name chosen, and the device keeps the name it had.
TEST_P(GuiPluginStudioTest, ANameTypedReachesTheDeviceWholeOrIsRefusedBeforeAnythingIsWritten) {
    startStudio();
    VelmorTarn::ITarnDevice* device = this->device(GetParam().guid);
    ASSERT_NE(device, nullptr);
    CPlugInManager manager = makePropertyDialogPlugInManager();
    ASSERT_TRUE(attemptToCreatePluginPropertiesDialog(manager, device, m_service->getApplicationProperties(), plugin));
    for (const NicknameCase& c : nicknameCasesAt(GetParam().nicknameBytes)) {
        SCOPED_TRACE(c.what);
        platform::answerer::reset();
        plugin->show();
        QDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        const std::string before = nameInTheDevice();
        auto* name = dialog->findChild<QLineEdit*>("deviceName");
        // Typed over the old name: the field takes what typing gives it.
        name->selectAll();
        name->insert(QString::fromStdString(c.name));
        dialog->findChild<QPushButton*>("closeButton")->click();
        if (c.fits()) {
            EXPECT_EQ(nameInTheDevice(), c.name);
            EXPECT_TRUE(platform::answerer::asked().empty());
            EXPECT_FALSE(dialog->isVisible());
            continue;
        }
        EXPECT_EQ(nameInTheDevice(), before);
        ASSERT_EQ(platform::answerer::asked().size(), 1u);
        EXPECT_EQ(platform::answerer::asked()[0].text,
                  "The name \"" + c.name + "\" takes " + std::to_string(c.name.size()) +
                      " bytes, and the device keeps " + std::to_string(GetParam().nicknameBytes) +
                      ": it would be cut on the device. Shorten it, then click Close.");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(name->text().toStdString(), c.name);
        EXPECT_EQ(name->selectedText(), name->text());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, GuiPluginStudioTest,
    ::testing::Values(StudioCase{"qd4", "hb7", 0x4C7E1500000000D4ull, R"("profile": "qd4")", "QD4 Configuration", 2, 4,
                                 31},
                      StudioCase{"wv9", "hb7", 0x4C7E1500000000F9ull, R"("profile": "wv9", "hostSerial": false)",
                                 "TarnWV9 Configuration", 2, 4, 31},
                      StudioCase{"vtr08", "vtr08", 0x7A30080000000001ull, "", "Control Panel", 2, 4, 32},
                      StudioCase{"rj6", "hb7", 0x4C7E1500000000E6ull, R"("profile": "rj6")", "RJ6 Configuration", 2, 4,
                                 31},
                      StudioCase{"zk16", "hb7", 0x4C7E150000120001ull, R"("profile": "zk16")",
                                 "ZK16-Tarn Configuration", 8, 16, 31}),
    [](const auto& tested) { return std::string(tested.param.name); });

// "Properties" in a device's submenu of the Devices menu loads the dialog of its model, bound to that device and
// titled after the menu's label; the item keeps the plug-in until it goes. The menu application's bus container
// takes the service's bus managers itself.
class DevicesMenuPropertiesTest : public ServiceStudioFixture {
protected:
    DevicesMenuPropertiesTest() { installStagedBundles("/Library/Application Support/Tarn/GUI"); }
};

TEST_F(DevicesMenuPropertiesTest, PropertiesOfTheQD4OpensItsDialogBoundToTheDevice) {
    constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
    startNetwork(fwsim::SimNetwork::fromScenarioText(
        R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "hb7", "guid": ")" + guidText(kQD4) +
        R"(", "params": {"profile": "qd4"}}]}]})"));
    CTarnBusContainer container(m_service);
    QMenuBar bar;
    {
        ConnectionMenu menu;
        menu.setMenuBar(&bar, nullptr);
        menu.setCTarnBusContainer(&container, m_service);
        ConnectionMenuDeviceListItem& item = *menu.items().at(kQD4);
        emit item.deviceMenu()->aboutToShow();
        item.propertiesEntry()->trigger();
        ASSERT_NE(item.m_guiPlugin, nullptr);
        QDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), item.label() + " Properties");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("deviceName")->text(),
                  QString::fromStdString(item.device()->getNameString(VelmorTarn::kNameStringNickName)));
    }
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(DevicesMenuPropertiesTest, ThroughTheMenuBarTheQD4sPropertiesOpenWithPreferencesAtHand) {
    constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
    startNetwork(fwsim::SimNetwork::fromScenarioText(
        R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "hb7", "guid": ")" + guidText(kQD4) +
        R"(", "params": {"profile": "qd4"}}]}]})"));
    auto container = std::make_unique<CTarnBusContainer>(m_service);
    auto mainMenu = std::make_unique<MainMenu>(container.get(), m_service);
    QMenuBar* bar = mainMenu->menuBar();
    ASSERT_EQ(bar->actions().back()->menu(), mainMenu->connectionMenu()->devicesMenu());

    ConnectionMenuDeviceListItem& item = *mainMenu->connectionMenu()->items().at(kQD4);
    emit item.deviceMenu()->aboutToShow();
    item.propertiesEntry()->trigger();
    QDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), item.label() + " Properties");

    // "Help" stands before "&Devices" and opens the Preferences beside the dialog.
    QMenu* help = mainMenu->helpMenu();
    EXPECT_EQ(bar->actions().at(bar->actions().size() - 2)->menu(), help);
    help->actions().front()->trigger();
    EXPECT_TRUE(mainMenu->preferences()->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(mainMenu->preferences()->clockSource->count(), 2);  // the computer and the QD4

    // As the application ends: the container first, then the menus with the dialog's plug-in.
    container.reset();
    mainMenu.reset();
    EXPECT_EQ(shownDialog(), nullptr);
}

}  // namespace
}  // namespace tarn_test
