// The test node's behaviour: a configuration ROM with one Tarn unit (specifier 0x4C7E15, version 0xFFFFFF, unit
// keys 0x38 and 0x39), the address map and the Tarn-space registers, and the two ways the device talks to the
// computer that claimed it: an interrupt (4 bytes) to the enabler address, input-port data (1 to 4 bytes) to the
// input-port address.
#pragma once

#include <memory>
#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/devices/TarnDevice.h"
#include "fwsim/devices/testnode/TestNode.h"

namespace fwsim {

class TestNodeModel : public DeviceModel {
public:
    explicit TestNodeModel(TestNode description);
    std::string kind() const override { return "testnode"; }
    void install(Node& node, Bus& bus) override;
    void busReset(UInt32 generation) override;
    // Each stream request with bandwidth and a channel: the node sends on it.
    std::vector<Transmission> transmitting() const override;

    const TestNode& description() const { return m_description; }
    Node& node() const { return *m_node; }

    UInt64 enablerAddress() const;
    UInt64 inputPortAddress() const;
    // As another computer's claim would leave it.
    void setEnablerAddress(UInt64 address);
    void setInputPortAddress(UInt64 address);
    UInt32 identifyCount() const { return m_identifyCount; }
    const std::vector<UInt32>& serialDataOut() const { return m_serialOut; }
    UInt16 bandwidthRequest(UInt32 stream) const;
    // The rate register: what a program last set it to.
    UInt32 sampleRate() const;
    UInt16 channelRequest(UInt32 stream) const;

    // The device writes to the address that claimed it; the status is what its link got back.
    // kIOReturnNotReady when nothing claimed it, kIOReturnBadArgument for input-port data not 1 to 4 bytes.
    IOReturn sendInterrupt(UInt32 quadlet);
    IOReturn sendInputPort(const std::vector<UInt8>& bytes);

private:
    class LoggedQuadlet;

    TestNode m_description;
    Node* m_node = nullptr;
    Bus* m_bus = nullptr;
    std::shared_ptr<ClaimRegister> m_enabler;
    std::shared_ptr<ClaimRegister> m_inputPort;
    std::shared_ptr<MemoryRange> m_requests;
    std::shared_ptr<MemoryRange> m_sampleRate;
    UInt32 m_identifyCount = 0;
    std::vector<UInt32> m_serialOut;
};

}  // namespace fwsim
