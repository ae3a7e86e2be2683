#include "TarnLeftStreams.h"

#include <map>
#include <optional>
#include <vector>

#include "TarnBusResources.h"
#include "TarnWrapDevices.h"

namespace {

constexpr std::uint32_t kAudioPlugType = 0;
constexpr std::uint32_t kMIDIPlugType = 1;

// The channel each output stream of a device names, by stream; nothing when the device cannot be asked.
std::optional<std::map<std::uint32_t, std::uint32_t>> OutputChannels(WrapHandle device) {
    std::map<std::uint32_t, std::uint32_t> channels;
    try {
        for (std::uint32_t type : {kAudioPlugType, kMIDIPlugType}) {
            std::vector<std::uint32_t> ids(wrap_device_getNumPlugs(device, false, type));
            if (ids.empty()) continue;
            wrap_device_getPlugIds(device, false, type, ids.data(), static_cast<std::uint32_t>(ids.size()));
            for (std::uint32_t id : ids) {
                WrapHandle plug = nullptr;
                if (wrap_device_getPlug(device, false, type, id, &plug) == nullptr) continue;
                channels.emplace(wrap_plug_getIsochID(plug), wrap_plug_getIsochChannel(plug));
            }
        }
    } catch (long) {
        return std::nullopt;
    }
    return channels;
}

}  // namespace

std::set<std::uint64_t> TarnDevicesSendingOnTheirOwn() {
    std::set<std::uint64_t> sending;
    const std::optional<std::uint64_t> free = TarnReadChannelsAvailable();
    if (!free) return sending;
    // Every device's output streams, and how many streams of all the devices name each channel.
    std::map<std::uint64_t, std::map<std::uint32_t, std::uint32_t>> streams;
    std::map<std::uint32_t, std::uint32_t> named;
    TarnVisitWrapDevices([&](WrapHandle device) {
        if (wrap_device_isStreamingDriver(device) != 0) return TarnVisitNext::Device;
        std::uint64_t guid = 0;
        wrap_device_getGUID(device, &guid);
        if (std::optional<std::map<std::uint32_t, std::uint32_t>> channels = OutputChannels(device)) {
            for (const auto& [stream, channel] : *channels) ++named[channel];
            streams.emplace(guid, std::move(*channels));
        }
        return TarnVisitNext::Device;
    });
    for (const auto& [guid, channels] : streams) {
        bool holds = !channels.empty();
        for (const auto& [stream, channel] : channels) {
            holds = holds && channel <= kTarnHighestChannel && named[channel] == 1 && (*free & TarnChannelBit(channel)) == 0;
        }
        if (holds) sending.insert(guid);
    }
    return sending;
}
