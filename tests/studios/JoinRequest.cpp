#include "JoinRequest.h"

#include <algorithm>
#include <map>

#include "ITarnDevice.h"
#include "ITarnPlug.h"

namespace tarn_test::studios {

namespace {

bool connected(VelmorTarn::ITarnPlug& plug) {
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plug.getConnections(peers);
    return !peers.empty();
}

bool sends(VelmorTarn::ITarnDevice& device) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device.getPlugs(plugs);
    return std::any_of(plugs.begin(), plugs.end(),
                       [](VelmorTarn::ITarnPlug* plug) { return !plug->isDestination() && connected(*plug); });
}

// A stream of the computer without audio or MIDI of its own (its clock) carries two placeholder audio sequences.
constexpr int kPlaceholderSequences = 2;

}  // namespace

std::vector<int> computerStreamsTheJoinNeeds(VelmorTarn::ITarnDevice& computer, VelmorTarn::ITarnDevice& joined) {
    std::map<UInt32, int> furthest;  // by the computer's stream: sequences, 0 for the clock alone
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    computer.getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* plug : plugs) {
        if (plug->isDestination()) continue;
        std::vector<VelmorTarn::ITarnPlug*> peers;
        plug->getConnections(peers);
        for (VelmorTarn::ITarnPlug* peer : peers) {
            if (peer->getParentDevice() != &joined) continue;
            int& sequences = furthest[plug->getIsochID()];
            if (plug->getPlugType() != VelmorTarn::kPlugTypeWordClock) {
                sequences = std::max(sequences, static_cast<int>(peer->getSequenceNumber()) + 1);
            }
        }
    }
    std::vector<int> streams;
    for (const auto& [stream, sequences] : furthest) {
        streams.push_back(sequences != 0 ? sequences : kPlaceholderSequences);
    }
    return streams;
}

StreamRequest requestOfJoin(const GeneratedStudio& studio, const std::vector<VelmorTarn::ITarnDevice*>& devices,
                            VelmorTarn::ITarnDevice& joining, UInt32 rate, std::vector<int> computerStreams) {
    StreamRequest request;
    request.computerRate = static_cast<int>(rate);
    request.computerStreams = std::move(computerStreams);
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver() || device == &joining || studio.device(device->getGUID()) == nullptr) continue;
        if (sends(*device)) request.senders.push_back({device->getGUID(), static_cast<int>(device->getSampleRate())});
        if (device->isConnected()) request.connected.insert(device->getGUID());
    }
    request.senders.push_back({joining.getGUID(), static_cast<int>(rate)});
    request.connected.insert(joining.getGUID());
    return request;
}

}  // namespace tarn_test::studios
