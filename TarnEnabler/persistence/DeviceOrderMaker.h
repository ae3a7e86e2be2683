// The restorer's working map from each device read from a configuration to the live device (or placeholder)
// that took its place; at the end of a bus restore it makes the bus's DeviceOrder.
#pragma once

#include <map>
#include <vector>

class DeviceOrder;
class TarnDeviceRead;

namespace VelmorTarn {
class ITarnDevice;
}

class DeviceOrderMaker {
public:
    // Records the pair unless the read device has one already.
    void add(TarnDeviceRead* read, VelmorTarn::ITarnDevice* live);
    // Gives the first entry (in key order) held by the placeholder the substitute instead.
    void substitute(VelmorTarn::ITarnDevice* placeholder, VelmorTarn::ITarnDevice* substitute);
    // Drops every entry whose live device is a placeholder.
    void removePlaceholders();
    // A new order (the caller owns it): the current GUID of the live device of each read device that has an
    // entry, in the order of reads.
    DeviceOrder* make(const std::vector<TarnDeviceRead*>& reads) const;

private:
    std::map<TarnDeviceRead*, VelmorTarn::ITarnDevice*> m_devices;  // neither side owned
};
