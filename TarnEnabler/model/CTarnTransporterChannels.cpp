// Taking a device's output isochronous channels on the bus, and after a bus reset what its running output held again.
#include <optional>
#include <vector>

#include "CTarnBus.h"
#include "CTarnTransporter.h"
#include "CTransporter.h"
#include "ETarnException.h"
#include "IsochChannelMask.h"
#include "MacErrors.h"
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
    // them all. The snapshot of the free channels that replacements come from is read the first time a wanted
    // channel is refused: a device whose channels are free never needs it.
    UInt32 generation = 0;
    if (m_bus->GetBusGeneration(&generation) != noErr) raise<VelmorTarn::ETarnCommsException>();
    std::optional<UInt64> available;

    std::vector<UInt32> taken;
    try {
        for (UInt32 stream = 0; stream < streams; ++stream) {
            UInt32 wanted = kNoIsochChannel;
            if (m_deviceTransporter->GetIsochChannel(false, stream, &wanted) != noErr) {
                raise<VelmorTarn::ETarnCommsException>();
            }
            if (wanted == kNoIsochChannel) continue;
            TarnTrace("CTarnTransporter::Start allocating isoch chan for isoch ID %u\n", stream);
            UInt32 held = wanted;
            if (m_bus->AllocateChannel(wanted, generation) != noErr) {
                // Someone else holds the wanted channel: the lowest free one of the snapshot instead. One that
                // another client took since the snapshot is passed over for the next.
                if (!available) {
                    UInt64 mask = 0;
                    UInt32 snapshotGeneration = 0;
                    // Read now, it already shows the channels taken for the earlier streams as not free.
                    if (m_bus->GetChannelsAvailable(&mask, &snapshotGeneration) != noErr) {
                        raise<VelmorTarn::ETarnCommsException>();
                    }
                    available = mask;
                }
                OSStatus status = kFWChannelNotFreeErr;
                while (status == kFWChannelNotFreeErr) {
                    held = tarn_model::takeLowestFreeChannel(*available);
                    if (held == kNoIsochChannel) raise<VelmorTarn::ETarnNoIsochChannels>();
                    status = m_bus->AllocateChannel(held, generation);
                }
                if (status != noErr) raise<VelmorTarn::ETarnCommsException>();
                taken.push_back(held);
                if (held != wanted && m_deviceTransporter->SetIsochChannel(false, stream, held) != noErr) {
                    raise<VelmorTarn::ETarnCommsException>();
                }
            } else {
                taken.push_back(held);
            }
            // A channel taken is no candidate for a later stream's replacement.
            if (available && held <= tarn_model::kHighestIsochChannel) *available &= ~tarn_model::channelBit(held);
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

void CTarnTransporter::takeOutputBandwidthAgain() {
    const OSStatus status = m_deviceTransporter->TakeOutputBandwidthAgain();
    if (status == noErr) return;
    TarnTrace("CTarnTransporter::start() '%s' could not take its output's bandwidth again after a bus reset (%x): "
              "its output has stopped\n",
              traceName().c_str(), static_cast<unsigned>(status));
    if (status == kIOReturnNoBandwidth) raise<VelmorTarn::ETarnDeviceNoResources>();
    raise<VelmorTarn::ETarnCommsException>();
}
