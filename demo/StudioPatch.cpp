#include "StudioPatch.h"

#include <stdexcept>
#include <string>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnSentinels.h"

namespace demo {

namespace {

constexpr bool kOut = false;
constexpr bool kIn = true;
using VelmorTarn::kNoStreamNumber;  // the computer picks the stream, sequence or sub-sequence

VelmorTarn::ITarnPlug* plugOf(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type, std::size_t index) {
    std::vector<unsigned int> ids;
    device->getPlugIds(isDst, type, ids);
    if (index >= ids.size()) throw std::runtime_error("the device has no such plug");
    return device->getPlug(isDst, type, ids[index]);
}

// The computer listens to a device's output: a new input stream on the output's channel.
void toComputer(VelmorTarn::ITarnBusManager& busManager, VelmorTarn::ITarnPlug* output, const std::string& name) {
    VelmorTarn::ITarnDevice* computer = busManager.getConnectionManagerDevice();
    std::vector<UInt32> streams;
    output->getParentDevice()->getStreamingDriverIsochIDs(streams);
    const UInt32 id = computer->addDynamicPlug(kIn, streams.empty() ? kNoStreamNumber : streams.front(),
                                               output->getPlugType(), output->getSequenceNumber(),
                                               output->getSubsequenceNumber(), VelmorTarn::kDataTypeRaw,
                                               output->getSampleRate(), output->getIsochChannel(),
                                               output->getUniqueStreamEndpointId(), name);
    output->connect(computer->getPlug(id), false);
}

// The computer sends to a device's input: a new output stream of its own.
void fromComputer(VelmorTarn::ITarnBusManager& busManager, VelmorTarn::ITarnPlug* input, const std::string& name) {
    VelmorTarn::ITarnDevice* computer = busManager.getConnectionManagerDevice();
    const UInt32 id = computer->addDynamicPlug(kOut, 0, input->getPlugType(), kNoStreamNumber, kNoStreamNumber,
                                               VelmorTarn::kDataTypeRaw, busManager.getSampleRate(), 0,
                                               input->getUniqueStreamEndpointId(), name);
    input->connect(computer->getPlug(id), false);
}

}  // namespace

std::vector<VelmorTarn::ITarnDevice*> studioDevices(VelmorTarn::ITarnBusManager& busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager.getDeviceList(devices, false);
    std::erase_if(devices, [](VelmorTarn::ITarnDevice* device) { return device->isStreamingDriver(); });
    return devices;
}

void patchStudio(VelmorTarn::ITarnBusManager& busManager) {
    const std::vector<VelmorTarn::ITarnDevice*> devices = studioDevices(busManager);
    if (devices.size() < 2) throw std::runtime_error("the studio needs two devices besides the computer");
    VelmorTarn::ITarnDevice* first = devices[0];
    VelmorTarn::ITarnDevice* second = devices[1];
    using VelmorTarn::kPlugTypeAudio;
    using VelmorTarn::kPlugTypeWordClock;

    plugOf(first, kOut, kPlugTypeWordClock, 0)->connect(plugOf(second, kIn, kPlugTypeWordClock, 0), false);
    plugOf(first, kOut, kPlugTypeAudio, 0)->connect(plugOf(second, kIn, kPlugTypeAudio, 0), false);
    toComputer(busManager, plugOf(first, kOut, kPlugTypeAudio, 1), "Recording 1");
    fromComputer(busManager, plugOf(second, kIn, kPlugTypeAudio, 1), "Playback 1");
}

}  // namespace demo
