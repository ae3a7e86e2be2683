// The simulated VTR08 device: a configuration ROM with one Tarn unit (the unit's vendor and model ids say which
// VTR08 it is), the address map with its four spaces, the HAL EEPROM area and the init-table image in the
// boot-parameter space, the LQ5 block's 256 registers in the core space, the Tarn-space claim, transporter-mode
// and request registers, and the board's receive-delay, TX-control, error and firmware-version registers.
// Registers are plain bytes: the device keeps what is written and shows it on the next read, except that a read
// of the error register clears it, and a write to RESET_START restarts the CPU, which frees the claim. Every
// transaction is in the node's log.
#pragma once

#include <memory>
#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/devices/TarnDevice.h"
#include "fwsim/devices/vtr08/VTR08Device.h"

namespace fwsim {

class VTR08DeviceModel : public DeviceModel {
public:
    explicit VTR08DeviceModel(VTR08Device description);
    std::string kind() const override { return "vtr08"; }
    void install(Node& node, Bus& bus) override;
    void busReset(UInt32 generation) override;
    // While TX control runs the output: its channel, with the bandwidth the request records.
    std::vector<Transmission> transmitting() const override;

    const VTR08Device& description() const { return m_description; }
    Node& node() const { return *m_node; }

    UInt8 lq5Register(UInt32 reg) const;
    void setLQ5Register(UInt32 reg, UInt8 value);
    // Bytes of the boot-parameter space from an offset (std::out_of_range beyond its end).
    std::vector<UInt8> bootBytes(UInt32 offset, UInt32 count) const;
    void setBootBytes(UInt32 offset, const std::vector<UInt8>& bytes);
    std::vector<UInt8> rxDelayOffsets() const;
    UInt8 txControl() const;
    void setTxControl(UInt8 value);
    // Bits the device reports at the next read of its error register.
    void raiseErrorBits(UInt32 bits);
    UInt32 transporterMode() const;
    UInt16 bandwidthRequest() const;
    UInt16 channelRequest() const;
    UInt64 enablerAddress() const;
    void setEnablerAddress(UInt64 address);  // as another computer's claim would leave it
    UInt32 rebootCount() const { return m_rebootCount; }
    // The word-clock period the LQ5 measures (ticks of 24.576 MHz, 12 bits in registers 0x22 and 0x9F). By default
    // the device measures its own output rate; a test may give another period, 0 for no word clock at all.
    void setWordClockPeriod(UInt16 period);

private:
    class LQ5Registers;
    class ErrorRegister;
    class ResetStart;
    void freeClaims();
    void reboot();

    VTR08Device m_description;
    Node* m_node = nullptr;
    Bus* m_bus = nullptr;
    std::shared_ptr<MemoryRange> m_boot;
    std::shared_ptr<LQ5Registers> m_lq5;
    std::shared_ptr<MemoryRange> m_rxDelay;
    std::shared_ptr<MemoryRange> m_txControl;
    std::shared_ptr<ErrorRegister> m_error;
    std::shared_ptr<ClaimRegister> m_enabler;
    std::shared_ptr<ClaimRegister> m_inputPort;
    std::shared_ptr<MemoryRange> m_mode;
    std::shared_ptr<MemoryRange> m_requests;
    UInt32 m_rebootCount = 0;
};

}  // namespace fwsim
