#include "TarnLeftStreams.h"

#include <optional>
#include <set>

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

// The speed the device's streams go at, as its registers tell it (they all go at one); 0 when it cannot be read.
std::uint32_t SendingSpeed(WrapHandle device) {
    std::uint32_t speed = 0;
    try {
        if (wrap_device_getBusSpeed(device, &speed) == 0) return 0;
    } catch (long) {
        return 0;
    }
    return speed;
}

// Each of the device's streams on a channel of its own among them, every one taken on the bus.
bool MayBeSending(const std::map<std::uint32_t, std::uint32_t>& channels, std::uint64_t free) {
    std::set<std::uint32_t> distinct;
    for (const auto& [stream, channel] : channels) {
        if (channel > kTarnHighestChannel || (free & TarnChannelBit(channel)) != 0) return false;
        distinct.insert(channel);
    }
    return !channels.empty() && distinct.size() == channels.size();
}

}  // namespace

std::map<std::uint32_t, std::vector<TarnLeftStream>> TarnChannelsLeftSending() {
    std::map<std::uint32_t, std::vector<TarnLeftStream>> left;
    const std::optional<std::uint64_t> free = TarnReadChannelsAvailable();
    if (!free) return left;
    // Every device's output streams, and how many streams of all the devices name each channel.
    struct Sender {
        std::map<std::uint32_t, std::uint32_t> channels;
        std::uint32_t speed = 0;
    };
    std::map<std::uint64_t, Sender> senders;
    std::map<std::uint32_t, std::uint32_t> named;
    TarnVisitWrapDevices([&](WrapHandle device) {
        if (wrap_device_isStreamingDriver(device) != 0) return TarnVisitNext::Device;
        std::uint64_t guid = 0;
        wrap_device_getGUID(device, &guid);
        if (std::optional<std::map<std::uint32_t, std::uint32_t>> channels = OutputChannels(device)) {
            for (const auto& [stream, channel] : *channels) ++named[channel];
            senders.emplace(guid, Sender{std::move(*channels), SendingSpeed(device)});
        }
        return TarnVisitNext::Device;
    });
    for (const auto& [guid, sender] : senders) {
        const std::map<std::uint32_t, std::uint32_t>& channels = sender.channels;
        if (!MayBeSending(channels, *free)) continue;
        if (channels.size() == 1 && named[channels.begin()->second] != 1) continue;
        for (const auto& [stream, channel] : channels) left[channel].push_back({guid, stream, sender.speed});
    }
    return left;
}
