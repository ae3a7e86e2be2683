// Taking a device's output isochronous channels on the bus, and after a bus reset what its running output held
// again: its channels, moving a stream whose channel another client took with every input that hears it, and its
// bandwidth, in one bus generation.
#include <exception>
#include <optional>
#include <vector>

#include "CTarnBus.h"
#include "CTarnBusManager.h"
#include "CTarnTransporter.h"
#include "CTransporter.h"
#include "ETarnException.h"
#include "IsochChannelMask.h"
#include "MacErrors.h"
#include "ReplacementChannels.h"
#include "RideOutResets.h"
#include "TarnTrace.h"

using VelmorTarn::kNoIsochChannel;
using VelmorTarn::raise;

void CTarnTransporter::allocateIsochChannels() {
    if (m_isochChannelsAllocated != 0) {
        UInt32 generation = 0;
        if (m_bus->GetBusGeneration(&generation) != noErr || generation == m_heldGeneration) return;
        // A bus reset has freed every channel since they were taken: the streams keep their channels only if
        // they are taken again.
        forgetHeldChannels();
    }
    UInt32 streams = 0;
    if (m_deviceTransporter->GetMaxIsochChannels(false, &streams) != noErr) {
        raise<VelmorTarn::ETarnCommsException>();
    }
    // Every channel is taken in one generation, so a bus reset in between makes the resource manager refuse
    // them all. The free channels replacements come from are read the first time a wanted channel is refused: a
    // device whose channels are free never needs them.
    UInt32 generation = 0;
    if (m_bus->GetBusGeneration(&generation) != noErr) raise<VelmorTarn::ETarnCommsException>();
    std::optional<ReplacementChannels> replacements;

    std::vector<UInt32> taken;
    try {
        for (UInt32 stream = 0; stream < streams; ++stream) {
            UInt32 wanted = kNoIsochChannel;
            if (m_deviceTransporter->GetIsochChannel(false, stream, &wanted) != noErr) {
                raise<VelmorTarn::ETarnCommsException>();
            }
            if (wanted == kNoIsochChannel) continue;
            TarnTrace("CTarnTransporter::Start allocating isoch chan for isoch ID %u\n", stream);
            const OSStatus status = m_bus->AllocateChannel(wanted, generation);
            // A channel the bus does not have (a device never given one) is replaced as a taken one is.
            const bool refused = status == kFWChannelNotFreeErr || wanted > tarn_model::kHighestIsochChannel;
            if (status != noErr && !refused) raise<VelmorTarn::ETarnCommsException>();
            UInt32 held = wanted;
            if (refused) {
                // Someone else holds the wanted channel: the stream moves, and every input that hears it with it.
                if (!replacements) replacements.emplace(*m_bus, generation, networkChannels());
                held = replacements->take();
                if (held == kNoIsochChannel) raise<VelmorTarn::ETarnNoIsochChannels>();
                taken.push_back(held);
                if (m_deviceTransporter->SetIsochChannel(false, stream, held) != noErr) {
                    raise<VelmorTarn::ETarnCommsException>();
                }
                // At once: from now on the device sends there, whatever becomes of this start.
                moveListeners(stream, held);
            } else {
                taken.push_back(held);
            }
            TarnTrace("CTarnTransporter::Start allocated Isoch Chan %u to Isoch Index %u\n", held, stream);
        }
    } catch (...) {
        // Nothing stays taken for streams that will not run.
        for (UInt32 channel : taken) m_bus->ReleaseChannel(channel, generation);
        throw;
    }
    m_heldChannels = std::move(taken);
    m_heldGeneration = generation;
    m_isochChannelsAllocated = 1;
}

UInt64 CTarnTransporter::networkChannels() {
    return m_busManager != nullptr ? m_busManager->channelsConnectionsUse() : 0;
}

void CTarnTransporter::takeOutputBandwidthAgain() {
    const OSStatus status = m_deviceTransporter->TakeOutputBandwidthAgain();
    if (status == noErr) return;
    TarnTrace("CTarnTransporter::start() '%s' could not take its output's bandwidth again after a bus reset (%x)\n",
              traceName().c_str(), static_cast<unsigned>(status));
    if (status == kIOReturnNoBandwidth) raise<VelmorTarn::ETarnDeviceNoResources>();
    raise<VelmorTarn::ETarnCommsException>();
}

void CTarnTransporter::takeOutputResources() {
    std::exception_ptr failure;
    const bool held = VelmorTarn::RideOutResets(*m_bus, [&] {
        try {
            allocateIsochChannels();
            takeOutputBandwidthAgain();
            return true;
        } catch (...) {
            failure = std::current_exception();
            TarnTrace("CTarnTransporter::start() '%s' could not take its output's resources in this bus generation\n",
                      traceName().c_str());
            return false;
        }
    });
    if (!held) std::rethrow_exception(failure);
}
