#include "TarnLeftStreams.h"

#include <algorithm>

#include "TarnWrapDevices.h"

namespace {

// The wrapper's number of the bus whose resource manager's registers are read.
constexpr std::uint32_t kReadBus = 0;

// What a device said of its output, as the wrapper answers it, and whether other programs left it sending.
struct Said {
    TarnDeviceSays says = TarnDeviceSays::Silent;
    bool othersLeftIt = false;
};

TarnDeviceSays SaysOf(std::uint32_t says) {
    if (says == kWrapDeviceSends) return TarnDeviceSays::Sends;
    if (says == kWrapDeviceStopped) return TarnDeviceSays::Stopped;
    return TarnDeviceSays::Silent;
}

// Room for every device the wrapper lists, so that a reading is never asked for twice for want of it.
std::uint32_t DevicesListed() {
    std::uint32_t buses = 0;
    WrapGetNumBuses(&buses);
    std::uint32_t room = 0;
    for (std::uint32_t bus = 0; bus < buses; ++bus) {
        std::uint32_t devices = 0;
        WrapGetNumDevices(bus, &devices);
        room += devices;
    }
    return room;
}

// The network read once now: what each device said, by GUID.
std::map<std::uint64_t, Said> ReadOnce() {
    const std::uint32_t room = DevicesListed();
    std::vector<WrapDeviceReading> said(room);
    said.resize(std::min<std::uint32_t>(WrapReadNetworkSending(said.data(), room), room));
    std::map<std::uint64_t, Said> byGuid;
    for (const WrapDeviceReading& device : said) byGuid[device.guid] = {SaysOf(device.says), device.othersLeftIt};
    return byGuid;
}

// What each device said as the last put-back ended, by GUID.
std::map<std::uint64_t, Said> SaidAfterThePutBack() {
    const std::uint32_t room = DevicesListed();
    std::vector<WrapDeviceSending> said(room);
    said.resize(std::min<std::uint32_t>(WrapGetPutBackSending(said.data(), room), room));
    std::map<std::uint64_t, Said> byGuid;
    for (const WrapDeviceSending& device : said) byGuid[device.guid] = {SaysOf(device.says), false};
    return byGuid;
}

// The first bus's devices as the reading has them, with the speed each that sends goes at and what the computer's
// streams hold.
TarnLiveSending LiveSendingOf(const std::map<std::uint64_t, Said>& said) {
    TarnLiveSending live;
    TarnVisitWrapDevicesByBus([&](WrapHandle device, std::uint32_t bus) {
        if (bus != kReadBus) return TarnVisitNext::Stop;
        try {
            if (wrap_device_isStreamingDriver(device) != 0) {
                std::uint32_t units = 0;
                if (WrapComputerBandwidthHeld(device, &units) == 0) live.computerUnits = units;
                wrap_device_getGUID(device, &live.computer);
                return TarnVisitNext::Device;
            }
            std::uint64_t guid = 0;
            wrap_device_getGUID(device, &guid);
            const auto found = said.find(guid);
            if (found == said.end()) return TarnVisitNext::Device;
            const TarnDeviceSays says = found->second.says;
            live.says.emplace(guid, says);
            if (says == TarnDeviceSays::Silent) live.silent.push_back(guid);
            if (says != TarnDeviceSays::Sends) return TarnVisitNext::Device;
            if (found->second.othersLeftIt) live.othersLeft.push_back(guid);
            if (std::uint32_t speed = 0; wrap_device_getBusSpeed(device, &speed) != 0 && speed != 0) {
                live.speeds.emplace(guid, speed);
            }
        } catch (long) {
        }
        return TarnVisitNext::Device;
    });
    return live;
}

}  // namespace

TarnLiveSending TarnReadLiveSending() { return LiveSendingOf(ReadOnce()); }

TarnLiveSending TarnPutBackSending() { return LiveSendingOf(SaidAfterThePutBack()); }
