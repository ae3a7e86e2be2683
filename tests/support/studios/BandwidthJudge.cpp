#include "BandwidthJudge.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <numeric>

#include "AllocationUnits.h"
#include "StreamShapes.h"

namespace tarn_test::studios {

namespace {

BusShare shareOf(const StudioDevice* device, const std::vector<OutputStream>& streams, int speed) {
    BusShare share{device, 0, 0};
    for (const OutputStream& stream : streams) {
        if (stream.sequences == 0) continue;
        if (stream.allocates) share.units += allocationUnits(speed, stream.overhead, stream.sequences, stream.blocks);
        ++share.channels;
    }
    return share;
}

std::string nameOf(const BusShare& share) {
    if (share.device == nullptr) return "the computer";
    char guid[17];
    std::snprintf(guid, sizeof guid, "%" PRIx64, share.device->guid);
    return "the " + share.device->shownName() + " " + guid;
}

}  // namespace

int reachableSpeed(const GeneratedStudio& studio, const StudioDevice& device) {
    const StudioBus& bus = studio.buses.at(studio.busOf(device));
    int path = bus.computerSpeed;
    for (const StudioDevice& node : bus.devices) {
        path = std::min(path, node.speed);
        if (&node == &device) break;
    }
    return std::min(path, device.linkSpeed());
}

int BusVerdict::neededUnits() const {
    return std::accumulate(shares.begin(), shares.end(), 0, [](int sum, const BusShare& s) { return sum + s.units; });
}

int BusVerdict::neededChannels() const {
    return std::accumulate(shares.begin(), shares.end(), 0,
                           [](int sum, const BusShare& s) { return sum + s.channels; });
}

const BusShare* BusVerdict::shortOf() const {
    int units = freeUnits;
    int channels = freeChannels;
    for (const BusShare& share : shares) {
        units -= share.units;
        channels -= share.channels;
        if (units < 0 || channels < 0) return &share;
    }
    return nullptr;
}

std::string BusVerdict::text() const {
    std::string text = "at " + std::to_string(speed) + " Mbit/s " + std::to_string(neededUnits()) + " of " +
                       std::to_string(freeUnits) + " units and " + std::to_string(neededChannels()) + " of " +
                       std::to_string(freeChannels) + " channels:";
    for (const BusShare& share : shares) {
        text += " " + nameOf(share) + (share.slowedDown ? " +" : " ") + std::to_string(share.units) + ",";
    }
    if (!shares.empty()) text.pop_back();
    if (const BusShare* short_ = shortOf()) text += "; no room for " + nameOf(*short_);
    return text;
}

BusVerdict judgeBus(const GeneratedStudio& studio, const StreamRequest& request) {
    const StudioBus& bus = studio.buses.front();
    BusVerdict verdict;
    verdict.speed = bus.computerSpeed;
    for (std::uint64_t guid : request.connected) {
        const StudioDevice* device = studio.device(guid);
        if (device != nullptr) verdict.speed = std::min(verdict.speed, reachableSpeed(studio, *device));
    }
    verdict.freeUnits = kBusUnits - bus.heldBandwidth - request.unitsHeldElsewhere;
    verdict.freeChannels = kBusChannels - static_cast<int>(bus.heldChannels.size()) - request.channelsHeldElsewhere;
    // Where the senders start at a speed of their own, those started faster than the bus's speed then take what
    // they lack there, in the order of their GUIDs.
    std::vector<BusShare> slowed;
    for (const Sender& sender : request.senders) {
        const StudioDevice* device = studio.device(sender.guid);
        if (device == nullptr) continue;
        const std::vector<OutputStream> streams = outputStreamsOf(*device->kind, sender.rate);
        const BusShare atTheBusSpeed = shareOf(device, streams, verdict.speed);
        const int ownSpeed = std::min(bus.computerSpeed, reachableSpeed(studio, *device));
        if (!request.sendersStartAtTheirOwnSpeed || ownSpeed <= verdict.speed) {
            verdict.shares.push_back(atTheBusSpeed);
            continue;
        }
        const BusShare atItsOwn = shareOf(device, streams, ownSpeed);
        verdict.shares.push_back(atItsOwn);
        slowed.push_back({device, atTheBusSpeed.units - atItsOwn.units, 0, true});
    }
    std::sort(slowed.begin(), slowed.end(), [](const BusShare& a, const BusShare& b) {
        return a.device->guid < b.device->guid;
    });
    for (const BusShare& lacking : slowed) {
        if (lacking.units > 0) verdict.shares.push_back(lacking);
    }
    std::vector<OutputStream> computer;
    for (int sequences : request.computerStreams) {
        computer.push_back(computerOutputStream(sequences, request.computerRate));
    }
    if (!computer.empty()) verdict.shares.push_back(shareOf(nullptr, computer, verdict.speed));
    return verdict;
}

}  // namespace tarn_test::studios
