#include "TarnLeftStreams.h"

#include "TarnWrapDevices.h"

namespace {

// The wrapper's number of the bus whose resource manager's registers are read.
constexpr std::uint32_t kReadBus = 0;
constexpr bool kOutput = false;

}  // namespace

TarnLiveSending TarnReadLiveSending() {
    TarnLiveSending live;
    TarnVisitWrapDevicesByBus([&](WrapHandle device, std::uint32_t bus) {
        if (bus != kReadBus) return TarnVisitNext::Stop;
        try {
            if (wrap_device_isStreamingDriver(device) != 0) {
                std::uint32_t units = 0;
                if (WrapComputerBandwidthHeld(device, &units) == 0) live.computerUnits = units;
                return TarnVisitNext::Device;
            }
            bool sends = false;
            if (WrapIsDeviceRunning(device, kOutput, &sends) != 0 || !sends) return TarnVisitNext::Device;
            std::uint64_t guid = 0;
            wrap_device_getGUID(device, &guid);
            if (std::uint32_t speed = 0; wrap_device_getBusSpeed(device, &speed) != 0 && speed != 0) {
                live.speeds.emplace(guid, speed);
            }
        } catch (long) {
        }
        return TarnVisitNext::Device;
    });
    return live;
}
