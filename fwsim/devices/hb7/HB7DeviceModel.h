// The simulated HB7/LQ6 device: a configuration ROM with one Tarn unit, the address map and its four spaces,
// the HB7's 256 registers, 512 registers per LQ6 chip with its presence byte, the Tarn-space claim, mode,
// request, identify, posted-write, TX control and status registers, the board probes (port LED, external SRAM,
// output port, version text), and a CPU that restarts when its reboot key is written to its control register.
// A restart replays a valid init table into the registers, frees the claim and resets the bus at once. Registers are plain bytes: the device keeps what is
// written and shows it on the next read. Every transaction is in the node's log.
#pragma once

#include <memory>
#include <span>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/FirmwarePowerUp.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/hb7/WV9Board.h"

namespace fwsim {

class HB7DeviceModel : public DeviceModel {
public:
    explicit HB7DeviceModel(HB7Device description);
    std::string kind() const override { return "hb7"; }
    void install(Node& node, Bus& bus) override;
    void busReset(UInt32 generation) override;
    // While TX control has the firmware transmit, each transmitter (the HB7's, then each LQ6's) that has a channel,
    // with the bandwidth its request quadlet records.
    std::vector<Transmission> transmitting() const override;
    // While TX control has the firmware transmit, each transmitter that has a channel or whose request records
    // bandwidth: a transporter stops the firmware giving back every request's bandwidth, and reads a transmitter's
    // channel from its register's low bits, channel 0 where the register names none.
    std::vector<Transmission> holding() const override;

    const HB7Device& description() const { return m_description; }
    Node& node() const { return *m_node; }

    UInt8 hb7Register(UInt32 r) const;
    void setHB7Register(UInt32 r, UInt8 value);
    // Chips beyond lq6Count have no registers (std::out_of_range).
    UInt8 lq6Register(UInt32 chip, UInt32 r) const;
    void setLQ6Register(UInt32 chip, UInt32 r, UInt8 value);

    UInt64 enablerAddress() const;
    void setEnablerAddress(UInt64 address);  // as another computer's claim would leave it
    UInt16 transporterMode() const;
    UInt16 bootTransporterMode() const;
    void setTransporterMode(UInt16 mode);  // the device's own change, behind the transporter
    UInt16 bandwidthRequest(UInt32 stream) const;
    UInt16 channelRequest(UInt32 stream) const;
    void setBandwidthRequest(UInt32 stream, UInt16 units);
    UInt8 txControl() const;
    void setTxControl(UInt8 state);  // what the firmware reports next
    // While held, the firmware ignores writes to TX control and keeps reporting its present state.
    void holdTxControl(bool hold);
    void setStatusRegister(UInt32 offset, UInt8 value);  // Tarn +0x110..+0x133
    void setInitTableValidity(UInt32 flag);
    UInt32 initTableValidity() const;
    // Bytes of the boot-parameter space (the HAL area at kBootHALArea, the init table at kBootInitTable), as a
    // power cycle keeps them.
    std::vector<UInt8> bootBytes(UInt32 offset, UInt32 length) const;
    void setBootBytes(UInt32 offset, const std::vector<UInt8>& bytes);
    // Records of the last replayed init table that the firmware skipped: a register nothing answers at, or a
    // table that ended without its end mark.
    UInt32 replayFaults() const { return m_replayFaults; }
    UInt8 portLED() const;
    UInt8 outputPort() const;
    // The QD4's output port answers every compare-and-swap with 0xE0008016 while refused (std::logic_error on a
    // device without the quadlet output port).
    void refuseOutputPortLock(bool refuse);
    // The ZK16 card's switch, as a hand flips it (bit 7 of the output-port byte), and its ZK mode register.
    void setModeSwitch(bool zk16);
    UInt8 zkModeRegister() const;
    // The WV9 board's side (std::logic_error on other devices).
    WV9Board& wv9Board() const;
    UInt32 identifyCount() const { return m_identifyCount; }
    UInt32 rebootCount() const { return m_rebootCount; }

    // The next `times` transactions to that device address answer the transient status of `kind` (Busy or
    // BusReset) instead of reaching the register.
    void answerTransient(UInt64 address, FaultKind kind, UInt32 times);

private:
    // The transmitters the firmware runs with a channel and, with withoutChannel, those whose request records
    // bandwidth although they have none.
    std::vector<Transmission> transmitters(bool withoutChannel) const;
    class CPURegisters;
    class TxControlRange;
    class IdentifyRegister;
    void powerUp(std::span<const firmware::PowerUpRegister> registers);
    void reboot();
    void replayInitTable();
    UInt8 byteAt(const std::shared_ptr<MemoryRange>& range, UInt32 offset) const;
    void setByteAt(const std::shared_ptr<MemoryRange>& range, UInt32 offset, UInt8 value);
    // Two bytes most significant first, read or written under one hold of the bus.
    UInt16 big16At(const std::shared_ptr<MemoryRange>& range, UInt32 offset) const;
    void setBig16At(const std::shared_ptr<MemoryRange>& range, UInt32 offset, UInt16 value);

    HB7Device m_description;
    Node* m_node = nullptr;
    Bus* m_bus = nullptr;
    std::shared_ptr<MemoryRange> m_boot;
    std::shared_ptr<MemoryRange> m_hb7;
    std::shared_ptr<MemoryRange> m_lq6[4];
    std::shared_ptr<MemoryRange> m_enabler;
    std::shared_ptr<MemoryRange> m_inputPort;
    std::shared_ptr<MemoryRange> m_mode;
    std::shared_ptr<MemoryRange> m_requests;
    std::shared_ptr<TxControlRange> m_txControl;
    std::shared_ptr<MemoryRange> m_status;
    std::shared_ptr<RegisterRange> m_portLED;
    std::shared_ptr<MemoryRange> m_outputPort;
    UInt32 m_identifyCount = 0;
    UInt32 m_rebootCount = 0;
    UInt32 m_replayFaults = 0;
    std::unique_ptr<WV9Board> m_wv9;
};

}  // namespace fwsim
