// What other programs left running on the network the demo works on (the simulator daemon's, shared with them), and
// which of it the demo has stopped since: read from the devices, each saying through its transporter whether its
// output sends (as the patchbay reads the network before Apply), never from the resource manager's channel numbers,
// which another bus client may hold. Read once the devices are claimed and before anything is connected, a device
// that sends was left sending by a program that went; a connection outlives the program that made it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnBusManager;
}

namespace demo {

class LeftRunning {
public:
    // The devices of the bus that send now.
    static LeftRunning of(VelmorTarn::ITarnBusManager& busManager);

    // Those that sent when this was read and say now that they no longer do, as the report names devices: the
    // nickname or model name, with the GUID where another device of the network reads the same. A device that
    // cannot say now is left out: nothing of it is claimed stopped.
    std::vector<std::string> stoppedSince(VelmorTarn::ITarnBusManager& busManager) const;

    // "the streams other programs had left running on QD4 and KSV" for those names.
    static std::string streamsOf(const std::vector<std::string>& devices);

private:
    std::vector<UInt64> m_sending;  // by GUID
};

}  // namespace demo
