// IEEE 1394 self-ID packet 0, as a node sends it after a bus reset and as the controller's "FireWire Self IDs"
// property lists it: 10 in bits 31-30, physical id in 29-24, link active in bit 22, gap count in 21-16, speed in
// 15-14, contender in bit 11, power class in 10-8, three port states in 7-2, more-packets in bit 0.
#pragma once

#include "fwsim/bus/FwAddress.h"

namespace fwsim {

enum class PortState : UInt8 { NotPresent = 0, NotConnected = 1, Parent = 2, Child = 3 };

struct SelfId {
    UInt8 physicalId = 0;
    bool linkActive = true;
    UInt8 gapCount = 0x3F;
    Speed speed = Speed::S400;
    bool contender = false;
    PortState ports[3] = {PortState::NotConnected, PortState::NotConnected, PortState::NotConnected};

    UInt32 packet() const;
    static SelfId decode(UInt32 packet);
};

}  // namespace fwsim
