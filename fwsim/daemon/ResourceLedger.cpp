#include "fwsim/daemon/ResourceLedger.h"

#include <algorithm>
#include <functional>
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

ResourceLedger::Holding& ResourceLedger::current(UInt32 holder, std::size_t controller, UInt32 generation) {
    Holding& held = m_holdings[{holder, controller}];
    if (held.generation != generation) held = Holding{generation, 0, 0};
    return held;
}

ResourceLedger::Streams& ResourceLedger::streams(std::size_t controller, UInt32 generation) {
    Streams& seen = m_streams[controller];
    if (seen.generation != generation) seen = Streams{generation, {}};
    return seen;
}

// A stream is started, changed and stopped by writes to its device, any client's, before or after the swaps of
// its channel and units; what it records while it runs tells whose units go with its channel. A stream that
// records no units (a transporter clears the record while stopping it) tells nothing and changes nothing.
void ResourceLedger::see(std::size_t controller, UInt32 generation) {
    Streams& seen = streams(controller, generation);
    for (const Transmission& stream : sentByDevices(m_network.controller(controller).bus()))
        if (stream.channel < IsochResourceManager::kChannelCount && stream.units != 0)
            seen.units[stream.channel] = stream.units;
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

void ResourceLedger::noteChannels(UInt32 client, std::size_t controller, UInt32 generation, UInt64 taken,
                                  UInt64 freed) {
    Holding& held = current(client, controller, generation);
    Streams& seen = streams(controller, generation);
    held.channels |= taken;
    for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel) {
        const UInt64 bit = UInt64{1} << channel;
        if ((taken & bit) != 0) seen.units[channel] = 0;  // its stream, if one runs, is its new holder's
        if ((freed & bit) == 0) continue;
        // A channel given back is held by nobody, whoever gives it back; one another holder held carries the units
        // of its stream over to the client that gave it back, to give back or keep as its own.
        for (auto& [key, other] : m_holdings) {
            if (key.second != controller || other.generation != generation || (other.channels & bit) == 0) continue;
            other.channels &= ~bit;
            if (key.first == client) continue;
            other.bandwidth -= seen.units[channel];
            held.bandwidth += seen.units[channel];
        }
        seen.units[channel] = 0;
    }
}

void ResourceLedger::note(UInt32 client, std::size_t controller, const Request& request, const Response& response) {
    if (response.status != kIOReturnSuccess || request.kind == TxKind::ReadQuadlet || request.kind == TxKind::ReadBlock)
        return;
    Bus& bus = m_network.controller(controller).bus();
    const UInt32 generation = bus.generation();
    const bool resourceRegister = request.offset == kBandwidthAvailableOffset ||
                                  request.offset == kChannelsAvailableHiOffset ||
                                  request.offset == kChannelsAvailableLoOffset;
    const std::optional<UInt8> manager = bus.resourceManagerId();
    if (resourceRegister && request.kind == TxKind::Lock32 && response.old == request.expected && manager &&
        nodeIdOf(*manager) == request.destination) {
        const auto old = static_cast<UInt32>(request.expected);
        const auto now = static_cast<UInt32>(request.replacement);
        if (request.offset == kBandwidthAvailableOffset)
            current(client, controller, generation).bandwidth += SInt64{old} - SInt64{now};
        else
            noteChannels(client, controller, generation, channelsOf(old & ~now, request.offset),
                         channelsOf(now & ~old, request.offset));
    }
    // Any write may have started, changed or stopped a device's stream.
    see(controller, generation);
}

ResourceLedger::Settled ResourceLedger::settle(std::size_t controller, const Holding& departing) {
    const auto it = m_holdings.find({kLeftToDevices, controller});
    Holding held = it != m_holdings.end() ? it->second : Holding{};
    if (it != m_holdings.end()) m_holdings.erase(it);
    if (controller >= m_network.controllerCount()) return {};
    Bus& bus = m_network.controller(controller).bus();
    const std::optional<UInt8> manager = bus.resourceManagerId();
    Node* local = bus.localNode();
    if (!manager || local == nullptr) return {};
    // What was held in an earlier generation, the reset gave back.
    const UInt32 generation = bus.generation();
    if (held.generation != generation) held = Holding{generation, 0, 0};
    if (departing.generation == generation) {
        held.channels |= departing.channels;
        held.bandwidth += departing.bandwidth;
    }
    const std::vector<Transmission> sent = sentByDevices(bus);
    const Holding stays = whatStays(held, sent);
    const SInt64 over = held.bandwidth - stays.bandwidth;
    const NodeId to = nodeIdOf(*manager);
    const UInt64 channels = held.channels & ~stays.channels;
    Settled settled;
    for (const UInt64 offset : {kChannelsAvailableHiOffset, kChannelsAvailableLoOffset}) {
        const UInt32 bits = registerBitsOf(channels, offset);
        if (bits != 0 && changeRegister(bus, local->nodeId(), to, offset, generation,
                                        [bits](UInt32 value) { return value | bits; }))
            settled.channelsGiven |= channels & registerChannels(offset);
    }
    // BANDWIDTH_AVAILABLE goes no higher than a reset sets it: units the bus has back already were given back for
    // this holding by a client that held fewer. They stay counted here until that client goes and what it gave
    // back beyond its holding (below 0 there) meets them.
    if (over > 0 && !changeRegister(bus, local->nodeId(), to, kBandwidthAvailableOffset, generation,
                                    [over, &settled](UInt32 value) {
                                        const UInt32 room = value < IsochResourceManager::kInitialBandwidth
                                                                ? IsochResourceManager::kInitialBandwidth - value
                                                                : 0;
                                        settled.unitsGiven = static_cast<UInt32>(std::min<SInt64>(over, room));
                                        return value + settled.unitsGiven;
                                    }))
        settled.unitsGiven = 0;
    // A kept channel's stream has its units taken again; what the bus has no longer free stays short.
    if (over < 0 && !changeRegister(bus, local->nodeId(), to, kBandwidthAvailableOffset, generation,
                                    [over, &settled](UInt32 value) {
                                        settled.unitsTaken = static_cast<UInt32>(std::min<SInt64>(value, -over));
                                        return value - settled.unitsTaken;
                                    }))
        settled.unitsTaken = 0;
    if (departing.generation == generation) settled.left = whatStays(departing, sent);
    // What stays is the devices' from now on, with the units the bus counts taken for it, and what could not be
    // given or taken back, decided again when the next client goes.
    held.channels = stays.channels;
    held.bandwidth += SInt64{settled.unitsTaken} - SInt64{settled.unitsGiven};
    if (held.channels != 0 || held.bandwidth != 0) m_holdings[{kLeftToDevices, controller}] = held;
    return settled;
}

std::string ResourceLedger::giveBack(UInt32 client) {
    std::string given;
    std::string taken;
    std::string left;
    const auto add = [](std::string& to, const std::string& text) {
        if (!text.empty()) to += (to.empty() ? "" : ", ") + text;
    };
    // Every bus the client or the devices hold something on: what earlier clients left to the devices is decided
    // again by the same rule, so a stream stopped since gives its units back.
    std::vector<std::size_t> controllers;
    for (const auto& [key, held] : m_holdings)
        if (key.first == client || key.first == kLeftToDevices) controllers.push_back(key.second);
    std::sort(controllers.begin(), controllers.end());
    controllers.erase(std::unique(controllers.begin(), controllers.end()), controllers.end());
    for (const std::size_t controller : controllers) {
        Holding departing;
        if (const auto it = m_holdings.find({client, controller}); it != m_holdings.end()) {
            departing = it->second;
            m_holdings.erase(it);
        }
        const Settled settled = settle(controller, departing);
        add(given, describe(settled.channelsGiven, settled.unitsGiven));
        add(taken, describe(0, settled.unitsTaken));
        add(left, describe(settled.left.channels, static_cast<UInt32>(settled.left.bandwidth)));
    }
    std::string said = given.empty() ? "" : "gave back " + given;
    if (!taken.empty()) said += std::string(said.empty() ? "" : "; ") + "took " + taken + " back";
    if (!left.empty()) said += std::string(said.empty() ? "" : "; ") + "left " + left + " to the devices that stream on them";
    return said;
}

}  // namespace fwsim::daemon
