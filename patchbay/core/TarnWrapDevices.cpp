#include "TarnWrapDevices.h"

void TarnVisitWrapDevices(const std::function<TarnVisitNext(WrapHandle device)>& visit) {
    std::uint32_t buses = 0;
    WrapGetNumBuses(&buses);
    for (std::uint32_t bus = 0; bus < buses; ++bus) {
        std::uint32_t devices = 0;
        WrapGetNumDevices(bus, &devices);
        for (std::uint32_t index = 0; index < devices; ++index) {
            WrapHandle device = nullptr;
            WrapGetDeviceFromBusNo(bus, index, &device);
            if (device == nullptr) continue;
            const TarnVisitNext next = visit(device);
            if (next == TarnVisitNext::Stop) return;
            if (next == TarnVisitNext::Bus) break;
        }
    }
}
