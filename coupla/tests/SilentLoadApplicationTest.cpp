// The whole menu application on a simulated studio when the FireWire network stops answering as a load begins (its
// daemon stopped and given up): the Stage KSV joined through the Devices menu, then File > Load configuration of a
// file joining the Stage and the RJ6, the file dialog answered from the answerer's queue. The load's window says that
// the network has not answered and the application goes on: the event loop is not ended by the load, no start-up
// warning is asked, and the person's Quit then takes the application down in order. And where a failure does end
// the loop (the start-up warning, answered from the queue), the application is taken down as a Quit takes it before
// the warning waits: the network disconnected, the hand-off file emptied, nothing of it left running.
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "CTarnBusContainer.h"
#include "CouplaMain.h"
#include "ETarnException.h"
#include "EventGuard.h"
#include "FileText.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "ShownWarnings.h"
#include "SilentNetwork.h"
#include "SimulatedStudioFixture.h"

namespace tarn_test {
namespace {

constexpr UInt64 kStage = 0x4C7E15F0000E0001ull;
constexpr UInt64 kRj6 = 0x4C7E1500000E0E01ull;

class SilentLoadInTheApplication : public SimulatedStudioFixture {
protected:
    SilentLoadInTheApplication() {
        platform::answerer::reset();
        std::filesystem::create_directories(home() + "/Tarn");
        writeApplicationProperties({{"EnableConsoleDebugOutput", "1"}, {"FileOperationsEnabled", "1"}});
        startNetwork(fwsim::SimNetwork::fromScenarioText(R"({ "controllers": [ {
            "computer": { "guid": "0x000A2700000E0000", "speed": 400 },
            "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000E0001", "params": { "nickname": "Stage" } },
                       { "model": "hb7", "guid": "0x4C7E1500000E0E01", "params": { "profile": "rj6" } } ] } ] })"));
        writeTheFile();
    }
    ~SilentLoadInTheApplication() override {
        closeShownWarnings();
        platform::answerer::reset();
    }
    std::string path() const { return home() + "/Tarn/studio.tnc"; }

    // The file, as an earlier run that joined the Stage and the RJ6 saved it; the network is then disconnected again.
    void writeTheFile() {
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        {
            CTarnBusContainer container(service);
            std::vector<VelmorTarn::ITarnDevice*> devices;
            container.getAllDevices(devices);
            for (VelmorTarn::ITarnDevice* device : devices) {
                if (device->getGUID() == kStage || device->getGUID() == kRj6)
                    container.connectDeviceToStreamingDriver(device, container.streamingDriver(), false, 0, 1);
            }
            ASSERT_TRUE(container.saveConfiguration(QString::fromStdString(path())));
        }
        VelmorTarn::releaseCMS();
    }

    bool sends(UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid && node->model() != nullptr) return !node->model()->transmitting().empty();
        return false;
    }
    // A menu of the application's menu bar by its title.
    static QMenu* menuTitled(const QString& title) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* bar = qobject_cast<QMenuBar*>(window);
            if (bar == nullptr) continue;
            for (QAction* menu : bar->actions())
                if (menu->menu() != nullptr && menu->text() == title) return menu->menu();
        }
        return nullptr;
    }
};

TEST_F(SilentLoadInTheApplication, TheLoadsWindowSaysSoAndTheApplicationGoesOn) {
    bool loadBegun = false;
    net().faults().add(fwsim::FaultRule::timeout().onlyWhile([this, &loadBegun] {
        if (!loadBegun) return false;
        fallSilent(net());
        return true;
    }));
    std::vector<std::string> windows;
    bool stillRunning = false;
    QTimer::singleShot(0, [&] {
        QMenu* devices = menuTitled(QStringLiteral("&Devices"));
        QMenu* file = menuTitled(QStringLiteral("&File"));
        if (devices == nullptr || file == nullptr) return QCoreApplication::quit();
        QMenu* stage = devices->actions().front()->menu();
        emit stage->aboutToShow();
        stage->actions().front()->trigger();  // Connect to Mac
        platform::answerer::queue(platform::Answer::file(path()));
        loadBegun = true;
        file->actions().front()->trigger();  // Load configuration...
        windows = shownWarnings();
        QTimer::singleShot(0, [&] {
            stillRunning = true;
            closeShownWarnings();
            QCoreApplication::quit();
        });
    });

    EXPECT_EQ(couplaMain(*qApp), 0);

    EXPECT_TRUE(stillRunning) << "the load ended the event loop";
    ASSERT_EQ(platform::answerer::asked().size(), 1u) << platform::answerer::asked().back().text;
    EXPECT_EQ(platform::answerer::asked().front().caption, "Load configuration");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front().rfind("Load configuration failed: Failed to load the configuration from file path:\n" +
                                        path() + "\nThe simulated FireWire network has not answered.\n",
                                    0),
              0u)
        << windows.front();
}

// A failure escapes a slot with the Stage and the RJ6 joined: the warning is answered, and by then the application has
// disconnected the network and emptied the hand-off file, as a Quit does; the devices send nothing afterwards.
TEST_F(SilentLoadInTheApplication, AFailureThatEndsTheLoopTakesTheApplicationDownBeforeTheWarning) {
    bool sentWhileRunning = false;
    std::string handedOffWhileRunning;
    QTimer::singleShot(0, [&] {
        QMenu* devices = menuTitled(QStringLiteral("&Devices"));
        if (devices == nullptr) return QCoreApplication::quit();
        for (QAction* entry : devices->actions()) {
            if (entry->menu() == nullptr) continue;
            emit entry->menu()->aboutToShow();
            entry->menu()->actions().front()->trigger();  // Connect to Mac
        }
        sentWhileRunning = sends(kStage) && sends(kRj6);
        handedOffWhileRunning = fileText(home() + "/Tarn/cmsave.tnc");
        runGuarded([] { throw VelmorTarn::ETarnCommsException(); });
    });

    couplaMain(*qApp);

    ASSERT_TRUE(sentWhileRunning);
    ASSERT_NE(handedOffWhileRunning.find("<Patch "), std::string::npos);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked().front().caption, "Device Configuration Warning");
    EXPECT_FALSE(sends(kStage));
    EXPECT_FALSE(sends(kRj6));
    EXPECT_EQ(fileText(home() + "/Tarn/cmsave.tnc"), "");
}

}  // namespace
}  // namespace tarn_test
