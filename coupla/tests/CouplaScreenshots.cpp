// Renders the menu application's windows to PNG files in the folder given as the only argument.
#include <cstdint>
#include <cstdio>

#include <QApplication>
#include <QDir>

#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>

#include "About.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "CouplaProperties.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "MainMenu.h"
#include "Preferences.h"
#include "WarningDialogImplementation.h"
#include "WarningsDialog.h"
#include "WindowShots.h"

namespace {

// The device whose property dialog the menu bar's rendering opens: the QD4.
constexpr std::uint32_t kQD4ModelID = 0xD4;

// The menu at the size it opens with.
QMenu* sized(QMenu* menu) {
    menu->ensurePolished();
    menu->adjustSize();
    return menu;
}

// The menu bar with each menu, the Preferences form filled from the studio and the description window.
bool renderMainMenu(MainMenu& mainMenu, const QDir& out) {
    bool written = true;
    QMenuBar* bar = mainMenu.menuBar();
    bar->adjustSize();
    written &= tarn_shots::SaveWidget(out, "MenuBar.png", bar);
    mainMenu.setUpFileMenuItems();
    written &= tarn_shots::SaveWidget(out, "FileMenu.png", sized(mainMenu.fileMenu()));
    written &= tarn_shots::SaveWidget(out, "HelpMenu.png", sized(mainMenu.helpMenu()));
    written &= tarn_shots::SaveWidget(out, "DebugMenu.png", sized(mainMenu.debugMenu()));
    written &= tarn_shots::SaveWidget(out, "MenuBarDevicesMenu.png", sized(mainMenu.connectionMenu()->devicesMenu()));
    mainMenu.preferences()->show();
    written &= tarn_shots::SaveWidget(out, "Preferences.png", mainMenu.preferences());
    // A device's Properties opened from the Devices menu, with the Preferences open beside it.
    for (const auto& [guid, item] : mainMenu.connectionMenu()->items()) {
        if (item->device()->getHALID().modelID != kQD4ModelID) continue;
        emit item->deviceMenu()->aboutToShow();
        item->propertiesEntry()->trigger();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == item->label() + " Properties")
                written &= tarn_shots::SaveWidget(out, "DevicePropertiesFromMenu.png", window);
    }
    QTextBrowser* description = mainMenu.descriptionWindow();
    description->setHtml("<h2>Two-room studio</h2><p>Connects the control room's interface and the live room's "
                         "converters to the computer at 48 kHz, the interface as word-clock master.</p>");
    description->show();
    written &= tarn_shots::SaveWidget(out, "PresetDescription.png", description);
    return written;
}

// The Devices menu over the studio the IOKit stand-in builds (the staged built-in one unless TARN_SIM_SCENARIO
// names another), with the first device's submenu. Without a studio there is nothing to render.
bool renderDevicesMenu(const QDir& out) {
    bool written = true;
    try {
        VelmorTarn::ItCMS* cms = VelmorTarn::createtCMS();
        {
            CTarnBusContainer container(cms);
            QMenuBar bar;
            ConnectionMenu menu;
            menu.setMenuBar(&bar, nullptr);
            menu.setCTarnBusContainer(&container, cms);
            written &= tarn_shots::SaveWidget(out, "DevicesMenu.png", sized(menu.devicesMenu()));
            if (!menu.items().empty()) {
                ConnectionMenuDeviceListItem* item = menu.items().begin()->second;
                emit item->deviceMenu()->aboutToShow();
                written &= tarn_shots::SaveWidget(out, "DeviceSubmenu.png", sized(item->deviceMenu()));
            }
        }
        // The main menu on a second container of the same service.
        {
            CTarnBusContainer container(cms);
            // Every menu the switches can let in.
            CouplaProperties::c_bFileOperationsEnabled = true;
            CouplaProperties::c_bShowDebugMenu = true;
            MainMenu mainMenu(&container, cms);
            written &= renderMainMenu(mainMenu, out);
        }
        VelmorTarn::releaseCMS();
    } catch (...) {
        std::fprintf(stderr, "coupla_screenshots: no simulated studio, the Devices menu is not rendered\n");
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: coupla_screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool written = true;

    WarningDialogImplementation warning("Errors connecting device VTR-08");
    warning.addMessage("Device 'VTR-08'\n Failed to set this node as a wordclock slave.\n Check the wordclock "
                       "setting on the Tarn device.");
    written &= tarn_shots::SaveWidget(out, "WarningsDialog.png", warning.dialog());

    About about;
    about.show();
    written &= tarn_shots::SaveWidget(out, "About.png", &about);

    WarningDialogImplementation clock("Clock Warning");
    clock.addMessage("Configure device 'VTR-08 (Stage Left)' to use Tarn AutoSlave mode.");
    written &= tarn_shots::SaveWidget(out, "ClockWarning.png", clock.dialog());

    // A device left without a clock when the one it followed was disconnected, with the longest cause it can read.
    WarningDialogImplementation lost("Clock Warning");
    lost.addMessage("Device 'Streaming Driver (Tarn Driver)' follows no word clock since 'KSV Device (Stage Box)' was "
                    "disconnected.\nDevice 'Talkback'\n The sampling rate (Sample Rate) setting differs from that "
                    "specified on the device.\n Set the sampling rate correctly.");
    written &= tarn_shots::SaveWidget(out, "ClockLostWarning.png", lost.dialog());

    // Streams a bus reset stopped: another bus client took the room their streams held before they took it again.
    WarningDialogImplementation stopped("Streams stopped");
    stopped.addMessage("The bus has no room left for the streams of QD4: another bus client took it at a bus reset, "
                       "and they stopped.\nNo longer connected: QD4.");
    written &= tarn_shots::SaveWidget(out, "StreamsStoppedWarning.png", stopped.dialog());

    written &= renderDevicesMenu(out);
    return written ? 0 : 1;
}
