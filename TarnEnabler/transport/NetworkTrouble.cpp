#include "NetworkTrouble.h"

#include <optional>
#include <utility>

#include "ETarnException.h"
#include "StreamDeviceFailure.h"
#include "TarnIOStudio.h"

namespace VelmorTarn {

NetworkTrouble networkTrouble(ETarnCode failure) {
    // The computer's transporter notes what failed before it raises its 1015: the stream device that would not open
    // for another client's having it is another program holding the network, any other failure the device's own.
    if (failure == failureCode<ETarnStreamingDriverError>()) {
        if (const std::optional<StreamDeviceFailure> device = lastStreamDeviceFailure()) {
            if (device->heldElsewhere()) return {NetworkTroubleKind::HeldElsewhere, {}};
            return {NetworkTroubleKind::StreamDeviceFailed, device->text()};
        }
    }
    if (std::string fault = TarnIOStudioFileFault(); !fault.empty())
        return {NetworkTroubleKind::StudioFileUnreadable, std::move(fault)};
    return {};
}

StudioFileRefusal studioFileRefusal() {
    TarnIOStudioRefusal refusal = TarnIOStudioFileRefusal();
    return {std::move(refusal.file), std::move(refusal.fault)};
}

}  // namespace VelmorTarn
