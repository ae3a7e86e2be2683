// The inputs that hear an output stream move with it. IEC 61883-1 re-establishes a connection whose channel changes
// on the new channel for every input connected to its output; here that is every input plug connected to one of
// the device's output plugs on the stream (audio, MIDI, and the word-clock inputs that follow its time stamps), the
// devices' and the computer's alike.
#include <map>
#include <vector>

#include "CTarnBus.h"
#include "CTarnDevice.h"
#include "CTarnPlug.h"
#include "CTarnPlugContainer.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnTrace.h"

namespace {

UInt32 generationOf(CTarnBus& bus) {
    UInt32 generation = VelmorTarn::kNoGeneration;
    if (bus.GetBusGeneration(&generation) != noErr) return VelmorTarn::kNoGeneration;
    return generation;
}

}  // namespace

void CTarnDevice::moveListeners(UInt32 stream, UInt32 channel) {
    bool everyOne = true;
    const UInt32 generation = generationOf(*m_bus);
    for (CTarnPlugContainer* outputs : {m_srcAudioPlugs, m_srcMIDIPlugs, m_srcClkPlugs}) {
        if (outputs == nullptr) continue;
        // The plugs as they stand: the stream's connections are the ones listed, whatever the device says now.
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        outputs->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* output : plugs) {
            if (output->getIsochID() != stream) continue;
            std::vector<VelmorTarn::ITarnPlug*> listeners;
            output->getConnections(listeners);
            for (VelmorTarn::ITarnPlug* listener : listeners) {
                // An input hears one output only: one that lists another too is being refused this connection (it
                // is listed on both plugs while the connection is made), and goes on hearing the other.
                std::vector<VelmorTarn::ITarnPlug*> heardFrom;
                listener->getConnections(heardFrom);
                if (heardFrom.size() != 1) continue;
                OSStatus status = noErr;
                try {
                    status = listener->setIsochChannel(channel);
                } catch (ETarnCode code) {
                    status = static_cast<OSStatus>(code);
                }
                // A bus reset during the telling may have kept the device from taking the new channel while its
                // transporter counts it taken: the device's input is started again at its next start.
                auto* receiver = dynamic_cast<CTarnDevice*>(listener->getParentDevice());
                if (receiver != nullptr && !receiver->isStreamingDriver() &&
                    (generation == VelmorTarn::kNoGeneration || generationOf(*m_bus) != generation)) {
                    receiver->m_inputRestartOwed = true;
                }
                // One that cannot be told (it does not answer, or a bus reset took its device's claim) keeps
                // listening where it was for now; the others move all the same.
                if (status != noErr) {
                    everyOne = false;
                    TarnTrace("CTarnDevice::moveListeners() an input did not follow '%s' to channel %u: %ld\n",
                              traceName().c_str(), channel, static_cast<long>(status));
                }
            }
        }
    }
    // Those left behind are told again at the output's next start, once their devices are claimed again.
    if (everyOne) {
        m_listenersOwedMove.erase(stream);
    } else {
        m_listenersOwedMove[stream] = channel;
    }
}

void CTarnDevice::moveOwedListeners() {
    const std::map<UInt32, UInt32> owed = m_listenersOwedMove;
    for (const auto& [stream, channel] : owed) moveListeners(stream, channel);
}
