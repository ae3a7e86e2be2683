// The menu application on a simulated studio: the enabler's service over the studio's bus, a bus container on it,
// and either the Devices menu in a menu bar of its own or the whole main menu; a device's Connect or Disconnect
// entry chosen as a person chooses it. The warning windows a test opened are closed at the end.
#pragma once

#include <filesystem>
#include <ios>
#include <memory>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "MainMenu.h"
#include "Preferences.h"
#include "ShownWarnings.h"
#include "SimulatedStudioFixture.h"

namespace tarn_test {

class MenusOnStudioFixture : public SimulatedStudioFixture {
protected:
    ~MenusOnStudioFixture() override {
        endApplication();
        closeShownWarnings();
    }

    // The application ended: the Devices menu before the container it shows; the main menu after it, as the
    // application ends; then the service given back.
    void endApplication() {
        m_menu.reset();
        m_container.reset();
        m_mainMenu.reset();
        if (m_service != nullptr) VelmorTarn::releaseCMS();
        m_service = nullptr;
    }

    // The studio on the bus, with HOME's "Tarn" folder for the hand-off file, and the container over it.
    void startStudio(fwsim::SimNetwork network) {
        startNetwork(std::move(network));
        startApplication();
    }
    // The container over the studio on the bus, as the application makes it at start.
    void startApplication() {
        std::filesystem::create_directories(home() + "/Tarn");
        m_service = VelmorTarn::createtCMS();
        m_container = std::make_unique<CTarnBusContainer>(m_service);
    }
    // The Devices menu over the container, in a menu bar of its own.
    void attachDevicesMenu() {
        m_menu = std::make_unique<ConnectionMenu>();
        m_menu->setMenuBar(&m_bar, nullptr);
        m_menu->setCTarnBusContainer(m_container.get(), m_service);
    }
    // The whole main menu over the container, its Devices menu among the others.
    void buildMainMenu() { m_mainMenu = std::make_unique<MainMenu>(m_container.get(), m_service); }

    ConnectionMenu& connectionMenu() { return m_mainMenu ? *m_mainMenu->connectionMenu() : *m_menu; }
    ConnectionMenuDeviceListItem& item(UInt64 guid) { return *connectionMenu().items().at(guid); }
    VelmorTarn::ITarnDevice* device(UInt64 guid) { return item(guid).device(); }
    // Devices > <device> > Connect to Mac (or Disconnect), as a person chooses it.
    void choose(UInt64 guid, bool connect) {
        ConnectionMenuDeviceListItem& entry = item(guid);
        emit entry.deviceMenu()->aboutToShow();
        QAction* action = connect ? entry.connectEntry() : entry.disconnectEntry();
        ASSERT_TRUE(action->isEnabled()) << std::hex << guid;
        action->trigger();
    }

    // Help > Preferences..., the rate chosen in its list, as a person chooses it: it is offered, and the network
    // then runs at it.
    void chooseRate(UInt32 rate) {
        m_mainMenu->helpMenu()->actions().front()->trigger();
        QComboBox* combo = m_mainMenu->preferences()->sampleRate;
        const int index = combo->findText(QString::number(rate));
        ASSERT_GE(index, 0) << rate << " is not offered";
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        ASSERT_EQ(m_container->getSampleRate(), rate);
    }

    VelmorTarn::ItCMS* m_service = nullptr;
    std::unique_ptr<CTarnBusContainer> m_container;
    QMenuBar m_bar;
    std::unique_ptr<ConnectionMenu> m_menu;
    std::unique_ptr<MainMenu> m_mainMenu;
};

}  // namespace tarn_test
