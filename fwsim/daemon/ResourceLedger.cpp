#include "fwsim/daemon/ResourceLedger.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "fwsim/bus/Bus.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/network/Controller.h"

namespace fwsim::daemon {

namespace {

// Giving back is a compare-and-swap at a register another client may swap at meanwhile: each lost swap means the
// other one got through, so a few tries are enough; past them the resource stays taken until the next reset.
constexpr int kGiveBackTries = 8;

// The channels of one CHANNELS_AVAILABLE register (HI: 0-31, LO: 32-63) as bits of the ledger (bit n: channel n).
UInt64 channelsOf(UInt32 registerBits, UInt64 offset) {
    UInt64 out = 0;
    const UInt8 first = offset == kChannelsAvailableHiOffset ? 0 : 32;
    for (UInt8 c = 0; c < 32; ++c)
        if ((registerBits & channelMask(c)) != 0) out |= UInt64{1} << (first + c);
    return out;
}

// The ledger's bits of the channels one register holds.
UInt64 registerChannels(UInt64 offset) {
    return offset == kChannelsAvailableHiOffset ? 0x0000'0000'FFFF'FFFFull : 0xFFFF'FFFF'0000'0000ull;
}

UInt32 registerBitsOf(UInt64 channels, UInt64 offset) {
    UInt32 out = 0;
    const UInt8 first = offset == kChannelsAvailableHiOffset ? 0 : 32;
    for (UInt8 c = 0; c < 32; ++c)
        if ((channels & (UInt64{1} << (first + c))) != 0) out |= channelMask(c);
    return out;
}

// Read, change, swap, compare, as every bus client changes a resource register; false when it did not get
// through (a reset, or other clients' swaps every time).
bool changeRegister(Bus& bus, NodeId from, NodeId manager, UInt64 offset, UInt32 generation,
                    const std::function<UInt32(UInt32)>& change) {
    for (int attempt = 0; attempt < kGiveBackTries; ++attempt) {
        const Response read = bus.execute(Request::readQuadlet(manager, offset).from(from).inGeneration(generation));
        if (read.status != kIOReturnSuccess) return false;
        const UInt32 wanted = change(read.quadlet);
        if (wanted == read.quadlet) return true;
        const Response swapped =
            bus.execute(Request::lock32(manager, offset, read.quadlet, wanted).from(from).inGeneration(generation));
        if (swapped.status != kIOReturnSuccess) return false;
        if (swapped.old == read.quadlet) return true;
    }
    return false;
}

// The streams nodes other than the computer send on a bus now, as their registers show them.
std::vector<Transmission> sentByDevices(const Bus& bus) {
    std::vector<Transmission> sent;
    const Node* local = bus.localNode();
    for (const Node* node : bus.nodes()) {
        if (node == local || node->model() == nullptr) continue;
        const std::vector<Transmission> streams = node->model()->transmitting();
        sent.insert(sent.end(), streams.begin(), streams.end());
    }
    return sent;
}

// The text of some channels and units for the daemon's log.
std::string describe(UInt64 channels, UInt32 units) {
    std::string text;
    for (UInt8 channel = 0; channel < 64; ++channel)
        if ((channels & (UInt64{1} << channel)) != 0)
            text += (text.empty() ? "channel " : ", channel ") + std::to_string(channel);
    if (units != 0) text += (text.empty() ? "" : ", ") + std::to_string(units) + " bandwidth units";
    return text;
}

}  // namespace

ResourceLedger::Holding& ResourceLedger::current(UInt32 client, std::size_t controller, UInt32 generation) {
    Holding& held = m_holdings[{client, controller}];
    if (held.generation != generation) held = Holding{generation, 0, 0};
    return held;
}

UInt32& ResourceLedger::givenBackForOthers(UInt32 client, std::size_t controller, UInt32 generation) {
    Holding& given = m_forOthers[{client, controller}];
    if (given.generation != generation) given = Holding{generation, 0, 0};
    return given.bandwidth;
}

// Which holder's units another gave back is not known (units carry no name), only that the holders who still
// hold units counted them: they come off the holding of the next of those holders to be settled, so the bus never
// gets them back twice, and a stream that stays has them taken again. Until then the bus may count units taken
// that nobody holds.
UInt32 ResourceLedger::givenBackAlready(UInt32 holder, std::size_t controller, UInt32 generation, UInt32 units) {
    UInt32 already = 0;
    for (auto it = m_forOthers.begin(); it != m_forOthers.end();) {
        const auto& [giver, bus] = it->first;
        Holding& given = it->second;
        if (bus == controller && given.generation == generation && giver != holder) {
            // No more than the holders who could have counted them still hold.
            given.bandwidth = std::min(given.bandwidth, heldBy(controller, generation, giver));
            const UInt32 now = std::min(units - already, given.bandwidth);
            given.bandwidth -= now;
            already += now;
        }
        // What an earlier generation's reset gave back, or what was made up for, is nobody's to note any more.
        const bool spent = bus == controller && (given.generation != generation || given.bandwidth == 0);
        it = spent ? m_forOthers.erase(it) : std::next(it);
    }
    return already;
}

UInt32 ResourceLedger::heldBy(std::size_t controller, UInt32 generation, UInt32 except) const {
    UInt32 units = 0;
    for (const auto& [key, held] : m_holdings)
        if (key.first != except && key.second == controller && held.generation == generation) units += held.bandwidth;
    return units;
}

// What stays taken of what a departing client holds: each channel it holds that a node other than the computer
// sends on, with the bandwidth units that node records for its stream there. Everything else goes back at once.
//
// Why: the resource manager knows no programs. A stream a device runs outlives the program that started it, and
// the next program reads it back from the device (its channel, and the bandwidth the device records for it) and,
// when it stops it, gives back what it found there; so exactly that must still be taken, or another program
// could take the channel and two talkers would share it, or take the stream's bandwidth and overcommit the bus.
// The computer's own streams end with their program (the daemon closes its user clients), so nothing sends on
// their channels any more; a channel nothing sends on, and units no stream that stays records, would be held by
// nobody until the next reset. What the client did last tells nothing of this: any of its threads may call the
// kernel, or write to any device, at any moment. A channel a device sends on stays even when the client no longer
// holds its units (it, or another program, ended while stopping the stream, its units given back already): the
// device still talks on it, so its units are taken again. What departed clients left is the devices' holding,
// decided again by this rule whenever a client goes.
ResourceLedger::Holding ResourceLedger::whatStays(const Holding& held, const std::vector<Transmission>& sent) {
    Holding stays{held.generation, 0, 0};
    for (const Transmission& stream : sent) {
        if (stream.channel >= IsochResourceManager::kChannelCount) continue;
        const UInt64 channel = UInt64{1} << stream.channel;
        if ((held.channels & channel) == 0) continue;
        stays.channels |= channel;
        stays.bandwidth += stream.units;
    }
    return stays;
}

void ResourceLedger::note(UInt32 client, std::size_t controller, const Request& request, const Response& response) {
    const bool resourceRegister = request.offset == kBandwidthAvailableOffset ||
                                  request.offset == kChannelsAvailableHiOffset ||
                                  request.offset == kChannelsAvailableLoOffset;
    if (!resourceRegister || request.kind != TxKind::Lock32 || response.status != kIOReturnSuccess ||
        response.old != request.expected)
        return;
    Bus& bus = m_network.controller(controller).bus();
    const std::optional<UInt8> manager = bus.resourceManagerId();
    if (!manager || nodeIdOf(*manager) != request.destination) return;
    const UInt32 generation = bus.generation();
    const auto old = static_cast<UInt32>(request.expected);
    const auto now = static_cast<UInt32>(request.replacement);
    Holding& held = current(client, controller, generation);
    if (request.offset == kBandwidthAvailableOffset) {
        if (now < old) {
            held.bandwidth += old - now;
            return;
        }
        const UInt32 returned = now - old;
        const UInt32 own = std::min(returned, held.bandwidth);
        held.bandwidth -= own;
        // Units given back beyond what the client holds were another's: a stream another client started and this
        // one stopped (that client still counts them), or one a departed client left (the devices' holding counts
        // them).
        if (returned == own) return;
        UInt32& forOthers = givenBackForOthers(client, controller, generation);
        forOthers = std::min(forOthers + (returned - own), heldBy(controller, generation, client));
        return;
    }
    held.channels |= channelsOf(old & ~now, request.offset);
    // A channel given back is held by nobody, whoever gives it back.
    const UInt64 freed = channelsOf(now & ~old, request.offset);
    if (freed == 0) return;
    for (auto& [key, other] : m_holdings)
        if (key.second == controller && other.generation == generation) other.channels &= ~freed;
}

ResourceLedger::Settled ResourceLedger::settle(UInt32 holder, std::size_t controller) {
    const auto it = m_holdings.find({holder, controller});
    if (it == m_holdings.end()) return {};
    const Holding held = it->second;
    if (controller >= m_network.controllerCount()) {
        m_holdings.erase(it);
        return {};
    }
    Bus& bus = m_network.controller(controller).bus();
    const std::optional<UInt8> manager = bus.resourceManagerId();
    Node* local = bus.localNode();
    if (!manager || local == nullptr || held.generation != bus.generation()) {
        m_holdings.erase(it);
        return {};
    }
    // Of its units, those others gave back for it are no longer taken (counted while it still holds them).
    const UInt32 owned = held.bandwidth - givenBackAlready(holder, controller, held.generation, held.bandwidth);
    m_holdings.erase(it);
    const Holding stays = whatStays(held, sentByDevices(bus));
    const UInt32 units = owned > stays.bandwidth ? owned - stays.bandwidth : 0;
    const UInt32 missing = stays.bandwidth > owned ? stays.bandwidth - owned : 0;
    const NodeId to = nodeIdOf(*manager);
    const UInt64 channels = held.channels & ~stays.channels;
    Settled settled;
    for (const UInt64 offset : {kChannelsAvailableHiOffset, kChannelsAvailableLoOffset}) {
        const UInt32 bits = registerBitsOf(channels, offset);
        if (bits != 0 && changeRegister(bus, local->nodeId(), to, offset, held.generation,
                                        [bits](UInt32 value) { return value | bits; }))
            settled.channelsGiven |= channels & registerChannels(offset);
    }
    if (units != 0 &&
        changeRegister(bus, local->nodeId(), to, kBandwidthAvailableOffset, held.generation, [units](UInt32 value) {
            return std::min<UInt32>(value + units, IsochResourceManager::kInitialBandwidth);
        }))
        settled.unitsGiven = units;
    // A kept channel's stream has its units taken again; what the bus has no longer free stays short.
    if (missing != 0 && !changeRegister(bus, local->nodeId(), to, kBandwidthAvailableOffset, held.generation,
                                        [missing, &settled](UInt32 value) {
                                            settled.unitsTaken = std::min(value, missing);
                                            return value - settled.unitsTaken;
                                        }))
        settled.unitsTaken = 0;
    // What stays is the devices' from now on, with the units the bus counts taken for it.
    settled.left = stays;
    if (stays.channels != 0) {
        Holding& left = current(kLeftToDevices, controller, held.generation);
        left.channels |= stays.channels;
        left.bandwidth += stays.bandwidth - (missing - settled.unitsTaken);
    }
    return settled;
}

std::string ResourceLedger::giveBack(UInt32 client) {
    std::string given;
    std::string taken;
    std::string left;
    const auto add = [](std::string& to, const std::string& text) {
        if (!text.empty()) to += (to.empty() ? "" : ", ") + text;
    };
    // Settles a holder's holdings on every bus; what stays of the devices' holding is theirs already.
    const auto settleAll = [&](UInt32 holder) {
        std::vector<std::size_t> controllers;
        for (const auto& [key, held] : m_holdings)
            if (key.first == holder) controllers.push_back(key.second);
        for (const std::size_t controller : controllers) {
            const Settled settled = settle(holder, controller);
            add(given, describe(settled.channelsGiven, settled.unitsGiven));
            add(taken, describe(0, settled.unitsTaken));
            if (holder != kLeftToDevices) add(left, describe(settled.left.channels, settled.left.bandwidth));
        }
    };
    settleAll(client);
    // What earlier clients left to the devices is decided again by the same rule: a stream stopped since (its
    // channel given back) gives its units back, and a kept channel whose units another gave back has them taken
    // again.
    settleAll(kLeftToDevices);
    std::string said = given.empty() ? "" : "gave back " + given;
    if (!taken.empty()) said += std::string(said.empty() ? "" : "; ") + "took " + taken + " back";
    if (!left.empty()) said += std::string(said.empty() ? "" : "; ") + "left " + left + " to the devices that stream on them";
    return said;
}

}  // namespace fwsim::daemon
