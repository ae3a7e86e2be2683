// The simulated asynchronous-port device: its configuration ROM with the asynchronous unit, the read-only area
// with its descriptor, information block, feature table, port table and nickname, and each port's region, which
// speaks the port protocol (AsyncPortProtocol.h). Every transaction is in the node's log.
#pragma once

#include <memory>
#include <vector>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/devices/asyncport/AsyncPortDevice.h"
#include "fwsim/devices/asyncport/AsyncPortProtocol.h"

namespace fwsim {

class AsyncPortModel : public DeviceModel {
public:
    explicit AsyncPortModel(AsyncPortDevice description);
    std::string kind() const override { return "asyncport"; }
    void install(Node& node, Bus& bus) override;

    const AsyncPortDevice& description() const { return m_description; }
    Node& node() const { return *m_node; }
    // Bytes of the information area from the descriptor base (std::out_of_range beyond it).
    UInt32 infoQuadlet(UInt32 offset) const;
    // Changes a quadlet of the area as a firmware update would (for tests of odd devices).
    void setInfoQuadlet(UInt32 offset, UInt32 value);
    // Whether the descriptor base is published in the ROM yet.
    bool booted() const { return m_booted; }
    // The 48-bit offset of port n's region.
    static UInt64 portOffset(UInt32 port);
    // Port n's region: its protocol state and faults (call under the bus lock or while nothing runs).
    AsyncPortRegion& port(UInt32 n) const { return *m_ports.at(n); }

private:
    void publishRom(bool withDescriptor);
    void fillInfoArea();

    AsyncPortDevice m_description;
    Node* m_node = nullptr;
    std::shared_ptr<MemoryRange> m_info;
    std::vector<std::shared_ptr<AsyncPortRegion>> m_ports;
    bool m_booted = false;
};

}  // namespace fwsim
