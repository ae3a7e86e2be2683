#include "CTarnPCDevice.h"

#include <vector>

#include "CPCTransporter.h"
#include "CTarnBus.h"
#include "CTarnBusManager.h"
#include "CTarnPCPlugContainer.h"
#include "CTarnPlug.h"
#include "CTarnPlugContainer.h"
#include "CarbonSound.h"
#include "ETarnException.h"
#include "MacErrors.h"
#include "ReplacementChannels.h"
#include "TarnStatus.h"

using VelmorTarn::raise;

class CTarnPCDevice::ChannelMoves : public CPCTransporter::ChannelMoves {
public:
    explicit ChannelMoves(CTarnPCDevice& device) : m_device(device) {}

    OSStatus takeReplacementChannel(UInt32 generation, UInt32* channel) override {
        try {
            CTarnBusManager* busManager = m_device.m_busManager;
            const UInt64 inUse = busManager != nullptr ? busManager->channelsConnectionsUse() : 0;
            *channel = ReplacementChannels(*m_device.m_bus, generation, inUse).take();
        } catch (ETarnCode) {
            return kIOReturnError;
        }
        return *channel == VelmorTarn::kNoIsochChannel ? OSStatus{kFWNoChannelFreeErr} : OSStatus{noErr};
    }
    void outputStreamMoved(UInt32 isochID, UInt32 channel) override { m_device.moveListeners(isochID, channel); }

private:
    CTarnPCDevice& m_device;
};

CTarnPCDevice::CTarnPCDevice(CTarnBus* bus, UInt16 nodeID, CTarnBusManager* busManager)
    : CTarnDevice(bus, busManager), m_channelMoves(std::make_unique<ChannelMoves>(*this)) {
    m_pcTransporter = new CPCTransporter(bus, nodeID);
    m_transporter = m_pcTransporter;
    m_pcTransporter->setChannelMoves(m_channelMoves.get());
}

// The transporter goes with the base device, after this device's own members.
CTarnPCDevice::~CTarnPCDevice() { m_pcTransporter->setChannelMoves(nullptr); }

OSStatus CTarnPCDevice::identify(UInt32 count) {
    for (UInt32 beep = 0; beep < count; ++beep) SysBeep(1);
    return noErr;
}

bool CTarnPCDevice::canCreatePlugsOnDemand() const { return true; }

bool CTarnPCDevice::isStreamingDriver() const { return true; }

UInt32 CTarnPCDevice::addDynamicPlug(bool isDst, UInt32 isochID, UInt32 plugType, UInt32 sequence,
                                     UInt32 subSequence, UInt32 dataType, unsigned int sampleRate,
                                     unsigned int channel, const std::string& first, const std::string& second) {
    CTarnPlugContainer* container = convertPlugTypeAndDstToContainer(isDst, plugType);
    if (container == nullptr) return kTarnNoPlugContainer;
    UInt32 outSequence = 0;
    UInt32 outChannel = 0;
    UInt32 outSubSequence = 0;
    const UInt32 streamID =
        m_pcTransporter->CreateNewStream(isDst, plugType, dataType, isochID, sequence, subSequence, sampleRate,
                                         channel, &outSequence, &outChannel, &outSubSequence, first, second);
    // The sequence the transporter settled on doubles as the plug's logical number.
    CTarnPlug* plug = container->CreatePlug(streamID, outSequence, outSubSequence, outSequence, dataType);
    plug->setIsochChannel(outChannel);
    plug->setNickName(second);
    return plug->getPlugID();
}

void CTarnPCDevice::deleteDynamicPlug(bool isDst, UInt32, UInt32 plugType, UInt32, unsigned int plugId) {
    requireOpen();
    if (CTarnPlugContainer* container = convertPlugTypeAndDstToContainer(isDst, plugType)) {
        VelmorTarn::ITarnPlug* plug = getPlug(isDst, plugType, plugId);
        const UInt32 isochID = plug->getIsochID();
        m_pcTransporter->DestroyStream(isDst, plugType, isochID, plug->getSeqID(), plug->getSubSeqID());
        // The computer's one clock input stays for the life of the device.
        const bool inputClock = isDst && plugType == VelmorTarn::kPlugTypeWordClock;
        if (!inputClock) container->DisposePlug(plugId);
        // An output stream no plug of the computer is on holds nothing but placeholders: nothing else would take
        // them down, and the stream would go on holding its channel and, at the next start, bandwidth. A clock
        // output that went before the last MIDI output of a stream the MIDI opened leaves its stream so; the input
        // clock that follows no clock any more leaves so the stream the computer sent while it followed one.
        if (!isDst) destroyIfUnused(isochID);
        if (inputClock)
            for (UInt32 stream : m_pcTransporter->outputIsochIDs()) destroyIfUnused(stream);
    }
    CPCTransporter::debug();
}

void CTarnPCDevice::destroyIfUnused(UInt32 isochID) {
    if (!usesOutputStream(isochID)) m_pcTransporter->DestroyUnusedOutputStream(isochID);
}

bool CTarnPCDevice::usesOutputStream(UInt32 isochID) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* plug : plugs) {
        if (!plug->isDestination() && plug->getIsochID() == isochID) return true;
    }
    return false;
}

std::vector<UInt32> CTarnPCDevice::outputStreams() { return m_pcTransporter->outputIsochIDs(); }

void CTarnPCDevice::getStreamingDriverIsochIDs(std::vector<UInt32>&) { raise<VelmorTarn::ETarnNotImplemented>(); }

void CTarnPCDevice::restoreInitialSelChannels() { raise<VelmorTarn::ETarnNotImplemented>(); }

CTarnPlugContainer* CTarnPCDevice::createPlugConainer(bool isDst, UInt32 type) {
    return new CTarnPCPlugContainer(this, isDst, type);
}
