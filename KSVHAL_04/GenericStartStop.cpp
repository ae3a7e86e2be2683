// CGenericTransporter: running state, start and stop. Starting the output direction gives each output stream
// that carries sequences its channel, allocates its bandwidth at the bus's isochronous resource manager and
// starts its port; the port's ISOCH_BW register records the bandwidth for whichever program stops it, and the
// transporter base what this program holds and in which bus generation, so that a stop gives back only what is
// held now. The input direction is the core space's.
#include <vector>

#include "C1394Bus.h"
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

// GetSequenceInfo's status information, and the bit that says a stream is not streaming (holds no resources).
constexpr UInt32 kInfoStatus = 2;
constexpr UInt32 kNotStreaming = 1;

}  // namespace

OSStatus CGenericTransporter::IsRunning(bool input, bool* running) {
    *running = false;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    return m_pCoreSpace->IsRunning(input, running, this);
}

OSStatus CGenericTransporter::GetTARNChannelRequest(UInt32 id, UInt32* channel) {
    *channel = VelmorTarn::kNoIsochChannel;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    // A KSV device keeps no channel requests: the place other devices keep them is its node-controller space.
    // The port's own channel is the only one it asks for.
    const CISP* port = m_pCoreSpace->GetPlugLayoutTable().GetISPFromIsochID(false, id);
    if (port == nullptr) return kTarnBadState;
    port->GetIsochChannel(channel);
    return *channel == VelmorTarn::kNoIsochChannel ? OSStatus{kTarnBadState} : OSStatus{noErr};
}

OSStatus CGenericTransporter::StartOutputStream(UInt32 id, UInt32 generation) {
    UInt32 bandwidth = 0;
    if (OSStatus status = GetOutputBandwidth(id, &bandwidth); status != noErr) return status;
    CISP* port = m_pCoreSpace->GetPlugLayoutTable().GetISPFromIsochID(false, id);
    if (port == nullptr) return kTarnBadState;
    bool running = false;
    if (OSStatus status = port->IsRunning(&running, this); status != noErr) return status;
    UInt32 held = 0;
    UInt32 channel = VelmorTarn::kNoIsochChannel;
    port->GetOutputBandwidth(&held);
    port->GetIsochChannel(&channel);
    // What the port records and this transporter did not take, another program took for it.
    AdoptOutputBandwidth(id, held);

    if (!running) {
        // A port that does not run holds nothing, unless a start that did not take (the port answered that it ran
        // already) left its bandwidth recorded: that goes back first, or a second allocation would replace the
        // only record of the first.
        if (held != 0) {
            if (OSStatus status = GiveOutputBandwidthBack(id); status != noErr) return status;
            if (OSStatus status = port->SetOutputBandwidth(0, this); status != noErr) return status;
        }
        if (channel == VelmorTarn::kNoIsochChannel) {
            if (OSStatus status = GetTARNChannelRequest(id, &channel); status != noErr) return status;
        }
        // The channel is the enabler's: it took it and gives it back itself, so a start that fails leaves it
        // taken (giving it back here would let another client take the channel of a stream the enabler still
        // lists, and runs again).
        OSStatus status = port->SetIsochChannel(channel, this);
        if (status == noErr) status = TakeOutputBandwidth(id, bandwidth, generation);
        if (status != noErr) return status;
        status = port->SetOutputBandwidth(bandwidth, this);
        if (status == noErr) status = port->Start(this);
        if (status != noErr) GiveOutputBandwidthBack(id);
        return status;
    }

    if (held == bandwidth) {
        if (channel != VelmorTarn::kNoIsochChannel) {
            // It runs on: what it records must be held now (a bus reset since another program started it gave
            // that back).
            return OutputBandwidthHeld(id) != 0 ? OSStatus{noErr} : TakeOutputBandwidth(id, held, generation);
        }
        if (OSStatus status = port->Stop(this); status != noErr) return status;
        return GiveOutputBandwidthBack(id);
    }
    // The stream's needs changed while it ran: it gives back what it held and takes what it needs now.
    if (OSStatus status = port->Stop(this); status != noErr) return status;
    if (held == 0) return noErr;
    if (OSStatus status = GiveOutputBandwidthBack(id); status != noErr) return status;
    if (channel == VelmorTarn::kNoIsochChannel) return noErr;
    if (OSStatus status = TakeOutputBandwidth(id, bandwidth, generation); status != noErr) return status;
    OSStatus status = port->SetOutputBandwidth(bandwidth, this);
    if (status == noErr) status = port->Start(this);
    if (status != noErr) GiveOutputBandwidthBack(id);
    return status;
}

OSStatus CGenericTransporter::Start(bool input) {
    KSV_TRACE("Start %d", input ? 1 : 0);
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (input) return m_pCoreSpace->Start(true, this);

    // Every output port of the layout: an empty one may come before one that carries sequences.
    UInt32 ports = 0;
    UInt32 generation = VelmorTarn::kNoGeneration;
    if (OSStatus status = NumOutputPorts(&ports); status != noErr) return status;
    if (OSStatus status = m_bus->GetBusGeneration(&generation); status != noErr) return status;
    std::vector<UInt32> started;
    for (UInt32 id = 0; id < ports; ++id) {
        bool any = false;
        if (OSStatus status = HasSequences(id, any); status != noErr) return status;
        if (!any) continue;
        if (OSStatus status = StartOutputStream(id, generation); status != noErr) return status;
        started.push_back(id);
    }

    // A bus reset since the generation was read has taken back at the resource manager what these streams were
    // given: they stop, their ports record no bandwidth (a later stop must not give back what they no longer
    // hold), and the start reports the reset.
    UInt32 now = VelmorTarn::kNoGeneration;
    if (m_bus->GetBusGeneration(&now) == noErr && now == generation) return noErr;
    for (UInt32 id : started) {
        GiveOutputBandwidthBack(id);
        if (CISP* port = m_pCoreSpace->GetPlugLayoutTable().GetISPFromIsochID(false, id); port != nullptr) {
            port->Stop(this);
            port->SetOutputBandwidth(0, this);
        }
    }
    return kIOFireWireBusReset;
}

OSStatus CGenericTransporter::Stop(bool input) {
    KSV_TRACE("Stop %d", input ? 1 : 0);
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    bool running = false;
    if (OSStatus status = IsRunning(input, &running); status != noErr) return status;
    if (!running) return noErr;
    if (input) return m_pCoreSpace->Stop(true, this);

    UInt32 ports = 0;
    if (OSStatus status = NumOutputPorts(&ports); status != noErr) return status;
    for (UInt32 id = 0; id < ports; ++id) {
        UInt32 audio = 0;
        UInt32 midi = 0;
        if (OSStatus status = m_pCoreSpace->GetNumSequences(false, id, CVTRTypeEntry::kAudio, &audio);
            status != noErr) {
            return status;
        }
        if (OSStatus status = m_pCoreSpace->GetNumSequences(false, id, CVTRTypeEntry::kMIDI, &midi); status != noErr) {
            return status;
        }
        if (audio == 0 && midi == 0) continue;
        const UInt32 type = audio != 0 ? CVTRTypeEntry::kAudio : CVTRTypeEntry::kMIDI;
        UInt32 info = 0;
        if (OSStatus status = GetSequenceInfo(false, id, type, 0, 0, kInfoStatus, &info, sizeof info);
            status != noErr) {
            return status;
        }
        if ((info & kNotStreaming) == 0) {
            UInt32 held = 0;
            if (OSStatus status = m_pCoreSpace->GetOutputBandwidth(id, &held); status != noErr) return status;
            if (held == 0) continue;
            // Only what the stream holds in this generation goes back: after a bus reset it holds what it took
            // again, or nothing.
            AdoptOutputBandwidth(id, held);
            if (OSStatus status = GiveOutputBandwidthBack(id); status != noErr) return status;
            if (OSStatus status = m_pCoreSpace->SetOutputBandwidth(id, 0, this); status != noErr) return status;
        }
        CISP* port = m_pCoreSpace->GetPlugLayoutTable().GetISPFromIsochID(false, id);
        if (port == nullptr) return noErr;
        if (OSStatus status = port->Stop(this); status != noErr) return status;
    }
    return noErr;
}
