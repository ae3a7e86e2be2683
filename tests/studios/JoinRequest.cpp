#include "JoinRequest.h"

#include <algorithm>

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

}  // namespace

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
