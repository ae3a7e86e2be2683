// What the network holds as the simulated devices show it, for tests that judge a network put back: which device
// each input hears (the channel the input listens on, read off the receiving device, and the device whose registers
// say it transmits there), the computer's input streams included. The enabler's plugs only say where on a device to
// look (the stream an input takes).
//
//   const std::set<HeardLink> heard = heardLinks(net(), busManager());
//   EXPECT_TRUE(heard.count({kGuidA, kGuidB, halIdOfBsInput}));
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "DeviceReception.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnSentinels.h"
#include "fwsim/devices/hb7/HB7DeviceModel.h"
#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/testnode/TestNodeModel.h"
#include "fwsim/devices/vtr08/VTR08DeviceModel.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

// An input hears a device: the sender's GUID, the receiver's (the computer's node for one of its input streams) and
// the receiving input's HAL id (empty for the computer's streams).
struct HeardLink {
    UInt64 sender = 0;
    UInt64 receiver = 0;
    std::string input;
    auto operator<=>(const HeardLink&) const = default;
};
inline void PrintTo(const HeardLink& link, std::ostream* out) {
    *out << std::hex << link.sender << " -> " << link.receiver << std::dec << ' ' << link.input;
}

// The channels a test node sends on: the simulated node keeps no stream registers that its transporter writes, and
// the transporter's script stands for the device, as it does for what the node receives: each output stream with a
// channel, while the output runs. None where no transporter was made for the node.
inline std::set<UInt32> testNodeSends(UInt64 guid) {
    std::set<UInt32> channels;
    CTestTransporter* transporter = TestTransporters::forGUID(guid);
    if (transporter == nullptr || !transporter->script().isRunning(false)) return channels;
    FakeTransporter& script = transporter->script();
    for (UInt32 stream = 0; stream < script.streamCount(false); ++stream) {
        const FakeStream* output = script.findStream(false, stream);
        if (output != nullptr && output->channel != kNoChannel) channels.insert(output->channel);
    }
    return channels;
}

namespace heard {

inline fwsim::Node* nodeOf(fwsim::SimNetwork& net, UInt64 guid) {
    for (fwsim::Node* node : net.bus().nodes())
        if (node->guid() == guid) return node;
    return nullptr;
}

// What transmits on each channel now: the devices, by their registers (a test node by its script), and the
// computer's output streams.
inline std::multimap<UInt32, UInt64> sendersByChannel(fwsim::SimNetwork& net) {
    std::multimap<UInt32, UInt64> senders;
    for (fwsim::Node* node : net.bus().nodes()) {
        if (node->model() == nullptr) continue;
        for (const fwsim::Transmission& stream : node->model()->transmitting())
            senders.emplace(stream.channel, node->guid());
        if (dynamic_cast<fwsim::TestNodeModel*>(node->model()) != nullptr) {
            for (UInt32 channel : testNodeSends(node->guid())) senders.emplace(channel, node->guid());
        }
    }
    for (const auto& [handle, stream] : net.streamDevice().isochStreams())
        if (!stream.input) senders.emplace(stream.channel, net.computer().guid());
    return senders;
}

// Whether a KSV's input is attached to a receiving port (ISPs 2-5 of every six) that runs: a port's registers keep
// the channel it last had, and a connection point names a port whether or not it is attached.
inline bool ksvListens(const fwsim::KsvModel& device, VelmorTarn::ITarnPlug* input) {
    namespace ksv = fwsim::ksv;
    auto core = [&](UInt32 offset) { return device.quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + offset); };
    const UInt32 point = input->getIsochID();
    if ((core(ksv::vtrRegister(point, ksv::kVtrAttach)) & 1) == 0) return false;
    const UInt32 isp = core(ksv::vtrRegister(point, ksv::kVtrIspId)) & reception::kKsvIspBits;
    return isp % ksv::kIspCount >= 2 && (core(ksv::ispRegister(isp, ksv::kIspRunning)) & ksv::kIspRunningBit) != 0;
}

// Where the device on that node receives the input, by its family; none for a family this cannot read, or for an
// input it does not listen to (a stopped receiver keeps the channel it last had, and hears nothing).
inline std::optional<Reception> receptionOf(fwsim::SimNetwork& net, fwsim::Node& node, VelmorTarn::ITarnPlug* input) {
    const UInt8 id = node.physicalId();
    if (auto* ksvDevice = dynamic_cast<fwsim::KsvModel*>(node.model())) {
        if (!ksvListens(*ksvDevice, input)) return std::nullopt;
        return ksvReceptionOf(net, id, input);
    }
    if (dynamic_cast<fwsim::HB7DeviceModel*>(node.model()) != nullptr) {
        if (!hb7Receives(net, id, input)) return std::nullopt;
        return hb7ReceptionOf(net, id, input);
    }
    if (dynamic_cast<fwsim::VTR08DeviceModel*>(node.model()) != nullptr) {
        if (!vtr08Receives(net, id, input)) return std::nullopt;
        return vtr08ReceptionOf(net, id, input);
    }
    if (dynamic_cast<fwsim::TestNodeModel*>(node.model()) != nullptr) return testNodeReceptionOf(node.guid(), input);
    return std::nullopt;
}

}  // namespace heard

// Every audio and MIDI input of the devices (placeholders and the computer's device aside) that listens on a channel
// something transmits on, and every input stream of the computer that does, each with what it hears (a device, or
// the computer's node for its output streams).
inline std::set<HeardLink> heardLinks(fwsim::SimNetwork& net, const std::vector<VelmorTarn::ITarnDevice*>& devices) {
    const std::multimap<UInt32, UInt64> senders = heard::sendersByChannel(net);
    std::set<HeardLink> links;
    const auto hear = [&](UInt32 channel, UInt64 receiver, const std::string& input) {
        const auto [first, last] = senders.equal_range(channel);
        for (auto sender = first; sender != last; ++sender) links.insert({sender->second, receiver, input});
    };
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver() || device->isPlaceholder()) continue;
        fwsim::Node* node = heard::nodeOf(net, device->getGUID());
        if (node == nullptr) continue;
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        device->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* input : plugs) {
            if (!input->isDestination() || input->getPlugType() == VelmorTarn::kPlugTypeWordClock) continue;
            const std::optional<Reception> at = heard::receptionOf(net, *node, input);
            if (at && at->channel != VelmorTarn::kNoIsochChannel)
                hear(at->channel, node->guid(), input->getPlugHALID());
        }
    }
    for (const auto& [handle, stream] : net.streamDevice().isochStreams())
        if (stream.input) hear(stream.channel, net.computer().guid(), "");
    return links;
}

// The same for the devices a bus manager lists.
inline std::set<HeardLink> heardLinks(fwsim::SimNetwork& net, VelmorTarn::ITarnBusManager& busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager.getDeviceList(devices, false);
    return heardLinks(net, devices);
}

}  // namespace tarn_test
