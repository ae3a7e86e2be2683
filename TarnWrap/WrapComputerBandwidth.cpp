// WrapComputerBandwidthHeld: the bandwidth the computer's output streams hold now, as the computer's transporter
// recorded it (the enabler's computerBandwidthHeld).
#include "ComputerBandwidth.h"
#include "ITarnDevice.h"
#include "TarnWrap.h"
#include "WrapForwarding.h"

SInt32 WrapComputerBandwidthHeld(WrapHandle device, uint32_t* units) {
    UInt32 held = 0;
    const OSStatus status = VelmorTarn::computerBandwidthHeld(*as<VelmorTarn::ITarnDevice>(device), &held);
    *units = held;
    return status;
}
