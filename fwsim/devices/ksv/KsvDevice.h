// Description of a simulated KSV device: a device that describes its own registers through the KSV register
// map (KsvRegisterMap.h). Fields have the defaults of a plain device; scenarios set them under the model name
// "ksv" (KsvFactory.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

struct KsvDevice {
    UInt64 guid = 0;  // 0: the network builder picks one
    Speed speed = Speed::S400;
    // Largest block payload, 2^(maxRec+1) bytes, as the bus-info block says.
    UInt32 maxRec = 8;
    // Link speed code of the bus-info block; by default the code of `speed`. Codes 4 to 7 are possible.
    std::optional<UInt32> linkSpeedCode = std::nullopt;
    bool contender = true;
    std::string vendorName = "Velmor";
    std::string modelName = "KSV Device";
    // Block requests longer than this many bytes are refused with type error (0: none refused below max_rec).
    UInt32 largestAcceptedBlock = 0;
    // Node-controller registers at power-on.
    UInt32 transporterMode = 0;
    UInt32 currentPlugLayout = 0;
    // The plug layouts and connection points the device offers (KsvPlugLayouts.h): 0 the studio set, 1 the MIDI
    // interface set.
    UInt32 plugLayouts = 0;
    std::string nickname = "KSV";
    std::string firmwareRevision = "1.0";
    // The comm area.
    UInt32 transmissionMode = 0;
    UInt32 transmissionModesSupported = 0x3;
    UInt32 maxTxSytOffset = 0x0C00;
    UInt32 maxRxSytOffset = 0x0C00;
    UInt32 rxTargetPhase = 0x40;
    UInt32 rxPhaseTolerance = 0x08;
    // Banks of the init entry table in the configuration space: 1 (one bank of 0x10C bytes at 0x50) or 0 (a
    // device fresh from the factory, which the transporter gives its first bank).
    UInt32 banks = 1;
    // The plug attribute (bits 31-16) that every attributed ISP and VTR register holds at power-on.
    UInt32 plugAttribute = 0xE5A7;
    // The transmitting ports (ISPs 0 and 1) ship on this channel and the next; past 63 they ship without one.
    UInt32 firstOutputChannel = 0x30;
    // After a reboot the device is off the bus this long before it joins again.
    UInt32 rebootMs = 500;

    // After a write to the factory-set register (node application + 0xF0) it reads busy this many times, then
    // ready again: the factory settings are back.
    UInt32 factoryBusyReads = 2;

    std::unique_ptr<DeviceModel> makeModel() const;
};

}  // namespace fwsim
