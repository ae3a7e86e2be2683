// The order in which the devices of one bus stood in the configuration that was last restored, as their GUIDs.
// The bus manager owns it; the configuration writer writes that bus's devices in this order again.
#pragma once

#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnDevice;
}

class DeviceOrder {
public:
    explicit DeviceOrder(std::vector<UInt64> guids);
    // Prints "DeviceOrder::~DeviceOrder()".
    ~DeviceOrder();
    DeviceOrder(const DeviceOrder&) = delete;
    DeviceOrder& operator=(const DeviceOrder&) = delete;

    // Puts the devices of the saved order first, in that order, and the others after them in the order they
    // had. When a saved GUID has no device among them the vector is left exactly as it was.
    void sort(std::vector<VelmorTarn::ITarnDevice*>& devices);
    // The first candidate with that GUID, removed from the candidates; null, candidates unchanged, when none.
    VelmorTarn::ITarnDevice* deviceFromGuid(UInt64 guid, std::vector<VelmorTarn::ITarnDevice*>& candidates);
    // Appends every device of source to target, in order.
    void addUnrecognisedDevices(const std::vector<VelmorTarn::ITarnDevice*>& source,
                                std::vector<VelmorTarn::ITarnDevice*>& target);

    const std::vector<UInt64>& guids() const { return m_guids; }

private:
    const std::vector<UInt64> m_guids;
};
