// CTransporter: the bandwidth each output stream of the node holds at the bus's isochronous resource manager, in
// the bus generation it holds it in. Units carry no name at the resource manager: a bus reset puts
// BANDWIDTH_AVAILABLE back to its initial value, so units given back in a later generation than they were taken in
// would free another client's. Only what is held now goes back; what a running output held before a reset is taken
// again, all of it in one go, or the output stops.
#include "C1394Bus.h"
#include "CTransporter.h"
#include "MacErrors.h"
#include "TarnTrace.h"

OSStatus CTransporter::TakeOutputBandwidth(UInt32 stream, UInt32 units, UInt32 generation) {
    if (units == 0) return noErr;
    if (const OSStatus status = m_bus->AllocateBandwidth(units, generation); status != noErr) return status;
    HeldBandwidth& held = m_outputBandwidth[stream];
    if (held.generation != generation) held = HeldBandwidth{0, generation};
    held.units += units;
    return noErr;
}

void CTransporter::AdoptOutputBandwidth(UInt32 stream, UInt32 recorded) {
    if (recorded == 0 || m_outputBandwidth.count(stream) != 0 || !m_bus->NoResetSinceMade()) return;
    UInt32 now = VelmorTarn::kNoGeneration;
    if (m_bus->GetBusGeneration(&now) == noErr) m_outputBandwidth[stream] = HeldBandwidth{recorded, now};
}

OSStatus CTransporter::GiveOutputBandwidthBack(UInt32 stream) {
    const auto entry = m_outputBandwidth.find(stream);
    if (entry == m_outputBandwidth.end()) return noErr;
    const HeldBandwidth held = entry->second;
    m_outputBandwidth.erase(entry);
    UInt32 now = VelmorTarn::kNoGeneration;
    if (held.units == 0 || m_bus->GetBusGeneration(&now) != noErr || now != held.generation) return noErr;
    return m_bus->ReleaseBandwidth(held.units, held.generation);
}

UInt32 CTransporter::OutputBandwidthHeld(UInt32 stream) const {
    const auto entry = m_outputBandwidth.find(stream);
    UInt32 now = VelmorTarn::kNoGeneration;
    if (entry == m_outputBandwidth.end() || m_bus->GetBusGeneration(&now) != noErr) return 0;
    return entry->second.generation == now ? entry->second.units : 0;
}

std::map<UInt32, UInt32> CTransporter::GiveUpOutputBandwidth(UInt32* generation) {
    *generation = VelmorTarn::kNoGeneration;
    // Generations count up from one reset to the next: the latest is the one the output last took bandwidth in.
    for (const auto& [stream, held] : m_outputBandwidth)
        if (*generation == VelmorTarn::kNoGeneration || held.generation > *generation) *generation = held.generation;
    std::map<UInt32, UInt32> units;
    for (const auto& [stream, held] : m_outputBandwidth)
        if (held.generation == *generation && held.units != 0) units[stream] = held.units;
    m_outputBandwidth.clear();
    return units;
}

void CTransporter::HoldOutputBandwidth(UInt32 stream, UInt32 units, UInt32 generation) {
    m_outputBandwidth[stream] = HeldBandwidth{units, generation};
}

OSStatus CTransporter::TakeOutputBandwidthAgain() {
    UInt32 now = VelmorTarn::kNoGeneration;
    if (const OSStatus status = m_bus->GetBusGeneration(&now); status != noErr) return status;
    // The streams of an output run together, so their units are taken in one go: one swap at the resource manager,
    // and no stream holds its units while another has none.
    UInt32 units = 0;
    for (const auto& [stream, held] : m_outputBandwidth)
        if (held.generation != now) units += held.units;
    if (units == 0) return noErr;
    const OSStatus status = m_bus->AllocateBandwidth(units, now);
    if (status == noErr) {
        for (auto& [stream, held] : m_outputBandwidth) held.generation = now;
        return noErr;
    }
    // A bus reset since the generation was read says nothing of the room: the output runs on, for its bandwidth to
    // be taken in the new generation.
    UInt32 after = now;
    if (m_bus->GetBusGeneration(&after) == noErr && after != now) return status;
    // What the streams held before the reset is held by nobody now, so the stop gives none of it back.
    TarnTrace("CTransporter::TakeOutputBandwidthAgain - no room for the output's %u units after the bus reset (%x), "
              "stopping it\n",
              units, static_cast<unsigned>(status));
    Stop(false);
    return status;
}
