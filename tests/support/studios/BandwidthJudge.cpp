#include "BandwidthJudge.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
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

// What a family's transporter does when the bus's speed changes under its running output: the KSV's and the HB7
// family's stop their output, giving its units back, and start it again at the new speed, asking the bus for the
// units there; the VTR08's only write the new figure into the device's bandwidth request and ask the bus nothing
// until the output starts again. (The test devices' streams take no units.)
constexpr const char* kRestartAtANewSpeed[] = {"ksv", "hb7"};

bool restartsAtANewSpeed(const StudioDevice& device) {
    return std::any_of(std::begin(kRestartAtANewSpeed), std::end(kRestartAtANewSpeed),
                       [&](const char* model) { return std::strcmp(model, device.kind->model) == 0; });
}

std::vector<BusShare> sharesOf(const GeneratedStudio& studio, const std::vector<Sender>& senders, int speed) {
    std::vector<BusShare> shares;
    for (const Sender& sender : senders) {
        const StudioDevice* device = studio.device(sender.guid);
        if (device != nullptr) shares.push_back(shareOf(device, outputStreamsOf(*device->kind, sender.rate), speed));
    }
    return shares;
}

BusShare computerShare(const StreamRequest& request, int speed) {
    std::vector<OutputStream> computer;
    for (int sequences : request.computerStreams) computer.push_back(computerOutputStream(sequences, request.computerRate));
    return shareOf(nullptr, computer, speed);
}

// The first share, in the order given, that finds too few units or channels left; null when all fit.
const BusShare* firstShort(const std::vector<const BusShare*>& order, int units, int channels) {
    for (const BusShare* share : order) {
        units -= share->units;
        channels -= share->channels;
        if (units < 0 || channels < 0) return share;
    }
    return nullptr;
}

// The same for one resource alone (BusShare::units or BusShare::channels).
const BusShare* firstShort(const std::vector<const BusShare*>& order, int free, int BusShare::*resource) {
    for (const BusShare* share : order) {
        free -= share->*resource;
        if (free < 0) return share;
    }
    return nullptr;
}

void addOnce(std::vector<const BusShare*>& found, const BusShare* share) {
    if (share != nullptr && std::find(found.begin(), found.end(), share) == found.end()) found.push_back(share);
}

int unitsOf(const std::vector<const BusShare*>& shares) {
    return std::accumulate(shares.begin(), shares.end(), 0, [](int sum, const BusShare* s) { return sum + s->units; });
}

// A restore of a configuration, step by step as the enabler's restore goes:
// 1. Before any connection, each device of the file that sends starts its outputs, in the order the restore reaches
//    its devices, taking its channels and its units at the speed it was left at by whoever used the bus before, no
//    slower than the bus's speed once the connections stand.
// 2. The connections are made one after another; every connection stops the outputs of both its devices and leaves
//    them stopped, and every device a connection joins counts for the bus's speed, which is set on every device of
//    the bus, in the order of their GUIDs, as it falls. A device whose output still runs then gives its units back and
//    asks for them again at the new speed where its family restarts its output there (kRestartAtANewSpeed). Which
//    devices still run when the speed falls follows the file's plugs and the speed each device was left at: the
//    judge leaves that open.
// 3. With every connection made, the devices that send start their outputs again in the order of their GUIDs, at the
//    bus's speed (a device none of whose connections could be made was never stopped and keeps what it took); their
//    channels stay held from step 1. A device that sent nothing before the connections and sends now (a stand-in for
//    a master, its clock output connected) starts here among them, taking its channels as it starts.
// 4. The computer starts its streams.
// 5. The word-clock roles are given, and a device that stands in for a master the file has and the bus lacks starts
//    sending then.
// The channels are all taken in step 1 (the devices'), by the devices first starting in step 3 and by the computer's
// new streams, so where channels are short the part named is determined; where units are short, the part that finds
// none is the first of step 3's order that finds too few (then the computer's and the stand-ins' of step 5), or any
// device whose start in step 1 or slow-down in step 2 can come when the bus lacks room for it: that needs the step 1
// senders' units together, at the bus's speed (the most any of them holds), to exceed what is free.
std::vector<BusShare> restoreShares(const GeneratedStudio& studio, const StreamRequest& request, int speed,
                                    std::vector<std::size_t>& startOrder) {
    std::vector<BusShare> started = sharesOf(studio, request.senders, speed);
    for (const BusShare& share : sharesOf(studio, request.sendersOnceConnected, speed)) started.push_back(share);
    const auto connected = [&](const BusShare& share) { return request.connected.count(share.device->guid) != 0; };
    // Step 3's order: those never stopped first (they hold their units already), then the others by GUID.
    std::vector<std::size_t> order(started.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (connected(started[a]) != connected(started[b])) return !connected(started[a]);
        return connected(started[a]) && started[a].device->guid < started[b].device->guid;
    });
    std::vector<BusShare> shares;
    std::vector<std::size_t> placeOf(started.size(), 0);
    for (std::size_t i : order) {
        placeOf[i] = shares.size();
        shares.push_back(started[i]);
    }
    // Step 1 starts the senders only.
    startOrder.assign(placeOf.begin(), placeOf.begin() + static_cast<std::ptrdiff_t>(request.senders.size()));
    return shares;
}

std::vector<const BusShare*> mayFindNoRoomInARestore(const GeneratedStudio& studio, const BusVerdict& verdict,
                                                     const std::vector<std::size_t>& startOrder,
                                                     std::size_t startedOnceConnected) {
    std::vector<const BusShare*> stepOne;
    for (std::size_t index : startOrder) stepOne.push_back(&verdict.shares[index]);
    std::vector<const BusShare*> stepThree;
    for (std::size_t i = 0; i < startedOnceConnected; ++i) stepThree.push_back(&verdict.shares[i]);
    const BusShare* computer = &verdict.shares[startedOnceConnected];
    std::vector<const BusShare*> clockRoles;
    for (std::size_t i = startedOnceConnected + 1; i < verdict.shares.size(); ++i) {
        clockRoles.push_back(&verdict.shares[i]);
    }
    std::vector<const BusShare*> firstInStepThree;
    for (const BusShare* share : stepThree) {
        if (std::find(stepOne.begin(), stepOne.end(), share) == stepOne.end()) firstInStepThree.push_back(share);
    }

    std::vector<const BusShare*> found;
    // Channels: taken in step 1 in its order, then by those first starting in step 3, by the computer, then by the
    // stand-ins of step 5.
    std::vector<const BusShare*> byChannels = stepOne;
    byChannels.insert(byChannels.end(), firstInStepThree.begin(), firstInStepThree.end());
    byChannels.push_back(computer);
    byChannels.insert(byChannels.end(), clockRoles.begin(), clockRoles.end());
    addOnce(found, firstShort(byChannels, verdict.freeChannels, &BusShare::channels));

    // Units.
    const int units = verdict.freeUnits;
    if (unitsOf(stepOne) > units) {
        addOnce(found, firstShort(stepThree, units, &BusShare::units));
        int prefix = 0;
        for (const BusShare* share : stepOne) {
            prefix += share->units;
            if (prefix > units) addOnce(found, share);
        }
        const int computerSpeed = studio.buses.front().computerSpeed;
        for (const BusShare* share : stepOne) {
            const bool slowed = std::min(computerSpeed, share->device->linkSpeed()) > verdict.speed;
            if (slowed && restartsAtANewSpeed(*share->device) && share->units > 0) addOnce(found, share);
        }
    } else {
        // Step 1 fits: step 3 asks again what it gave back, and more where a device first starts there.
        std::vector<const BusShare*> fromStepThree = stepThree;
        fromStepThree.push_back(computer);
        fromStepThree.insert(fromStepThree.end(), clockRoles.begin(), clockRoles.end());
        addOnce(found, firstShort(fromStepThree, units, &BusShare::units));
    }
    return found;
}

}  // namespace

std::string nameOf(const BusShare& share) {
    if (share.device == nullptr) return "the computer";
    char guid[17];
    std::snprintf(guid, sizeof guid, "%" PRIx64, share.device->guid);
    return "the " + share.device->shownName() + " " + guid;
}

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

bool BusVerdict::mayBeShortOf(const StudioDevice* device) const {
    return std::any_of(mayFindNoRoom.begin(), mayFindNoRoom.end(),
                       [device](const BusShare* share) { return share->device == device; });
}

const BusShare* BusVerdict::shortOf() const {
    std::vector<const BusShare*> order;
    for (const BusShare& share : shares) order.push_back(&share);
    return firstShort(order, freeUnits, freeChannels);
}

bool BusVerdict::shortOfChannels() const {
    std::vector<const BusShare*> order;
    for (const BusShare& share : shares) order.push_back(&share);
    const BusShare* short_ = shortOf();
    return short_ != nullptr && firstShort(order, freeChannels, &BusShare::channels) == short_;
}

std::string BusVerdict::text() const {
    std::string text = "at " + std::to_string(speed) + " Mbit/s " + std::to_string(neededUnits()) + " of " +
                       std::to_string(freeUnits) + " units and " + std::to_string(neededChannels()) + " of " +
                       std::to_string(freeChannels) + " channels:";
    for (const BusShare& share : shares) text += " " + nameOf(share) + " " + std::to_string(share.units) + ",";
    if (!shares.empty()) text.pop_back();
    for (std::size_t i = 0; i < mayFindNoRoom.size(); ++i) {
        text += (i == 0 ? "; no room for " : " or ") + nameOf(*mayFindNoRoom[i]);
    }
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
    if (request.asking == Asking::InOrder) {
        verdict.shares = sharesOf(studio, request.senders, verdict.speed);
        if (!request.computerStreams.empty()) verdict.shares.push_back(computerShare(request, verdict.speed));
        addOnce(verdict.mayFindNoRoom, verdict.shortOf());
        return verdict;
    }
    std::vector<std::size_t> startOrder;
    verdict.shares = restoreShares(studio, request, verdict.speed, startOrder);
    const std::size_t startedOnceConnected = verdict.shares.size();
    verdict.shares.push_back(computerShare(request, verdict.speed));
    for (const BusShare& late : sharesOf(studio, request.sendersOnTheirClockRole, verdict.speed)) {
        verdict.shares.push_back(late);
    }
    verdict.mayFindNoRoom = mayFindNoRoomInARestore(studio, verdict, startOrder, startedOnceConnected);
    return verdict;
}

}  // namespace tarn_test::studios
