#include "TarnLeftStreams.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

#include "TarnBusResources.h"
#include "TarnWrapDevices.h"

namespace {

constexpr std::uint32_t kAudioPlugType = 0;
constexpr std::uint32_t kMIDIPlugType = 1;
// The wrapper's number of the bus whose resource manager's registers are read.
constexpr std::uint32_t kReadBus = 0;

// The channel each output stream of a device names, by stream.
using Channels = std::map<std::uint32_t, std::uint32_t>;

// Calls visit(stream ID, channel, whether the plug is connected) for each output plug of the device.
template <typename Visit>
void VisitOutputPlugs(WrapHandle device, Visit&& visit) {
    for (std::uint32_t type : {kAudioPlugType, kMIDIPlugType}) {
        std::vector<std::uint32_t> ids(wrap_device_getNumPlugs(device, false, type));
        if (ids.empty()) continue;
        wrap_device_getPlugIds(device, false, type, ids.data(), static_cast<std::uint32_t>(ids.size()));
        for (std::uint32_t id : ids) {
            WrapHandle plug = nullptr;
            if (wrap_device_getPlug(device, false, type, id, &plug) == nullptr) continue;
            WrapPlugConnection first{};
            WrapPlugConnectionList connections{1, 0, &first};
            wrap_plug_getConnections(plug, &connections);
            visit(wrap_plug_getIsochID(plug), wrap_plug_getIsochChannel(plug), connections.count != 0);
        }
    }
}

// Each of the device's streams on a channel of its own among them, every one taken on the bus and none by this
// computer's streams.
bool MayBeSending(const Channels& channels, std::uint64_t free,
                  const std::set<std::uint32_t>& computers) {
    std::set<std::uint32_t> distinct;
    for (const auto& [stream, channel] : channels) {
        if (channel > kTarnHighestChannel || (free & TarnChannelBit(channel)) != 0) return false;
        if (computers.count(channel) != 0) return false;
        distinct.insert(channel);
    }
    return !channels.empty() && distinct.size() == channels.size();
}

// A channel is held by one stream. A device that names a channel no other device that may be sending names is the
// one sending there, and so on each of its channels: a device naming one of those is not sending.
void RuleOutDevicesOnHeldChannels(std::map<std::uint64_t, Channels>& candidates) {
    for (bool changed = true; changed;) {
        changed = false;
        std::map<std::uint32_t, std::uint32_t> namers;
        for (const auto& [guid, channels] : candidates) {
            for (const auto& [stream, channel] : channels) ++namers[channel];
        }
        std::set<std::uint64_t> sure;
        std::set<std::uint32_t> held;
        for (const auto& [guid, channels] : candidates) {
            const bool alone = std::any_of(channels.begin(), channels.end(),
                                           [&](const auto& named) { return namers[named.second] == 1; });
            if (!alone) continue;
            sure.insert(guid);
            for (const auto& [stream, channel] : channels) held.insert(channel);
        }
        for (auto device = candidates.begin(); device != candidates.end();) {
            const bool out = sure.count(device->first) == 0 &&
                             std::any_of(device->second.begin(), device->second.end(),
                                         [&](const auto& named) { return held.count(named.second) != 0; });
            device = out ? candidates.erase(device) : std::next(device);
            changed = changed || out;
        }
    }
}

}  // namespace

TarnLiveSending TarnReadLiveSending() {
    TarnLiveSending live;
    const std::optional<std::uint64_t> free = TarnReadChannelsAvailable();
    // Every device's output streams with the channel each names, how many streams of all the devices name each
    // channel, and the channels this computer's connected outputs send on.
    std::map<std::uint64_t, Channels> streams;
    std::map<std::uint32_t, std::uint32_t> named;
    std::set<std::uint32_t> computers;
    TarnVisitWrapDevicesByBus([&](WrapHandle device, std::uint32_t bus) {
        if (bus != kReadBus) return TarnVisitNext::Stop;
        try {
            if (wrap_device_isStreamingDriver(device) != 0) {
                VisitOutputPlugs(device, [&](std::uint32_t, std::uint32_t channel, bool connected) {
                    if (connected) computers.insert(channel);
                });
                return TarnVisitNext::Device;
            }
            std::uint64_t guid = 0;
            wrap_device_getGUID(device, &guid);
            Channels channels;
            VisitOutputPlugs(device, [&](std::uint32_t stream, std::uint32_t channel, bool) {
                channels.emplace(stream, channel);
            });
            for (const auto& [stream, channel] : channels) ++named[channel];
            streams.emplace(guid, std::move(channels));
            if (std::uint32_t speed = 0; wrap_device_getBusSpeed(device, &speed) != 0 && speed != 0) {
                live.speeds.emplace(guid, speed);
            }
        } catch (long) {
        }
        return TarnVisitNext::Device;
    });
    if (!free) return live;
    std::map<std::uint64_t, Channels> candidates;
    for (auto& [guid, channels] : streams) {
        if (!MayBeSending(channels, *free, computers)) continue;
        if (channels.size() == 1 && named[channels.begin()->second] != 1) continue;
        candidates.emplace(guid, std::move(channels));
    }
    RuleOutDevicesOnHeldChannels(candidates);
    for (const auto& [guid, channels] : candidates) {
        for (const auto& [stream, channel] : channels) live.left[channel].push_back({guid, stream});
    }
    return live;
}
