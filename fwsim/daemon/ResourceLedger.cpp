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

// What the running output of nodes other than the computer holds on a bus now, as their registers record it: the
// channel and units a program that finds each stream running takes over and gives back when it stops it (a stream
// a device runs without sending on it included: its units were allocated for it all the same).
std::vector<Transmission> heldByDevices(const Bus& bus) {
    std::vector<Transmission> sent;
    const Node* local = bus.localNode();
    for (const Node* node : bus.nodes()) {
        if (node == local || node->model() == nullptr) continue;
        const std::vector<Transmission> streams = node->model()->holding();
        sent.insert(sent.end(), streams.begin(), streams.end());
    }
    return sent;
}

// The units the streams devices send show on each channel (0 where none runs, or it records none).
std::array<UInt32, IsochResourceManager::kChannelCount> unitsOn(const std::vector<Transmission>& sent) {
    std::array<UInt32, IsochResourceManager::kChannelCount> units{};
    for (const Transmission& stream : sent)
        if (stream.channel < IsochResourceManager::kChannelCount) units[stream.channel] += stream.units;
    return units;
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

SInt64 ResourceLedger::Holding::units() const {
    SInt64 units = own;
    for (const UInt32 held : streams) units += held;
    return units;
}

bool ResourceLedger::Holding::holdsNothing() const {
    return channels == 0 && own == 0 && std::all_of(streams.begin(), streams.end(), [](UInt32 u) { return u == 0; });
}

ResourceLedger::Holding& ResourceLedger::current(UInt32 holder, std::size_t controller, UInt32 generation) {
    Holding& held = m_holdings[{holder, controller}];
    if (held.generation != generation) held = Holding{generation, 0, {}, 0};
    return held;
}

std::vector<ResourceLedger::Holding*> ResourceLedger::holdingsOn(std::size_t controller, UInt32 generation) {
    std::vector<Holding*> on;
    for (auto& [key, held] : m_holdings)
        if (key.second == controller && held.generation == generation) on.push_back(&held);
    return on;
}

void ResourceLedger::takeOver(Holding& to, std::size_t controller, UInt8 channel) {
    for (Holding* held : holdingsOn(controller, to.generation)) {
        const UInt32 units = held->streams[channel];
        held->streams[channel] = 0;
        to.own += units;
    }
}

// A stream is started, resized and stopped by writes to its device, any client's, before or after the swaps of
// its channel and units. Units a stream shows that it did not show at the last look were set by the client whose
// write the ledger looks after: it holds them for that stream from now on, and what other holders held for the
// stream is its own, given back by its swaps or to be given back (a transporter that resizes a running stream
// stops it, gives back what its device records, takes the new figure, writes it and starts the stream again).
// A stream that stops, or records no units (a transporter clears the record while stopping it), moves nothing:
// its holders hold their units for it until its channel is given back or they go. What devices sent when the
// ledger first looked at a bus, before any client wrote there, is held by nobody.
void ResourceLedger::see(UInt32 client, std::size_t controller, UInt32 generation) {
    const ChannelUnits now = unitsOn(heldByDevices(m_network.controller(controller).bus()));
    const auto [seen, first] = m_sent.try_emplace(controller);
    const ChannelUnits before = seen->second;
    seen->second = now;
    if (first) return;
    for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel) {
        if (now[channel] == 0 || now[channel] == before[channel]) continue;
        Holding& writer = current(client, controller, generation);
        takeOver(writer, controller, channel);
        writer.streams[channel] = now[channel];
        writer.own -= now[channel];
    }
}

// What stays taken of what a departing client holds: each channel it holds that the running output of a node other
// than the computer holds, and the units it holds for such streams. Everything else goes back at once.
//
// Why: the resource manager knows no programs. A stream a device runs outlives the program that started it, and
// the next program reads it back from the device (its channel, and the bandwidth the device records for it) and,
// when it stops it, gives back what it found there; so exactly that must still be taken, or another program
// could take the channel and two talkers would share it, or take the stream's bandwidth and overcommit the bus.
// That is what the device records, whether or not it sends: a stream its firmware runs with no channel to send on
// (an HB7 transmitter whose channel register names none) is given back all the same when it is stopped.
// The units of a stream are those its holders set it running with (a program that resized a running stream it
// did not start holds the new figure, and the starter then nothing for it), not the figure the device shows at
// the moment: a holding counts only what it holds, the rest being a live program's, who counts it. The computer's
// own streams end with their program (the daemon closes its user clients), so nothing sends on their channels
// any more; a channel nothing sends on, and units held for no stream that stays, would be held by nobody until
// the next reset. What the client did last tells nothing of this: any of its threads may call the kernel, or
// write to any device, at any moment. A stream a device sends keeps its units even when the holding no longer
// counts them taken (it, or another program, ended while stopping the stream, its units given back already): the
// device still talks on them, so they are taken again. What departed clients left is the devices' holding,
// decided again by this rule whenever a client goes.
ResourceLedger::Holding ResourceLedger::whatStays(const Holding& held, const std::vector<Transmission>& sent) {
    Holding stays{held.generation, 0, {}, 0};
    for (const Transmission& stream : sent) {
        if (stream.channel >= IsochResourceManager::kChannelCount) continue;
        stays.channels |= held.channels & (UInt64{1} << stream.channel);
        stays.streams[stream.channel] = held.streams[stream.channel];
    }
    return stays;
}

void ResourceLedger::noteChannels(UInt32 client, std::size_t controller, UInt32 generation, UInt64 taken,
                                  UInt64 freed) {
    Holding& held = current(client, controller, generation);
    const ChannelUnits& sent = m_sent[controller];
    for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel) {
        const UInt64 bit = UInt64{1} << channel;
        if ((taken & bit) != 0) {
            held.channels |= bit;
            // A stream that runs on it already and that nobody holds units for in this generation (it ran on
            // across a reset, or its channel was given back while it ran) is its new holder's.
            const std::vector<Holding*> on = holdingsOn(controller, generation);
            if (sent[channel] != 0 && std::none_of(on.begin(), on.end(), [channel](const Holding* other) {
                    return other->streams[channel] != 0;
                })) {
                held.streams[channel] = sent[channel];
                held.own -= sent[channel];
            }
        }
        if ((freed & bit) == 0) continue;
        // A channel given back is held by nobody, whoever gives it back; the units every holder held for its
        // stream are the client's that gave it back, to give back or keep as its own.
        for (Holding* other : holdingsOn(controller, generation)) other->channels &= ~bit;
        takeOver(held, controller, channel);
    }
}

void ResourceLedger::note(UInt32 client, std::size_t controller, const Request& request, const Response& response) {
    if (response.status != kIOReturnSuccess || request.kind == TxKind::ReadQuadlet || request.kind == TxKind::ReadBlock)
        return;
    Bus& bus = m_network.controller(controller).bus();
    const UInt32 generation = bus.generation();
    // Any write may have started, resized or stopped a device's stream.
    see(client, controller, generation);
    const bool resourceRegister = request.offset == kBandwidthAvailableOffset ||
                                  request.offset == kChannelsAvailableHiOffset ||
                                  request.offset == kChannelsAvailableLoOffset;
    const std::optional<UInt8> manager = bus.resourceManagerId();
    if (resourceRegister && request.kind == TxKind::Lock32 && response.old == request.expected && manager &&
        nodeIdOf(*manager) == request.destination) {
        const auto old = static_cast<UInt32>(request.expected);
        const auto now = static_cast<UInt32>(request.replacement);
        if (request.offset == kBandwidthAvailableOffset)
            current(client, controller, generation).own += SInt64{old} - SInt64{now};
        else
            noteChannels(client, controller, generation, channelsOf(old & ~now, request.offset),
                         channelsOf(now & ~old, request.offset));
    }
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
    if (held.generation != generation) held = Holding{generation, 0, {}, 0};
    if (departing.generation == generation) {
        held.channels |= departing.channels;
        for (UInt8 channel = 0; channel < IsochResourceManager::kChannelCount; ++channel)
            held.streams[channel] += departing.streams[channel];
        held.own += departing.own;
    }
    const std::vector<Transmission> sent = heldByDevices(bus);
    Holding stays = whatStays(held, sent);
    const SInt64 over = held.units() - stays.units();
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
    // A kept stream has its units taken again; what the bus has no longer free stays short.
    if (over < 0 && !changeRegister(bus, local->nodeId(), to, kBandwidthAvailableOffset, generation,
                                    [over, &settled](UInt32 value) {
                                        settled.unitsTaken = static_cast<UInt32>(std::min<SInt64>(value, -over));
                                        return value - settled.unitsTaken;
                                    }))
        settled.unitsTaken = 0;
    if (departing.generation == generation) settled.left = whatStays(departing, sent);
    // What stays is the devices' from now on, with the units the bus counts taken for it, and what could not be
    // given or taken back, decided again when the next client goes.
    stays.own = over + SInt64{settled.unitsTaken} - SInt64{settled.unitsGiven};
    if (!stays.holdsNothing()) m_holdings[{kLeftToDevices, controller}] = stays;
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
        add(left, describe(settled.left.channels, static_cast<UInt32>(settled.left.units())));
    }
    std::string said = given.empty() ? "" : "gave back " + given;
    if (!taken.empty()) said += std::string(said.empty() ? "" : "; ") + "took " + taken + " back";
    if (!left.empty()) said += std::string(said.empty() ? "" : "; ") + "left " + left + " to the devices that stream on them";
    return said;
}

}  // namespace fwsim::daemon
