#include "CouplaMain.h"

#include <memory>
#include <utility>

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

// The bus container. The enabler's code it failed with is kept: it tells the start-up warning the cause (another
// program holding the network), which a code thrown later, from the running application, never does.
CTarnBusContainer* makeBusContainer(VelmorTarn::ItCMS* cms, ETarnCode& failure) {
    try {
        return new CTarnBusContainer(cms);
    } catch (ETarnCode code) {
        failure = code;
        throw;
    }
}

}  // namespace

int showStartUpWarning(ETarnCode failure) {
    // The process ends after this; the window goes with the answer rather than with the process.
    const std::unique_ptr<WarningDialogImplementation> dialog(
        WarningDialogImplementation::createWarningDialog(QObject::tr("Device Configuration Warning")));
    // The question tells the journal, once.
    dialog->setMessage(startUpWarningText(failure));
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
    ETarnCode startFailure = VelmorTarn::kNoFailure;
    CTarnBusContainer* container = nullptr;
    MainMenu* mainMenu = nullptr;
    bool failed = false;
    try {
        container = makeBusContainer(cms, startFailure);
        mainMenu = new MainMenu(container, cms);
        S200WarningChecker speedChecker(container, cms);
        status = application.exec();
        // A failure that escaped a slot or a timer ended the loop; it takes the failure path from here.
        rethrowEscapedFailure();
    } catch (...) {
        failed = true;
    }
    // Taken down in the same order however the loop ended, and before the start-up warning: nothing of the network,
    // its devices' transporters (the threads of some among them) or the menus over them outlives the service, and
    // nothing of them is left to hear of the network while the warning waits for the person.
    delete std::exchange(container, nullptr);
    delete std::exchange(mainMenu, nullptr);
    if (failed) status = showStartUpWarning(startFailure);
    service.giveBack();
    return status;
}
