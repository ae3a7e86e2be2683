#include "CTarnTransporter.h"

#include "CTarnBus.h"
#include "CTarnTransporterPlugContainer.h"
#include "CTransporter.h"
#include "ETarnException.h"
#include "IsochChannelMask.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "TarnTrace.h"
#include "tCMS.h"

using VelmorTarn::raise;

namespace {

constexpr const char* kSelInputChanMask = "selInputChanMask";
constexpr const char* kSelOutputChanMask = "selOutputChanMask";

}  // namespace

CTarnTransporter::CTarnTransporter(CTarnBus* bus, IEEE1394DeviceObject* deviceObject,
                                   CPlugInManager* plugInManager, CTarnBusManager* busManager)
    : CTarnDevice(bus, busManager) {
    // The plug-in raises the device's own change subject when the device changes, which refreshes the plug
    // containers and reaches every client observer.
    const OSStatus status =
        CTransporter::Create(bus, deviceObject, plugInManager, &m_deviceTransporter, &m_changeSubject);
    // The device owns whatever came out, so that a failure from here on frees it.
    m_transporter = m_deviceTransporter;
    if (status != noErr) raise<VelmorTarn::ETarnPluginException>();
    if (m_transporter == nullptr) raise<VelmorTarn::ETarnNoPlugInFound>();

    getHALProperty(kSelInputChanMask, m_initialSelInputChannels);
    TarnTrace("CTarnTransporter::CTarnTransporter(): inital selected input channels %s\n",
              m_initialSelInputChannels.c_str());
    getHALProperty(kSelOutputChanMask, m_initialSelOutputChannels);
    TarnTrace("CTarnTransporter::CTarnTransporter(): inital selected output channels %s\n",
              m_initialSelOutputChannels.c_str());
}

CTarnTransporter::~CTarnTransporter() {
    // A connection outlives the program that made it: the channels the node's output still transmits on stay
    // taken, for the next program to find the output running and take them over. So do those of an output that
    // may transmit for all the enabler can tell (its stop went unanswered): given back, they would go to the next
    // client that asks while the device sends on them. Channels nothing transmits on go back (a node that left the
    // bus or that another computer took is unavailable), or they would stay taken on the bus until the next bus
    // reset. Asked before the node is released.
    bool transmitting = false;
    try {
        if (outputMayStillTransmit()) {
            transmitting = true;
        } else if (m_unavailable != 0 || !isOpen() ||
                   m_deviceTransporter->IsRunning(false, &transmitting) != noErr) {
            transmitting = false;
        }
    } catch (...) {
        transmitting = false;
    }
    try {
        if (isOpen()) close();
    } catch (...) {
    }
    UInt32 generation = 0;
    if (!transmitting && !m_heldChannels.empty() && m_bus->GetBusGeneration(&generation) == noErr) {
        try {
            releaseHeldChannels(generation);
        } catch (...) {
        }
    }
}

OSStatus CTarnTransporter::open() {
    tCMS* service = tCMS::gettCMS();
    UInt32 streams = 0;
    m_deviceTransporter->GetMaxIsochChannels(false, &streams);
    for (UInt32 stream = 0; stream < streams; ++stream) {
        m_streamingDriverIsochIDs.push_back(service->getStreamingDriverIsochID());
    }
    const OSStatus status = CTarnDevice::open();
    if (status != noErr) return status;
    bool running = false;
    m_deviceTransporter->IsRunning(false, &running);
    if (running && m_isochChannelsAllocated == 0) adoptRunningChannels();
    return noErr;
}

OSStatus CTarnTransporter::identify(UInt32) { return isOpen() ? OSStatus{noErr} : OSStatus{kTarnDeviceNotOpen}; }

bool CTarnTransporter::canCreatePlugsOnDemand() const { return false; }

bool CTarnTransporter::isStreamingDriver() const { return false; }

void CTarnTransporter::start(bool isDst) { startDirection(isDst, false); }

void CTarnTransporter::startAfterBusChange(bool isDst) { startDirection(isDst, true); }

void CTarnTransporter::startDirection(bool isDst, bool afterBusChange) {
    TarnTrace("CTarnTransporter::Start called dir = %d (%s)\n", isDst ? 1 : 0, traceName().c_str());
    requireTransporter();
    TarnTrace("CTarnTransporter::start() start process\n");
    try {
        if (isDst || m_autoAllocateIsochChannels == 0) {
            CTarnDevice::start(isDst);
        } else {
            startOutput(afterBusChange);
        }
    } catch (...) {
        if (!afterBusChange || m_deviceTransporter->IsUnderControl()) throw;
        // Another bus reset came since the device was claimed again for this bus change, and took the claim with
        // it: the failure is the bus's, not the device's nor the room's. The device is left as it is, streams
        // running on, for the handling of that reset to claim it and start it again in the new generation.
        TarnTrace("CTarnTransporter::start() a bus reset came before '%s' could be started again: left to its "
                  "handling\n",
                  traceName().c_str());
    }
}

void CTarnTransporter::startOutput(bool afterBusChange) {
    try {
        // After a bus reset a running output takes again what it held: its channels and its bandwidth.
        takeOutputResources();
        CTarnDevice::start(false);
    } catch (...) {
        if (!afterBusChange || m_deviceTransporter->IsUnderControl()) abandonOutput();
        throw;
    }
}

// An output that cannot take its channels (after a bus reset another client may hold them) or whose device
// refused to start is stopped, and gives back what its start took: it must not transmit on channels it does not
// hold, and a refused start must leave the bus as it found it. Its connections stay listed; the failure goes to
// the caller, and the next start (at the next bus reset or connection) tries again. A device that cannot be told
// to stop may go on transmitting: it keeps the channels it transmits on and counts as unavailable, like any
// device whose stop failed, until the bus manager takes it back after a reset and stops or restarts it.
void CTarnTransporter::abandonOutput() {
    TarnTrace("CTarnTransporter::start() output stopped: it could not start or take its channels\n");
    m_srcRunning = 0;
    if (m_unavailable == 0 && m_transporter->Stop(false) != noErr) {
        m_unavailable = 1;
        m_outputStopOwed = true;
        return;
    }
    UInt32 generation = 0;
    if (m_isochChannelsAllocated == 0 || m_bus->GetBusGeneration(&generation) != noErr) return;
    try {
        releaseHeldChannels(generation);
    } catch (...) {
        TarnTrace("CTarnTransporter::start() could not give the output's channels back\n");
    }
}

void CTarnTransporter::stop(bool isDst) {
    TarnTrace("CTarnTransporter::stop  (%s)\n", traceName().c_str());
    requireTransporter();
    if (!isDst && m_outputStopOwed) stopOutputLeftRunning();
    const bool release = !isDst && m_isochChannelsAllocated != 0 && m_srcConnectionCount == 0 &&
                         m_unavailable == 0 && m_autoAllocateIsochChannels != 0;
    // The channels go back once the output has stopped: a device that cannot be stopped goes on transmitting
    // on them, so they stay held until it is taken back after a reset.
    CTarnDevice::stop(isDst);
    if (release) deallocateIsochChannels();
}

void CTarnTransporter::stopOutputLeftRunning() {
    // Only once nothing uses the output.
    if (m_srcConnectionCount != 0) return;
    if (m_transporter->Stop(false) != noErr) return;
    TarnTrace("CTarnTransporter::stop() the output left running by a stop that failed has stopped\n");
    m_outputStopOwed = false;
    m_srcRunning = 0;
    UInt32 generation = 0;
    if (m_isochChannelsAllocated == 0 || m_bus->GetBusGeneration(&generation) != noErr) return;
    try {
        releaseHeldChannels(generation);
    } catch (...) {
        TarnTrace("CTarnTransporter::stop() could not give the output's channels back\n");
    }
}

void CTarnTransporter::getStreamingDriverIsochIDs(std::vector<UInt32>& ids) {
    ids.insert(ids.end(), m_streamingDriverIsochIDs.begin(), m_streamingDriverIsochIDs.end());
}

void CTarnTransporter::restoreInitialSelChannels() {
    setHALProperty(kSelInputChanMask, m_initialSelInputChannels);
    std::string value;
    getHALProperty(kSelInputChanMask, value);
    TarnTrace("CTarnTransporter::restoreInitialSelChannels(): restored sel input channels to: %s\n",
              value.c_str());
    setHALProperty(kSelOutputChanMask, m_initialSelOutputChannels);
    value.clear();
    getHALProperty(kSelOutputChanMask, value);
    TarnTrace("CTarnTransporter::restoreInitialSelChannels(): restored sel output channels to: %s\n",
              value.c_str());
}

void CTarnTransporter::deallocateIsochChannels() {
    if (m_unavailable != 0) return;
    UInt32 generation = 0;
    if (m_bus->GetBusGeneration(&generation) != noErr) raise<VelmorTarn::ETarnCommsException>();
    releaseHeldChannels(generation);
}

void CTarnTransporter::releaseHeldChannels(UInt32 generation) {
    if (generation != m_heldGeneration) {
        forgetHeldChannels();
        return;
    }
    while (!m_heldChannels.empty()) {
        if (m_bus->ReleaseChannel(m_heldChannels.back(), generation) != noErr) {
            raise<VelmorTarn::ETarnCommsException>();
        }
        m_heldChannels.pop_back();
    }
    forgetHeldChannels();
}

void CTarnTransporter::forgetHeldChannels() {
    m_heldChannels.clear();
    m_heldGeneration = VelmorTarn::kNoGeneration;
    m_isochChannelsAllocated = 0;
}

void CTarnTransporter::adoptRunningChannels() {
    UInt32 generation = 0;
    UInt32 streams = 0;
    m_isochChannelsAllocated = 1;
    if (m_bus->GetBusGeneration(&generation) != noErr) return;
    if (m_deviceTransporter->GetMaxIsochChannels(false, &streams) != noErr) return;
    // Only a channel the resource manager shows as taken can be this device's from an earlier session: one it
    // shows as free is nobody's, and giving it back later could free another client's allocation of it. After a
    // bus reset (a device that joined since this computer first looked at the bus) the earlier session's channels
    // went with the reset, and one shown taken is another holder's.
    if (!m_bus->NoResetSinceMade()) return;
    UInt64 available = ~UInt64{0};
    UInt32 snapshotGeneration = 0;
    if (m_bus->GetChannelsAvailable(&available, &snapshotGeneration) != noErr || snapshotGeneration != generation)
        return;
    m_heldGeneration = generation;
    for (UInt32 stream = 0; stream < streams; ++stream) {
        UInt32 channel = VelmorTarn::kNoIsochChannel;
        const OSStatus status = m_deviceTransporter->GetIsochChannel(false, stream, &channel);
        if (status == noErr && channel <= tarn_model::kHighestIsochChannel &&
            (available & tarn_model::channelBit(channel)) == 0)
            m_heldChannels.push_back(channel);
    }
}

CTarnPlugContainer* CTarnTransporter::createPlugConainer(bool isDst, UInt32 type) {
    return new CTarnTransporterPlugContainer(this, isDst, type);
}
