// A node's configuration ROM read over the bus: absolute transactions on the interface of the node's bus, in the
// bus's committed generation, so that a reset during the scan fails the reads instead of reaching another node.
#include "C1394Bus.h"
#include "C1394Device.h"
#include "C1394Interface.h"
#include "UConfigROM.h"

namespace tarnasync {

namespace {

class DeviceTransport : public ConfigROMTransport {
public:
    explicit DeviceTransport(C1394Device& device) : m_device(device) {}

    // Offline nodes and resets in progress fail here with the bus's codes.
    IOReturn GetNodeAndGeneration(UInt16* nodeNumber, UInt32* generation) override {
        const IOReturn busGeneration = m_device.GetBusPtr()->GetBusGeneration(generation);
        if (busGeneration != kIOReturnSuccess) return busGeneration;
        return m_device.GetNodeID(nodeNumber, nullptr);
    }
    IOReturn ReadQuadletAbsolute(UInt64 address, UInt32 generation, UInt32* value) override {
        return Interface().ReadQuadletAbsolute(address, generation, value);
    }
    IOReturn ReadBlockAbsolute(UInt64 address, UInt32 generation, UInt32* count, void* buffer) override {
        return Interface().ReadBlockAbsolute(address, generation, count, buffer);
    }

private:
    C1394Interface& Interface() { return *m_device.GetBusPtr()->GetInterfacePtr(); }
    C1394Device& m_device;
};

}  // namespace

IOReturn UConfigROM::GetConfigROM(C1394Device* device, SConfigROM* rom) {
    if (device == nullptr) return kIOReturnBadArgument;
    DeviceTransport transport(*device);
    return GetConfigROM(transport, rom);
}

}  // namespace tarnasync
