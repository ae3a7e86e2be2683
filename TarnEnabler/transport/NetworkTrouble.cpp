#include "NetworkTrouble.h"

#include <utility>

#include "ETarnException.h"
#include "IOKitLib.h"
#include "TarnIOStudio.h"

namespace VelmorTarn {

namespace {

// The class of the kernel's stream device, whose user client the computer's transporter opens.
constexpr char kStreamDeviceClass[] = "Velmor1394StreamDevice";

// Whether the computer has the kernel's stream device at all: without it, the computer's transporter fails the
// same way, and no other program is to blame.
bool streamDeviceInstalled() {
    const io_service_t service =
        IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching(kStreamDeviceClass));
    if (service == IO_OBJECT_NULL) return false;
    IOObjectRelease(service);
    return true;
}

}  // namespace

NetworkTrouble networkTrouble(ETarnCode failure) {
    if (failure == failureCode<ETarnStreamingDriverError>() && streamDeviceInstalled())
        return {NetworkTroubleKind::HeldElsewhere, {}};
    if (std::string fault = TarnIOStudioFileFault(); !fault.empty())
        return {NetworkTroubleKind::StudioFileUnreadable, std::move(fault)};
    return {};
}

}  // namespace VelmorTarn
