// Renders the menu application's windows to PNG files in the folder given as the only argument.
#include <cstdio>

#include <QApplication>
#include <QDir>

#include <QMenu>
#include <QMenuBar>

#include "About.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "ConnectionMenuDeviceListItem.h"
#include "ItCMS.h"
#include "WarningDialogImplementation.h"
#include "WarningsDialog.h"

namespace {

QPixmap grabMenu(QMenu* menu) {
    menu->ensurePolished();
    menu->adjustSize();
    return menu->grab();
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
            written &= grabMenu(menu.devicesMenu()).save(out.filePath("DevicesMenu.png"));
            if (!menu.items().empty()) {
                ConnectionMenuDeviceListItem* item = menu.items().begin()->second;
                emit item->deviceMenu()->aboutToShow();
                written &= grabMenu(item->deviceMenu()).save(out.filePath("DeviceSubmenu.png"));
            }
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
    written &= warning.dialog()->grab().save(out.filePath("WarningsDialog.png"));

    About about;
    about.show();
    written &= about.grab().save(out.filePath("About.png"));

    WarningDialogImplementation clock("Clock Warning");
    clock.addMessage("Configure device 'VTR-08 (Stage Left)' to use Tarn AutoSlave mode.");
    written &= clock.dialog()->grab().save(out.filePath("ClockWarning.png"));

    written &= renderDevicesMenu(out);
    return written ? 0 : 1;
}
