// Description of a simulated device of the HB7 family: one HB7 node controller and 0-4 LQ6 stream chips behind
// the Tarn address map. Fields have the defaults of a VTR05 board with one LQ6 chip.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/devices/hb7/FirmwarePowerUp.h"
#include "fwsim/devices/hb7/WV9Host.h"

namespace fwsim {

// The board: DRQ3 has neither external SRAM nor a port-LED register (both read as all ones, writes dropped);
// the VTR boards have both. LQ6 chips come only on VTR05 boards.
enum class HB7Board : UInt8 { DRQ3, VTR04, VTR05 };

struct HB7Device {
    UInt64 guid = 0;  // 0: the network builder picks one
    Speed speed = Speed::S400;
    UInt32 maxRec = 8;
    HB7Board board = HB7Board::VTR05;
    UInt32 lq6Count = 1;  // 0-4; only on VTR05
    UInt32 vendorId = 0x4C7E15;
    std::string vendorName = "Velmor";
    UInt32 modelId = 0x0000B7;
    std::string modelName = "HB7 Device";
    // Unit keys 0x38 and 0x39: which transporter bundle drives the device.
    UInt32 tarnVendor = 0x4C7E15;
    UInt32 tarnModel = 0x0000B7;
    std::string versionText = "HB7 1.0";
    // The QD4 board: its output port is a quadlet that takes 32-bit compare-and-swap, and its model-dependent
    // switch byte (Tarn +0x132) may be absent, answering 0xE0008014.
    bool quadletOutputPort = false;
    bool modelDependSwitch = true;
    // A model's firmware: the chip registers it sets at power-up (FirmwarePowerUp.h), every receive FIFO at
    // 48000 Hz, and each LQ6 measuring the word clock it runs on. Empty: every chip register powers up 0 (32000 Hz,
    // nothing to transmit, no word clock measured).
    std::span<const firmware::PowerUpRegister> firmwarePowerUp{};

    // A QD4: one LQ6 chip, the quadlet output port, the switch, the QD4 firmware, and the QD4's unit keys.
    static HB7Device qd4();
    // A WV9 expansion board: one LQ6 chip, the word-clock byte as its output port, and the WV9's unit keys, with
    // the board's serial link, ROM image and boot program (WV9Board.h) in a host instrument.
    static HB7Device wv9(WV9Host host = {});
    std::optional<WV9Host> wv9Host;
    // An RJ6: one LQ6 chip, the plain byte output port reporting its clock role, the RJ6 firmware, and the RJ6's
    // unit keys.
    static HB7Device rj6();
    // The output port reports the word-clock role it was last given: bit 3 (not master) reads as the slave bit 2
    // was written. Otherwise the port is plain memory (the quadlet port reports it always).
    bool outputPortReportsRole = false;
    // What the output port holds at power-up.
    UInt8 outputPortAtPowerUp = 0;

    // The ZK16 card: its mode switch is bit 7 of the core output-port byte (set = ZK16 mode) and its ZK mode
    // register (Tarn +0x133) starts mirroring the switch (2 ZK16, 1 ZK8).
    bool zk16Card = false;
    bool zk16ModeSwitch = true;

    // A ZK16 card: one LQ6 chip, the card's ids and unit keys, its switch in the ZK16 or the ZK8 position.
    static HB7Device zk16(bool modeSwitchZK16 = true);

    std::unique_ptr<DeviceModel> makeModel() const;
};

}  // namespace fwsim
