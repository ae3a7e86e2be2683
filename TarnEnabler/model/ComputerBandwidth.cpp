/*
 * Reports the bandwidth units the computer's own stream device holds in the current bus
 * generation; on failure, exceptions included, the caller gets a status and zero units.
 */
#include "ComputerBandwidth.h"

#include "C1394Bus.h"
#include "CPCTransporter.h"
#include "CTarnPCDevice.h"
#include "TarnStatus.h"

namespace VelmorTarn {

OSStatus computerBandwidthHeld(ITarnDevice& device, UInt32* units) {
    *units = 0;
    auto* computer = dynamic_cast<CTarnPCDevice*>(&device);
    CPCTransporter* transporter = computer != nullptr ? computer->pcTransporter() : nullptr;
    if (transporter == nullptr || transporter->bus() == nullptr) return kTarnDeviceUnusable;
    try {
        UInt32 generation = 0;
        // Units count only for the generation they were taken in, so it is read first.
        if (const OSStatus status = transporter->bus()->GetBusGeneration(&generation); status != noErr) return status;
        *units = transporter->bandwidthUnitsHeldIn(generation);
        return noErr;
    } catch (...) {
        return kTarnDeviceUnusable;
    }
}

}  // namespace VelmorTarn
