// The simulated KSV device's behaviour: a configuration ROM with the KSV unit (specifier 0x4C7E15, version
// 0xFFFFFF, unit keys 0x38 = 0x4C7E15 and 0x39 = 0xF00007) and the register window of KsvRegisterMap.h. The
// spaces are plain memory except where a register has behaviour: the private space is read-only; the
// enabler address changes only by a 64-bit compare-and-swap and is freed by every bus reset; a write of the
// reboot key takes the device off the bus and brings it back after its reboot time (future events on the bus's
// event queue); every identify write is counted; an ISP's RUNNING register follows its START register as soon
// as START is written, unless the port is told to refuse.
//
// Tests script what a busy or resetting bus does to this device: transient answers, a register busy for a
// while, short transfers, and refusal of large blocks (KsvDevice::largestAcceptedBlock).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/TransactionLog.h"
#include "fwsim/devices/ksv/KsvDevice.h"

namespace fwsim {

class KsvModel : public DeviceModel {
public:
    explicit KsvModel(KsvDevice description);
    ~KsvModel() override;
    std::string kind() const override { return "ksv"; }
    void install(Node& node, Bus& bus) override;
    void busReset(UInt32 generation) override;
    // The transmitting ports of the current plug layout that run with a valid channel, with the bandwidth each
    // records.
    std::vector<Transmission> transmitting() const override;

    const KsvDevice& description() const { return m_description; }
    Node& node() const { return *m_node; }
    // Every transaction the device received, in order.
    const TransactionLog& log() const;
    void clearLog();

    // --- What the device holds (window offsets from 0xFFFF_E000_0000; see KsvRegisterMap.h).
    UInt64 enablerAddress() const;
    // As another computer's claim would leave it.
    void setEnablerAddress(UInt64 address);
    UInt32 quadlet(UInt32 windowOffset) const;
    std::vector<UInt8> bytes(UInt32 windowOffset, UInt32 length) const;
    // Changes device memory as the device's own firmware would (no transaction, nothing logged).
    void setQuadlet(UInt32 windowOffset, UInt32 value);
    void setBytes(UInt32 windowOffset, const std::vector<UInt8>& data);
    UInt32 identifyCount() const;
    UInt32 rebootCount() const;

    // --- Stream ports and connection points.
    // The port keeps RUNNING as it is whatever START says (a port that cannot start, or cannot stop).
    void refuseStart(UInt32 isp, bool refuse = true);
    // Sets the ERROR register of a port, or the error bit of a connection point, as the device would.
    void setIspError(UInt32 isp, UInt32 error);
    void setVtrError(UInt32 vtr, bool error);
    // Sets the sync output's ERROR register (its PERIOD_COUNT follows the rate of the source its group selects).
    void setSyncOutError(UInt32 error);

    // --- Scripted answers.
    // The next `times` transactions that reach the window (at `windowOffset` only, when given) are answered
    // `status` and change nothing.
    void answerNext(IOReturn status, UInt32 times, std::optional<UInt32> windowOffset = std::nullopt);
    // Transactions at that offset answer busy (-4162) until `ms` milliseconds of the platform clock have passed.
    void busyFor(UInt32 windowOffset, UInt32 ms);
    // The next `times` block transfers at that offset move only `bytes` bytes and report success.
    void shortTransferNext(UInt32 windowOffset, UInt32 bytes, UInt32 times = 1);

private:
    class Window;

    KsvDevice m_description;
    Node* m_node = nullptr;
    Bus* m_bus = nullptr;
    std::shared_ptr<Window> m_window;
};

}  // namespace fwsim
