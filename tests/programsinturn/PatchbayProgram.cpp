// The patchbay on the shared studio (TARN_SIM_SOCKET), as far as the network sees it: the wrapper library's service
// started as the patchbay starts it, a document applied as its Apply applies it, a cable drawn and applied through
// the library, and the service ended as the patchbay ends it (WrapDelete) when it quits. One line answers each
// command:
//   (at start)                  "started", or "refused CODE" where the service could not start (another program
//                               holds the network)
//   apply PATH                  "applied CODE" (0 or the library's code): WrapDisconnectAll, then WrapLoadConfiguration
//   link OUT-GUID IN-GUID       "linked": the first device's second audio output to the second's first audio input
//   stop-computer               "stopped": the computer's own streams stopped (its device stopped both ways)
// The program ends ("ended") once its standard input closes.
#include <cstdint>
#include <iostream>
#include <string>

#include <QCoreApplication>

#include "ProgramLines.h"
#include "TarnRunLoopQtBridge.h"
#include "TarnWrap.h"

namespace {

WrapHandle busManager() {
    WrapHandle found = nullptr;
    WrapGetBusManager(0, &found);
    return found;
}

WrapHandle deviceWithGuid(std::uint64_t guid) {
    std::uint32_t count = 0;
    WrapGetNumDevices(0, &count);
    for (std::uint32_t index = 0; index < count; ++index) {
        WrapHandle device = nullptr;
        WrapGetDeviceFromBusNo(0, index, &device);
        std::uint64_t found = 0;
        wrap_device_getGUID(device, &found);
        if (found == guid && wrap_device_isStreamingDriver(device) == 0) return device;
    }
    return nullptr;
}

constexpr std::uint32_t kAudio = 0;

WrapHandle audioPlug(WrapHandle device, bool isDst, std::uint32_t position) {
    WrapHandle plug = nullptr;
    wrap_device_getPlug(device, isDst, kAudio, wrap_device_getPlugId(device, isDst, kAudio, position), &plug);
    return plug;
}

std::string run(const std::string& line) {
    const std::string command = inturn::word(line, 0);
    if (command == "apply") {
        char message[TARN_WRAP_MESSAGE_SIZE] = {};
        WrapDisconnectAll();
        return "applied " + std::to_string(WrapLoadConfiguration(inturn::word(line, 1).c_str(), false, message));
    }
    if (command == "link") {
        WrapHandle output = audioPlug(deviceWithGuid(inturn::guidOf(inturn::word(line, 1))), false, 1);
        WrapHandle input = audioPlug(deviceWithGuid(inturn::guidOf(inturn::word(line, 2))), true, 0);
        wrap_plug_connect(output, input, false);
        return "linked";
    }
    if (command == "stop-computer") {
        WrapHandle computer = wrap_bus_getConnectionManagerDevice(busManager());
        wrap_device_stop(computer, false);
        wrap_device_stop(computer, true);
        return "stopped";
    }
    return "unknown " + command;
}

}  // namespace

int main(int argc, char** argv) {
    inturn::keepAnswerLine();
    QCoreApplication application(argc, argv);
    TarnCFRunLoopServiceFromQt();
    try {
        WrapMyExternal();
        inturn::answer("started");
    } catch (long code) {
        inturn::answer("refused " + std::to_string(code));
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        try {
            inturn::answer(run(line));
        } catch (long code) {
            inturn::answer("failed " + std::to_string(code));
        }
    }
    WrapDelete();
    inturn::answer("ended");
    return 0;
}
