// The menu application on the shared studio (TARN_SIM_SOCKET), as far as the network sees it: its bus container
// made as the application makes it (the network started disconnected), its commands, and its end as it quits (the
// bus container's end disconnects everything). One line answers each command:
//   (at start)   "started", or "refused CODE" where it could not start (another program holds the network)
//   join GUID    "joined", or "join failed CODE": the device connected to the computer as its Devices menu's Connect
//                connects it
//   disconnect   "disconnected": Disconnect all
//   save PATH    "saved", or "unsaved": File > Save configuration
// The program ends ("ended") once its standard input closes.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QString>

#include "CTarnBusContainer.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "ProgramLines.h"
#include "TarnRunLoopQtBridge.h"

namespace {

std::string run(CTarnBusContainer& container, const std::string& line) {
    const std::string command = inturn::word(line, 0);
    if (command == "join") {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        container.getAllDevices(devices);
        for (VelmorTarn::ITarnDevice* device : devices) {
            if (device->isStreamingDriver() || device->getGUID() != inturn::guidOf(inturn::word(line, 1))) continue;
            try {
                container.connectDeviceToStreamingDriver(device, container.streamingDriver(), false, 0, 1);
                return "joined";
            } catch (long code) {
                return "join failed " + std::to_string(code);
            }
        }
        return "join failed: no such device";
    }
    if (command == "disconnect") {
        container.disconnectAll();
        return "disconnected";
    }
    if (command == "save")
        return container.saveConfiguration(QString::fromStdString(inturn::word(line, 1))) ? "saved" : "unsaved";
    return "unknown " + command;
}

}  // namespace

int main(int argc, char** argv) {
    inturn::keepAnswerLine();
    QApplication application(argc, argv);
    TarnCFRunLoopServiceFromQt();
    VelmorTarn::ItCMS* cms = VelmorTarn::createtCMS();
    std::unique_ptr<CTarnBusContainer> container;
    try {
        container = std::make_unique<CTarnBusContainer>(cms);
        inturn::answer("started");
    } catch (long code) {
        inturn::answer("refused " + std::to_string(code));
    }
    std::string line;
    while (std::getline(std::cin, line)) inturn::answer(container ? run(*container, line) : "refused");
    container.reset();
    VelmorTarn::releaseCMS();
    inturn::answer("ended");
    return 0;
}
