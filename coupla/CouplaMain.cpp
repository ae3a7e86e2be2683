#include "CouplaMain.h"

#include <memory>

#include <QApplication>

#include "CTarnBusContainer.h"
#include "EventGuard.h"
#include "MainMenu.h"
#include "NetworkPresence.h"
#include "S200WarningChecker.h"
#include "WarningDialogImplementation.h"

namespace {

// The service could not be made (its application properties are missing or unreadable): there is no network
// to manage, and no dialog result to return.
constexpr int kNoServiceExitStatus = 1;

}  // namespace

int showStartUpWarning() {
    // The process ends after this; the window goes with the answer rather than with the process.
    const std::unique_ptr<WarningDialogImplementation> dialog(
        WarningDialogImplementation::createWarningDialog(QObject::tr("Device Configuration Warning")));
    // Without a FireWire network no device is to blame. The question tells the journal, once.
    dialog->setMessage(fireWireNetworkPresent()
                           ? QObject::tr("Unabled to communicate with device.\n Power off/on to the device, then "
                                         "restart the computer.")
                           : networkSilentText());
    return dialog->exec();
}

int couplaMain(QApplication& application, ServiceReference service) {
    VelmorTarn::ItCMS* cms = nullptr;
    try {
        cms = service.take();
    } catch (...) {
        showStartUpWarning();
        return kNoServiceExitStatus;
    }

    int status = 0;
    try {
        CTarnBusContainer* container = new CTarnBusContainer(cms);
        MainMenu* mainMenu = new MainMenu(container, cms);
        S200WarningChecker speedChecker(container, cms);
        status = application.exec();
        // A failure that escaped a slot or a timer ended the loop; it takes the failure path from here.
        rethrowEscapedFailure();
        delete container;
        delete mainMenu;
    } catch (...) {
        status = showStartUpWarning();
    }
    service.giveBack();
    return status;
}
