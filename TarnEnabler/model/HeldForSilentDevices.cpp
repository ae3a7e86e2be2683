/*
 * Takes channels and bandwidth again, or gives them back, for devices recorded by GUID. Each
 * attempt reads the bus generation, asks only for what was held in a different one, and replaces
 * the caller's record only once everything is settled. A record enters through keep, is renewed by
 * takeAgain after a reset, and ends when its device leaves the bus or through handBack or letGo.
 */
#include "HeldForSilentDevices.h"

#include <numeric>

#include "C1394Bus.h"
#include "MacErrors.h"
#include "RideOutResets.h"
#include "TarnTrace.h"

namespace {

UInt32 totalOf(const std::map<UInt32, UInt32>& units) {
    return std::accumulate(units.begin(), units.end(), UInt32{0},
                           [](UInt32 sum, const auto& stream) { return sum + stream.second; });
}

// One attempt in the current generation; false (what it took given back) when the bus does not answer.
bool takeAgainOnce(C1394Bus& bus, OutputHoldings& held) {
    UInt32 now = VelmorTarn::kNoGeneration;
    if (bus.GetBusGeneration(&now) != noErr) return false;
    // The work is done on a copy: held keeps its old generations and full channel list, so a
    // failed attempt can be repeated from the start.
    OutputHoldings kept = held;
    if (held.channelsGeneration != now) {
        kept.channels.clear();
        kept.channelsGeneration = now;
        for (UInt32 channel : held.channels) {
            const OSStatus status = bus.AllocateChannel(channel, now);
            if (status == noErr) kept.channels.push_back(channel);
            // A channel someone else has is left out without failing the attempt: with 5 and 9
            // held and 9 refused, kept ends with 5 alone.
            if (status == noErr || status == kFWChannelNotFreeErr) continue;
            for (UInt32 taken : kept.channels) bus.ReleaseChannel(taken, now);
            return false;
        }
    }
    if (held.unitsGeneration != now) {
        kept.unitsGeneration = now;
        // All streams are asked for as one sum: 100 and 200 units make one request for 300, and a
        // refusal drops both.
        const OSStatus status = held.units.empty() ? OSStatus{noErr} : bus.AllocateBandwidth(totalOf(held.units), now);
        if (status == kIOReturnNoBandwidth) kept.units.clear();
        if (status != noErr && status != kIOReturnNoBandwidth) {
            // Only channels this attempt took are released; those already held in this generation
            // stay with held.
            if (held.channelsGeneration != now)
                for (UInt32 taken : kept.channels) bus.ReleaseChannel(taken, now);
            return false;
        }
    }
    held = std::move(kept);
    return true;
}

}  // namespace

bool takeHoldingsAgain(C1394Bus& bus, OutputHoldings& held) {
    return VelmorTarn::RideOutResets(bus, [&] { return takeAgainOnce(bus, held); });
}

void giveHoldingsBack(C1394Bus& bus, const OutputHoldings& held) {
    UInt32 now = VelmorTarn::kNoGeneration;
    if (bus.GetBusGeneration(&now) != noErr) return;
    // Channels of an earlier generation may belong to another client by now, so releasing them
    // could free someone else's.
    if (held.channelsGeneration == now)
        for (UInt32 channel : held.channels) bus.ReleaseChannel(channel, now);
    if (held.unitsGeneration == now && !held.units.empty()) {
        try {
            bus.ReleaseBandwidth(totalOf(held.units), now);
        } catch (...) {
            // A bus that cannot be read any more took them back with it.
        }
    }
}

void HeldForSilentDevices::keep(C1394Bus& bus, UInt64 guid, OutputHoldings held) {
    if (held.empty()) return;
    // After a failure the record is still filed with its old generations, so the next takeAgain
    // tries once more.
    if (!takeHoldingsAgain(bus, held))
        TarnTrace("HeldForSilentDevices: what a device that does not answer holds could not be taken again\n");
    TarnTrace("HeldForSilentDevices: %zu channel(s) kept taken for a device that may still send and does not "
              "answer\n",
              held.channels.size());
    m_held[guid] = std::move(held);
}

void HeldForSilentDevices::takeAgain(C1394Bus& bus, const std::set<UInt64>& onTheBus) {
    for (auto entry = m_held.begin(); entry != m_held.end();) {
        if (onTheBus.count(entry->first) == 0) {
            entry = m_held.erase(entry);
            continue;
        }
        if (!takeHoldingsAgain(bus, entry->second))
            TarnTrace("HeldForSilentDevices: what a device that does not answer holds could not be taken again\n");
        ++entry;
    }
}

std::optional<OutputHoldings> HeldForSilentDevices::handBack(C1394Bus& bus, UInt64 guid) {
    const auto entry = m_held.find(guid);
    if (entry == m_held.end()) return std::nullopt;
    OutputHoldings held = std::move(entry->second);
    m_held.erase(entry);
    // If this fails, the holdings go back with their old generations, which adoptHoldings compares
    // with the current one and passes over.
    takeHoldingsAgain(bus, held);
    return held;
}

void HeldForSilentDevices::letGo(C1394Bus& bus, UInt64 guid) {
    const auto entry = m_held.find(guid);
    if (entry == m_held.end()) return;
    giveHoldingsBack(bus, entry->second);
    m_held.erase(entry);
}
