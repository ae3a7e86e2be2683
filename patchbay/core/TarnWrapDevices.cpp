/*
 * Walks the wrapper's buses and the devices on each, with the visitor's answer steering the loops,
 * and separately probes for an interface. The plain walk is the walk by bus with the bus number
 * dropped, so both go in the same order.
 */
#include "TarnWrapDevices.h"

#include <array>

namespace {
// One interface is enough to tell.
constexpr std::uint32_t kInterfaceRoom = 4;
}  // namespace

void TarnVisitWrapDevices(const std::function<TarnVisitNext(WrapHandle device)>& visit) {
    TarnVisitWrapDevicesByBus([&visit](WrapHandle device, std::uint32_t) { return visit(device); });
}

void TarnVisitWrapDevicesByBus(const std::function<TarnVisitNext(WrapHandle device, std::uint32_t bus)>& visit) {
    // Starts at 0, so that a call that writes nothing leaves no bus to walk.
    std::uint32_t buses = 0;
    WrapGetNumBuses(&buses);
    for (std::uint32_t bus = 0; bus < buses; ++bus) {
        std::uint32_t devices = 0;
        WrapGetNumDevices(bus, &devices);
        for (std::uint32_t index = 0; index < devices; ++index) {
            WrapHandle device = nullptr;
            WrapGetDeviceFromBusNo(bus, index, &device);
            if (device == nullptr) continue;
            const TarnVisitNext next = visit(device, bus);
            if (next == TarnVisitNext::Stop) return;
            // Leaves only the device loop; the walk goes on with the next bus.
            if (next == TarnVisitNext::Bus) break;
        }
    }
}

bool TarnNetworkAvailable() {
    WrapHandle root = nullptr;
    wrap_C1394_Create(&root);
    if (root == nullptr) return false;
    std::array<IEEE1394InterfaceObject*, kInterfaceRoom> interfaces{};
    std::uint32_t count = 0;
    const bool any = wrap_GetInterfaceOIDList(root, kInterfaceRoom, interfaces.data(), &count) == 0 && count > 0;
    wrap_C1394_Delete(root);
    return any;
}
